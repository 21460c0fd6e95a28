// A GUI host for driving the envelope editor directly: it stores the GUI
// pins and texts as the host does (enumerations as 16-bit values, floats as
// their bits), reports every write back to the editor as GUI_PIN_CHANGED
// before the write returns, as the real host does, and records every call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "envelope_data.h"
#include "fake_host.h"
#include "gfx.h"
#include "gui_module.h"

enum class PinKind { TEXT, FLOAT, ENUM, INT };
PinKind KindOf(int32_t pin);

struct PinWrite {
  int32_t pin;
  int32_t bits;      // integer value or float bits
  std::string text;  // for text pins
};

class GuiRig {
 public:
  explicit GuiRig(Gfx& gfx = PlatformGfx());
  ~GuiRig();
  GuiRig(const GuiRig&) = delete;
  GuiRig& operator=(const GuiRig&) = delete;

  GuiModule& Gui() { return *m_gui; }
  SEGuiRecord* Record() { return m_record; }

  // The host's storage, changed without telling the editor (a patch as it
  // is loaded).
  void Store(int32_t pin, int32_t value);
  void StoreFloat(int32_t pin, float value);
  void StoreText(int32_t pin, const std::string& text);
  void StoreEnvelope(int32_t n, const EnvelopeData& data);

  // A change from outside (the user, the patch, a connected module): stored,
  // then reported to the editor.
  void Change(int32_t pin, int32_t value);
  void ChangeFloat(int32_t pin, float value);
  void ChangeText(int32_t pin, const std::string& text);

  // Host-to-GUI opcodes through the record's dispatcher.
  void Initialise(bool loaded_from_patch = true);
  void Paint(int32_t device_context = 0, int32_t width = 200, int32_t height = 100);
  void Message(int32_t value);
  // Mouse opcodes on the panel of the last paint; flags as the platform
  // reports them (0x4 Shift, 0x8 Ctrl).
  void ButtonDown(int32_t x, int32_t y, int32_t flags = 0);
  void ButtonUp(int32_t x, int32_t y, int32_t flags = 0);
  void MouseMove(int32_t x, int32_t y, int32_t flags = 0);
  // GUI_CLOSE; the editor deletes itself. Done by the destructor otherwise.
  void Close();

  int32_t Int(int32_t pin) const;
  float Float(int32_t pin) const;
  std::string Text(int32_t pin) const;

  std::vector<HostCall> calls;
  std::vector<PinWrite> writes;  // the editor's writes, in order
  std::vector<int32_t> to_dsp;   // values sent with GUIHOST_SEND_TO_DSP
  int32_t repaints = 0;          // GUIHOST_REPAINT calls
  bool captured = false;         // between GUIHOST_CAPTURE and GUIHOST_RELEASE

  // Window contexts as the host answers for them: a context's parent and
  // native window (0, none, when not listed) and the panel's screen offset.
  // The panel's context is PANEL_CONTEXT.
  static constexpr int32_t PANEL_CONTEXT = 2;
  std::map<int32_t, int32_t> parents;
  std::map<int32_t, int32_t> windows;
  SEPoint screen_offset{0, 0};

  std::vector<PinWrite> WritesTo(int32_t pin) const;
  void ClearRecords();

 private:
  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt);
  int32_t Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
  void Report(int32_t pin);
  void Mouse(int32_t opcode, int32_t x, int32_t y, int32_t flags);

  std::map<int32_t, int32_t> m_bits;
  std::map<int32_t, std::string> m_texts;
  SEPanel m_panel{200, 100, PANEL_CONTEXT};
  GuiModule* m_gui = nullptr;
  SEGuiRecord* m_record = nullptr;
};
