#pragma once
// Glyph bitmaps from FreeType as the atlas wants them: 8-bit coverage in
// tight rows, top row first. FreeType's rows are `pitch` bytes apart (more
// than the width for padded rows, negative when the buffer starts with the
// bottom row) and come in several pixel modes (1-bit mono from embedded
// bitmap strikes, 2/4-bit grey, 8-bit grey with fewer levels, colour
// glyphs whose alpha is the coverage).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace kite2d {

// Fills `out` with bitmap.width x bitmap.rows bytes. False (out emptied)
// for a pixel mode without coverage (LCD modes, none).
bool copyGlyphCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out);

} // namespace kite2d
