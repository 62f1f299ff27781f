// Feeds the system-font text rendering: labels can show text that comes
// from the web page. The first bytes choose the font size (1 to 64 points),
// the box (0 to 299 points a side, 0 fits the text), the overflow mode,
// the wrap flag and the alignment; the rest is the text, valid UTF-8 or
// not. Every byte of a bitmap that comes back is read, so the address
// sanitizer sees a size that lies.

#include "kite/platform/Device.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// fontconfig loses a few blocks of its own while it reads its configuration
// (see tests/lsan.supp, which the fuzz runs do not get).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    kite2d::FontDefinition definition;
    definition._fontName = (data[0] & 1) ? "DejaVu Sans" : "No Such Font";
    definition._fontSize = 1 + data[0] % 64;
    definition._dimensions = kite2d::Size(static_cast<float>(data[1] % 150 * 2), static_cast<float>(data[2] % 150 * 2));
    definition._overflow = data[3] & 3;
    definition._enableWrap = (data[3] & 4) != 0;
    const auto align = static_cast<kite2d::Device::TextAlign>(data[4]);
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    int width = 0, height = 0;
    bool premultiplied = false;
    kite2d::Data pixels =
        kite2d::Device::getTextureDataForText(text.c_str(), definition, align, width, height, premultiplied);
    if (pixels.isNull())
        return 0;
    if (width <= 0 || height <= 0 || pixels.getSize() != static_cast<ssize_t>(width) * height * 4)
        abort();
    unsigned sum = 0;
    for (ssize_t i = 0; i < pixels.getSize(); i++)
        sum += pixels.getBytes()[i];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
