// The button's title: a Label protected child over the images, made on the
// first title operation. The protected-child list is the label's only
// owner, so a replaced title is released once, by its removal.

#include "kite/2d/ActionScale.h"
#include "kite/2d/Label.h"
#include "kite/platform/FileUtils.h"
#include "kite/ui/Button.h"

#include <algorithm>
#include <cctype>

namespace kite2d {
namespace ui {

namespace {
constexpr int kTitleZ = -1;
constexpr int kTitleTag = -1;

// An empty name is refused before the lookup, so in setTitleFontName it falls through to the
// system-font branch.
bool fileExists(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr && !name.empty() && files->isFileExist(name);
}
} // namespace

// The middle anchor makes the point set by centreTitle the label's centre, and lets zoomTitle grow
// it evenly on all sides.
void Button::createTitleRenderer() {
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, kTitleZ, kTitleTag);
}

Label* Button::titleLabel() {
    if (_titleRenderer == nullptr)
        createTitleRenderer();
    return _titleRenderer;
}

// Places the title at half the content size, so a 200 by 80 button puts it at (100, 40). Without a
// title it does nothing and makes none.
void Button::centreTitle() {
    if (_titleRenderer)
        _titleRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Button::setTitleText(const std::string& text) {
    // A button without a title reads as empty text, so setting an empty text on it returns here
    // and makes no label.
    if (text == getTitleText())
        return;
    titleLabel()->setString(text);
    // Puts the stored size on a label that may have just been made. For a bitmap font this call
    // returns before its own updateContentSize, so the one below is still needed; centring comes
    // last because it reads the content size.
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
    centreTitle();
}

std::string Button::getTitleText() const { return _titleRenderer ? _titleRenderer->getString() : std::string(); }

void Button::setTitleColor(const Color3B& color) { titleLabel()->setTextColor(Color4B(color, 255)); }

Color3B Button::getTitleColor() const {
    if (_titleRenderer == nullptr)
        return Color3B::WHITE;
    const Color4B& c = _titleRenderer->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void Button::setTitleFontSize(float size) {
    Label* label = titleLabel();
    // The fraction is cut off: 18.9 is stored, applied and reported as 18.
    _fontSize = static_cast<int>(size);
    switch (_type) {
    case FontType::SYSTEM: label->setSystemFontSize(static_cast<float>(_fontSize)); break;
    case FontType::TTF: {
        // Works on a copy of the label's present configuration, so that only the size changes and
        // the font file and other settings stay.
        TTFConfig config = label->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        label->setTTFConfig(config);
        break;
    }
    case FontType::BMFONT:
        // A bitmap font has the size it was drawn at: stored only.
        return;
    }
    updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName) {
    Label* label = titleLabel();
    if (fileExists(fontName)) {
        // The lower-case copy serves the test alone, so "Title.FNT" counts as a bitmap font while
        // the label still gets the name as written.
        std::string lower = fontName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            label->setBMFontFilePath(fontName);
            _type = FontType::BMFONT;
        } else {
            TTFConfig config = label->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = static_cast<float>(_fontSize);
            label->setTTFConfig(config);
            _type = FontType::TTF;
        }
    } else {
        label->setSystemFontName(fontName);
        // _type still tells the previous kind of font here, so it may be overwritten only after
        // this test.
        if (_type == FontType::TTF)
            label->requestSystemFontRefresh();
        label->setSystemFontSize(static_cast<float>(_fontSize));
        _type = FontType::SYSTEM;
    }
    _fontName = fontName;
    updateContentSize();
}

std::string Button::getTitleFontName() const {
    if (_titleRenderer == nullptr)
        return _fontName;
    switch (_type) {
    case FontType::TTF: return _titleRenderer->getTTFConfig().fontFilePath;
    case FontType::BMFONT: return _titleRenderer->getBMFontFilePath();
    case FontType::SYSTEM: break;
    }
    return _titleRenderer->getSystemFontName();
}

void Button::setTitleAlignment(TextHAlignment hAlignment) {
    Label* label = titleLabel();
    label->setAlignment(hAlignment, label->getVerticalAlignment());
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    titleLabel()->setAlignment(hAlignment, vAlignment);
}

void Button::setTitleLabel(Label* label) {
    // Giving the present title again must stop here: the removal below would release its only
    // reference before it was added back.
    if (label == nullptr || label == _titleRenderer)
        return;
    if (_titleRenderer) {
        // The list's reference is the only one: removing releases it.
        removeProtectedChild(_titleRenderer, true);
    }
    _titleRenderer = label;
    addProtectedChild(_titleRenderer, kTitleZ, kTitleTag);
    updateContentSize();
    centreTitle();
}

void Button::zoomTitle(float scale, bool animated) {
    if (_titleRenderer == nullptr)
        return;
    // Ends an earlier zoom that is still running, which would otherwise go on changing the scale
    // set below. Other actions on the label stop too.
    _titleRenderer->stopAllActions();
    if (animated) {
        _titleRenderer->runAction(ScaleTo::create(ZOOM_ACTION_TIME_STEP, scale, scale));
    } else {
        _titleRenderer->setScaleX(scale);
        _titleRenderer->setScaleY(scale);
    }
}

} // namespace ui
} // namespace kite2d
