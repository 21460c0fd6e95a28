// Envelopes the editor tests start from, with the values the editor keeps:
// every one is already normalised (stages past the active count flat and
// instant), so a commit that changes nothing writes it back byte for byte.
#pragma once

#include <functional>
#include <string>

#include "envelope_data.h"
#include "envelope_text.h"

// The envelope an empty text becomes, with a new module's level range.
inline EnvelopeData DefaultEnvelope() {
  EnvelopeData d{};
  d.sustain_node = 7;
  d.repeat_node = -1;
  d.start_level = 0.0f;
  for (int i = 0; i < 8; ++i) {
    d.level[i] = i < 7 ? 1.0f : 0.0f;
    d.time[i] = 0.125f;
    d.shape[i] = 0;
  }
  d.active_stages = 8;
  d.amp_mode = 0;
  d.min_level = 0.0f;
  d.max_level = 1.0f;
  return d;
}

// Distinct values in every field; times are multiples of 1/16, so totals
// and their scalings are exact. Sustain 2, repeat 1.
inline EnvelopeData Sample(int stages = 8) {
  EnvelopeData d{};
  d.sustain_node = 2;
  d.repeat_node = 1;
  d.start_level = 0.1f;
  for (int i = 0; i < 8; ++i) {
    const bool active = i < stages;
    d.time[i] = active ? 0.0625f * static_cast<float>(i + 1) : 0.0f;
    d.level[i] = active ? 0.1f * static_cast<float>(i + 2) : 0.1f * static_cast<float>(stages + 1);
    d.shape[i] = static_cast<int16_t>(i);
  }
  d.active_stages = stages;
  d.amp_mode = 0;
  d.min_level = -0.5f;
  d.max_level = 1.0f;
  return d;
}

inline EnvelopeData With(EnvelopeData d, const std::function<void(EnvelopeData&)>& change) {
  change(d);
  return d;
}

inline std::string TextOf(const EnvelopeData& d) { return EncodeEnvelope(d).c_str(); }

// Ten times a stored value, as the editor writes a level or time pin.
inline float Tenfold(float v) { return static_cast<float>(v * 10.0); }
// A pin value as the editor reads it into a level or time.
inline float Tenth(float v) { return static_cast<float>(v * 0.1); }
