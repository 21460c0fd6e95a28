// The child-process runner: a case's answer comes back whole, and a case
// that crashes, hangs or throws fails without taking the validator along.
#include <gtest/gtest.h>

#include <stdexcept>

#include "validate/case_runner.h"

namespace modhost {
namespace validate {
namespace {

// Every test here needs each case to run in its own child process. A trap or abort run in-process
// would kill the test binary itself, so on such builds the whole fixture is skipped.
class CaseRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CasesIsolated()) GTEST_SKIP() << "cases run in-process on this build";
  }
};

TEST_F(CaseRunner, AnswerComesBackWhole) {
  // The second argument is the time limit in seconds, as the hang case's 0.5 shows. The digest has
  // a different byte in every position, so a truncated or reordered transfer of the answer would
  // not compare equal.
  const CaseResult result = RunCase(
      [] {
        CaseResult r;
        r.Warn("a warning");
        r.figure = "12 samples";
        r.worst = 2.5;
        r.digest = 0x0123456789ABCDEFull;
        return r;
      },
      10.0);
  // Warn marks the result as warned and stores the message, but passed stays true.
  EXPECT_TRUE(result.passed);
  EXPECT_TRUE(result.warned);
  EXPECT_EQ(result.message, "a warning");
  EXPECT_EQ(result.figure, "12 samples");
  EXPECT_EQ(result.worst, 2.5);
  EXPECT_EQ(result.digest, 0x0123456789ABCDEFull);
}

// Two Fail calls leave the first message in place; the later one does not overwrite it.
TEST_F(CaseRunner, FirstFailureIsKept) {
  const CaseResult result = RunCase(
      [] {
        CaseResult r;
        r.Fail("first");
        r.Fail("second");
        return r;
      },
      10.0);
  EXPECT_FALSE(result.passed);
  EXPECT_EQ(result.message, "first");
}

// Each body ends in a different way, and each case checks only that the case failed and that its
// message contains the expected phrase.
TEST_F(CaseRunner, CrashHangAndThrowFailTheCase) {
  struct Case {
    const char* name;
    std::function<CaseResult()> body;
    double seconds;
    const char* says;
  };
  const Case cases[] = {
      // A trap, not a raised SIGSEGV, which a sanitizer would catch and report.
      {"trap",
       [] {
         __builtin_trap();
         return CaseResult();
       },
       10.0, "crashed: signal 4"},
      {"abort",
       [] {
         std::abort();
         return CaseResult();
       },
       10.0, "crashed: signal 6"},
      {"hang",
       [] {
         // This case gets a 0.5 s limit so the test does not wait the full ten seconds.
         for (;;) {
         }
         return CaseResult();
       },
       0.5, "hung"},
      {"throw", []() -> CaseResult { throw std::runtime_error("boom"); }, 10.0, "boom"},
      {"exit",
       [] {
         // _exit ends the child with status 3 at once, without running destructors or exit
         // handlers.
         _exit(3);
         return CaseResult();
       },
       10.0, "exit status 3"},
  };
  for (const Case& c : cases) {
    const CaseResult result = RunCase(c.body, c.seconds);
    EXPECT_FALSE(result.passed) << c.name;
    // The test searches with find rather than comparing for equality, because the runner may add
    // text around the phrase.
    EXPECT_NE(result.message.find(c.says), std::string::npos) << c.name << ": " << result.message;
  }
}

}  // namespace
}  // namespace validate
}  // namespace modhost
