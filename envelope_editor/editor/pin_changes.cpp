// The editor's answer to a GUI pin change, and to the DSP object's message
// that selects another envelope. The host reports the editor's own writes
// too, before the write returns; while m_busy is set those are ignored.
#include <cmath>

#include "editor_pins.h"
#include "gui_module.h"

namespace {

// Clamps an envelope number into 0..ENV_COUNT-1, so -3 becomes 0 and ENV_COUNT+5 becomes
// ENV_COUNT-1.
int32_t LimitEnvelope(int32_t n) { return n < 0 ? 0 : n > ENV_COUNT - 1 ? ENV_COUNT - 1 : n; }

// True for the colour group component pins, the shading components and the listed display and edit
// settings; only these reach StoreSettingPin from the default case below.
bool IsSettingPin(int32_t pin) {
  int32_t group, component;
  if (GroupComponentOfPin(pin, &group, &component)) return true;
  if (pin >= EP_SHADING_RED && pin <= EP_SHADING_ALPHA) return true;
  switch (pin) {
    case EP_DISPLAY_MODE:
    case EP_LOCK_MODE:
    case EP_LEFT_CLICK_MODE:
    case EP_EDIT_RESOLUTION:
    case EP_SCREEN_INFO:
    case EP_BOX_SIZE:
    case EP_DISPLAY_ACTIVE:
    case EP_FX_MODE:
    case EP_SHADE_X:
    case EP_SHADE_Y:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Most cases set m_dirty to 2, so the next Paint commits the working copy to the displayed
// envelope's text; the cases that return early also skip the final RequestRepaint.
void GuiModule::OnGuiPinValueChange(SEGuiPin pin) {
  if (m_busy) return;
  const int32_t p = pin.index;
  // Any envelope's text reloads that envelope, but the host is asked to repaint only when it is
  // the displayed one.
  if (p >= EP_ENV_TEXT && p < EP_ENV_TEXT + ENV_COUNT) {
    Load(p - EP_ENV_TEXT);
    if (p - EP_ENV_TEXT == m_env_index) CallHost(GUIHOST_REPAINT);
    return;
  }
  switch (p) {
    case EP_ENV_DISPLAY:
      // The selection and drag are cleared because their node numbers belonged to the previous
      // envelope.
      m_env_index = LimitEnvelope(pin.GetInt());
      m_drag_node = m_selected_node = -1;
      Load(m_env_index);
      m_dirty = 2;
      break;
    case EP_AMP_MODE:
      OnAmpModePin(pin.GetInt());
      break;
    case EP_MIN_LEVEL: {
      const float level = ReadTenths(p);
      // A minimum at or above the maximum is refused: the pin is written back with the stored
      // minimum, so m_min_level stays below m_max_level.
      if (level >= m_max_level)
        WriteTenfoldGuarded(p, m_min_level);
      else
        m_min_level = level;
      m_dirty = 2;
      break;
    }
    case EP_MAX_LEVEL: {
      const float level = ReadTenths(p);
      // Likewise, a maximum at or below the minimum puts the stored maximum back on the pin.
      if (level <= m_min_level)
        WriteTenfoldGuarded(p, m_max_level);
      else
        m_max_level = level;
      m_dirty = 2;
      break;
    }
    case EP_SUSTAIN:
      // m_busy drops the echoes of any pin writes made while the sustain node is set.
      m_busy = 1;
      SetSustainNode(pin.GetInt());
      m_dirty = 2;
      m_busy = 0;
      break;
    case EP_REPEAT:
      m_busy = 1;
      SetRepeatNode(pin.GetInt());
      m_dirty = 2;
      m_busy = 0;
      break;
    case EP_STAGE_SHAPE:
      // The shape applies to the selected stage only; with node 0 or nothing selected the pin is
      // ignored.
      if (m_selected_node >= 1 && m_selected_node <= ENV_STAGES) {
        m_shapes[m_selected_node - 1] = static_cast<int16_t>(pin.GetInt());
        m_dirty = 2;
      }
      break;
    case EP_STAGE_LEVEL:
      // Node 0 is allowed here, since its level is the start level.
      if (m_selected_node < 0) return;
      OnStageLevelPin(ReadTenths(p));
      break;
    case EP_STAGE_TIME:
      // A time needs a stage, because node 0 has none.
      if (m_selected_node < 1 || m_selected_node > ENV_STAGES) return;
      OnStageTimePin(ReadTenths(p));
      break;
    case EP_ACTIVE_STAGES: {
      const int32_t stages = pin.GetInt();
      m_busy = 1;
      // A count outside 1..ENV_STAGES becomes ENV_STAGES and is written back. For example, 0
      // becomes ENV_STAGES. Nothing is marked dirty, so nothing is committed.
      if (stages < 1 || stages > ENV_STAGES) {
        m_active_stages = ENV_STAGES;
        WriteInt(p, ENV_STAGES);
        m_busy = 0;
        CallHost(GUIHOST_REPAINT);
        return;
      }
      SetActiveStages(stages);
      m_dirty = 2;
      m_busy = 0;
      break;
    }
    case EP_TOTAL_TIME:
      OnTotalTimePin(pin.GetFloat());
      break;
    case EP_COPY_FROM:
      OnCopyPin(pin.GetInt());
      break;
    case EP_MIN_AMP_TIME:
      OnMinAmpTimePin(ReadTenths(p));
      break;
    default:
      // Other pins are ignored, but they still trigger a repaint.
      if (IsSettingPin(p)) StoreSettingPin(p, pin.GetInt());
      break;
  }
  RequestRepaint();
}

// The DSP object follows another envelope: show it. The host's echo of the
// pin 20 write loads it.
void GuiModule::OnModuleMessage(int32_t value, int32_t, void*) {
  // m_busy stays clear, so the host's echo reaches the EP_ENV_DISPLAY case, which clamps the value
  // again before loading.
  m_env_index = LimitEnvelope(value);
  WriteInt(EP_ENV_DISPLAY, value);
}

void GuiModule::StoreSettingPin(int32_t pin, int32_t value) {
  int32_t group, component;
  // A colour component is converted by StoredComponent, and then the group's native and blend
  // colours are rebuilt from it.
  if (GroupComponentOfPin(pin, &group, &component)) {
    SetComponent(m_colours[group], component, StoredComponent(group, component, value));
    RebuildColour(group);
    return;
  }
  if (pin >= EP_SHADING_RED && pin <= EP_SHADING_ALPHA) {
    // Only the low byte is kept, so 300 is stored as 44.
    m_shading[pin - EP_SHADING_RED] = value & 255;
    RebuildShading();
    return;
  }
  switch (pin) {
    case EP_DISPLAY_MODE:
      m_display_mode = value;
      // The low two bits give the envelope's line style, so 6 gives 2, a two-pixel line.
      m_line_style = value & 3;
      break;
    case EP_LOCK_MODE:
      m_lock_mode = value;
      break;
    case EP_LEFT_CLICK_MODE:
      m_left_click_mode = value;
      break;
    case EP_EDIT_RESOLUTION:
      m_edit_resolution = value;
      // Any value other than 0 moves by a twentieth per pixel; OnMouseMove also treats 2 as Ultra.
      m_resolution_factor = value == 0 ? 1.0f : 0.05f;
      break;
    case EP_SCREEN_INFO:
      m_screen_info = value;
      break;
    case EP_BOX_SIZE:
      m_box_size = value;
      // The box side is 2 * value + 4, so 0 gives 4 and 3 gives 10. The sum is worked in unsigned
      // arithmetic.
      m_box_px = static_cast<int32_t>(2u * static_cast<uint32_t>(value) + 4u);
      break;
    case EP_DISPLAY_ACTIVE:
      m_display_active = value;
      // OFF and ON show no zoom bar, so the view goes back to 100% and unscrolled; ZOOM keeps its
      // current zoom.
      if (value == DISPLAY_OFF || value == DISPLAY_ON) {
        m_scroll = 0.0f;
        m_zoom_index = 0;
        m_zoom = 1.0f;
      }
      break;
    case EP_FX_MODE:
      m_fx_mode = value;
      break;
    case EP_SHADE_X:
      m_shade_x = value;
      break;
    case EP_SHADE_Y:
      m_shade_y = value;
      break;
    default:
      break;
  }
}

void GuiModule::RebuildColour(int32_t group) {
  const ColourGroupPins& pins = GroupPins(group);
  ColourGroup& c = m_colours[group];
  c.native = NativeColour(c, pins.may_be_none);
  // A group whose colour is COLOUR_NONE gets blend 0, which has zero alpha in ARGB.
  m_blend[pins.blend] = c.native == COLOUR_NONE ? 0u : BlendColour(c.red, c.green, c.blue, c.alpha);
}

void GuiModule::RebuildShading() {
  m_blend[BL_SHADING] = BlendColour(m_shading[0], m_shading[1], m_shading[2], m_shading[3]);
}

// An AMP mode zeroes the level of the final stage. Full also zeroes the start level and lengthens
// the first stage up to the minimum attack time.
void GuiModule::OnAmpModePin(int32_t value) {
  m_amp_mode = value;
  if (m_amp_mode != AMP_OFF) {
    m_levels[ENV_STAGES - 1] = 0.0f;
    if (m_amp_mode == AMP_FULL) {
      m_start_level = 0.0f;
      if (m_times[0] < m_min_amp_time) m_times[0] = m_min_amp_time;
    }
  }
  m_dirty = 2;
}

void GuiModule::OnStageLevelPin(float tenths) {
  m_busy = 1;
  const int32_t node = m_selected_node;
  float v = tenths;
  // The AMP modes hold the last active node (and, in Full, node 0) at 0.
  if ((m_amp_mode != AMP_OFF && node == m_active_stages) || (m_amp_mode == AMP_FULL && node == 0)) {
    v = 0.0f;
    WriteTenfold(EP_STAGE_LEVEL, v);
  }
  if (v < m_min_level) {
    v = m_min_level;
    WriteTenfold(EP_STAGE_LEVEL, v);
  } else if (v > m_max_level) {
    v = m_max_level;
    WriteTenfold(EP_STAGE_LEVEL, v);
  }
  LevelOfNode(node) = v;
  m_dirty = 2;
  m_busy = 0;
  NotifyStage(node);
}

void GuiModule::OnStageTimePin(float tenths) {
  m_busy = 1;
  const int32_t node = m_selected_node;
  float v = tenths;
  // In Full, stage 1 is never shorter than m_min_amp_time, and no stage time is below 0.
  if (m_amp_mode == AMP_FULL && node == 1 && v < m_min_amp_time) {
    v = m_min_amp_time;
    WriteTenfold(EP_STAGE_TIME, v);
  }
  if (v < 0.0f) {
    v = 0.0f;
    WriteTenfold(EP_STAGE_TIME, v);
  }
  m_times[node - 1] = v;
  m_dirty = 2;
  m_busy = 0;
  NotifyStage(node);
}

// "Total Time" stretches the active stages to the new total.
void GuiModule::OnTotalTimePin(float value) {
  // A negative total means none has been measured yet. It is then summed over every stage, and the
  // pin holds ten times that sum: times 0.1 and 0.2 give a pin of 3.
  if (m_total_pin < 0.0f) {
    float sum = 0.0f;
    for (float t : m_times) sum += t;
    m_total_time = sum;
    m_total_pin = static_cast<float>(sum * 10.0);
  }
  // Totals below 0.0001 are refused by writing the current total back.
  if (value < 0.0001) {
    m_busy = 1;
    Pin(EP_TOTAL_TIME).SetFloat(m_total_pin);
    m_busy = 0;
    return;
  }
  // An envelope of no length has nothing to stretch; the next paint shows
  // its total again.
  if (std::fabs(value - m_total_pin) >= 0.000001 && value != m_total_pin && m_total_pin > 0.0f) {
    // The active stages are scaled by the ratio: going from 20 to 30 gives 1.5, so a stage of 0.4
    // becomes 0.6.
    const float ratio = value / m_total_pin;
    for (int32_t k = 1; k <= LimitedStages(); ++k) m_times[k - 1] *= ratio;
    m_dirty = 2;
  }
}

// "Copy Shape From Env#": the displayed envelope becomes a copy of another,
// in every field.
void GuiModule::OnCopyPin(int32_t value) {
  // The source is loaded into the working copy under its own index, and then committed to the
  // displayed envelope's text.
  m_saved_env = m_env_index;
  // OFF (0) and values no list entry has copy nothing; tested before the
  // subtraction, which the least integer would overflow.
  if (value < 1 || value > ENV_COUNT) return;
  const int32_t n = value - 1;
  m_env_index = n;
  m_drag_node = m_selected_node = -1;
  Load(n);
  m_env_index = m_saved_env;
  Commit(m_env_index);
  m_dirty = 2;
  // The pin returns to OFF; its echo stops at the range test.
  WriteInt(EP_COPY_FROM, 0);
}

void GuiModule::OnMinAmpTimePin(float tenths) {
  m_min_amp_time = tenths;
  // A negative minimum is stored as 0, and 0 is written back to the pin.
  if (m_min_amp_time < 0.0f) {
    m_min_amp_time = 0.0f;
    WriteTenfoldGuarded(EP_MIN_AMP_TIME, 0.0f);
  }
  if (m_amp_mode == AMP_FULL && m_times[0] < m_min_amp_time) {
    m_times[0] = m_min_amp_time;
    m_dirty = 2;
  }
}
