#pragma once
// kite2d::Label: the text node. A TrueType label lays its UTF-8 text out
// letter by letter (LabelTextFormatter) over a shared FontAtlas, writes one
// quad per visible letter into a SpriteBatchNode per atlas page through one
// reused sprite, and draws every page itself in one custom command.
//
// Layout is lazy: setters mark the content dirty and visit, getContentSize,
// getBoundingBox, getLetter and getStringNumLines bring it up to date.
//
// A label whose font cannot be loaded is reset to an empty system-font label
// ("Helvetica", 12) and its setter answers false. A system-font label has
// no letters: it draws its whole text as one texture the platform's text
// service makes (Texture2D::initWithString).
//
// The atlas reference is the FontAtlasCache's: taken with getFontAtlasTTF,
// given back with releaseFontAtlas. Kite thread only, with the GL context
// current for everything that lays out or draws.

#include "kite/2d/BlendProtocol.h"
#include "kite/2d/LabelTextFormatter.h"
#include "kite/2d/Node.h"
#include "kite/2d/TTFConfig.h"
#include "kite/base/Color.h"
#include "kite/renderer/CustomCommand.h"
#include "kite/renderer/FontDefinition.h"
#include "kite/renderer/QuadCommand.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

class DrawNode;
class EventListenerCustom;
class GLProgram;
class FontAtlas;
struct FontLetterDefinition;
class Sprite;
class SpriteBatchNode;

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    // NONE: text may run past the dimensions; CLAMP: letters outside are not
    // drawn; SHRINK: the font size goes down until the text fits; RESIZE_HEIGHT:
    // the height follows the text (wrapping on).
    enum class Overflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    // ---- creation (autoreleased; null when the label could not be made)

    static Label* create();
    // TrueType when FileUtils finds `font`, else a system-font label.
    static Label* create(const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                         TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null only when the font file does not exist; a file FreeType cannot
    // read gives an empty label without the text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    // A bitmap-font label of the .fnt file; null when it cannot be read.
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    // Char-map labels: a property list, a texture, or an image file with
    // the cell size in pixels and the first character; null on failure.
    static Label* createWithCharMap(const std::string& plistFile);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // ---- Node

    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // Lays the text out first when it is dirty.
    const Size& getContentSize() const override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Does not consult the Director's draw-this-frame value.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    Rect getBoundingBox() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateColor() override;

    // ---- fonts

    // False, the label reset, when the font or its atlas cannot be made.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // fontSize 0: the file's own size; above 0: that size (points).
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& font);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }
    // Takes over one cache reference of `atlas` (given back with
    // releaseFontAtlas when the label lets it go).
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }
    float getRenderingFontSize() const;

    // ---- text

    // Invalid UTF-8 is stored with U+FFFD in place of each bad sequence, so
    // getString answers what is drawn.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    // Characters, not bytes (also what getLetter's index is checked against).
    int getStringLength();
    int getStringNumLines();

    // The text's colour, applied by the label shaders (TrueType) and by the
    // system-font texture.
    virtual void setTextColor(const Color4B& color);

    // ---- effects

    // Every label type; offset in points, the blur is not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    // TrueType labels rebuild their atlas with an outline of outlineSize
    // points; nothing unless outlineSize > 0 or an outline is on.
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only: distance-field glyphs with a glow.
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect() { disableEffect(LabelEffect::ALL); }
    virtual void disableEffect(LabelEffect effect);
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    Color4F getEffectColor() const { return _effectColorF; }
    float getOutlineSize() const { return _outlineSize; }
    bool isBold() const { return _boldEnabled; }
    bool isStrikethrough() const { return _strikethroughEnabled; }
    // The lines of underline and strikethrough (a child), or null.
    DrawNode* getUnderlineNode() const { return _underlineNode; }

    // System-font settings from a definition (the label type stays).
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    FontDefinition getFontDefinition() const { return _getFontDefinition(); }
    // The sprites of a system-font label (null otherwise), for tests.
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }
    const Color4B& getTextColor() const { return _textColor; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }

    // ---- layout

    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Only while the label has no width of its own.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    // Points; 0 for the text's own. Under RESIZE_HEIGHT the height is 0.
    void setDimensions(float width, float height);
    void setDimensions(const Size& dimensions) { setDimensions(dimensions.width, dimensions.height); }
    const Size& getDimensions() const { return _labelDimensions; }
    // Ignored under RESIZE_HEIGHT.
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    // SHRINK is refused for char-map labels.
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    void setLineHeight(float height);
    // 0 while a system-font sprite shows the text.
    float getLineHeight() const;
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    // Ignored for system-font labels.
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }

    // ---- letters

    // A sprite for the letter at `letterIndex`, made on first request and kept
    // as a child; null past the text, for an invalid letter, for a
    // system-font label or while a text sprite shows the text. Its opacity and
    // visibility drive the letter's quad.
    virtual Sprite* getLetter(int letterIndex);

    // ---- blending

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- the pipeline, public for the layout and its tests

    virtual void updateContent();
    // False when the letters do not fit yet (shrink-to-fit); the content
    // stays dirty so the next visit lays out again.
    virtual bool alignText();
    // Picks the program for the current effect and reads its uniform
    // locations.
    virtual void updateShaderProgram();

    // Layout results (points), as of the last layout.
    const LabelLayoutResult& getLayout() const { return _layout; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    bool isContentDirty() const { return _contentDirty; }

protected:
    // Returns the label to its constructed state, giving up the atlas.
    void reset();
    bool setTTFConfigInternal(const TTFConfig& ttfConfig);
    void restoreFontSize();
    void rescaleWithOriginalFontSize();
    void scaleFontSizeDown(float fontSize);
    void shrinkLabelToContentSize(bool (LabelTextFormatter::*test)() const);
    bool updateQuads();
    // The part of a letter's glyph (texture rectangle, points) inside the
    // box's height, all of it without one, and in `top` (when not null) that
    // part's top in the label: updateQuads draws this part and the letter
    // handed out shows the same.
    Rect shownGlyphRect(const LabelLetterInfo& info, const FontLetterDefinition& def, float* top) const;
    void updateLabelLetters();
    void updateLetterSpriteScale(Sprite* sprite);
    void updateBMFontScale();
    void setBMFontSizeInternal(float fontSize);
    // Letters handed out drive no quad (no texture atlas) until the next
    // layout attaches them again.
    void detachLetters();
    void releaseBatchNodes();
    void releaseAtlas();
    LabelLayoutSettings layoutSettings() const;
    void wrapAndAlign(LabelTextFormatter& formatter);
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* program, const Color4F& shadowColor);
    FontDefinition _getFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    // Redraws the underline or strikethrough lines from the layout.
    void updateUnderline();
    Texture2D* firstPageTexture() const;

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u32string _utf32Text;
    std::string _utf8Text;
    TTFConfig _fontConfig;
    std::string _bmFontPath;
    float _outlineSize = 0;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12;
    Sprite* _textSprite = nullptr; // retained; the system-font path
    Sprite* _shadowNode = nullptr; // retained
    FontAtlas* _fontAtlas = nullptr; // one cache reference
    std::vector<SpriteBatchNode*> _batchNodes; // retained, page order
    Sprite* _reusedLetter = nullptr; // retained, anchor top-left
    Rect _reusedRect;
    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    int* _horizontalKernings = nullptr; // new[]'d by the font
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    LabelLayoutResult _layout;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;
    // One per page of a bitmap-font or char-map label drawn without shadow.
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
    CustomCommand _customCommand;
    Mat4 _drawTransform; // what the custom command draws with
    Mat4 _shadowTransform;
    GLint _uniformEffectColor = -1;
    GLint _uniformEffectType = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _isOpacityModifyRGB = false;
    std::unordered_map<int, Sprite*> _letters; // children, handed out by getLetter
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    float _bmFontSize = -1;
    float _bmfontScale = 1;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr; // a child

    bool _strikethroughEnabled = false;

private:
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
};

} // namespace kite2d
