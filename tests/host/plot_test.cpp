// `modhost plot`: what it measures of the real filter library agrees with the
// filter's recursion solved on paper, and the measured pictures' data files
// are written.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/magnitude_spectrum.h"
#include "cli/plot_command.h"
#include "engine/host_error.h"

using modhost::FilterSetting;
using modhost::MeasureFilterResponse;

namespace {

using Complex = std::complex<double>;

// One stage of the recursion low += f band; high = x - low - d band;
// band += f high, as transfer functions of z^-1 = e^(-jw), u = 1 - z^-1:
//   band = x f u / D, low = x f^2 z^-1 / D, high = x u^2 / D,
//   D = u^2 + f^2 z^-1 + d f u z^-1.
Complex StageResponse(int32_t form, double f, double d, double w) {
  // z1 is z^-1 on the unit circle, e^(-jw), with magnitude 1.
  const Complex z1 = std::polar(1.0, -w);
  const Complex u = 1.0 - z1;
  const Complex den = u * u + f * f * z1 + d * f * u * z1;
  const Complex band = f * u / den;
  const Complex low = f * f * z1 / den;
  const Complex high = u * u / den;
  // Forms 0 to 5 are low, high, band, high + low, 1 + band and low - high. Any other form passes
  // the input unchanged.
  switch (form) {
    case 0:
      return low;
    case 1:
      return high;
    case 2:
      return band;
    case 3:
      return high + low;
    case 4:
      return 1.0 + band;
    case 5:
      return low - high;
    default:
      return 1.0;
  }
}

// A cascade of identical stages multiplies their responses, so the magnitude of one stage is
// raised to the power stages. f and d are rounded to float precision. For example, cutoff 2.5 V
// gives f = 0.25, and 5 V of resonance over 2 stages with auto balance gives d = 1 - 0.5 * 0.9 =
// 0.55.
double AnalyticMagnitude(const FilterSetting& s, double w) {
  const double f = static_cast<float>(s.cutoff_volts / 10.0);
  // Auto balancing: 1 stage 1.0, 2 stages 0.9, ... 8 stages 0.3.
  const double balance = s.auto_balance ? (11 - s.stages) * 0.1 : 1.0;
  const double d = static_cast<float>(1.0 - static_cast<float>(s.res_volts / 10.0) * balance);
  return std::pow(std::abs(StageResponse(s.form, f, d, w)), s.stages);
}

struct ResponseCase {
  const char* label;
  FilterSetting setting;
};

class FilterResponse : public ::testing::TestWithParam<ResponseCase> {};

// The measured response has N/2 + 1 bins, and bin b sits at w = 2 pi b / N; at 44100 Hz, bin 372
// is about 1001 Hz. The tolerance is 0.2% of the expected value plus 1e-6, so deep stopband bins
// are not held to a relative error alone.
TEST_P(FilterResponse, MeasuredAgreesWithTheRecursion) {
  constexpr float RATE = 44100.0f;
  constexpr size_t N = 16384;
  const FilterSetting& s = GetParam().setting;
  const std::vector<double> measured = MeasureFilterResponse(SVF_CASCADE_LIB, s, RATE, N);
  ASSERT_EQ(measured.size(), N / 2 + 1);
  for (size_t bin : {40u, 372u, 743u, 1300u, 1858u, 4000u}) {
    const double w = 2.0 * 3.14159265358979323846 * static_cast<double>(bin) / N;
    const double expected = AnalyticMagnitude(s, w);
    EXPECT_NEAR(measured[bin], expected, 2e-3 * expected + 1e-6)
        << GetParam().label << " at " << bin * RATE / N << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(Host, FilterResponse,
                         ::testing::Values(ResponseCase{"lpf_1", {0, 1, 2.5, 5.0, true}},
                                           ResponseCase{"hpf_2", {1, 2, 2.5, 5.0, true}},
                                           ResponseCase{"bpf_4", {2, 4, 1.0, 7.0, true}},
                                           ResponseCase{"notch_1", {3, 1, 4.0, 2.0, true}},
                                           ResponseCase{"peak_a_3_manual", {4, 3, 2.5, 3.0, false}},
                                           ResponseCase{"peak_b_8", {5, 8, 2.5, 5.0, true}},
                                           ResponseCase{"lpf_8_top_of_band",
                                                        {0, 8, 9.0, 0.0, true}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A sine of amplitude 0.5 at exactly bin 64 of 1024 must read 0.5 * N / 2 = 256 at bin 64, with or
// without the window. Without the window, the neighbouring bin 63 is empty. With the window, the
// check moves to bin 66, two bins away.
TEST(Spectrum, ASineReadsItsAmplitudeAtItsBin) {
  constexpr size_t N = 1024;
  std::vector<float> sine(N);
  for (size_t i = 0; i < N; ++i) {
    sine[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * 64.0 * i / N));
  }
  const std::vector<double> plain = modhost::MagnitudeSpectrum(sine, N, false);
  const std::vector<double> windowed = modhost::MagnitudeSpectrum(sine, N, true);
  EXPECT_NEAR(plain[64], 0.5 * N / 2, 1e-3);
  EXPECT_NEAR(windowed[64], 0.5 * N / 2, 1e-3);
  EXPECT_NEAR(plain[63], 0.0, 1e-3);
  EXPECT_NEAR(windowed[66], 0.0, 1e-3);
}

// RunPlot must write filter_response.csv into out_dir, with the header shown and a first data row
// for a one-stage Lpf. An unknown plot kind makes RunPlot throw HostError.
TEST(Plot, WritesTheFilterData) {
  modhost::PlotOptions options;
  options.kind = "filter";
  options.out_dir = HOST_TEST_DIR;
  options.library_dirs = {SVF_CASCADE_DIR};
  std::ostringstream out;
  modhost::RunPlot(options, out);
  std::ifstream csv(std::string(HOST_TEST_DIR) + "/filter_response.csv");
  std::string header, first;
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_EQ(header, "form,stages,cutoff_volts,res_volts,freq_hz,db");
  EXPECT_EQ(first.rfind("Lpf,1,", 0), 0u) << first;

  options.kind = "loudness";
  EXPECT_THROW(modhost::RunPlot(options, out), modhost::HostError);
}

}  // namespace
