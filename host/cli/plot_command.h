// `modhost plot KIND -o DIR`: measurements of the real module libraries for
// the documentation's pictures, written as CSV files that scripts/plot.py
// draws. KIND is filter, osc, shapes or all.
//   filter: the filter's magnitude response per output form and cascade
//           count (an impulse through the module, then an FFT);
//   osc:    the spectrum of every table waveform at a few pitches, with the
//           frequency limit and the highest harmonic the oscillator plays;
//   shapes: each of the fourteen curve shapes as the envelope plays it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace modhost {

struct PlotOptions {
  std::string kind = "all";
  std::string out_dir = ".";
  std::vector<std::string> library_dirs;
};

// Throws HostError; prints one line per file written.
void RunPlot(const PlotOptions& options, std::ostream& out);

// The filter settings a response is measured at.
struct FilterSetting {
  int32_t form = 0;           // "Filter Choice" value: 0 Lpf ... 6 Bypass
  int32_t stages = 1;         // 1 to 8
  double cutoff_volts = 2.5;  // the coefficient is volts / 10
  double res_volts = 5.0;
  bool auto_balance = true;  // "Res Balancing"
};

// |H| at the frequencies k * rate / n, k = 0 .. n/2: the filter library fed
// a unit impulse (10 V) for n samples, then an FFT of its output.
std::vector<double> MeasureFilterResponse(const std::string& library, const FilterSetting& setting,
                                          float sample_rate, size_t n);

// n samples of an oscillator (fed by a generator) playing `waveform` at a
// pitch in volts ("Oct" mode) with a frequency limit in Hz, after a second of
// settling so that no start-up transient is measured.
std::vector<float> MeasureOscillator(const std::string& osc_library,
                                     const std::string& generator_library,
                                     const std::string& waveform, double pitch_volts,
                                     double limit_hz, float sample_rate, size_t n);

// The envelope output, in volts, of a two-stage envelope (0 V up to 10 V,
// then back to 0 V, each stage `stage_ms` long) with one curve shape.
std::vector<float> MeasureEnvelopeShape(const std::string& library, int32_t shape, double stage_ms,
                                        float sample_rate);

}  // namespace modhost
