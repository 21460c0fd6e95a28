#include "cli/envelope_view.h"

#include <cstdio>
#include <cstring>

namespace modhost {

namespace {

// Byte offsets of the record's fields.
constexpr size_t AT_SUSTAIN = 0;
constexpr size_t AT_REPEAT = 5;
constexpr size_t AT_START = 10;
constexpr size_t AT_LEVELS = 15;
constexpr size_t AT_TIMES = 55;
constexpr size_t AT_SHAPES = 95;
constexpr size_t AT_STAGES = 119;
constexpr size_t AT_AMP = 120;
constexpr size_t AT_MIN = 121;
constexpr size_t AT_MAX = 126;

float FloatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A 16-bit quantity in three bytes: 7 + 7 + 2 bits.
int32_t UnpackShort(const char* bytes) {
  uint32_t value = 0;
  for (int j = 0; j < 3; ++j) {
    value |= ((static_cast<uint32_t>(static_cast<unsigned char>(bytes[j])) - 1u) & 0xFFu)
             << (7 * j);
  }
  return static_cast<int16_t>(value & 0xFFFFu);
}

int32_t SmallOf(char byte) { return static_cast<int32_t>(static_cast<unsigned char>(byte)) - 1; }

// As the editor shows a level or a time: ten times the stored value.
std::string Tenfold(float stored) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(static_cast<float>(stored * 10.0)));
  return text;
}

std::string NodeName(int32_t node, bool start_is_named) {
  if (node == -1) return "OFF";
  if (node == 0 && start_is_named) return "Start";
  return std::to_string(node);
}

std::string AmpName(int32_t mode) {
  static const char* const NAMES[] = {"OFF", "End", "Full"};
  return mode >= 0 && mode < 3 ? NAMES[mode] : std::to_string(mode);
}

}  // namespace

uint32_t UnpackEnvelopeValue(const char* bytes) {
  uint32_t value = 0;
  for (int j = 0; j < 5; ++j) {
    // Of the fifth group only the low four bits land inside 32 bits.
    value |= ((static_cast<uint32_t>(static_cast<unsigned char>(bytes[j])) - 1u) & 0xFFu)
             << (7 * j);
  }
  return value;
}

bool DecodeEnvelopeView(const std::string& text, EnvelopeView* view) {
  if (text.size() < EnvelopeView::TEXT_BYTES) return false;
  const char* t = text.data();
  view->sustain = static_cast<int32_t>(UnpackEnvelopeValue(t + AT_SUSTAIN));
  view->repeat = static_cast<int32_t>(UnpackEnvelopeValue(t + AT_REPEAT));
  view->start_level = FloatOf(UnpackEnvelopeValue(t + AT_START));
  for (size_t k = 0; k < 8; ++k) {
    view->level[k] = FloatOf(UnpackEnvelopeValue(t + AT_LEVELS + 5 * k));
    view->time[k] = FloatOf(UnpackEnvelopeValue(t + AT_TIMES + 5 * k));
    view->shape[k] = UnpackShort(t + AT_SHAPES + 3 * k);
  }
  view->active_stages = SmallOf(t[AT_STAGES]);
  view->amp_mode = SmallOf(t[AT_AMP]);
  view->min_level = FloatOf(UnpackEnvelopeValue(t + AT_MIN));
  view->max_level = FloatOf(UnpackEnvelopeValue(t + AT_MAX));
  return true;
}

bool IsEnvelopeModule(const std::string& module_name) {
  return module_name == "QV_GUI_EnvelopeV2_8_x8";
}

void PrintEnvelope(std::ostream& out, int32_t number, const std::string& text,
                   const std::vector<std::string>& shapes) {
  EnvelopeView view;
  if (!DecodeEnvelopeView(text, &view)) {
    out << "    envelope " << number << ": no envelope (a text of " << text.size()
        << " bytes; the editor gives it its default)\n";
    return;
  }
  out << "    envelope " << number << ": start " << Tenfold(view.start_level) << ", sustain "
      << NodeName(view.sustain, false) << ", repeat " << NodeName(view.repeat, true)
      << ", active stages " << view.active_stages << ", AMP " << AmpName(view.amp_mode)
      << ", levels " << Tenfold(view.min_level) << " to " << Tenfold(view.max_level) << "\n";
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t shape = view.shape[k];
    const std::string shape_name = shape >= 0 && shape < static_cast<int32_t>(shapes.size())
                                       ? shapes[shape]
                                       : "shape " + std::to_string(shape);
    out << "      stage " << k + 1 << ": level " << Tenfold(view.level[k]) << ", time "
        << Tenfold(view.time[k]) << ", " << shape_name
        << (k + 1 > view.active_stages ? " (inactive)" : "") << "\n";
  }
}

}  // namespace modhost
