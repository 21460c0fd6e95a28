// The envelope info record: eight 32-bit fields. The editor keeps two. The
// drawing reads record A, whose start level is the address of the working
// copy's; record B carries the start level's value and is published through
// the "QV_Envelope Info>" output, so its layout is a wire format.
#pragma once

#include <cstddef>
#include <cstdint>

struct EnvelopeInfo {
  int32_t stage_count;  // always 8
  union {
    float* address;  // record A
    float value;     // record B
  } start_level;
  float* levels;
  float* times;
  int16_t* shapes;
  int32_t sustain;
  int32_t repeat;
  float spare;  // always 0.0
};
static_assert(sizeof(EnvelopeInfo) == 32);
static_assert(offsetof(EnvelopeInfo, start_level) == 4);
static_assert(offsetof(EnvelopeInfo, levels) == 8);
static_assert(offsetof(EnvelopeInfo, times) == 12);
static_assert(offsetof(EnvelopeInfo, shapes) == 16);
static_assert(offsetof(EnvelopeInfo, sustain) == 20);
static_assert(offsetof(EnvelopeInfo, repeat) == 24);
static_assert(offsetof(EnvelopeInfo, spare) == 28);
// Readers recover the address from a published value by clearing two bits.
static_assert(alignof(EnvelopeInfo) >= 4);
