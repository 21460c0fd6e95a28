// The page `modhost serve` shows: the files of host/serve/web, built into
// the program.
#pragma once

#include <cstddef>
#include <vector>

namespace modhost {

struct WebAsset {
  const char* path;  // "index.html", "app.js", ...
  const char* type;  // its content type
  const unsigned char* data;
  size_t size;
};

const std::vector<WebAsset>& WebAssets();

}  // namespace modhost
