// The filter opened on a fake host, its pins set as a host sets them and
// called through the record's process entry: what the kernel benchmarks and
// the peer comparison both time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "fake_host.h"
#include "module.h"

class SvfRig {
 public:
  // Low-pass at `cascade` (0 for one stage); the audio input streams, the
  // cutoff streams only when `per_sample_cutoff`.
  SvfRig(int16_t cascade, std::vector<float> in, std::vector<float> cut, float res,
         bool per_sample_cutoff)
      : input(std::move(in)),
        cutoff(std::move(cut)),
        resonance(input.size(), res),
        output(input.size()),
        gate(input.size()) {
    host.pin_count = 10;
    record = (new Module(&FakeHost::Callback, nullptr))->Record();
    record->dispatcher(record, MOD_SET_BLOCK_SIZE, 0, static_cast<int32_t>(input.size()), nullptr,
                       0.0f);
    float* buffers[10] = {input.data(), cutoff.data(), resonance.data(), output.data(),
                          nullptr,      nullptr,       nullptr,          nullptr,
                          nullptr,      gate.data()};
    const int16_t values[10] = {0, 0, 0, 0, 0, cascade, 1, 1, 0, 0};
    for (int32_t i = 0; i < 10; ++i) {
      SEPinProperties p{};
      record->dispatcher(record, MOD_GET_PIN_PROPERTIES, i, 0, &p, 0.0f);
      if (p.datatype == DT_FSAMPLE)
        *static_cast<float**>(p.variable_address) = buffers[i];
      else
        *static_cast<int16_t*>(p.variable_address) = values[i];
    }
    record->dispatcher(record, MOD_OPEN, 0, 0, nullptr, 0.0f);
    const int32_t streaming[10] = {
        PS_STREAMING, per_sample_cutoff ? PS_STREAMING : PS_STATIC, PS_STATIC, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t pin = 0; pin < 10; ++pin) {
      if (pin == Module::PIN_GATE) continue;
      SETimedEvent e{0, EV_PIN_STATUS, streaming[pin], 0, pin};
      record->event(record->object, &e);
    }
  }
  ~SvfRig() { record->dispatcher(record, MOD_CLOSE, 0, 0, nullptr, 0.0f); }
  SvfRig(const SvfRig&) = delete;
  SvfRig& operator=(const SvfRig&) = delete;

  // One whole block; the host's log of status calls is dropped.
  void Block() {
    record->process(record->object, 0, static_cast<int32_t>(input.size()));
    host.Clear();
  }

  FakeHost host;
  SEModuleRecord* record;
  std::vector<float> input, cutoff, resonance, output, gate;
};
