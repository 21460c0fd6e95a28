// Initialise: the editor's fields from its pins, the fresh defaults of a
// newly placed module, and every envelope text loaded (an empty one gets the
// default envelope).
#include "editor_pins.h"
#include "gui_module.h"

namespace {

// Written into a new module, whose level range pins both read 0.
struct PinDefault {
  int32_t pin;
  int32_t value;
};
// Each entry goes into its field through StoreSettingPin and is also written to its pin.
constexpr PinDefault FRESH_DEFAULTS[] = {
    {EP_ENVELOPE_RED, 255},
    {EP_BOXES_RED + 1, 255},
    {EP_RPT_RED + 2, 255},
    {EP_MARKER_RED, 128},
    {EP_TEXT_RED, 255},
    {EP_TEXT_RED + 1, 255},
    {EP_TEXT_RED + 2, 255},
    {EP_TEXT_ALPHA, 255},
    {EP_RPT_ALPHA, 255},
    {EP_ENVELOPE_ALPHA, 255},
    {EP_MARKER_ALPHA, 255},
    {EP_BOXES_ALPHA, 255},
    {EP_BACKGROUND_ALPHA, 255},
    {EP_DISPLAY_ACTIVE, DISPLAY_ON},
    {EP_SCREEN_INFO, SCREEN_INFO_ALL},
    {EP_LOCK_MODE, LOCK_TOTAL_TIME},
    {EP_BOX_SIZE, 3},
    {EP_FX_MODE, FX_BLEND},
    {EP_LEFT_CLICK_MODE, CLICK_POPUP},
};

}  // namespace

void GuiModule::Initialise(bool loaded_from_patch) {
  SEGUI_base::Initialise(loaded_from_patch);
  // m_busy stays set while pins are read and corrected, so echoes of those writes are ignored. It
  // is cleared before the loads, which set it themselves.
  m_busy = 1;
  m_zoom = 1.0f;
  m_scroll = 0.0f;
  m_zoom_drag = 0;
  m_zoom_index = 0;

  m_left_click_mode = ReadInt(EP_LEFT_CLICK_MODE);
  m_lock_mode = ReadInt(EP_LOCK_MODE);
  m_screen_info = ReadInt(EP_SCREEN_INFO);
  StoreSettingPin(EP_BOX_SIZE, ReadInt(EP_BOX_SIZE));
  m_display_active = ReadInt(EP_DISPLAY_ACTIVE);
  // Zoom mode starts at menu entry 1, which ZoomFactor maps to 1.0.
  if (m_display_active == DISPLAY_ZOOM) m_zoom_index = 1;
  m_min_amp_time = ReadTenths(EP_MIN_AMP_TIME);
  // A negative minimum AMP time becomes 0, and the tenfold pin is rewritten to match.
  if (m_min_amp_time < 0.0f) {
    m_min_amp_time = 0.0f;
    WriteTenfold(EP_MIN_AMP_TIME, 0.0f);
  }

  ReadColours();

  m_min_level = ReadTenths(EP_MIN_LEVEL);
  m_max_level = ReadTenths(EP_MAX_LEVEL);
  // Both range pins at 0 marks a new module. A saved range of exactly 0..0 is treated the same way
  // and reset to 0..1.
  if (m_min_level == 0.0f && m_max_level == 0.0f) ApplyFreshDefaults();

  // The groups are rebuilt after the fresh defaults, so the defaults are reflected.
  for (int32_t group = 0; group < CG_COUNT; ++group) RebuildColour(group);
  RebuildShading();
  // A background red of 256 or more asks for the zoom bar.
  if (m_colours[CG_BACKGROUND].red >= 256) {
    m_display_active = DISPLAY_ZOOM;
    WriteInt(EP_DISPLAY_ACTIVE, DISPLAY_ZOOM);
  }

  m_display_mode = ReadInt(EP_DISPLAY_MODE);
  // The low two bits of the display mode pick the line style.
  m_line_style = m_display_mode & 3;
  m_amp_mode = ReadInt(EP_AMP_MODE);
  m_active_stages = ReadInt(EP_ACTIVE_STAGES);
  // A count outside 1..ENV_STAGES, such as 0 or 12, becomes ENV_STAGES and is written back.
  if (m_active_stages < 1 || m_active_stages > ENV_STAGES) {
    m_active_stages = ENV_STAGES;
    WriteInt(EP_ACTIVE_STAGES, ENV_STAGES);
  }
  m_edit_resolution = ReadInt(EP_EDIT_RESOLUTION);
  // Any nonzero resolution scales edits by 0.05.
  m_resolution_factor = m_edit_resolution == 0 ? 1.0f : 0.05f;
  m_sustain = ReadInt(EP_SUSTAIN);
  m_repeat = ReadInt(EP_REPEAT);
  // OFF is the largest value here: a repeat must lie before the sustain.
  if (static_cast<uint32_t>(m_repeat) >= static_cast<uint32_t>(m_sustain)) {
    m_repeat = NODE_OFF;
    WriteInt(EP_REPEAT, NODE_OFF);
  }

  // The records are rebuilt after sustain and repeat are read, so both records carry the pin
  // values.
  SetUpInfoRecords();
  m_busy = 0;

  // Every envelope is loaded so that empty texts get the default envelope committed. Only envelope
  // m_env_index, still at its earlier value here, reaches the working copy.
  for (int32_t n = 0; n < ENV_COUNT; ++n) Load(n);
  // The enumeration offers 0..7, but a patch file can hold anything.
  const int32_t shown = ReadInt(EP_ENV_DISPLAY);
  // The value is clamped to 0..ENV_COUNT-1. With eight envelopes, 12 shows envelope 7 and -3 shows
  // envelope 0.
  m_env_index = shown < 0 ? 0 : shown > ENV_COUNT - 1 ? ENV_COUNT - 1 : shown;
  Load(m_env_index);

  WriteInt(EP_COPY_FROM, 0);
  m_dirty = 2;
}

void GuiModule::ReadColours() {
  // Colour components are read in this group order, then FX mode, then each group's alpha, every
  // value passing through StoredComponent.
  constexpr int32_t ORDER[] = {CG_BOXES,       CG_BACKGROUND, CG_ENVELOPE,
                               CG_RPT_RELEASE, CG_MARKER,     CG_TEXT};
  for (int32_t group : ORDER) {
    const ColourGroupPins& pins = GroupPins(group);
    for (int32_t c = 0; c < 3; ++c)
      SetComponent(m_colours[group], c, StoredComponent(group, c, ReadInt(pins.red_pin + c)));
  }
  m_fx_mode = ReadInt(EP_FX_MODE);
  for (int32_t group : ORDER)
    m_colours[group].alpha = StoredComponent(group, 3, ReadInt(GroupPins(group).alpha_pin));
  // Only the low eight bits are kept, so a pin value of 300 stores 44.
  for (int32_t c = 0; c < 4; ++c) m_shading[c] = ReadInt(EP_SHADING_RED + c) & 255;
  m_shade_x = ReadInt(EP_SHADE_X);
  m_shade_y = ReadInt(EP_SHADE_Y);
  // Both shade factors at 0 count as unset and become 100.
  if (m_shade_x == 0 && m_shade_y == 0) {
    m_shade_x = m_shade_y = 100;
    WriteInt(EP_SHADE_X, 100);
    WriteInt(EP_SHADE_Y, 100);
  }
}

void GuiModule::ApplyFreshDefaults() {
  // The range 0..1 is written as 0 and 10 on the tenfold pins.
  m_min_level = 0.0f;
  m_max_level = 1.0f;
  WriteTenfold(EP_MIN_LEVEL, m_min_level);
  WriteTenfold(EP_MAX_LEVEL, m_max_level);
  for (const PinDefault& d : FRESH_DEFAULTS) {
    StoreSettingPin(d.pin, d.value);
    WriteInt(d.pin, d.value);
  }
}

void GuiModule::SetUpInfoRecords() {
  // Both records point at the working arrays, so level, time and shape edits show through either
  // record. Sustain and repeat are copies, and so is record B's start level.
  for (EnvelopeInfo* record : {&m_info_a, &m_info_b}) {
    record->stage_count = ENV_STAGES;
    record->levels = m_levels;
    record->times = m_times;
    record->shapes = m_shapes;
    record->sustain = m_sustain;
    record->repeat = m_repeat;
    record->spare = 0.0f;
  }
  m_info_a.start_level.address = &m_start_level;
  m_info_b.start_level.value = m_start_level;
  m_info = &m_info_a;
}
