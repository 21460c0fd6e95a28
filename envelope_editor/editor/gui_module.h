// The envelope editor: the module's GUI object. It shows one of the eight
// envelopes (GUI pin 20) as a curve with a box on each node, keeps a working
// copy of it and keeps that copy, its GUI pins and the envelope texts on pins
// 0..7 in step; edits reach the DSP object through the texts, committed at
// the end of the paint that follows them.
#pragma once

#include <cstdint>

#include "colours.h"
#include "editor_pins.h"
#include "envelope_data.h"
#include "envelope_info.h"
#include "gfx.h"
#include "render.h"
#include "render_curve.h"
#include "se_gui_base.h"

struct DragSteps;

class GuiModule : public SEGUI_base {
 public:
  // Position of a node at the last paint, as fractions of the panel's width
  // (without the scroll offset) and height.
  struct NodePos {
    float x;
    float y;
  };

  // The measures of one paint.
  struct PlotFrame {
    int32_t width;        // W, at most 800
    int32_t height;       // H
    int32_t plot_height;  // H, less the zoom bar's rows in zoom mode
    float lo;             // bottom of the level range
    float baseline;       // B: a level v lies at y = B - v x level scale
    int32_t zero_y;       // y0, B truncated
    float scroll_px;      // scroll offset in pixels
  };

  GuiModule(SEHostCallback callback, void* host_context, Gfx& gfx = PlatformGfx());
  ~GuiModule() override;

  void Initialise(bool loaded_from_patch) override;
  void Paint(int32_t device_context, SEPanel* panel) override;
  void OnModuleMessage(int32_t value, int32_t index, void* ptr) override;
  void OnGuiPinValueChange(SEGuiPin pin) override;

  // Asks the host for one paint however often it is called between paints.
  void RequestRepaint();

  // Envelope n's text into the working copy (or the default envelope into
  // both, when the text is empty), and the working copy into envelope n's text.
  void Load(int32_t n);
  void Commit(int32_t n);

  // The rules that keep sustain, repeat and the active stage count
  // consistent; shared by the pins and the menu.
  void SetSustainNode(int32_t v);
  void SetRepeatNode(int32_t v);
  void SetActiveStages(int32_t v);

  // Tells the DSP object that the stage ending at node k changed.
  void NotifyStage(int32_t k);

  // Selects node k (0..8) and shows its shape, level and time on the stage
  // pins, as a click on its box does.
  void SelectNode(int32_t k);

  // Mouse input: node drags, click modes, the zoom bar and the pop-up menu.
  void OnLButtonDown(SEPanel* panel, int32_t flags, int32_t x, int32_t y) override;
  void OnLButtonUp(SEPanel* panel, int32_t flags, int32_t x, int32_t y) override;
  void OnMouseMove(SEPanel* panel, int32_t flags, int32_t x, int32_t y) override;

  // A stage inserted at c or stage c deleted (c in 1..A), as the click
  // modes and the menu do it.
  void InsertStage(int32_t c);
  void DeleteStage(int32_t c);

  // Geometry of the working copy (view state).
  void Normalise();
  void ComputeTotals();
  PlotFrame ComputeScales(int32_t width, int32_t height);
  void StoreNodes(const PlotFrame& frame);
  void SetZoomIndex(int32_t zoom_index);
  void SetScroll(float scroll);

  // Read access for tests and tools.
  EnvelopeData WorkingCopy() const;
  int32_t EnvIndex() const { return m_env_index; }
  int32_t Dirty() const { return m_dirty; }
  int32_t SelectedNode() const { return m_selected_node; }
  int32_t DragNode() const { return m_drag_node; }
  int32_t ActiveStages() const { return m_active_stages; }
  int32_t DisplayActive() const { return m_display_active; }
  const NodePos& Node(int32_t k) const { return m_node_pos[k]; }
  float TotalTime() const { return m_total_time; }
  float TotalPin() const { return m_total_pin; }
  float LevelRange() const { return m_level_range; }
  float LevelScale() const { return m_level_scale; }
  float TimeScale() const { return m_time_scale; }
  float Zoom() const { return m_zoom; }
  float Scroll() const { return m_scroll; }
  int32_t ZoomIndex() const { return m_zoom_index; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const ColourGroup& Colour(int32_t group) const { return m_colours[group]; }
  uint32_t Blend(int32_t slot) const { return m_blend[slot]; }
  int32_t BoxPixels() const { return m_box_px; }
  bool GdiplusReady() const { return m_gdiplus_ready; }

 private:
  // Pin access. The guarded forms set m_busy around the write, so the host's
  // immediate echo of it is not acted on.
  int32_t ReadInt(int32_t pin) { return Pin(pin).GetInt(); }
  float ReadTenths(int32_t pin);
  void WriteInt(int32_t pin, int32_t value) { Pin(pin).SetInt(value); }
  void WriteTenfold(int32_t pin, float value);
  void WriteIntGuarded(int32_t pin, int32_t value);
  void WriteTenfoldGuarded(int32_t pin, float value);

  void ApplyFreshDefaults();
  void ReadColours();
  void RebuildColour(int32_t group);
  void RebuildShading();
  void SetUpInfoRecords();
  void PublishInfo();
  void SetWorkingCopy(const EnvelopeData& data);
  void SetDefaultEnvelope();
  // Pins that only set a field (colours, modes, sizes).
  void StoreSettingPin(int32_t pin, int32_t value);
  void OnStageLevelPin(float tenths);
  void OnStageTimePin(float tenths);
  void OnTotalTimePin(float value);
  void OnCopyPin(int32_t value);
  void OnAmpModePin(int32_t value);
  void OnMinAmpTimePin(float tenths);
  float& LevelOfNode(int32_t k) { return k == 0 ? m_start_level : m_levels[k - 1]; }
  int32_t LimitedStages() const;

  // Mouse and menu (mouse*.cpp, stage_edit.cpp, menu_actions.cpp).
  int32_t NodeAt(int32_t x, int32_t y, float scroll_px);
  void GrabNode(SEPanel* panel, int32_t k, int32_t x, int32_t y);
  void ClickZoomBand(SEPanel* panel, int32_t x, int32_t y, float scroll_px);
  void ChangeShapeClick(int32_t c);
  void DragZoomThumb(int32_t x, int32_t y);
  void DragStartNode(int32_t dy, float level_step);
  void DragStageNode(int32_t d, int32_t dx, int32_t dy, const DragSteps& steps);
  void CopyStage(int32_t to, int32_t from);
  void AfterStageCountEdit();
  void PopUpMenu(SEPanel* panel, int32_t c, int32_t x, int32_t y);
  GfxHandle MenuOwner(int32_t context);
  void OnMenuCommand(int32_t id, int32_t c);
  void AdjustTotalTime(float factor, int32_t c);
  void MenuZoom(int32_t index);

  // The drawing of a paint, between its measures and its commit (paint.cpp).
  void Draw(GfxHandle dc);
  void DrawElements(Renderer* renderer, const PlotFrame& frame, bool blended);
  int32_t NodeX(int32_t k, const PlotFrame& frame) const;
  RenderColour ColourOf(int32_t group) const;

  Gfx& m_gfx;
  GfxStartupInput m_gdiplus_input;
  uint32_t m_gdiplus_token = 0;
  bool m_gdiplus_ready = false;  // start-up succeeded: GDI+ may be called
  NodePos m_node_pos[9] = {};
  int32_t m_last_x = 0;
  int32_t m_last_y = 0;
  uint8_t m_writing_text = 0;
  int32_t m_display_mode = 0;
  int32_t m_line_style = 0;
  int32_t m_amp_mode = AMP_OFF;
  int32_t m_edit_resolution = 0;
  int32_t m_active_stages = ENV_STAGES;
  int32_t m_left_click_mode = 0;
  int32_t m_saved_env = 0;
  int32_t m_repaint_count = 0;
  int32_t m_busy = 0;
  int32_t m_screen_info = 0;
  int32_t m_box_size = 0;
  int32_t m_box_px = 4;
  int32_t m_fx_mode = 0;
  ColourGroup m_colours[CG_COUNT] = {};
  int32_t m_shading[4] = {};
  int32_t m_shade_x = 0;
  int32_t m_shade_y = 0;
  uint32_t m_blend[BL_COUNT] = {};
  EnvelopeInfo* m_info = nullptr;
  int32_t m_drag_node = -1;
  int32_t m_selected_node = -1;
  int32_t m_info_value = 0;
  int32_t m_info_counter = 0;
  int32_t m_dirty = 0;
  int32_t m_env_index = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_zoom_index = 0;
  int32_t m_zoom_drag = 0;
  float m_total_time = 1.0f;
  float m_level_range = 0.0f;
  float m_level_scale = 1.0f;
  float m_time_scale = 0.0f;
  float m_resolution_factor = 1.0f;
  float m_min_level = 0.0f;
  float m_max_level = 0.0f;
  float m_total_pin = -1.0f;
  float m_min_amp_time = 0.0f;
  float m_zoom = 1.0f;
  float m_scroll = 0.0f;
  EnvelopeInfo m_info_a = {};
  EnvelopeInfo m_info_b = {};
  int32_t m_sustain = 7;
  int32_t m_repeat = NODE_OFF;
  int32_t m_lock_mode = 0;
  int32_t m_display_active = 0;
  float m_plot_levels[9] = {};
  float m_cum_times[9] = {};
  float m_start_level = 0.0f;
  float m_times[ENV_STAGES] = {};
  float m_levels[ENV_STAGES] = {};
  int16_t m_shapes[ENV_STAGES] = {};
  // The sampled curve of one paint, closed on the zero line.
  GfxPoint m_curve[CURVE_POINTS] = {};
};
