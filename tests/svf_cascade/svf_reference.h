// An independent model of the cascaded filter for reference numbers: it
// runs sample by sample through all stages (the module runs stage by stage),
// keeps each stage's running values in double for one call and rounds the
// stored state and every stage's output sample to float.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct ReferenceFilter {
  // form: 0 Lpf, 1 Hpf, 2 Bpf, 3 Notch, 4 Peak A, 5 Peak B
  int form = 0;
  int stages = 1;
  float band[8] = {};
  float low[8] = {};

  // One process call over in[0..n) with per-sample cutoff values (or a
  // constant cutoff when per_sample is false: cutoff[0] is used), resonance
  // res and resonance balance.
  std::vector<float> Call(const std::vector<float>& in, const std::vector<float>& cutoff,
                          bool per_sample, float res, float balance) {
    const float damp_f = static_cast<float>(1.0 - double(res) * double(balance));
    const double damp = damp_f;
    double b[8], l[8];
    for (int k = 0; k < stages; ++k) {
      b[k] = band[k];
      l[k] = low[k];
    }
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const double f = std::fabs(per_sample ? cutoff[i] : cutoff[0]);
      float sample = in[i];
      for (int k = 0; k < stages; ++k) {
        const double x = sample;
        l[k] += f * b[k];
        const double h = x - l[k] - (damp * b[k] + double(1e-18f));
        b[k] += f * h;
        double y = 0;
        switch (form) {
          case 0:
            y = l[k];
            break;
          case 1:
            y = h;
            break;
          case 2:
            y = b[k];
            break;
          case 3:
            y = h + l[k];
            break;
          case 4:
            y = x + b[k];
            break;
          case 5:
            y = l[k] - h;
            break;
        }
        sample = static_cast<float>(y);
      }
      out[i] = sample;
    }
    for (int k = 0; k < stages; ++k) {
      band[k] = static_cast<float>(b[k]);
      low[k] = static_cast<float>(l[k]);
    }
    return out;
  }
};

// The cascade in the other order: each stage runs over the whole call before
// the next one filters its float output in place. Same arithmetic per stage.
struct StageByStageFilter {
  int form = 0;
  int stages = 1;
  float band[8] = {};
  float low[8] = {};

  // One call over n samples; damp as the module forms it for the call.
  void Call(const float* in, const float* cutoff, bool per_sample, float damp, float* out, int n) {
    const float* source = in;
    for (int k = 0; k < stages; ++k) {
      double b = band[k], l = low[k];
      for (int i = 0; i < n; ++i) {
        const double f = std::fabs(per_sample ? cutoff[i] : cutoff[0]);
        const double x = source[i];
        l = l + f * b;
        const double h = (x - l) - (double(damp) * b + double(1e-18f));
        b = b + f * h;
        const double y[6] = {l, h, b, h + l, x + b, l - h};
        out[i] = static_cast<float>(y[form]);
      }
      band[k] = static_cast<float>(b);
      low[k] = static_cast<float>(l);
      source = out;
    }
  }
};
