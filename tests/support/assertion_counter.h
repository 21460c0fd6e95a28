// Counts the framework's consistency reports while it lives. The first
// counter installs the counting handler and the last one restores the
// handler found before; every report is passed on to that handler too, so it
// still shows where it did.
#pragma once

#include <cstdint>

class AssertionCounter {
 public:
  AssertionCounter();
  ~AssertionCounter();
  AssertionCounter(const AssertionCounter&) = delete;
  AssertionCounter& operator=(const AssertionCounter&) = delete;

  // Reports since this counter was made, from any module.
  int32_t Count() const;

 private:
  int32_t m_start;
};
