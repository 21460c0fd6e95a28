// An audio pin's buffer as the validator hands it to a module: the block
// between two runs of guard samples. Outputs are pre-filled with a tagged
// NaN, so a sample the module never wrote is told apart from any value it
// could compute.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace modhost {
namespace validate {

// A signalling NaN with a payload no arithmetic produces.
constexpr uint32_t UNWRITTEN_BITS = 0x7FA5A5A5u;
// What the guards around every buffer hold.
constexpr uint32_t GUARD_BITS = 0x7FB0D0D0u;
constexpr int32_t GUARD_SAMPLES = 32;

inline uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

class GuardedBuffer {
 public:
  void Allocate(int32_t block_size);
  int32_t Size() const { return m_size; }
  float* Data() { return m_all.data() + GUARD_SAMPLES; }
  const float* Data() const { return m_all.data() + GUARD_SAMPLES; }
  // Guards and block, as the module may have touched them.
  const std::vector<float>& All() const { return m_all; }

  void Fill(float value);
  void FillBits(uint32_t bits);
  // Copies everything (guards included) for comparing after a call.
  void Snapshot(std::vector<float>* into) const { *into = m_all; }
  // Offsets (relative to the block start, so guards are negative or past the
  // block) whose bits differ from the snapshot outside [from, to); returns
  // the first or INT32_MIN when none.
  int32_t FirstChangeOutside(const std::vector<float>& before, int32_t from, int32_t to) const;
  bool GuardsIntact() const;

 private:
  int32_t m_size = 0;
  std::vector<float> m_all;
};

}  // namespace validate
}  // namespace modhost
