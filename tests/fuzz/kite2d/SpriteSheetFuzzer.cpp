// Reads arbitrary bytes as an XML property list and then as a sprite sheet.
// Every frame the reader keeps must have a mesh that stays inside its
// vertices (or none), and the brace texts of the frames must parse without
// reading past their ends.
#include "kite/2d/SpriteSheetReader.h"
#include "kite/base/BraceNotation.h"
#include "kite/platform/linux/PropertyListXml.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The brace parsers on the raw text too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)kite2d::RectFromString(text);
    (void)kite2d::PointFromString(text);

    kite2d::Value top;
    if (!kite2d::plist::parseXml(reinterpret_cast<const char*>(data), size, &top) ||
        top.getType() != kite2d::Value::Type::MAP)
        return 0;
    kite2d::SpriteSheet sheet;
    if (!kite2d::readSpriteSheet(top.asValueMap(), &sheet))
        return 0;
    for (const kite2d::SpriteSheetFrame& frame : sheet.frames) {
        if (!frame.hasPolygon)
            continue;
        const size_t vertexCount = frame.vertices.size() / 2;
        if (!kite2d::polygonFits(frame, nullptr) || frame.verticesUV.size() / 2 != vertexCount)
            std::abort();
        for (int index : frame.triangles)
            if (index < 0 || static_cast<size_t>(index) >= vertexCount)
                std::abort();
    }
    return 0;
}
