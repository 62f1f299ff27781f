#pragma once
// The ui module's text widget: one Label as a protected child, with text,
// font, colour, alignment and effects forwarded to it. By default (ignore
// size) the widget takes the label's natural size; with a fixed size the
// label gets that size as its dimensions and is scaled to fill it. With
// touch scale on, the label grows by half while pressed.
//
// A font name that names an existing file is a TrueType font; anything else
// is a system font by name.
//
// Kite thread only. Create functions answer an autoreleased text or null.

#include "kite/2d/Label.h"
#include "kite/ui/Widget.h"

#include <string>

namespace kite2d {
namespace ui {

class Text : public Widget {
public:
    enum class Type { SYSTEM = 0, TTF = 1 };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);

    ~Text() override;

    std::string getDescription() const override; // "Label"
    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    int getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    Type getType() const { return _type; }

    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    // The effects of the label; a glow only on a TrueType text.
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    int getOutlineSize() const;
    LabelEffect getLabelEffectType() const;
    Color4B getEffectColor() const;

    // The label's size; with a fixed size, the text's own size without it.
    virtual Size getAutoRenderSize();
    // The label's letter at that index, or null (also out of range).
    virtual Sprite* getLetter(int index);

    Node* getVirtualRenderer() override { return _labelRenderer; }
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelRenderer; }

protected:
    Text();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void labelScaleChangedWithSize();
    void updateSize();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr; // protected child
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
    int _shadowBlurRadius = 0; // the label does not keep it
};

} // namespace ui
} // namespace kite2d
