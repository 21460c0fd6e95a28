// An in-place radix-2 FFT (n a power of two), for measuring spectra of
// rendered signals: `modhost plot` and the band-limit tests share it.
#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace modhost {

inline void Fft(std::vector<std::complex<double>>& x) {
  const double pi = 3.14159265358979323846;
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * pi / static_cast<double>(len);
    for (size_t start = 0; start < n; start += len) {
      for (size_t k = 0; k < len / 2; ++k) {
        // The twiddle from its angle each time: no error builds up along a pass.
        const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
        const std::complex<double> a = x[start + k];
        const std::complex<double> b = x[start + k + len / 2] * w;
        x[start + k] = a + b;
        x[start + k + len / 2] = a - b;
      }
    }
  }
}

}  // namespace modhost
