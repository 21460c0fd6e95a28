// Magnitude spectra of measured signals for `modhost plot`: a radix-2 FFT
// of a real signal, as magnitudes per bin (no window, or a Hann window).
#pragma once

#include <cstddef>
#include <vector>

namespace modhost {

// |X[k]| for k = 0 .. n/2 of the first n samples of `signal` (n a power of
// two; shorter signals are padded with zeros).
std::vector<double> MagnitudeSpectrum(const std::vector<float>& signal, std::size_t n,
                                      bool hann_window);

// 20 log10(magnitude), floored at -300 dB for silence.
double Decibels(double magnitude);

}  // namespace modhost
