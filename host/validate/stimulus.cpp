/*
 * Turns pin declarations into stimuli: numbers parsed from range texts, random and edge values by
 * data type, generated texts, and cuts of a block into ranges. Every random choice draws from the
 * caller's Random, so one seed repeats a run; only BoundValues makes its own generator, seeded
 * from the pin's declaration.
 */
#include "validate/stimulus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace modhost {
namespace validate {

namespace {

// The numbers in a range text such as "22050,100,22050,100".
std::vector<double> RangeNumbers(const PinDeclaration& pin) {
  std::vector<double> numbers;
  if (!pin.has_list || pin.datatype == DT_ENUM) return numbers;
  // Items strtod cannot start a number from are skipped and repeats are kept, so
  // "22050,100,22050,100" gives four numbers; enum lists give none.
  std::stringstream text(pin.list_text);
  for (std::string item; std::getline(text, item, ',');) {
    char* end = nullptr;
    const double number = std::strtod(item.c_str(), &end);
    if (end != item.c_str()) numbers.push_back(number);
  }
  return numbers;
}

RawValue Number(const PinDeclaration& pin, double number) {
  RawValue value;
  // Range numbers are volts and an audio value is a tenth of them, so 10 becomes 1.0; non-float
  // types keep the whole part, 2.7 becoming 2.
  if (pin.datatype == DT_FSAMPLE) {
    value.f = static_cast<float>(number / 10.0);  // volts to signal units
  } else if (pin.datatype == DT_FLOAT) {
    value.f = static_cast<float>(number);
  } else {
    value.i = static_cast<int32_t>(number);
  }
  return value;
}

}  // namespace

bool Stimulable(const PinDeclaration& pin) {
  return pin.IsInput() && pin.datatype != DT_INT && pin.datatype != DT_TEXT && pin.dsp_index >= 0;
}

RawValue RandomValue(const PinDeclaration& pin, Random& random) {
  RawValue value;
  switch (pin.datatype) {
    case DT_ENUM:
      // An enum without choices gets 0.
      value.i = pin.choices.empty() ? 0 : random.Pick(pin.choices).value;
      break;
    case DT_BOOL:
      value.i = random.Below(2);
      break;
    case DT_FSAMPLE: {
      const auto range = RangeNumbers(pin);
      // Half the time, when the range text has two or more numbers, draws between its smallest and
      // largest and scales them: 100 and 22050 give 10 to 2205; otherwise 0 to 1, that is 0 to 10
      // V.
      if (range.size() >= 2 && random.Chance(0.5)) {
        const auto bounds = std::minmax_element(range.begin(), range.end());
        value.f = static_cast<float>(random.Uniform(*bounds.first, *bounds.second) / 10.0);
      } else {
        value.f = static_cast<float>(random.Uniform(0.0, 1.0));
      }
      break;
    }
    case DT_FLOAT:
      // Floats ignore their range text.
      value.f = static_cast<float>(random.Uniform(-1.0, 2.0));
      break;
    case DT_INT:
      value.i = 0;
      break;
    case DT_TEXT:
      value.text = MakeText(TextKind::Random, random, "");
      break;
    default:
      break;
  }
  return value;
}

std::vector<RawValue> BoundValues(const PinDeclaration& pin) {
  std::vector<RawValue> values;
  switch (pin.datatype) {
    case DT_ENUM: {
      // Starting at 0, low never rises above 0 nor high below it: choices 1, 2, 3 give -1 and 4 as
      // outside values; values may repeat.
      int32_t low = 0, high = 0;
      for (const auto& choice : pin.choices) {
        RawValue value;
        value.i = choice.value;
        values.push_back(value);
        low = std::min(low, choice.value);
        high = std::max(high, choice.value);
      }
      for (int32_t number : {low - 1, high + 1, -32768, 32767}) {
        RawValue value;
        value.i = number;
        values.push_back(value);
      }
      break;
    }
    case DT_BOOL:
      for (int32_t number : {0, 1}) {
        RawValue value;
        value.i = number;
        values.push_back(value);
      }
      break;
    case DT_FSAMPLE:
    case DT_FLOAT: {
      std::vector<double> numbers = RangeNumbers(pin);
      for (double number : {0.0, 10.0, -10.0, 100.0, -100.0}) numbers.push_back(number);
      // The fixed numbers pass through Number too, so an audio pin gets 0, ±1 and ±10 in signal
      // units.
      for (double number : numbers) values.push_back(Number(pin, number));
      // These extremes are stored unscaled; min is the smallest positive normal float.
      for (float number : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(), 1e-30f}) {
        RawValue value;
        value.f = number;
        values.push_back(value);
      }
      break;
    }
    case DT_TEXT: {
      // The same pin gets the same texts on every call.
      Random random(pin.declaration + 1u);
      for (TextKind kind : {TextKind::Empty, TextKind::Long, TextKind::RandomBytes}) {
        RawValue value;
        value.text = MakeText(kind, random, "");
        values.push_back(value);
      }
      break;
    }
    default:
      break;
  }
  return values;
}

std::string MakeText(TextKind kind, Random& random, const std::string& valid) {
  std::string text;
  switch (kind) {
    case TextKind::Random: {
      // 1 to 200 printable ASCII characters, space to tilde.
      const int32_t length = 1 + random.Below(200);
      for (int32_t k = 0; k < length; ++k)
        text.push_back(static_cast<char>(' ' + random.Below(95)));
      break;
    }
    case TextKind::Empty:
      break;
    case TextKind::Long: {
      const int32_t length = 65536 + random.Below(1024);
      for (int32_t k = 0; k < length; ++k)
        text.push_back(static_cast<char>('0' + random.Below(75)));
      break;
    }
    case TextKind::Truncated:
      // A prefix strictly shorter than `valid`, possibly empty; an empty `valid` gives an empty
      // text.
      text = valid.substr(
          0, valid.empty() ? 0
                           : static_cast<size_t>(random.Below(static_cast<int32_t>(valid.size()))));
      break;
    case TextKind::RandomBytes: {
      const int32_t length = 1 + random.Below(400);
      // Any byte but the terminator.
      for (int32_t k = 0; k < length; ++k) text.push_back(static_cast<char>(1 + random.Below(255)));
      break;
    }
  }
  return text;
}

const char* TextKindName(TextKind kind) {
  switch (kind) {
    case TextKind::Random:
      return "random";
    case TextKind::Empty:
      return "empty";
    case TextKind::Long:
      return "long";
    case TextKind::Truncated:
      return "truncated";
    case TextKind::RandomBytes:
      return "random bytes";
  }
  return "?";
}

std::vector<std::pair<int32_t, int32_t>> Tiling(Random& random, int32_t block,
                                                const std::vector<int32_t>& cuts,
                                                int32_t extra_cuts) {
  std::vector<int32_t> points(cuts);
  for (int32_t k = 0; k < extra_cuts; ++k) points.push_back(random.Below(block));
  // With 0 and block always present the ranges cover the whole block, and removing duplicates
  // keeps each at least one sample: block 256, cuts {100, 100} give (0, 100) and (100, 156).
  points.push_back(0);
  points.push_back(block);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    // Only cuts outside the block form pairs past 0 or block, and those pairs are dropped.
    if (points[k] < 0 || points[k + 1] > block) continue;
    ranges.push_back({points[k], points[k + 1] - points[k]});
  }
  return ranges;
}

}  // namespace validate
}  // namespace modhost
