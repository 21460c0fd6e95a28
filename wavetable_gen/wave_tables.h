// The process-wide wave tables: a sine and ten harmonic table sets, built
// additively from spectra, and the directory the link publishes.
#pragma once

#include <cstdint>

#include "table_link.h"

// Spectrum numbers, as directory entries.
enum : int32_t {
  SPECTRUM_SAW = 1,
  SPECTRUM_RAMP,
  SPECTRUM_SOFT_RAMP,
  SPECTRUM_PEAK_RAMP,
  SPECTRUM_SQUARE,
  SPECTRUM_TRIANGLE,
  SPECTRUM_PEAK,
  SPECTRUM_OCTAVA,
  SPECTRUM_CLUSTER1,
  SPECTRUM_CLUSTER2,
};

// Amplitude of harmonic n at amplitudes[n - 1], for n = 1..512.
void FillSpectrum(int32_t spectrum, float* amplitudes);

// Fades harmonics 449..512 linearly and scales the spectrum so that the sum
// of |a(n)| / n is 1; returns that sum as it was before scaling.
double FadeAndNormalise(float* amplitudes);

void BuildSineTable(SineTable* sine);

// Writes sub-tables 0..511 of one set from a prepared spectrum, padding
// included; the set may have any alignment. Works in process-wide scratch:
// one set at a time.
void SynthesiseSet(const float* amplitudes, const SineTable& sine, HarmonicTableSet* set);

// True when `b` is `a` with every sign bit flipped, those of zeros included.
bool IsNegatedSpectrum(const float* a, const float* b);

// Writes `to` as `from` negated entry by entry (padding +0), where `from` was
// synthesised from `amplitudes` with `sine`, when that is certain to equal a
// synthesis of the negated spectrum. Otherwise returns false, and `to` must be
// synthesised.
bool MirrorSet(const float* amplitudes, const SineTable& sine, const HarmonicTableSet& from,
               HarmonicTableSet* to);

// Builds every table and the directory into the process-wide storage,
// unconditionally. `amplitudes` is 512 floats of scratch.
void BuildWaveTables(float* amplitudes);

// Builds the tables on the first call of the process; later calls only return
// the directory.
const TableDirectory* EnsureWaveTables(float* amplitudes);

// The process-wide directory (empty until the tables are built).
const TableDirectory* WaveTableDirectory();
