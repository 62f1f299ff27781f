/*
 * Turns a sprite-sheet dictionary into frame records in one pass. readSpriteSheet finds the frames
 * and the metadata, settles the format, hands each entry to the reader for that format, and keeps
 * a frame with a mesh only after polygonFits accepts it. Lookups go through one helper that
 * answers a null value for a missing key, so an incomplete entry still yields a frame. Apart from
 * log lines only the caller's output is written, and nothing is remembered between calls.
 */
#include "kite/2d/SpriteSheetReader.h"

#include "kite/base/BraceNotation.h"
#include "kite/base/Log.h"

#include <cstdlib>

namespace kite2d {

namespace {

// The most vertices 16-bit indices can name.
constexpr size_t kMaxPolygonVertices = 65535;

// Returns a reference either into `map` or to the shared Value::Null, so a missing key reads as
// whatever the null value converts to. Use `has` where absence must be told from a null.
const Value& field(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found != map.end() ? found->second : Value::Null;
}

bool has(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// Null stands both for a missing key and for a value of another type, so callers need one test.
// The pointer borrows from `map` and must not outlive it.
const ValueMap* dictionaryAt(const ValueMap& map, const char* key) {
    const Value& value = field(map, key);
    return value.getType() == Value::Type::MAP ? &value.asValueMap() : nullptr;
}

void readFormat0(const ValueMap& entry, SpriteSheetFrame* frame) {
    frame->rect = Rect(field(entry, "x").asFloat(), field(entry, "y").asFloat(), field(entry, "width").asFloat(),
                       field(entry, "height").asFloat());
    frame->offset = Vec2(field(entry, "offsetX").asFloat(), field(entry, "offsetY").asFloat());
    // Only the size is kept here, not its sign: an "originalWidth" of -64 gives 64.
    frame->sourceSize = Size(static_cast<float>(std::abs(field(entry, "originalWidth").asInt())),
                             static_cast<float>(std::abs(field(entry, "originalHeight").asInt())));
}

// Both formats use the same keys, but "rotated" counts in format 2 only; a format 1 frame stays
// unrotated even when the key is present.
void readFormat1Or2(const ValueMap& entry, int format, SpriteSheetFrame* frame) {
    frame->rect = RectFromString(field(entry, "frame").asString());
    frame->rotated = format == 2 && field(entry, "rotated").asBool();
    frame->offset = PointFromString(field(entry, "offset").asString());
    frame->sourceSize = SizeFromString(field(entry, "sourceSize").asString());
}

void readFormat3(const ValueMap& entry, SpriteSheetFrame* frame) {
    const Size spriteSize = SizeFromString(field(entry, "spriteSize").asString());
    const Rect textureRect = RectFromString(field(entry, "textureRect").asString());
    // The position comes from "textureRect" but the extent from "spriteSize"; the width and height
    // written in "textureRect" are ignored.
    frame->rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
    frame->rotated = field(entry, "textureRotated").asBool();
    frame->offset = PointFromString(field(entry, "spriteOffset").asString());
    frame->sourceSize = SizeFromString(field(entry, "spriteSourceSize").asString());

    const Value& aliases = field(entry, "aliases");
    if (aliases.getType() == Value::Type::VECTOR) {
        for (const Value& alias : aliases.asValueVector())
            frame->aliases.push_back(alias.asString());
    }
    // The key "vertices" alone makes this a polygon frame. Nothing is checked here;
    // readSpriteSheet must call polygonFits before it keeps the frame.
    if (has(entry, "vertices")) {
        frame->hasPolygon = true;
        parseIntegerList(field(entry, "vertices").asString(), frame->vertices);
        parseIntegerList(field(entry, "verticesUV").asString(), frame->verticesUV);
        parseIntegerList(field(entry, "triangles").asString(), frame->triangles);
    }
    if (has(entry, "anchor")) {
        frame->hasAnchor = true;
        frame->anchor = PointFromString(field(entry, "anchor").asString());
    }
}

} // namespace

// Each piece is pushed before the end is tested, so an empty text gives a single 0, not an empty
// list.
void parseIntegerList(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        const std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        out.push_back(std::atoi(piece.c_str()));
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
}

// Tests run in order and the first failure gives the reason. Only whole pairs count as vertices: 7
// numbers make 3. With 8 vertex numbers and 8 UV numbers there are 4 vertices, so the triangles 0
// 1 2 1 2 3 pass, while an index of 4 is refused. `why` may be null and is left alone on success.
bool polygonFits(const SpriteSheetFrame& frame, std::string* why) {
    const size_t vertexCount = frame.vertices.size() / 2;
    const char* reason = nullptr;
    if (vertexCount == 0)
        reason = "no vertices";
    else if (vertexCount > kMaxPolygonVertices)
        reason = "more than 65535 vertices";
    else if (frame.verticesUV.size() / 2 != vertexCount)
        reason = "texture coordinates do not match the vertices";
    else if (frame.triangles.empty() || frame.triangles.size() % 3 != 0)
        reason = "the indices are not whole triangles";
    else {
        for (int index : frame.triangles) {
            if (index < 0 || static_cast<size_t>(index) >= vertexCount) {
                reason = "an index outside the vertices";
                break;
            }
        }
    }
    if (reason != nullptr && why != nullptr)
        *why = reason;
    return reason == nullptr;
}

// The sheet is reset before any test, so nothing from an earlier read survives a failure.
bool readSpriteSheet(const ValueMap& dictionary, SpriteSheet* sheet) {
    *sheet = SpriteSheet();
    const ValueMap* frames = dictionaryAt(dictionary, "frames");
    if (frames == nullptr)
        return false;

    // Without metadata the format keeps its default, 0, and the frames are read with the format 0
    // keys.
    if (const ValueMap* metadata = dictionaryAt(dictionary, "metadata")) {
        sheet->format = field(*metadata, "format").asInt();
        sheet->textureSize = SizeFromString(field(*metadata, "size").asString());
        sheet->textureFileName = field(*metadata, "textureFileName").asString();
        sheet->pixelFormat = field(*metadata, "pixelFormat").asString();
    }
    // This range test is what lets the switch below treat `default` as format 3.
    if (sheet->format < 0 || sheet->format > 3) {
        log("SpriteFrameCache: sprite sheet format %d is not supported", sheet->format);
        return false;
    }

    sheet->frames.reserve(frames->size());
    // A bad entry costs only itself, so the result can be true with fewer frames than the
    // dictionary has, or none.
    for (const auto& item : *frames) {
        if (item.second.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame '%s' is not a dictionary, skipped", item.first.c_str());
            continue;
        }
        const ValueMap& entry = item.second.asValueMap();
        SpriteSheetFrame frame;
        frame.name = item.first;
        switch (sheet->format) {
        case 0: readFormat0(entry, &frame); break;
        case 1:
        case 2: readFormat1Or2(entry, sheet->format, &frame); break;
        default: readFormat3(entry, &frame); break;
        }
        std::string why;
        if (frame.hasPolygon && !polygonFits(frame, &why)) {
            log("SpriteFrameCache: frame '%s' dropped: its polygon has %s", frame.name.c_str(), why.c_str());
            continue;
        }
        sheet->frames.push_back(std::move(frame));
    }
    return true;
}

// Works on the raw keys, so it also lists entries that readSpriteSheet skips or drops. Aliases are
// not listed.
std::vector<std::string> spriteSheetFrameNames(const ValueMap& dictionary) {
    std::vector<std::string> names;
    if (const ValueMap* frames = dictionaryAt(dictionary, "frames")) {
        names.reserve(frames->size());
        for (const auto& item : *frames)
            names.push_back(item.first);
    }
    return names;
}

} // namespace kite2d
