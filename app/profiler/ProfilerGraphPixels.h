#pragma once
// The profiler's pixel work, on plain buffers of 32-bit RGBA8888 pixels
// (0xAABBGGRR as stored little-endian; row 0 is the top): the colour ramp of
// one graph column, the stacked bars of the legacy view and the one-pixel
// scroll both graphs make per step. Pure functions, any thread.

#include <cstddef>
#include <cstdint>

namespace vortelune::profiler {

constexpr uint32_t kFrameColour = 0xc03c261b;
constexpr uint32_t kEmptyColour = 0x40000000;
constexpr uint32_t kLegacyBackground = 0x80000000;

constexpr int kGraphWidth = 320;
constexpr int kGraphHeight = 32;
constexpr int kLegacyWidth = 512;
constexpr int kLegacyHeight = 128;
// Legacy values a step needs: four input steps, ten frame steps, one spare.
constexpr size_t kLegacyValues = 15;

// Graph colours run from green at the bottom to red at the top, except for
// the rates (kinds 3 to 7), which run from red to green.
bool RampsRedToGreen(int kind);

// Fill of a value in the range low..high: 0 below low, capped at 1.
float GraphFill(uint32_t value, float low, float high);

// Draws column x of a 320 x 32 graph from a value; returns the fill.
float DrawGraphColumn(uint32_t* pixels, int x, uint32_t value, float low, float high, int kind);

// Moves every row of a width x height buffer one pixel towards its start;
// the last column keeps its old pixels until it is drawn.
void ShiftLeftOnePixel(uint32_t* pixels, int width, int height);

// Draws column 511 of the 512 x 128 legacy buffer from 15 legacy values:
// input steps downwards from the middle, frame steps upwards, 64 pixels
// each way at most, then the grid marks.
void DrawLegacyColumn(uint32_t* pixels, const uint32_t* values);

// The fifteen colours of the legacy bars, by step.
extern const uint32_t kLegacyColours[kLegacyValues];

} // namespace vortelune::profiler
