// Reads a fuzzer's input as a stream of small decisions. Past the end every
// read answers 0, so a program never needs to test what is left before it
// asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool Empty() const { return m_pos >= m_size; }
  size_t Left() const { return m_size - m_pos; }

  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
  float FloatBits() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // One of `n` choices (n > 0).
  uint32_t Pick(uint32_t n) { return Byte() % n; }
  template <class T, size_t N>
  const T& PickFrom(const T (&table)[N]) {
    return table[Pick(static_cast<uint32_t>(N))];
  }

  // Up to `max` bytes as they come, NULs included.
  std::string Bytes(size_t max) {
    const size_t n = max < Left() ? max : Left();
    std::string out(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};
