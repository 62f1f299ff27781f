#pragma once
// kite2d::Device: the engine's static platform services: the screen's DPI,
// a text drawn with the platform's fonts into an RGBA bitmap (the
// system-font path of text labels, reached through Texture2D::initWithString),
// keeping the display awake while a game is played, and the accelerometer
// and vibration calls, which do nothing on a desktop.
//
// On Linux: the DPI comes from GLFW's primary monitor, text from fontconfig
// and FreeType (kite/platform/linux/FontLookup.h, TextRasterizer.h), the
// display is kept awake through the X screen-saver extension.
//
// Kite (main) thread only.

#include "kite/base/Data.h"
#include "kite/renderer/FontDefinition.h"

namespace kite2d {

class Device {
public:
    // The low nibble is horizontal (1 left, 2 right, 3 centre), the high
    // nibble vertical (1 top, 2 bottom, 3 centre); any other nibble acts as
    // left, or as no vertical offset (the text sits at the bottom).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // The primary monitor's width in pixels over its width in millimetres,
    // in dots per inch, truncated; 96 when the physical size reads 0 (as
    // under Xvfb without a size) or there is no monitor (GLFW not
    // initialised).
    static int getDPI();

    static void setAccelerometerEnabled(bool /*isEnabled*/) {}
    static void setAccelerometerInterval(float /*interval*/) {}
    static void vibrate(float /*duration*/) {}

    // true: the display is kept from blanking (the screen saver and power
    // saving suspended) until setKeepScreenOn(false). Holding twice holds
    // once; releasing when not held does nothing; a hold that fails leaves
    // it not held, so the next true tries again.
    static void setKeepScreenOn(bool keepScreenOn);

    // The text drawn into premultiplied RGBA pixels, rows top to bottom,
    // exactly width x height x 4 bytes; hasPremultipliedAlpha := true.
    // Reads the definition's font name (a path asks for its bare file name),
    // font size in points (a point is a pixel; 0 or less means 12, the
    // platform's default size), dimensions (truncated; 0 or less fits the
    // text), fill colour and alpha, wrap flag and overflow mode (1 clamp,
    // 2 shrink to fit, stopping at 1 point). On any failure (invalid UTF-8,
    // no font, nothing to measure, a side above 32767 pixels, no memory) the
    // data is empty and the out-parameters are untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);
};

} // namespace kite2d
