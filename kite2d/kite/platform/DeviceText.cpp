// Device::getTextureDataForText: the font, the measurement by overflow mode,
// the placement in the box and the drawing into a new RGBA buffer.
#include "kite/base/StringUtils.h"
#include "kite/platform/Device.h"
#include "kite/platform/linux/FontLookup.h"
#include "kite/platform/linux/TextRasterizer.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kite2d {

namespace {

// Bitmap sides are reported as signed 16-bit values.
constexpr int kMaxSide = 32767;
// What the platform's fonts take for a size of 0 or less.
constexpr int kDefaultFontSize = 12;

struct Measured {
    std::unique_ptr<TextFont> font;
    TextLayout layout;
};

std::unique_ptr<TextFont> openFont(const FontFile& chosen, int size) {
    std::unique_ptr<TextFont> font = TextFont::open(chosen, size);
    if (font == nullptr && chosen.path != systemFont().path)
        font = TextFont::open(systemFont(), size);
    return font;
}

// Overflow mode 2: one point smaller at a time until the text fits the box,
// measured against the box's width (when wrapping) and unlimited height.
// While the box has no width or height the first usable measurement gives
// it one. The smallest size tried is 1: the measurement there is taken
// whether or not it fits, and when it is empty there is nothing to draw.
bool shrinkToFit(const FontFile& file, const std::u32string& text, int size, bool wrap, float& W, float& H,
                 Measured& out) {
    for (int s = size; s >= 1; s--) {
        std::unique_ptr<TextFont> font = openFont(file, s);
        if (font == nullptr)
            return false;
        // Sizes whose one line is taller than the box cannot fit: skip
        // them without laying the text out (a large size would otherwise
        // take one layout per point).
        if (H > 0 && s > 1 && font->lineHeight() > H)
            continue;
        TextLayout layout = layoutText(*font, text, wrap ? W : 0.0f, 0.0f);
        if (layout.width <= 0 || layout.height <= 0) {
            if (s == 1)
                return false;
            continue;
        }
        if (W <= 0)
            W = layout.width;
        if (H <= 0)
            H = layout.height;
        if ((layout.width <= W && layout.height <= H) || s == 1) {
            out.font = std::move(font);
            out.layout = std::move(layout);
            return true;
        }
    }
    return false;
}

} // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha) {
    if (text == nullptr)
        return Data();
    std::u32string characters;
    if (!StringUtils::UTF8ToUTF32(text, characters))
        return Data();

    int size = textDefinition._fontSize > 0 ? textDefinition._fontSize : kDefaultFontSize;
    if (size > kMaxSide)
        return Data(); // one line would be taller than a bitmap can be
    FontFile file = findFont(textDefinition._fontName);
    if (!file.found())
        file = systemFont();

    // The box, truncated to whole points; larger than a bitmap can be, it
    // can only be refused.
    const float boxWidth = textDefinition._dimensions.width, boxHeight = textDefinition._dimensions.height;
    if (!(boxWidth <= kMaxSide) || !(boxHeight <= kMaxSide))
        return Data();
    float W = boxWidth > 0 ? static_cast<float>(static_cast<int>(boxWidth)) : 0.0f;
    float H = boxHeight > 0 ? static_cast<float>(static_cast<int>(boxHeight)) : 0.0f;

    Measured measured;
    float textWidth = 0, textHeight = 0;
    const int overflow = textDefinition._overflow;
    if (overflow == 2) {
        if (!shrinkToFit(file, characters, size, textDefinition._enableWrap, W, H, measured))
            return Data();
        textWidth = measured.layout.width;
        textHeight = measured.layout.height;
    } else {
        measured.font = openFont(file, size);
        if (measured.font == nullptr)
            return Data();
        if (overflow == 1)
            measured.layout = layoutText(*measured.font, characters, textDefinition._enableWrap ? W : 0.0f, 0.0f);
        else
            measured.layout = layoutText(*measured.font, characters, W, H);
        textWidth = std::ceil(measured.layout.width);
        textHeight = std::ceil(measured.layout.height);
    }
    if (textWidth <= 0 || textHeight <= 0)
        return Data();
    if (W <= 0)
        W = textWidth;
    if (H <= 0)
        H = textHeight;

    const int horizontal = static_cast<int>(align) & 0x0F;
    const int vertical = (static_cast<int>(align) >> 4) & 0x0F;
    const float x = horizontal == 2 ? W - textWidth : horizontal == 3 ? (W - textWidth) * 0.5f : 0.0f;
    // Measured up from the bottom of the box, as the platform draws: a
    // vertical code other than top or centre leaves the text at the bottom.
    const float y = vertical == 1 ? H - textHeight : vertical == 3 ? (H - textHeight) * 0.5f : 0.0f;
    const float top = H - y - textHeight;

    const int pixelsWide = static_cast<int>(W);
    const int pixelsHigh = static_cast<int>(H);
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide || pixelsHigh > kMaxSide)
        return Data();
    const size_t stride = static_cast<size_t>(pixelsWide) * 4;
    const size_t bytes = stride * static_cast<size_t>(pixelsHigh);
    auto* pixels = static_cast<unsigned char*>(calloc(bytes, 1));
    if (pixels == nullptr)
        return Data();
    const TextLineAlign lineAlign = horizontal == 2   ? TextLineAlign::RIGHT
                                    : horizontal == 3 ? TextLineAlign::CENTER
                                                      : TextLineAlign::LEFT;
    drawText(*measured.font, measured.layout, TextCanvas{pixels, pixelsWide, pixelsHigh, stride}, x, top, textWidth,
             lineAlign, textDefinition._fontFillColor.r, textDefinition._fontFillColor.g,
             textDefinition._fontFillColor.b, textDefinition._fontAlpha);

    Data data;
    data.fastSet(pixels, static_cast<ssize_t>(bytes));
    width = pixelsWide;
    height = pixelsHigh;
    hasPremultipliedAlpha = true;
    return data;
}

} // namespace kite2d
