/*
 * Stands in for the host of a GuiModule. It answers the module's host callbacks from in-memory pin
 * maps and logs every call, pin write, repaint and DSP message so tests can inspect them. Tests
 * seed pins with the Store methods, which do not notify the module, or with the Change methods,
 * which also send GUI_PIN_CHANGED. Paint, mouse and message events reach the module through the
 * record's dispatcher, and the mouse and paint events carry the same m_panel struct. Close sends
 * GUI_CLOSE once, and the destructor calls it too.
 */
#include "gui_rig.h"

#include "envelope_text.h"
#include "se_bits.h"

// Pins 0..7 hold text, the listed pins are float or enum, and every other pin is an int. SET_PIN
// and Store use this to decide how to pack a value into m_bits.
PinKind KindOf(int32_t pin) {
  if (pin >= 0 && pin < 8) return PinKind::TEXT;
  switch (pin) {
    case 36:
    case 37:
    case 41:
    case 42:
    case 47:
    case 58:
      return PinKind::FLOAT;
    case 20:
    case 33:
    case 34:
    case 35:
    case 38:
    case 39:
    case 40:
    case 43:
    case 44:
    case 45:
    case 46:
    case 55:
    case 56:
    case 57:
    case 59:
      return PinKind::ENUM;
    default:
      return PinKind::INT;
  }
}

GuiRig::GuiRig(Gfx& gfx) {
  m_gui = new GuiModule(&GuiRig::Callback, this, gfx);
  m_record = m_gui->Record();
}

GuiRig::~GuiRig() { Close(); }

void GuiRig::Close() {
  // Close nulls m_record, so a second call, including the one from the destructor after an
  // explicit Close, sends nothing.
  if (!m_record) return;
  m_record->dispatcher(m_record, GUI_CLOSE, 0, 0, nullptr, 0.0f);
  m_record = nullptr;
  m_gui = nullptr;
}

int32_t GuiRig::Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                         float opt) {
  // The rig is read back from the record's host_context, and each call is logged before it is
  // answered.
  auto* rig = static_cast<GuiRig*>(static_cast<SEGuiRecord*>(record)->host_context);
  rig->calls.push_back(HostCall{record, opcode, index, value, ptr, opt});
  return rig->Answer(opcode, index, value, ptr, opt);
}

int32_t GuiRig::Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
  switch (opcode) {
    case GUIHOST_REPAINT:
      ++repaints;
      return 0;
    case GUIHOST_SEND_TO_DSP:
      to_dsp.push_back(value);
      return 0;
    case GUIHOST_GET_TEXT:
      // The reply is a pointer to the stored string. An unknown pin gets an empty entry. The
      // pointer stays valid only until that pin's text is next set.
      return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_texts[index].c_str()));
    case GUIHOST_SET_TEXT: {
      // A null ptr is stored as empty text. Report echoes the module's own write back to it as a
      // pin change.
      const std::string text = ptr ? static_cast<const char*>(ptr) : "";
      m_texts[index] = text;
      writes.push_back(PinWrite{index, 0, text});
      Report(index);
      return 0;
    }
    case GUIHOST_GET_PIN:
      *static_cast<int32_t*>(ptr) = Int(index);
      return 1;
    case GUIHOST_SET_PIN: {
      int32_t bits = value;
      // A float pin keeps the bits of opt and ignores value. An enum pin keeps only the low 16
      // bits, sign-extended, so 0x10005 is stored as 5.
      if (KindOf(index) == PinKind::FLOAT) bits = static_cast<int32_t>(FloatBits(opt));
      if (KindOf(index) == PinKind::ENUM) bits = static_cast<int16_t>(value);
      m_bits[index] = bits;
      writes.push_back(PinWrite{index, bits, {}});
      Report(index);
      return 0;
    }
    case GUIHOST_CAPTURE:
      captured = true;
      return 0;
    case GUIHOST_RELEASE:
      captured = false;
      return 0;
    case GUIHOST_IS_CAPTURED:
      return captured ? 1 : 0;
    case GUIHOST_PARENT: {
      auto it = parents.find(index);
      return it == parents.end() ? 0 : it->second;
    }
    case GUIHOST_WINDOW_HANDLE: {
      auto it = windows.find(index);
      return it == windows.end() ? 0 : it->second;
    }
    case GUIHOST_SCREEN_OFFSET:
      // The offset is copied only for the panel's own context and only when ptr is non-null.
      if (index == m_panel.context && ptr) *static_cast<SEPoint*>(ptr) = screen_offset;
      return 0;
    default:
      return 0;
  }
}

void GuiRig::Report(int32_t pin) {
  // After Close there is no record, so nothing is reported.
  if (m_record) m_record->dispatcher(m_record, GUI_PIN_CHANGED, pin, 0, nullptr, 0.0f);
}

void GuiRig::Store(int32_t pin, int32_t value) {
  // Enum pins are truncated here the same way as in SET_PIN, but nothing is added to writes.
  m_bits[pin] = KindOf(pin) == PinKind::ENUM ? static_cast<int16_t>(value) : value;
}

void GuiRig::StoreFloat(int32_t pin, float value) {
  m_bits[pin] = static_cast<int32_t>(FloatBits(value));
}

void GuiRig::StoreText(int32_t pin, const std::string& text) { m_texts[pin] = text; }

void GuiRig::StoreEnvelope(int32_t n, const EnvelopeData& data) {
  StoreText(n, EncodeEnvelope(data).c_str());
}

void GuiRig::Change(int32_t pin, int32_t value) {
  Store(pin, value);
  Report(pin);
}

void GuiRig::ChangeFloat(int32_t pin, float value) {
  StoreFloat(pin, value);
  Report(pin);
}

void GuiRig::ChangeText(int32_t pin, const std::string& text) {
  StoreText(pin, text);
  Report(pin);
}

void GuiRig::Initialise(bool loaded_from_patch) {
  m_record->dispatcher(m_record, GUI_INITIALISE, loaded_from_patch ? 1 : 0, 0, nullptr, 0.0f);
}

void GuiRig::Paint(int32_t device_context, int32_t width, int32_t height) {
  m_panel.width = width;
  m_panel.height = height;
  // The size is set before dispatching. Mouse events pass the same m_panel, so they carry the last
  // painted size.
  m_record->dispatcher(m_record, GUI_PAINT, device_context, 0, &m_panel, 0.0f);
}

void GuiRig::Message(int32_t value) {
  m_record->dispatcher(m_record, GUI_MODULE_MESSAGE, 0, value, nullptr, 0.0f);
}

void GuiRig::ButtonDown(int32_t x, int32_t y, int32_t flags) {
  Mouse(GUI_BUTTON_DOWN, x, y, flags);
}

void GuiRig::ButtonUp(int32_t x, int32_t y, int32_t flags) { Mouse(GUI_BUTTON_UP, x, y, flags); }

void GuiRig::MouseMove(int32_t x, int32_t y, int32_t flags) { Mouse(GUI_MOUSE_MOVE, x, y, flags); }

// The flags travel in the bits of the float argument.
void GuiRig::Mouse(int32_t opcode, int32_t x, int32_t y, int32_t flags) {
  m_record->dispatcher(m_record, opcode, x, y, &m_panel, BitsFloat(static_cast<uint32_t>(flags)));
}

int32_t GuiRig::Int(int32_t pin) const {
  auto it = m_bits.find(pin);
  return it == m_bits.end() ? 0 : it->second;
}

// An unset pin reads as 0.0f because its bits are 0.
float GuiRig::Float(int32_t pin) const { return BitsFloat(static_cast<uint32_t>(Int(pin))); }

std::string GuiRig::Text(int32_t pin) const {
  auto it = m_texts.find(pin);
  return it == m_texts.end() ? std::string() : it->second;
}

std::vector<PinWrite> GuiRig::WritesTo(int32_t pin) const {
  std::vector<PinWrite> out;
  for (const PinWrite& w : writes)
    if (w.pin == pin) out.push_back(w);
  return out;
}

void GuiRig::ClearRecords() {
  calls.clear();
  writes.clear();
  to_dsp.clear();
  // Pin values, texts and capture state are kept, so a test can check only what follows.
  repaints = 0;
}
