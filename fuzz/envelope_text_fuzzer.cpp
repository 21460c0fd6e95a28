// The envelope text as the DSP object and the editor decode it: any bytes a
// patch may hold. Decoding must read nothing past the text's end, and what
// it decodes must survive another encoding unchanged; the data made
// playable must index only the eight stages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "envelope_data.h"
#include "envelope_text.h"

namespace {

bool SameBits(const EnvelopeData& a, const EnvelopeData& b, bool editor_fields) {
  const size_t dsp_part = offsetof(EnvelopeData, amp_mode);
  if (std::memcmp(&a, &b, dsp_part) != 0) return false;
  return !editor_fields || std::memcmp(&a, &b, sizeof a) == 0;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The host hands the module a NUL-terminated text: the bytes up to the
  // first NUL, in a buffer of exactly that length plus the terminator.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string host_text(text.c_str());
  for (int32_t bytes : {EnvelopeText::DSP_BYTES, EnvelopeText::SIZE}) {
    EnvelopeData d = StartupEnvelope();
    const EnvelopeData before = d;
    const bool decoded = DecodeEnvelope(host_text.c_str(), bytes, d);
    Check(decoded == (static_cast<int32_t>(host_text.size()) >= bytes));
    if (!decoded) {
      Check(SameBits(d, before, true));
      continue;
    }
    // Encoding keeps every bit of every field, so decoding the encoded data
    // gives the same data again.
    EnvelopeData again = StartupEnvelope();
    const EnvelopeText encoded = EncodeEnvelope(d);
    Check(std::strlen(encoded.c_str()) == static_cast<size_t>(EnvelopeText::SIZE));
    Check(DecodeEnvelope(encoded.c_str(), bytes, again));
    Check(SameBits(again, d, bytes == EnvelopeText::SIZE));

    MakePlayable(d);
    Check(d.active_stages <= ENV_STAGES);
    Check(d.sustain_node == NODE_OFF || d.sustain_node < 0 ||
          (d.sustain_node >= 1 && d.sustain_node < ENV_STAGES));
    Check(d.repeat_node == NODE_OFF ||
          (d.repeat_node >= REPEAT_START && d.repeat_node < ENV_STAGES));
  }
  return 0;
}
