#include "serve/web_assets.h"

// Generated at build time from host/serve/web (embed_web.cmake).
#include "serve_web_data.h"

namespace modhost {

const std::vector<WebAsset>& WebAssets() {
  static const std::vector<WebAsset> assets = {SERVE_WEB_ASSETS};
  return assets;
}

}  // namespace modhost
