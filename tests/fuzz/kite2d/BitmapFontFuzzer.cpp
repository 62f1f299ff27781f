// Reads arbitrary bytes as a bitmap-font description (.fnt, text or binary
// layout). The reader must never read past the bytes it is given: a binary
// file cannot define more glyphs or kerning pairs than its size holds, and
// nothing it accepts may crash the font made from it.
#include "kite/2d/BMFontConfiguration.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kite2d::BMFontConfiguration config;
    std::unique_ptr<std::set<unsigned int>> set(config.parseConfigData(bytes, "/fuzz/font.fnt"));
    if (!set)
        return 0;
    if (size >= 3 && bytes.compare(0, 3, "BMF") == 0) {
        if (config._fontDefDictionary.size() > size / 20 || config._kerningDictionary.size() > size / 10)
            std::abort();
    }
    if (set->size() > config._fontDefDictionary.size() + size)
        std::abort();
    return 0;
}
