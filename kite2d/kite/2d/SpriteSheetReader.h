#pragma once
// Reading sprite-sheet property lists (texture packers' "formats" 0 to 3)
// into plain frame records, before any texture or SpriteFrame is made. A
// sheet is a dictionary with "frames" (frame name to frame dictionary) and
// an optional "metadata" (format, texture size, texture file, pixel format);
// all measures are pixels. Format 3 adds aliases, anchor points and polygon
// meshes given as texts of space-separated integers.
//
// A mesh is kept only when it fits its vertices: as many UV pairs as vertex
// pairs, whole triangles, every index naming a vertex and at most 65,535
// vertices; a frame whose mesh does not fit is dropped with a log line rather
// than drawn out of bounds. Frame entries that are not dictionaries are
// skipped the same way.
//
// Pure functions of their input; any thread.

#include "kite/base/Value.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <string>
#include <vector>

namespace kite2d {

// One frame of a sheet, in pixels.
struct SpriteSheetFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize; // the untrimmed size
    std::vector<std::string> aliases; // format 3
    bool hasPolygon = false; // format 3 with "vertices"
    std::vector<int> vertices; // x, y pairs, y measured downwards
    std::vector<int> verticesUV; // u, v pairs in texture pixels
    std::vector<int> triangles; // indices, three a triangle
    bool hasAnchor = false;
    Vec2 anchor;
};

struct SpriteSheet {
    int format = 0;
    Size textureSize; // "metadata"/"size": only for polygon texture coordinates
    std::string textureFileName; // relative to the sheet; empty when absent
    std::string pixelFormat; // empty when absent
    std::vector<SpriteSheetFrame> frames; // in the dictionary's order
};

// False (nothing read) when "frames" is not a dictionary, or, with a log
// line, when the format is not 0 to 3. A "metadata" that is not a
// dictionary counts as absent.
bool readSpriteSheet(const ValueMap& dictionary, SpriteSheet* sheet);

// The names under "frames" when it is a dictionary (for removal by sheet).
std::vector<std::string> spriteSheetFrameNames(const ValueMap& dictionary);

// Space-separated integers: one more than the text has spaces, each piece
// read with atoi, so "1 2  3" gives 1, 2, 0, 3.
void parseIntegerList(const std::string& text, std::vector<int>& out);

// Whether the frame's mesh fits its vertices (see above); `why` gets the
// reason when it does not.
bool polygonFits(const SpriteSheetFrame& frame, std::string* why);

} // namespace kite2d
