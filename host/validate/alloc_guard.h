// Counts heap allocations made while armed: the validator arms it around
// each process call and pauses it while the host answers the module's calls.
// Native Linux builds replace malloc and operator new in the validating
// process; sanitizer builds use the sanitizer's allocation hooks. Where the
// module carries its own runtime (the Windows DLLs link libstdc++ and libgcc
// statically), its allocations never reach the host's allocator and nothing
// can be counted.
#pragma once

#include <cstdint>

namespace modhost {
namespace validate {

// Whether allocations of a loaded module can be seen on this build.
bool AllocationsVisible();

void ArmAllocationCount(bool armed);
bool AllocationCountArmed();
// Allocations counted while armed since the last reset.
int64_t AllocationCount();
void ResetAllocationCount();

// Disarms for its lifetime (host work inside a module's call), then restores.
class AllocationPause {
 public:
  AllocationPause() : m_was(AllocationCountArmed()) { ArmAllocationCount(false); }
  ~AllocationPause() { ArmAllocationCount(m_was); }
  AllocationPause(const AllocationPause&) = delete;
  AllocationPause& operator=(const AllocationPause&) = delete;

 private:
  bool m_was;
};

}  // namespace validate
}  // namespace modhost
