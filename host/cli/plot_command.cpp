/*
 * Measures real module libraries and writes the results as CSV tables in the output directory.
 * RunPlot checks the kind, then calls one or all of the three plotters. Each plotter resolves its
 * libraries and opens a CSV with a header row through OpenCsv. It loops over a fixed set of
 * settings, calls the matching Measure function, writes one row per sampled point and reports the
 * file path on `out`. Each Measure call builds its own Engine, sets pins by name, records one
 * output pin and runs a fixed number of samples, so no state carries from one measurement to the
 * next.
 */
#include "cli/plot_command.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/magnitude_spectrum.h"
#include "curve_shapes.h"
#include "engine/engine.h"
#include "engine/host_error.h"
#include "io/envelope_json.h"
#include "io/library_search.h"
#include "io/paths.h"

namespace modhost {

namespace {

// One rate for every plot, so a bin k of an N-point spectrum sits at k * PLOT_RATE / N Hz.
constexpr float PLOT_RATE = 44100.0f;
// Indexed by FilterSetting.form and sent as the "Filter Choice" text, so FORM_COUNT must not
// exceed the entries here.
constexpr const char* FORMS[] = {"Lpf", "Hpf", "Bpf", "Notch", "Peak A", "Peak B", "Bypass"};
constexpr int32_t FORM_COUNT = 7;
constexpr int32_t STAGE_COUNTS[] = {1, 2, 3, 4, 5, 6, 7, 8};
// Each name is sent as text to the oscillator's "Waveform" pin and gets its own block of rows in
// the CSV.
constexpr const char* WAVEFORMS[] = {"Sine",
                                     "Saw",
                                     "Ramp",
                                     "Soft Ramp",
                                     "Peak Ramp",
                                     "Square",
                                     "Triangle",
                                     "Peak",
                                     "Octava",
                                     "Cluster1",
                                     "Cluster2",
                                     "Pulse:Saw",
                                     "Pulse:Ramp",
                                     "Pulse:Soft Ramp",
                                     "Pulse:Peak Ramp",
                                     "Pulse:Square",
                                     "Pulse:Triangle",
                                     "Pulse:Peak",
                                     "Pulse:Octava",
                                     "Pulse:Cluster1",
                                     "Pulse:Cluster2"};
constexpr double PITCHES[] = {3.0, 5.0, 8.0};  // volts per octave: 110, 440, 3520 Hz
constexpr double OSC_LIMIT_HZ = 10000.0;
// Caps the harmonic count that the top_harmonic_hz column is derived from.
constexpr int32_t MAX_HARMONICS = 512;

std::string Library(const PlotOptions& options, const char* name) {
  return ResolveLibrary(name, ".", options.library_dirs);
}

std::ofstream OpenCsv(const PlotOptions& options, const std::string& file, const char* header,
                      std::string* path) {
  *path = JoinPath(options.out_dir, file);
  std::ofstream csv(*path);
  if (!csv) throw HostError("cannot write " + *path);
  csv << header << "\n";
  return csv;
}

// Bins spaced evenly on a logarithmic frequency axis, as a response plot
// shows them.
std::vector<size_t> LogBins(size_t last, size_t count) {
  std::vector<size_t> bins;
  for (size_t i = 0; i < count; ++i) {
    const size_t k = static_cast<size_t>(
        std::lround(std::pow(static_cast<double>(last), static_cast<double>(i) / (count - 1))));
    if (bins.empty() || k > bins.back()) bins.push_back(k);
  }
  return bins;
}

void PlotFilter(const PlotOptions& options, std::ostream& out) {
  const std::string library = Library(options, "svf_cascade");
  // 16384 samples give bins up to 8192 (22050 Hz), about 2.69 Hz apart.
  constexpr size_t N = 16384;
  std::string path;
  std::ofstream csv = OpenCsv(options, "filter_response.csv",
                              "form,stages,cutoff_volts,res_volts,freq_hz,db", &path);
  for (int32_t form = 0; form < FORM_COUNT; ++form) {
    for (int32_t stages : STAGE_COUNTS) {
      FilterSetting setting;
      setting.form = form;
      setting.stages = stages;
      const std::vector<double> magnitude = MeasureFilterResponse(library, setting, PLOT_RATE, N);
      // Only about 600 log-spaced bins per curve are written, not all 8193.
      for (size_t k : LogBins(N / 2, 600)) {
        char line[160];
        std::snprintf(line, sizeof line, "%s,%d,%g,%g,%.3f,%.4f\n", FORMS[form], stages,
                      setting.cutoff_volts, setting.res_volts, k * PLOT_RATE / N,
                      Decibels(magnitude[k]));
        csv << line;
      }
    }
  }
  out << "filter responses: " << path << "\n";
}

void PlotOscillator(const PlotOptions& options, std::ostream& out) {
  const std::string osc = Library(options, "standard_osc");
  const std::string generator = Library(options, "wavetable_gen");
  constexpr size_t N = 8192;
  std::string path;
  std::ofstream csv =
      OpenCsv(options, "osc_spectra.csv",
              "waveform,pitch_volts,freq_hz,limit_hz,top_harmonic_hz,bin_hz,db", &path);
  for (const char* waveform : WAVEFORMS) {
    for (double pitch : PITCHES) {
      const double freq = 13.75 * std::pow(2.0, pitch);
      // For example, at 3 V (110 Hz) this gives min(512, 90) = 90 harmonics, so the top one is
      // 9900 Hz; at 8 V (3520 Hz) only 2.
      const int32_t count =
          std::max(1, std::min(MAX_HARMONICS, static_cast<int32_t>(OSC_LIMIT_HZ / freq)));
      const std::vector<float> signal =
          MeasureOscillator(osc, generator, waveform, pitch, OSC_LIMIT_HZ, PLOT_RATE, N);
      // Relative to a full-scale (10 V) sine, which reads n / 2 through the
      // scaled Hann window.
      const std::vector<double> magnitude = MagnitudeSpectrum(signal, N, true);
      // Starts at 1, so the DC bin is left out.
      for (size_t k = 1; k <= N / 2; ++k) {
        char line[200];
        std::snprintf(line, sizeof line, "%s,%g,%.3f,%g,%.3f,%.2f,%.2f\n", waveform, pitch, freq,
                      OSC_LIMIT_HZ, count * freq, k * PLOT_RATE / N,
                      std::max(-160.0, Decibels(magnitude[k] / (N / 2.0))));
        csv << line;
      }
    }
  }
  out << "oscillator spectra: " << path << "\n";
}

void PlotShapes(const PlotOptions& options, std::ostream& out) {
  const std::string library = Library(options, "envelope_editor");
  constexpr double STAGE_MS = 100.0;
  std::string path;
  std::ofstream csv = OpenCsv(options, "envelope_shapes.csv", "shape,ms,volts", &path);
  for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
    const std::vector<float> volts = MeasureEnvelopeShape(library, shape, STAGE_MS, PLOT_RATE);
    // Every fourth sample is written, one row per 4/44100 s (about 0.091 ms); 220 ms gives 9702
    // samples, about 2426 rows per shape.
    for (size_t i = 0; i < volts.size(); i += 4) {
      char line[96];
      std::snprintf(line, sizeof line, "%s,%.4f,%.5f\n", ShapeName(shape), i * 1000.0 / PLOT_RATE,
                    volts[i]);
      csv << line;
    }
  }
  out << "envelope shapes: " << path << "\n";
}

}  // namespace

std::vector<double> MeasureFilterResponse(const std::string& library, const FilterSetting& setting,
                                          float sample_rate, size_t n) {
  // A fresh engine per call, so no filter state is left over from the previous setting.
  Engine host;
  host.SetSampleRate(sample_rate);
  host.AddModule(library, "filt");
  host.Set("filt", "Active", "ON");
  host.Set("filt", "Filter Choice", FORMS[setting.form]);
  host.Set("filt", "Cascade", std::to_string(setting.stages));
  host.Set("filt", "Res Balancing", setting.auto_balance ? "Auto" : "Manual");
  host.Set("filt", "Cutoff (0-10v coeff)", setting.cutoff_volts);
  host.Set("filt", "Res 0-10v", setting.res_volts);
  // Only the first sample is non-zero, so the recorded output is the impulse response, whose
  // spectrum is the magnitude response.
  std::vector<float> impulse(n, 0.0f);
  impulse[0] = 1.0f;
  host.SetAudioSource("filt", "Audio_in", impulse);
  host.Record("filt", "Out");
  host.Run(static_cast<int32_t>(n));
  // The response is passed with the window flag off, where the oscillator sets it.
  return MagnitudeSpectrum(host.Recorded("filt", "Out"), n, false);
}

std::vector<float> MeasureOscillator(const std::string& osc_library,
                                     const std::string& generator_library,
                                     const std::string& waveform, double pitch_volts,
                                     double limit_hz, float sample_rate, size_t n) {
  Engine host;
  host.SetSampleRate(sample_rate);
  host.AddModule(generator_library, "tables");
  host.AddModule(osc_library, "osc");
  // Both modules must be added before they can be connected; the oscillator reads its tables
  // through this link.
  host.Connect("tables", "QV_Osc_Link_1k512", "osc", "QV_Osc_Link_1k512");
  host.Set("osc", "Active", "ON");
  host.Set("osc", "Waveform", waveform);
  host.Set("osc", "Pitch", pitch_volts);
  host.Set("osc", "Limit Freq System", "A");
  // The pin's value in volts is the limit in Hz.
  host.Set("osc", "Freq Limit (Hz)", limit_hz);
  host.Set("osc", "Phase/Pulse Width", 2.5);
  // One second of samples (44100 at the plot rate) runs before Record, so only the following n
  // samples are kept.
  const int32_t settle = static_cast<int32_t>(sample_rate);
  host.Run(settle);
  host.Record("osc", "Wave.Out");
  host.Run(static_cast<int32_t>(n));
  return host.Recorded("osc", "Wave.Out");
}

std::vector<float> MeasureEnvelopeShape(const std::string& library, int32_t shape, double stage_ms,
                                        float sample_rate) {
  // Stage times as the editor shows them are milliseconds in "Time(ms)".
  const nlohmann::json envelope = {
      {"sustain", "OFF"},
      {"repeat", "OFF"},
      {"stages",
       {{{"level", 10.0}, {"time", stage_ms}, {"shape", ShapeName(shape)}},
        {{"level", 0.0}, {"time", stage_ms}, {"shape", ShapeName(shape)}}}}};
  Engine host;
  host.SetSampleRate(sample_rate);
  host.AddModule(library, "env");
  // Pin 0 takes the whole envelope as text, built from the JSON above.
  host.Set("env", 0, EnvelopeTextOf(envelope));
  host.Set("env", "Time Mode", "Time(ms)");
  host.Set("env", "Active", "ON");
  host.Set("env", "Gate/Trigger", 10.0);
  host.Record("env", "Env.Out");
  // Two stages of stage_ms plus a 10% tail: 2.2 * 100 ms at 44100 Hz is 9702 samples.
  const int32_t samples = static_cast<int32_t>(std::lround(2.2 * stage_ms * sample_rate / 1000.0));
  host.Run(samples);
  std::vector<float> volts = host.Recorded("env", "Env.Out");
  // Recorded values are multiplied by ten to give the volts the CSV reports.
  for (float& v : volts) v *= 10.0f;
  return volts;
}

void RunPlot(const PlotOptions& options, std::ostream& out) {
  const std::string& kind = options.kind;
  // An unknown kind is rejected before any file is opened or written.
  if (kind != "all" && kind != "filter" && kind != "osc" && kind != "shapes") {
    throw HostError("plot: \"" + kind + "\" is not one of filter, osc, shapes, all");
  }
  if (kind == "all" || kind == "filter") PlotFilter(options, out);
  if (kind == "all" || kind == "osc") PlotOscillator(options, out);
  if (kind == "all" || kind == "shapes") PlotShapes(options, out);
}

}  // namespace modhost
