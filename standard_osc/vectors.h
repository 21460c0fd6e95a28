// Which vector instructions the oscillator's inner loops run on. Both give
// the same bits; AVX takes four doubles per operation where SSE2 takes two.
#pragma once

enum class Vectors { SSE2, AVX };

// Whether this processor and system run AVX.
bool AvxAvailable();

// The instructions the process functions use: AVX where it is available,
// found once when the library loads.
Vectors ChosenVectors();

// For tests and benchmarks that compare the two in one process; AVX only
// where AvxAvailable(). Not for use while audio runs.
void ChooseVectors(Vectors vectors);
