// The fuzzers and the module libraries they load share one sanitizer
// runtime, linked as a shared library. The C++ runtime is loaded before it,
// which is harmless here: nothing allocates before the runtime starts.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "verify_asan_link_order=0";
}
