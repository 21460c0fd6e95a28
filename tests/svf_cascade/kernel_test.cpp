// Exact numbers of the six kernels against an independent model, and the
// effect of the host splitting a block into several calls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

#include "svf_fixture.h"
#include "svf_reference.h"

namespace {

// A short input that exercises the recursion: a step, a few sign changes
// and a decaying tail, in the signal unit (1.0 = 10 V).
std::vector<float> TestSignal(size_t n) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = (i < 5 ? 0.8f : 0.0f) + static_cast<float>(0.3 * std::sin(0.7 * double(i))) -
           0.05f * static_cast<float>(i % 3);
  return x;
}

std::vector<float> Sweep(size_t n) {
  std::vector<float> c(n);
  // Negative values too: the coefficient is their magnitude.
  for (size_t i = 0; i < n; ++i) c[i] = (i % 2 ? -1.0f : 1.0f) * (0.05f + 0.9f * float(i) / n);
  return c;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct KernelCase {
  int16_t choice;
  int16_t cascade;  // list index: stages - 1
  bool per_sample;
  float res;
};

void PrintTo(const KernelCase& c, std::ostream* os) {
  *os << "choice " << c.choice << ", " << c.cascade + 1 << " stages, "
      << (c.per_sample ? "per-sample" : "static") << " cutoff";
}

class KernelReference : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelReference, MatchesIndependentModelBitForBit) {
  const KernelCase c = GetParam();
  const int32_t n = 48;
  SvfDriver d(n);
  d.Start(1, c.choice);
  d.SetEnum(Module::PIN_CASCADE, c.cascade);
  d.SetEnum(Module::PIN_BALANCING, 0);  // Manual: balance 1.0
  // Streaming input keeps the settle test out of the way.
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  d.SetStatus(Module::PIN_CUTOFF, c.per_sample ? PS_STREAMING : PS_ONE_CHANGE);
  d.Load(d.input, TestSignal(n));
  d.Load(d.cutoff, c.per_sample ? Sweep(n) : std::vector<float>(n, -0.37f));
  d.Fill(d.resonance, c.res);

  ReferenceFilter ref;
  ref.form = c.choice;
  ref.stages = c.cascade + 1;
  // Two consecutive calls: the second starts from the stored float state.
  for (int call = 0; call < 2; ++call) {
    const std::vector<float> expected = ref.Call(d.input, d.cutoff, c.per_sample, c.res, 1.0f);
    d.ProcessBlock();
    for (int32_t i = 0; i < n; ++i)
      ASSERT_TRUE(SameBits(d.output[i], expected[i]))
          << "call " << call << " sample " << i << ": " << d.output[i] << " vs " << expected[i];
    for (int k = 0; k < 8; ++k) {
      const float band = k < ref.stages ? ref.band[k] : 0.0f;
      const float low = k < ref.stages ? ref.low[k] : 0.0f;
      ASSERT_TRUE(SameBits(d.module->Stages()[k].band, band)) << "stage " << k;
      ASSERT_TRUE(SameBits(d.module->Stages()[k].low, low)) << "stage " << k;
    }
  }
}

std::vector<KernelCase> AllKernelCases() {
  std::vector<KernelCase> cases;
  for (int16_t choice = 0; choice < 6; ++choice)
    for (int16_t cascade : {0, 7})
      for (bool per_sample : {false, true}) cases.push_back({choice, cascade, per_sample, 0.6f});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FormsStagesCutoffModes, KernelReference,
                         ::testing::ValuesIn(AllKernelCases()));

// First samples of one stage with f = 0.5, damp 1 and a unit step, worked
// out by hand: low 0, 0.25, 0.5625; high 1, 0.25, -0.1875; band 0.5, 0.625,
// 0.53125.
TEST(KernelNumbers, UnitStepThroughOneStage) {
  const float expected[6][3] = {
      {0.0f, 0.25f, 0.5625f},    // Lpf: low
      {1.0f, 0.25f, -0.1875f},   // Hpf: high
      {0.5f, 0.625f, 0.53125f},  // Bpf: band
      {1.0f, 0.5f, 0.375f},      // Notch: high + low
      {1.5f, 1.625f, 1.53125f},  // Peak A: input + band
      {-1.0f, 0.0f, 0.75f},      // Peak B: low - high
  };
  for (int16_t choice = 0; choice < 6; ++choice) {
    SvfDriver d(3);
    d.Start(1, choice);
    d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
    d.Fill(d.input, 1.0f);
    d.ProcessBlock();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.output[i], expected[choice][i]) << choice << "/" << i;
  }
}

// Silence from rest: the offset alone moves the state off exact zero.
TEST(KernelNumbers, SilenceFromRestLeavesExactZero) {
  SvfDriver d(1);
  d.Start(1, 1);  // Hpf shows high directly
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  d.ProcessBlock();
  EXPECT_EQ(d.output[0], -1e-18f);
  EXPECT_EQ(d.module->Stages()[0].band, static_cast<float>(0.5 * -double(1e-18f)));
}

TEST(KernelNumbers, ZeroDampRingsWithoutDecay) {
  const int32_t n = 4096;
  SvfDriver d(n);
  d.Start(1, 2);  // Bpf
  d.SetEnum(Module::PIN_BALANCING, 0);
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  d.Fill(d.resonance, 1.0f);  // damp 0
  d.Fill(d.cutoff, 0.2f);
  d.input[0] = 1.0f;
  d.ProcessBlock();
  float first = 0, last = 0;
  for (int32_t i = 0; i < 200; ++i) first = std::max(first, std::fabs(d.output[i]));
  for (int32_t i = n - 200; i < n; ++i) last = std::max(last, std::fabs(d.output[i]));
  EXPECT_GT(first, 0.1f);
  EXPECT_NEAR(last, first, first * 0.02f);
}

// Damp 1 is a damping ratio of one half: the step response of one stage
// overshoots a little and settles at the step; eight stages rise later and
// move the state of every stage.
TEST(KernelNumbers, StepThroughMoreStagesRisesSlower) {
  auto run = [](int16_t cascade, std::vector<float>& out, std::vector<SvfStage>& stages) {
    SvfDriver d(256);
    d.Start(1, 0);
    d.SetEnum(Module::PIN_CASCADE, cascade);
    d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
    d.Fill(d.input, 1.0f);
    d.ProcessBlock();
    out = d.output;
    stages.assign(d.module->Stages(), d.module->Stages() + 8);
  };
  std::vector<float> one, eight;
  std::vector<SvfStage> s1, s8;
  run(0, one, s1);
  run(7, eight, s8);
  for (size_t i = 0; i < one.size(); ++i) EXPECT_LT(one[i], 1.2f) << i;
  EXPECT_NEAR(one[255], 1.0f, 1e-6f);
  EXPECT_LT(eight[5], one[5] * 0.1f);
  EXPECT_GT(eight[255], 0.99f);
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(s1[k].low, 0.0f);
    EXPECT_NE(s8[k].low, 0.0f) << k;
  }
}

// The host splits blocks at events. Each call keeps its running values in
// double and stores float state, so a split is exactly the model run with
// the same calls, and within float rounding of the unsplit block.
struct SplitCase {
  int16_t choice;
  bool per_sample;
  std::vector<int32_t> counts;
};

class BlockSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BlockSplit, SplitCallsMatchModelAndWholeBlock) {
  const SplitCase c = GetParam();
  const int32_t n = std::accumulate(c.counts.begin(), c.counts.end(), 0);
  const std::vector<float> x = TestSignal(n);
  const std::vector<float> cut = c.per_sample ? Sweep(n) : std::vector<float>(n, 0.3f);

  auto configure = [&](SvfDriver& d) {
    d.Start(1, c.choice);
    d.SetEnum(Module::PIN_CASCADE, 3);
    d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
    d.SetStatus(Module::PIN_CUTOFF, c.per_sample ? PS_STREAMING : PS_STATIC);
    d.Load(d.input, x);
    d.Load(d.cutoff, cut);
    d.Fill(d.resonance, 0.5f);
  };
  SvfDriver whole(n), split(n);
  configure(whole);
  configure(split);
  whole.ProcessBlock();

  ReferenceFilter ref;
  ref.form = c.choice;
  ref.stages = 4;
  const float balance = whole.module->Balance();
  int32_t start = 0;
  for (int32_t count : c.counts) {
    split.Process(start, count);
    const std::vector<float> in(x.begin() + start, x.begin() + start + count);
    const std::vector<float> cu(cut.begin() + start, cut.begin() + start + count);
    const std::vector<float> expected = ref.Call(in, cu, c.per_sample, 0.5f, balance);
    for (int32_t i = 0; i < count; ++i)
      ASSERT_TRUE(SameBits(split.output[start + i], expected[i])) << "sample " << start + i;
    start += count;
  }
  for (int32_t i = 0; i < n; ++i)
    EXPECT_NEAR(split.output[i], whole.output[i], 2e-6f * (1.0f + std::fabs(whole.output[i])))
        << "sample " << i;
}

std::vector<SplitCase> AllSplitCases() {
  std::vector<SplitCase> cases;
  const std::vector<std::vector<int32_t>> splits = {
      {1, 63}, {63, 1}, {10, 20, 34}, std::vector<int32_t>(64, 1)};
  for (int16_t choice = 0; choice < 6; ++choice)
    for (bool per_sample : {false, true})
      for (const auto& s : splits) cases.push_back({choice, per_sample, s});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FormsAndSplits, BlockSplit, ::testing::ValuesIn(AllSplitCases()));

// Resonance is read once per call, at the first sample of the range.
TEST(KernelNumbers, ResonanceIsSampledAtTheStartOfTheRange) {
  SvfDriver a(32), b(32);
  for (SvfDriver* d : {&a, &b}) {
    d->Start(1, 2);
    d->SetStatus(Module::PIN_INPUT, PS_STREAMING);
    d->SetStatus(Module::PIN_RESONANCE, PS_STREAMING);
    d->Load(d->input, TestSignal(32));
  }
  a.Fill(a.resonance, 0.7f);
  b.Fill(b.resonance, 0.0f);
  b.resonance[0] = 0.7f;
  a.ProcessBlock();
  b.ProcessBlock();
  EXPECT_EQ(a.output, b.output);
}

// Every form and every stage count against the stage-by-stage order, with
// the cutoff and the resonance changing inside a block: the host splits the
// block there, and resonance is read at the first sample of each call.
struct OrderCase {
  int16_t choice;
  int16_t cascade;
  bool per_sample;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << "choice " << c.choice << ", " << c.cascade + 1 << " stages, "
      << (c.per_sample ? "per-sample" : "static") << " cutoff";
}

class StageOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(StageOrder, FusedStagesMatchStageByStageBitForBit) {
  const OrderCase c = GetParam();
  const int32_t n = 64;
  const int32_t calls[][2] = {{0, 20}, {20, 1}, {21, 43}};
  SvfDriver d(n);
  d.Start(1, c.choice);
  d.SetEnum(Module::PIN_CASCADE, c.cascade);
  d.SetEnum(Module::PIN_BALANCING, 0);  // Manual: balance 1.0
  d.SetStatus(Module::PIN_INPUT, PS_STREAMING);
  d.SetStatus(Module::PIN_CUTOFF, c.per_sample ? PS_STREAMING : PS_ONE_CHANGE);
  d.SetStatus(Module::PIN_RESONANCE, PS_STREAMING);

  StageByStageFilter ref;
  ref.form = c.choice;
  ref.stages = c.cascade + 1;
  std::vector<float> expected(n);
  for (int32_t block = 0; block < 2; ++block) {
    d.Load(d.input, TestSignal(n));
    std::vector<float> cut = Sweep(n);
    // A jump of the cutoff in the middle of the first call.
    for (int32_t i = 10; i < n; ++i) cut[i] *= block ? 0.5f : 1.7f;
    d.Load(d.cutoff, cut);
    for (int32_t i = 0; i < n; ++i) d.resonance[i] = i < 20 ? 0.2f : (i < 21 ? 0.9f : -0.4f);
    for (const auto& call : calls) {
      const int32_t start = call[0], count = call[1];
      d.Process(start, count);
      const float damp = static_cast<float>(1.0 - double(d.resonance[start]));
      ref.Call(&d.input[start], &d.cutoff[start], c.per_sample, damp, &expected[start], count);
      for (int32_t i = start; i < start + count; ++i)
        ASSERT_TRUE(SameBits(d.output[i], expected[i]))
            << "block " << block << " sample " << i << ": " << d.output[i] << " vs " << expected[i];
      for (int k = 0; k < 8; ++k) {
        ASSERT_TRUE(SameBits(d.module->Stages()[k].band, ref.band[k])) << "stage " << k;
        ASSERT_TRUE(SameBits(d.module->Stages()[k].low, ref.low[k])) << "stage " << k;
      }
    }
  }
}

std::vector<OrderCase> AllOrderCases() {
  std::vector<OrderCase> cases;
  for (int16_t choice = 0; choice < 6; ++choice)
    for (int16_t cascade = 0; cascade < 8; ++cascade)
      for (bool per_sample : {false, true}) cases.push_back({choice, cascade, per_sample});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(FormsAndStageCounts, StageOrder, ::testing::ValuesIn(AllOrderCases()));

SvfKernel KernelFor(int form, bool per_sample, int32_t stages) {
  switch (form) {
    case 0:
      return SvfSelectKernel<SvfForm::LOW>(per_sample, stages);
    case 1:
      return SvfSelectKernel<SvfForm::HIGH>(per_sample, stages);
    case 2:
      return SvfSelectKernel<SvfForm::BAND>(per_sample, stages);
    case 3:
      return SvfSelectKernel<SvfForm::NOTCH>(per_sample, stages);
    case 4:
      return SvfSelectKernel<SvfForm::PEAK_A>(per_sample, stages);
    default:
      return SvfSelectKernel<SvfForm::PEAK_B>(per_sample, stages);
  }
}

// Two or more stages run with stage j a sample behind stage j - 1 once a
// call is long enough, ramping in and out at the ends. Every call length
// from one sample to past that switch, for every stage count and form, from
// a running state: the first sample of exactly sized buffers (a read before
// the range shows in the sanitizer build), a range further in, and in place.
TEST(KernelEdges, EveryLengthAndStageCountMatchesTheModel) {
  const float damp = static_cast<float>(1.0 - double(0.6f));  // as the model forms it
  for (int32_t stages = 1; stages <= 8; ++stages)
    for (int form = 0; form < 6; ++form)
      for (bool per_sample : {false, true})
        for (int32_t count = 1; count <= 2 * stages + 3; ++count)
          for (int32_t start : {0, 5})
            for (bool in_place : {false, true}) {
              SCOPED_TRACE(::testing::Message()
                           << stages << " stages, form " << form << ", per-sample " << per_sample
                           << ", " << count << " samples from " << start << ", in place "
                           << in_place);
              const std::vector<float> x = TestSignal(start + count);
              const std::vector<float> cut = Sweep(start + count);
              std::vector<float> in = x, separate(start + count);
              float* out = in_place ? in.data() : separate.data();
              ReferenceFilter ref;
              ref.form = form;
              ref.stages = stages;
              SvfStage state[8];
              for (int k = 0; k < 8; ++k) {
                ref.band[k] = 0.1f * float(k + 1);
                ref.low[k] = -0.05f * float(k + 1);
                state[k] = {ref.band[k], ref.low[k]};
              }
              KernelFor(form, per_sample, stages)(state, in.data(), out, cut.data(), damp, start,
                                                  count);
              const std::vector<float> expected =
                  ref.Call({x.begin() + start, x.end()}, {cut.begin() + start, cut.end()},
                           per_sample, 0.6f, 1.0f);
              for (int32_t i = 0; i < count; ++i)
                ASSERT_TRUE(SameBits(out[start + i], expected[i]))
                    << "sample " << i << ": " << out[start + i] << " vs " << expected[i];
              for (int k = 0; k < 8; ++k) {
                ASSERT_TRUE(SameBits(state[k].band, ref.band[k])) << "stage " << k;
                ASSERT_TRUE(SameBits(state[k].low, ref.low[k])) << "stage " << k;
              }
            }
}

}  // namespace
