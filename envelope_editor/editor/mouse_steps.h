// How far a drag moves a node per pixel, and the grid its levels keep.
#pragma once

#include <cstdint>

// The finest step of a level or a time: 0.0001 as the pins show it.
constexpr float FINEST_STEP = 0.00001f;
// The step factor of High and Ultra resolution, and of Shift.
constexpr float FINE_FACTOR = 0.05f;

struct DragSteps {
  float level;  // level units per pixel
  float time;   // time units per pixel
};

// Ultra resolution moves by the finest step. Otherwise a pixel moves a time
// by its share of the visible envelope and a level by its share of the
// plotted range, both times the factor; the level step is kept on the
// finest step's grid.
DragSteps StepsPerPixel(bool ultra, float factor, float total_time, int32_t width, float zoom,
                        float level_range, int32_t height);

// The nearest multiple of the finest step.
float OnLevelGrid(float v);

// A level kept inside the editor's level range.
float LimitLevel(float v, float min_level, float max_level);
