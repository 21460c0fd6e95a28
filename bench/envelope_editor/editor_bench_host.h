// A GUI host for the editor's benchmarks: it stores pins and texts, reports
// every write back to the editor before the write returns, as the real host
// does, and holds the mouse capture.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "canvas_gfx.h"
#include "editor_pins.h"
#include "gui_module.h"

class BenchHost {
 public:
  BenchHost(int32_t width, int32_t height) : panel{width, height, 2} {
    // The static Callback and this object as host context are handed over; Callback later recovers
    // this object from the record's host_context field to answer the editor's requests.
    m_gui = new GuiModule(&BenchHost::Callback, this, m_gfx);
    m_record = m_gui->Record();
  }
  ~BenchHost() { Dispatch(GUI_CLOSE, 0, 0, nullptr, 0.0f); }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  void Set(int32_t pin, int32_t value) { m_pins[pin] = value; }
  // Stores the float's bit pattern in the integer map, the same form Answer writes for float pins
  // and GET_PIN hands back.
  void SetFloat(int32_t pin, float value) { std::memcpy(&m_pins[pin], &value, sizeof value); }
  void SetText(int32_t pin, const char* text) { m_texts[pin] = text; }
  void Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    m_record->dispatcher(m_record, opcode, index, value, ptr, opt);
  }
  void Mouse(int32_t opcode, int32_t x, int32_t y, int32_t flags) {
    float bits;
    // The dispatcher carries mouse flags in its float argument, so the flag bits are copied
    // unchanged into a float rather than converted.
    std::memcpy(&bits, &flags, sizeof bits);
    Dispatch(opcode, x, y, &panel, bits);
  }
  void Paint(int32_t dc) { Dispatch(GUI_PAINT, dc, 0, &panel, 0.0f); }
  GuiModule& Gui() { return *m_gui; }

  SEPanel panel;

 private:
  static int32_t Callback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                          float opt) {
    auto* host = static_cast<BenchHost*>(static_cast<SEGuiRecord*>(record)->host_context);
    return host->Answer(opcode, index, value, ptr, opt);
  }

  int32_t Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    switch (opcode) {
      case GUIHOST_GET_PIN:
        *static_cast<int32_t*>(ptr) = m_pins[index];
        return 1;
      case GUIHOST_SET_PIN:
        // These pins carry their value as float bits in opt; all others carry it in value.
        if (index == EP_MIN_LEVEL || index == EP_MAX_LEVEL || index == EP_STAGE_LEVEL ||
            index == EP_STAGE_TIME || index == EP_TOTAL_TIME || index == EP_MIN_AMP_TIME)
          std::memcpy(&m_pins[index], &opt, sizeof opt);
        else
          m_pins[index] = value;
        // The editor's pin-changed handler thus runs nested inside its own set call.
        Dispatch(GUI_PIN_CHANGED, index, 0, nullptr, 0.0f);
        return 0;
      case GUIHOST_GET_TEXT:
        // Returns the address of the stored string, which stays put until this pin's text is set
        // again; an unset pin yields an inserted empty string.
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_texts[index].c_str()));
      case GUIHOST_SET_TEXT:
        // The text is copied, so the caller's buffer need not outlive the call.
        m_texts[index] = static_cast<const char*>(ptr);
        Dispatch(GUI_PIN_CHANGED, index, 0, nullptr, 0.0f);
        return 0;
      case GUIHOST_CAPTURE:
        m_captured = true;
        return 0;
      case GUIHOST_RELEASE:
        m_captured = false;
        return 0;
      case GUIHOST_IS_CAPTURED:
        return m_captured ? 1 : 0;
      default:
        return 0;
    }
  }

  CanvasGfx m_gfx;
  GuiModule* m_gui = nullptr;
  SEGuiRecord* m_record = nullptr;
  std::map<int32_t, int32_t> m_pins;
  std::map<int32_t, std::string> m_texts;
  bool m_captured = false;
};
