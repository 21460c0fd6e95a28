/*
 * Lays out each audio buffer as GUARD_SAMPLES guard values, then the block, then GUARD_SAMPLES
 * more, all starting as GUARD_BITS. It compares bits rather than float values, so a changed NaN
 * payload or a flipped zero sign counts as a change.
 */
#include "validate/guarded_buffer.h"

#include <climits>

namespace modhost {
namespace validate {

void GuardedBuffer::Allocate(int32_t block_size) {
  m_size = block_size;
  m_all.assign(static_cast<size_t>(block_size + 2 * GUARD_SAMPLES), FromBits(GUARD_BITS));
}

void GuardedBuffer::Fill(float value) {
  for (int32_t k = 0; k < m_size; ++k) Data()[k] = value;
}

void GuardedBuffer::FillBits(uint32_t bits) { Fill(FromBits(bits)); }

int32_t GuardedBuffer::FirstChangeOutside(const std::vector<float>& before, int32_t from,
                                          int32_t to) const {
  const int32_t total = static_cast<int32_t>(m_all.size());
  for (int32_t k = 0; k < total; ++k) {
    const int32_t offset = k - GUARD_SAMPLES;
    if (offset >= from && offset < to) continue;
    // Offsets run from -32 to the block size plus 31; before must be a Snapshot of this buffer at
    // its present size.
    if (Bits(m_all[k]) != Bits(before[k])) return offset;
  }
  // INT32_MIN stands for no change, since no real offset goes that low.
  return INT32_MIN;
}

bool GuardedBuffer::GuardsIntact() const {
  for (int32_t k = 0; k < GUARD_SAMPLES; ++k) {
    if (Bits(m_all[k]) != GUARD_BITS) return false;
    if (Bits(m_all[m_all.size() - 1 - k]) != GUARD_BITS) return false;
  }
  return true;
}

}  // namespace validate
}  // namespace modhost
