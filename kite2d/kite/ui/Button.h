#pragma once
// The push button: one of three images (normal, pressed, disabled), each in
// a nine-slice sprite drawn plain unless nine-slice is switched on. Touches,
// the pressed look while a finger is on it and the callbacks come from the
// widget base; the button picks how each look shows. A button with only a
// normal image grows by the zoom scale (10 % by default) while pressed; with
// a pressed image and the pressed action the pressed image zooms over
// 0.05 s.
//
// Sizes and images only mark the images dirty; they are fitted to the
// content size just before the next draw.
//
// Kite thread only. Create functions answer an autoreleased button or null.

#include "kite/renderer/FontDefinition.h"
#include "kite/ui/Widget.h"

#include <string>

namespace kite2d {

class Label;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    static Button* create();
    // Empty names are allowed (no image for that state).
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);

    ~Button() override;

    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                      TextureResType texType = TextureResType::LOCAL);

    // ---- images
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(SpriteFrame* normalSpriteFrame);
    void loadTexturePressed(SpriteFrame* pressedSpriteFrame);
    void loadTextureDisabled(SpriteFrame* disabledSpriteFrame);
    void resetNormalRender();
    void resetPressedRender();
    void resetDisabledRender();
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

    // ---- nine-slice and cap insets (limited to each image's size)
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    // ---- title: a label over the images, made on the first title call.
    // A font name that names an existing file is TrueType, or a bitmap font
    // when the name holds ".fnt" in any case; anything else is a system font.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // A bitmap-font title keeps its drawn size: the size is only stored.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleAlignment(TextHAlignment hAlignment);
    void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    // Makes the label the title; the one it replaces is removed (and so
    // released once, by its removal).
    void setTitleLabel(Label* label);
    Label* getTitleLabel() const { return _titleRenderer; }
    Label* getTitleRenderer() const { return _titleRenderer; }

    // ---- pressed zoom
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // ---- size
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;
    Size getVirtualRendererSize() const override;
    Node* getVirtualRenderer() override;
    void ignoreContentAdaptWithSize(bool ignore) override;

    // Seconds the pressed zoom takes.
    static constexpr float ZOOM_ACTION_TIME_STEP = 0.05f;

protected:
    Button();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void setupNormalTexture(bool textureLoaded);
    void setupPressedTexture(bool textureLoaded);
    void setupDisabledTexture(bool textureLoaded);
    void updateContentSize();
    void createTitleRenderer();
    Label* titleLabel();
    void centreTitle();
    // Stops the title's actions and scales it, at once or over the zoom time.
    void zoomTitle(float scale, bool animated);

    enum class FontType { SYSTEM = 0, TTF = 1, BMFONT = 2 };

    Scale9Sprite* _buttonNormalRenderer = nullptr; // protected children
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr; // protected child, no reference of its own

    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    std::string _normalFileName;
    std::string _clickedFileName;
    std::string _disabledFileName;
    TextureResType _normalTexType = TextureResType::LOCAL;
    TextureResType _pressedTexType = TextureResType::LOCAL;
    TextureResType _disabledTexType = TextureResType::LOCAL;
    int _fontSize = 10;
    FontType _type = FontType::SYSTEM;
    std::string _fontName;
};

} // namespace ui
} // namespace kite2d
