#include "cli/magnitude_spectrum.h"

#include <cmath>
#include <complex>

namespace modhost {

namespace {

constexpr double PI = 3.14159265358979323846;

void Fft(std::vector<std::complex<double>>& x) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * PI / static_cast<double>(len);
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

}  // namespace

std::vector<double> MagnitudeSpectrum(const std::vector<float>& signal, size_t n,
                                      bool hann_window) {
  std::vector<std::complex<double>> x(n);
  // A Hann window's coherent gain is 1/2: double it, so a sine of amplitude
  // A still reads A n / 2 at its bin.
  for (size_t i = 0; i < n && i < signal.size(); ++i) {
    const double w =
        hann_window ? 1.0 - std::cos(2.0 * PI * static_cast<double>(i) / static_cast<double>(n))
                    : 1.0;
    x[i] = signal[i] * w;
  }
  Fft(x);
  std::vector<double> magnitude(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) magnitude[k] = std::abs(x[k]);
  return magnitude;
}

double Decibels(double magnitude) {
  return magnitude > 1e-15 ? 20.0 * std::log10(magnitude) : -300.0;
}

}  // namespace modhost
