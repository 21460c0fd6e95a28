#include "envelope_data.h"

#include "curve_shapes.h"

EnvelopeData StartupEnvelope() {
  EnvelopeData d{};
  d.sustain_node = 7;
  d.repeat_node = NODE_OFF;
  d.start_level = 0.5f;
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    d.level[i] = 0.125f;
    d.time[i] = 1.0f;
    d.shape[i] = SHAPE_LINEAR;
  }
  d.active_stages = ENV_STAGES;
  return d;
}

EnvelopeData DefaultEditorEnvelope() {
  EnvelopeData d{};
  d.sustain_node = 7;
  d.repeat_node = NODE_OFF;
  d.start_level = 0.0f;
  for (int32_t i = 0; i < ENV_STAGES; ++i) {
    d.level[i] = i < ENV_STAGES - 1 ? 1.0f : 0.0f;
    d.time[i] = 0.125f;
    d.shape[i] = SHAPE_LINEAR;
  }
  d.active_stages = ENV_STAGES;
  d.max_level = 1.0f;
  return d;
}

void MakePlayable(EnvelopeData& d) {
  // A stage end starts the next stage while it is below the count: more than
  // eight would start a ninth. A count below 1 plays stage 1 and ends.
  if (d.active_stages > ENV_STAGES) d.active_stages = ENV_STAGES;
  // A sustain node is held at its own level and released into the stage
  // after it: node 0 has no level of its own there, nodes from 8 on no
  // stage after them. A negative node is never reached and indexes nothing.
  if (d.sustain_node == 0 || d.sustain_node >= ENV_STAGES) d.sustain_node = NODE_OFF;
  // A repeat starts the stage that leaves its node: nodes 0 to 7.
  if (d.repeat_node != NODE_OFF && (d.repeat_node < REPEAT_START || d.repeat_node >= ENV_STAGES))
    d.repeat_node = NODE_OFF;
  // Shapes index nothing: one the engine does not know plays as "Linear".
}
