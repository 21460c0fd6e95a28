// The validator against a gain fixture with one fault at a time: each fault
// fails exactly the check that stands for it, the clean build fails none,
// and a failure prints a line that replays it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/host_error.h"
#include "validate/case_runner.h"
#include "validate/validator.h"

namespace modhost {
namespace validate {
namespace {

// The seed is fixed at 7, with seed_given set, so every run draws the same stimuli and the printed
// replay line can be predicted. A non-empty only limits the run to that one check id.
Report ValidateFixture(const std::string& path, const std::string& only = "",
                       std::ostream* out = nullptr) {
  ValidateOptions options;
  options.library_path = path;
  options.seed = 7;
  options.seed_given = true;
  options.only = only;
  return Validate(options, out);
}

// The ids of failed checks are joined with single spaces, for example "guards sanity". One string
// comparison then checks the whole set of failures, and an empty string means nothing failed.
std::string Failed(const Report& report) {
  std::string ids;
  for (const auto& check : report.checks) {
    if (!check.passed) ids += (ids.empty() ? "" : " ") + check.id;
  }
  return ids;
}

class ValidatorFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixture that crashes would take the test with it without a child process.
    if (!CasesIsolated()) GTEST_SKIP() << "cases run in-process on this build";
  }
};

// A report whose Failed string equals one id proves that no other check failed for that fixture.
// Two faults map to guards and two to sanity, so the ids are not unique among the cases. Every
// failing check must also carry a message.
TEST_F(ValidatorFixtures, EachFaultFailsOnlyItsCheck) {
  struct Case {
    const char* path;
    const char* check;
  };
  const Case cases[] = {
      {FX_VALID_PAST_RANGE, "guards"}, {FX_VALID_UNWRITTEN, "guards"},
      {FX_VALID_NAN, "sanity"},        {FX_VALID_ALLOC, "alloc"},
      {FX_VALID_SHARED, "clones"},     {FX_VALID_BLOCK_ONE, "rates"},
      {FX_VALID_SLEEP, "sleep"},       {FX_VALID_CONSTANT, "sanity"},
  };
  for (const Case& c : cases) {
    const Report report = ValidateFixture(c.path);
    EXPECT_EQ(Failed(report), c.check) << c.path;
    const CheckResult* check = report.Find(c.check);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->message.empty()) << c.path;
  }
}

// The report has one entry per row of CheckTable, so no check is skipped on a clean run.
TEST_F(ValidatorFixtures, CleanBuildPassesEveryCheck) {
  const Report report = ValidateFixture(FX_VALID_NONE);
  EXPECT_EQ(Failed(report), "");
  EXPECT_EQ(report.checks.size(), CheckTable().size());
  EXPECT_TRUE(report.Passed());
}

// With only set, the report holds exactly one check, and its message must contain the phrase. The
// block-one fixture is expected to crash, so its message is the runner's crash text.
TEST_F(ValidatorFixtures, FailuresSayWhatAndWhere) {
  struct Case {
    const char* path;
    const char* check;
    const char* says;
  };
  const Case cases[] = {
      {FX_VALID_PAST_RANGE, "guards", "wrote outside the range"},
      {FX_VALID_UNWRITTEN, "guards", "left unwritten"},
      {FX_VALID_NAN, "sanity", "NaN from finite input"},
      {FX_VALID_CONSTANT, "sanity", "announced constant"},
      {FX_VALID_ALLOC, "alloc", "allocations in the process call"},
      {FX_VALID_BLOCK_ONE, "rates", "crashed: signal"},
      {FX_VALID_SHARED, "clones", "differs from clone"},
  };
  for (const Case& c : cases) {
    const Report report = ValidateFixture(c.path, c.check);
    ASSERT_EQ(report.checks.size(), 1u);
    EXPECT_NE(report.checks[0].message.find(c.says), std::string::npos)
        << c.path << ": " << report.checks[0].message;
  }
}

// The replay line names the library path, the seed and the only filter. Running again with the
// same options must print byte-for-byte the same output and fail again.
TEST_F(ValidatorFixtures, AFailurePrintsItsReplayAndTheSameSeedReplaysIt) {
  std::ostringstream first, again;
  const Report report = ValidateFixture(FX_VALID_PAST_RANGE, "guards", &first);
  EXPECT_NE(first.str().find(std::string("replay: modhost validate ") + FX_VALID_PAST_RANGE +
                             " --seed 7 --only guards"),
            std::string::npos)
      << first.str();
  const Report replay = ValidateFixture(FX_VALID_PAST_RANGE, "guards", &again);
  EXPECT_EQ(first.str(), again.str());
  EXPECT_FALSE(replay.Passed());
}

// The only filter is set to a valid id before the strictness loop, so any throw there comes from
// strictness alone. Both 0 and 11 are refused.
TEST(Validator, RefusesUnknownChecksAndStrictness) {
  ValidateOptions options;
  options.library_path = FX_VALID_NONE;
  options.only = "nonsense";
  EXPECT_THROW(Validate(options, nullptr), HostError);
  options.only = "entry";
  for (int32_t strictness : {0, 11}) {
    options.strictness = strictness;
    EXPECT_THROW(Validate(options, nullptr), HostError);
  }
}

// An unloadable library does not throw. Every check in the table is still reported, and the ones
// shown fail instead of ending the run.
TEST(Validator, AMissingLibraryFailsItsCasesAndTheRunGoesOn) {
  ValidateOptions options;
  options.library_path = "/nonexistent/module.so";
  options.seed_given = true;
  const Report report = Validate(options, nullptr);
  EXPECT_EQ(report.checks.size(), CheckTable().size());
  EXPECT_FALSE(report.Find("entry")->passed);
  EXPECT_FALSE(report.Find("guards")->passed);
}

}  // namespace
}  // namespace validate
}  // namespace modhost
