// Identity and pin table of the envelope module. Pins 0..7 hold the eight
// envelope texts and stay declared for every host that knows the module;
// the rest exist only inside the version window.
#include "module.h"

namespace {

// In the engine, with sustain and repeat both OFF, an ended envelope idles under the held gate and
// restarts only after the gate has been low. With repeat set and sustain OFF, it repeats from
// stage r while the gate is high. That repeat starts at the start level or level r-1, or under
// PickUp repeat mode at level[STAGE_ENDED - 1].
constexpr const char* ABOUT =
    "GUI Editing Multi-Stage Envelopes with User Presets\n"
    "Ver:4.01\n"
    "\n"
    "Each stage has Independent Level/Time and Shape (Contour)\n"
    "This envelope has a variable Sustain stage with stage Repeating capability\n"
    "For a 'one-shot' envelope set:- 'Sustain Stage'=OFF and 'Repeat From Stage'= OFF\n"
    "For an 'All repeating' envelope set:- 'Sustain Stage'= OFF and 'Repeat From Stage'= Start\n"
    "\n"
    "Envelope#/Sample#: Specifies which envelope to use\n"
    "Gate/Trigger: When High (non zero) the Envelope will trigger and repeat if required until "
    "released (Off)\n"
    "Time Scaler: Adjusts all stage times by this ratio - for Keyboard tracking etc\n"
    "Sustain Stage: Sets which stage is 'sustained' (Held) while the Gate is High\n"
    "   OFF: no sustain stage - the envelope will continue to the end\n"
    "Repeat From Stage: If set the envelope will go back to this stage when the 'Sustain Stage' "
    "point is reached\n"
    "   If 'Sustain_Stage' is OFF the envelope will repeat from this stage when the envelope ends\n"
    "ReTrigger/Repeat Mode: ReStart: Uses the Level set in the envelope\n"
    "   PickUp: Uses the Last envelope output level\n"
    "Fast Gate/Osc Mode: Set to ON *Only* if triggering the Envelope at *Audio Rates*\n"
    "   Output stays 'Running' and module uses less CPU";

// These flags are for the eight envelope-text pins, the only entries both the editor and the DSP
// use; each pin binds one m_env_text slot.
constexpr int32_t ES_FLAGS = IO_UI_AND_DSP | IO_UI_COMMUNICATION | IO_PRIVATE;
// The code tests these pins against zero, so 0 is OFF. Follow-GUI defaults to 1, so a selection
// change is sent to the editor unless it is switched off.
constexpr const char* OFF_ON = "OFF,ON";
// This list is shared by ReTrigger Mode and Repeat Mode. Value 1 makes a retrigger after the first
// start from PreviousOutput, and makes a repeat start from level[s - 1].
constexpr const char* RESTART_PICKUP = "ReStart,PickUp";
// OnPinStatusChanged clamps any other selection number into these eight entries.
constexpr const char* ENV_NUMBERS = "1,2,3,4,5,6,7,8";

// The editor's own pins: no DSP variable, inside the window only.
constexpr SEPinDeclaration GuiPin(const char* name, int32_t datatype, const char* list = nullptr) {
  // Editor pins have no default and no DSP variable, and OnPinStatusChanged returns on their
  // indices without acting.
  return {name, DR_IN, datatype, nullptr, list, IO_UI_COMMUNICATION, nullptr, SE_PIN_WINDOWED};
}
constexpr SEPinDeclaration GuiInt(const char* name) { return GuiPin(name, DT_INT); }
constexpr SEPinDeclaration GuiFloat(const char* name) { return GuiPin(name, DT_FLOAT); }
constexpr SEPinDeclaration GuiEnum(const char* name, const char* list) {
  return GuiPin(name, DT_ENUM, list);
}

}  // namespace

void FillModuleInfo(SEModuleInfo* info) {
  info->name = "QV_GUI_EnvelopeV2_8_x8";
  info->id = "GUI_Edit_EnvelopeV2_8_x8_QV2008";
  info->about = ABOUT;
  info->gui_flags = SE_GUI_FLAGS_OWN_PANEL;
  info->module_flags = SE_MODULE_FLAGS;
}

// Entry i declares pin i, so the order must follow the PN_ indices: 20 DSP pins bound through
// VariableOf, then 52 editor pins. The array is sized PN_PIN_COUNT, so a missing entry would be
// zero-filled silently; adding a pin means raising that count too.
constexpr SEPinDeclaration Module::PINS[PN_PIN_COUNT] = {
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 0>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 1>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 2>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 3>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 4>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 5>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 6>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"ES", DR_IN, DT_TEXT, nullptr, nullptr, ES_FLAGS, VariableOf<&Module::m_env_text, 7>(),
     SE_PIN_SHOWN_ABOVE_WINDOW},
    {"Gate/Trigger", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0, VariableOf<&Module::m_gate_in>(),
     SE_PIN_WINDOWED},
    {"Envelope # / Sample #", DR_IN, DT_ENUM, "0", ENV_NUMBERS, 0,
     VariableOf<&Module::m_env_select>(), SE_PIN_WINDOWED},
    {"Env# Changes GUI_Env# ?", DR_IN, DT_ENUM, "1", OFF_ON, 0, VariableOf<&Module::m_follow_gui>(),
     SE_PIN_WINDOWED},
    {"Time Scaler (Ratio/Latched)", DR_IN, DT_FSAMPLE, "1.00", "2,0,2,0", 0,
     VariableOf<&Module::m_time_scaler_in>(), SE_PIN_WINDOWED},
    {"Level Scaler (*Latched)", DR_IN, DT_FSAMPLE, "10.00", nullptr, 0,
     VariableOf<&Module::m_level_scaler_in>(), SE_PIN_WINDOWED},
    {"Env.Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, VariableOf<&Module::m_out>(),
     SE_PIN_WINDOWED},
    {"Time Mode", DR_IN, DT_ENUM, "0", "Time(s),Time(ms)", 0, VariableOf<&Module::m_time_mode>(),
     SE_PIN_WINDOWED},
    {"ReTrigger Mode", DR_IN, DT_ENUM, "0", RESTART_PICKUP, IO_HOST_HINT,
     VariableOf<&Module::m_retrigger_mode>(), SE_PIN_WINDOWED},
    {"Repeat Mode", DR_IN, DT_ENUM, "0", RESTART_PICKUP, 0, VariableOf<&Module::m_repeat_mode>(),
     SE_PIN_WINDOWED},
    {"Gate Mode", DR_IN, DT_ENUM, "0", "Release,Hold", 0, VariableOf<&Module::m_gate_mode>(),
     SE_PIN_WINDOWED},
    {"Fast Gate/Osc Mode", DR_IN, DT_ENUM, "0", OFF_ON, 0, VariableOf<&Module::m_fast_gate>(),
     SE_PIN_WINDOWED},
    {"Active", DR_IN, DT_ENUM, "0", OFF_ON, 0, VariableOf<&Module::m_active_pin>(),
     SE_PIN_WINDOWED},
    GuiEnum("Env # / Sample# (edit/display)", ENV_NUMBERS),
    GuiInt("Background Red"),
    GuiInt("Background Green"),
    GuiInt("Background Blue"),
    GuiInt("Rpt/Release Red"),
    GuiInt("Rpt/Release Green"),
    GuiInt("Rpt/Release Blue"),
    GuiInt("Envelope Red"),
    GuiInt("Envelope Green"),
    GuiInt("Envelope Blue"),
    GuiInt("Boxes Red"),
    GuiInt("Boxes Green"),
    GuiInt("Boxes Blue"),
    GuiEnum("Display Mode",
            "Solid,Line 1,Line 2, Line 3,Solid/FixY,Line 1/FixY,Line 2/FixY, Line 3/FixY"),
    GuiEnum("Lock Mode", "OFF,Levels,Times,Total Time"),
    GuiEnum("AMP Mode", "OFF,End,Full"),
    GuiFloat("Minimum Level"),
    GuiFloat("Maximum Level"),
    GuiEnum("Sustain Stage", "OFF=-1,1=1,2,3,4,5,6,7"),
    GuiEnum("Repeat From Stage", "OFF=-1,Start,1,2,3,4,5,6"),
    GuiEnum("Stage Shape",
            "Linear,Exp,Inv.Exp,Exp2,Inv.Exp2,Root,Inv.Root,Exp.Root,Inv.Exp.Root,S_Crv,Inv.S_Crv,"
            "S_Crv2,Inv.S_Crv2,Step"),
    GuiFloat("Stage Level"),
    GuiFloat("Stage Time"),
    GuiEnum("Active Stages", "1=1,2,3,4,5,6,7,8"),
    GuiEnum("Left Click Mode", "Change Shape,Add Stage,Delete Stage,None,POP-UP"),
    GuiEnum("Edit Resolution", "Normal,High,Ultra"),
    GuiEnum("Screen Info", "None,All,Total Time"),
    GuiFloat("Total Time"),
    {"QV_Envelope Info>", DR_OUT, DT_INT, nullptr, nullptr, IO_UI_COMMUNICATION, nullptr,
     SE_PIN_WINDOWED},
    GuiInt("Marker/Select Red"),
    GuiInt("Marker/Select Green"),
    GuiInt("Marker/Select Blue"),
    GuiInt("Text Red"),
    GuiInt("Text Green"),
    GuiInt("Text Blue"),
    GuiEnum("Copy Shape From Env#", "OFF,1,2,3,4,5,6,7,8"),
    GuiEnum("Box Size", "A,B,C,D,E,F,G,H,I,J,K,L"),
    GuiEnum("Display Active", "OFF,ON,ON:Zoom"),
    GuiFloat("Min AMP:Full mode Time#1"),
    GuiEnum("GUI_FX_Mode", "OFF,Blend,Blend+Smooth"),
    GuiInt("Background Alpha (blend)"),
    GuiInt("Rpt/Release Alpha (blend)"),
    GuiInt("Envelope Alpha (blend)"),
    GuiInt("Boxes Alpha (blend)"),
    GuiInt("Marker Alpha (blend)"),
    GuiInt("Text Alpha (blend)"),
    GuiInt("Shading Red"),
    GuiInt("Shading Green"),
    GuiInt("Shading Blue"),
    GuiInt("Shading Alpha (blend)"),
    GuiInt("Shading X%"),
    GuiInt("Shading Y%"),
};

// Each query passes the host version with WINDOW, so whether an index is declared can depend on
// the host and on the entry's SE_PIN_WINDOWED or SE_PIN_SHOWN_ABOVE_WINDOW mark.
bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) {
  return FillPinProperties(PINS, WINDOW, HostVersion(), index, this, properties);
}
