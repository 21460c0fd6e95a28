/*
 * Counts assertion reports by wrapping the assert handler: the first live counter installs
 * CountReport, which bumps a shared total and forwards to the prior handler. Count is that total
 * minus the counter's starting snapshot.
 */
#include "assertion_counter.h"

#include "se_assert.h"

namespace {

int32_t g_counters = 0;
int32_t g_reports = 0;
SEAssertHandler g_passed_on = nullptr;

void CountReport(const char* expression, const char* source, int32_t line) {
  ++g_reports;
  if (g_passed_on) g_passed_on(expression, source, line);
}

}  // namespace

AssertionCounter::AssertionCounter() : m_start(g_reports) {
  if (g_counters++ == 0) g_passed_on = SetAssertHandler(&CountReport);
}

AssertionCounter::~AssertionCounter() {
  if (--g_counters == 0) {
    SetAssertHandler(g_passed_on);
    g_passed_on = nullptr;
  }
}

int32_t AssertionCounter::Count() const { return g_reports - m_start; }
