/*
 * Converts between patch values and stored pin values according to each pin's data type.
 * EncodeValue checks and converts, throwing a HostError that names `where`. DecodeValue gives the
 * patch form back, and DefaultValue runs a declaration's default text through EncodeValue, falling
 * back to zero. Float pins carry infinities and NaN as the words inf, -inf and nan.
 */
#include "engine/pin_codec.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/host_error.h"

namespace modhost {

namespace {

// strtod skips leading blanks and this loop skips trailing spaces or tabs; anything else left
// over, an empty text or a non-finite result rejects the text.
bool ParseNumber(const std::string& text, double* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end != '\0' || !std::isfinite(value)) return false;
  *number = value;
  return true;
}

double NumberOf(const PinValue& value, const std::string& where) {
  double number = value.number;
  // A text value must read as a finite number, so " 2.5 " gives 2.5.
  if (value.is_text && !ParseNumber(value.text, &number)) {
    throw HostError(where + ": " + value.Describe() + " is not a number");
  }
  if (!std::isfinite(number)) throw HostError(where + ": value is not finite");
  return number;
}

// A float pin can hold a value no JSON number can: a module or its GUI may
// store an infinity or a NaN. Such values are written as these words, so a
// patch that holds one saves and reloads it.
PinValue NonFinite(double number) {
  return PinValue(std::string(std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf"));
}

bool ReadNonFinite(const PinValue& value, double* number) {
  if (!value.is_text) return false;
  if (value.text == "inf" || value.text == "-inf") {
    *number = value.text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (value.text != "nan") return false;
  *number = std::numeric_limits<double>::quiet_NaN();
  return true;
}

// A float pin's value: a finite number, or one of the words above.
double FloatOf(const PinValue& value, const std::string& where) {
  double number = 0.0;
  // The words are checked first, since ParseNumber rejects non-finite results.
  return ReadNonFinite(value, &number) ? number : NumberOf(value, where);
}

int32_t IntegerOf(const PinValue& value, double low, double high, const std::string& where) {
  const double number = NumberOf(value, where);
  // The value must be whole and in range: for a bool, 1.0 passes while 0.5 and 2 throw.
  if (number != std::floor(number) || number < low || number > high) {
    throw HostError(where + ": " + value.Describe() + " is not an integer in " +
                    std::to_string(static_cast<long long>(low)) + ".." +
                    std::to_string(static_cast<long long>(high)));
  }
  return static_cast<int32_t>(number);
}

std::string ChoiceTexts(const PinDeclaration& pin) {
  std::string texts;
  for (const auto& choice : pin.choices) {
    if (!texts.empty()) texts += ",";
    texts += choice.text;
  }
  return texts;
}

}  // namespace

RawValue EncodeValue(const PinDeclaration& pin, const PinValue& value, const std::string& where) {
  RawValue raw;
  switch (pin.datatype) {
    case DT_FSAMPLE: {
      const double volts = FloatOf(value, where);
      // Volts become signal units, so 5 V is stored as 0.5.
      raw.f = static_cast<float>(volts / 10.0);
      break;
    }
    case DT_FLOAT: {
      const double number = FloatOf(value, where);
      // Infinities pass, but a finite value beyond float range, such as 1e39, throws.
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
        throw HostError(where + ": " + value.Describe() + " is out of float range");
      }
      raw.f = static_cast<float>(number);
      break;
    }
    case DT_INT:
      raw.i = IntegerOf(value, -2147483648.0, 2147483647.0, where);
      break;
    case DT_BOOL:
      // The words true and false are taken, or 0 or 1 as a number or numeric text.
      if (value.is_text && (value.text == "true" || value.text == "false")) {
        raw.i = value.text == "true" ? 1 : 0;
      } else {
        raw.i = IntegerOf(value, 0, 1, where);
      }
      break;
    case DT_ENUM: {
      if (value.is_text) {
        // Entry texts are matched exactly first: with the list "a,b=5,c", "c" stores 6, "7" stores
        // 7 and "d" throws naming a,b,c.
        for (const auto& choice : pin.choices) {
          if (choice.text == value.text) {
            raw.i = choice.value;
            return raw;
          }
        }
        double number = 0.0;
        if (!ParseNumber(value.text, &number)) {
          throw HostError(where + ": " + value.Describe() + " is not one of \"" + ChoiceTexts(pin) +
                          "\"");
        }
      }
      // Numbers must fit in 16 signed bits, whether they are listed or not.
      raw.i = IntegerOf(value, -32768.0, 32767.0, where);
      break;
    }
    case DT_TEXT:
      if (!value.is_text) throw HostError(where + ": a text pin needs a text value");
      raw.text = value.text;
      break;
    default:
      throw HostError(where + ": pin of unknown data type " + std::to_string(pin.datatype));
  }
  return raw;
}

RawValue DefaultValue(const PinDeclaration& pin) {
  if (!pin.has_default) return RawValue{};
  // Text defaults are used verbatim, without trimming.
  if (pin.datatype == DT_TEXT) {
    RawValue raw;
    raw.text = pin.default_text;
    return raw;
  }
  // A default is a number for every other type (an enumeration's default is
  // a list value); one that does not read leaves the pin at 0.
  double number = 0.0;
  if (!ParseNumber(pin.default_text, &number)) return RawValue{};
  // A default such as "2" on a bool pin fails to encode, so it also leaves 0.
  try {
    return EncodeValue(pin, PinValue(number), "default");
  } catch (const HostError&) {
    return RawValue{};
  }
}

PinValue DecodeValue(const PinDeclaration& pin, const RawValue& raw) {
  switch (pin.datatype) {
    case DT_FSAMPLE:
      // Volts, rounded back through float so a reload stores the same float.
      if (!std::isfinite(raw.f)) return NonFinite(raw.f);
      return PinValue(static_cast<double>(raw.f) * 10.0);
    case DT_FLOAT:
      if (!std::isfinite(raw.f)) return NonFinite(raw.f);
      return PinValue(static_cast<double>(raw.f));
    case DT_ENUM:
      for (const auto& choice : pin.choices) {
        // The first entry with this value gives the text; an unlisted value comes back as a
        // number.
        if (choice.value == raw.i) return PinValue(choice.text);
      }
      return PinValue(raw.i);
    case DT_TEXT:
      return PinValue(raw.text);
    default:
      // Integers and bools come back as numbers, so a bool reads 0 or 1 rather than the words.
      return PinValue(raw.i);
  }
}

}  // namespace modhost
