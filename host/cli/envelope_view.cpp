#include "cli/envelope_view.h"

#include "envelope_text.h"

namespace modhost {

namespace {

// As the editor shows a level or a time: ten times the stored value, in the
// digits a patch file writes it with.
std::string Tenfold(float stored) { return ShownEnvelopeValue(stored); }

std::string NodeName(int32_t node, bool start_is_named) {
  if (node == NODE_OFF) return "OFF";
  if (node == REPEAT_START && start_is_named) return "Start";
  return std::to_string(node);
}

std::string AmpName(int32_t mode) {
  static const char* const NAMES[] = {"OFF", "End", "Full"};
  return mode >= 0 && mode < 3 ? NAMES[mode] : std::to_string(mode);
}

}  // namespace

void PrintEnvelope(std::ostream& out, int32_t number, const std::string& text,
                   const std::vector<std::string>& shapes) {
  // A text shorter than a record is a new module's empty text; bytes past
  // the record are ignored, as the module ignores them.
  EnvelopeData view{};
  if (text.size() < static_cast<size_t>(EnvelopeText::SIZE) ||
      !DecodeEnvelope(text.c_str(), EnvelopeText::SIZE, view)) {
    out << "    envelope " << number << ": no envelope (a text of " << text.size()
        << " bytes; the editor gives it its default)\n";
    return;
  }
  out << "    envelope " << number << ": start " << Tenfold(view.start_level) << ", sustain "
      << NodeName(view.sustain_node, false) << ", repeat " << NodeName(view.repeat_node, true)
      << ", active stages " << view.active_stages << ", AMP " << AmpName(view.amp_mode)
      << ", levels " << Tenfold(view.min_level) << " to " << Tenfold(view.max_level) << "\n";
  for (int32_t k = 0; k < ENV_STAGES; ++k) {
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
