#include "cli/magnitude_spectrum.h"

#include <cmath>
#include <complex>

#include "cli/fft.h"

namespace modhost {

namespace {

constexpr double PI = 3.14159265358979323846;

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
