/*
 * Counts allocating calls while armed, in one of three builds. Windows builds report allocations
 * as not visible. Sanitizer builds count from the sanitizer's malloc hook. Other builds replace
 * malloc, calloc, realloc, free and the operator new and delete forms below, count each
 * allocation, and forward to glibc's __libc_* functions. Frees are never counted.
 */
#include "validate/alloc_guard.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Set for the two ways GCC and Clang mark an AddressSanitizer build.
#define VALIDATE_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALIDATE_SANITIZER_HOOKS 1
#endif
#endif

namespace modhost {
namespace validate {

namespace {
// Plain globals: the allocator may run before any constructor.
volatile bool g_armed = false;
volatile int64_t g_count = 0;
}  // namespace

void ArmAllocationCount(bool armed) { g_armed = armed; }
bool AllocationCountArmed() { return g_armed; }
int64_t AllocationCount() { return g_count; }
void ResetAllocationCount() { g_count = 0; }

inline void CountAllocation() {
  // Nothing is counted while disarmed, which is how AllocationPause keeps host work out of the
  // count.
  if (g_armed) g_count = g_count + 1;
}

}  // namespace validate
}  // namespace modhost

#if defined(_WIN32)

bool modhost::validate::AllocationsVisible() { return false; }

#elif defined(VALIDATE_SANITIZER_HOOKS)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t) { modhost::validate::CountAllocation(); }
void OnFree(const volatile void*) {}
// Installed before main, once.
const int g_hooks = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
}  // namespace

// True only when the sanitizer accepted the hooks, that is when the install returned nonzero.
bool modhost::validate::AllocationsVisible() { return g_hooks != 0; }

#else

// glibc's own entry points: the replacements count and forward to them. A
// loaded module's malloc and operator new resolve to these, the first
// definitions in the process's global scope.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  modhost::validate::CountAllocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  modhost::validate::CountAllocation();
  return __libc_calloc(count, size);
}
// Each realloc counts as one allocation, whether it grows or shrinks the block.
void* realloc(void* block, size_t size) {
  modhost::validate::CountAllocation();
  return __libc_realloc(block, size);
}
// Frees forward to glibc without counting.
void free(void* block) { __libc_free(block); }
}

void* operator new(size_t size) {
  // A zero-size request asks for one byte, so new still returns a block of its own. Going through
  // the replaced malloc counts each new exactly once.
  void* block = malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) { return operator new(size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return malloc(size ? size : 1);
}
// Every delete form, sized or not, frees through the replaced free.
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }

bool modhost::validate::AllocationsVisible() { return true; }

#endif
