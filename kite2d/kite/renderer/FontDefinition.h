#pragma once
// kite2d::FontDefinition: how a system-font text is to be drawn, as labels
// hand it to Texture2D::initWithString and the platform's text rendering
// reads it; with the label alignments it carries.

#include "kite/base/Color.h"
#include "kite/math/Size.h"

#include <string>

namespace kite2d {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset; // points
    float _shadowBlur = 0;
    float _shadowOpacity = 0; // 0 to 1
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    unsigned char _strokeAlpha = 255;
    float _strokeSize = 0; // points
};

struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0; // points
    TextHAlignment _alignment = TextHAlignment::CENTER;
    TextVAlignment _vertAlignment = TextVAlignment::TOP;
    Size _dimensions; // points; 0 fits the text
    Color3B _fontFillColor = Color3B::WHITE;
    unsigned char _fontAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
    bool _enableWrap = true;
    // The label's overflow mode (0 none, 1 clamp, 2 shrink, 3 resize height).
    int _overflow = 0;
};

} // namespace kite2d
