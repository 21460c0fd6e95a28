#include "vectors.h"

namespace {

// Once per process, before any call: whether the processor and the system
// run AVX.
const bool g_avx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

Vectors g_chosen = g_avx ? Vectors::AVX : Vectors::SSE2;

}  // namespace

bool AvxAvailable() { return g_avx; }

Vectors ChosenVectors() { return g_chosen; }

void ChooseVectors(Vectors vectors) { g_chosen = g_avx ? vectors : Vectors::SSE2; }
