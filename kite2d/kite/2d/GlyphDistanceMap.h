#pragma once
// Distance maps of glyphs for the glow effect: the coverage of a glyph turned
// into signed distances to its anti-aliased edge (the edge distance transform
// of Gustavson and Strand over the coverage), spread `spread` pixels beyond
// the glyph on every side. Byte 128 is the edge; each pixel inside adds 16,
// each pixel outside takes 16 off, clamped to 0..255.
//
// Pure computation; any thread.

#include <cstdint>
#include <vector>

namespace kite2d {

// (width + 2 spread) x (height + 2 spread) bytes, top row first, from
// width x height coverage bytes (top row first). Empty for an empty glyph.
std::vector<uint8_t> makeGlyphDistanceMap(const uint8_t* coverage, int width, int height, int spread);

// The anti-aliased distance transform of a w x h image of values in 0..1:
// for each pixel the distance (pixels) to the nearest edge of the shape the
// values cover, 0 inside it. Negative results are returned as 0.
std::vector<double> edgeDistanceTransform(const std::vector<double>& image, int w, int h);

} // namespace kite2d
