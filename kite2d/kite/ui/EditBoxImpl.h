#pragma once
// The edit box's platform part: what the widget (kite/ui/EditBox.h) asks of
// it. EditBoxImplCommon (kite/ui/EditBoxImplCommon.h) keeps the settings and
// the inactive labels and leaves the native text field to a few hooks; the
// desktop's part is EditBoxImplMac (kite/ui/EditBoxImplMac.h, GTK fields).
// Kite thread only.

#include "kite/base/Color.h"
#include "kite/math/Mat4.h"
#include "kite/math/Size.h"
#include "kite/math/Vec2.h"
#include "kite/renderer/FontDefinition.h"
#include "kite/ui/EditBox.h"

#include <functional>

namespace kite2d {

class Renderer;

namespace ui {

class EditBoxDelegate;

class EditBoxImpl {
public:
    virtual ~EditBoxImpl() = default;

    virtual bool initWithSize(const Size& size) = 0;
    // Names may be font file paths; a size of -1 means "from the box height".
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color4B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color4B& color) = 0;
    virtual void setInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
    // Characters; below 0 no limit.
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() const = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual const char* getPlaceHolder() const = 0;
    virtual const char* getFontName() const = 0;
    virtual int getFontSize() const = 0;
    virtual const Color4B& getFontColor() const = 0;
    virtual const char* getPlaceholderFontName() const = 0;
    virtual int getPlaceholderFontSize() const = 0;
    virtual const Color4B& getPlaceholderFontColor() const = 0;
    virtual EditBox::InputMode getInputMode() const = 0;
    virtual EditBox::InputFlag getInputFlag() const = 0;
    virtual EditBox::KeyboardReturnType getReturnType() const = 0;
    virtual TextHAlignment getTextHorizontalAlignment() const = 0;
    // Seconds and points; a soft keyboard's move (nothing moves on the desktop).
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    // Every 0.1 s while the box is in the scene.
    virtual void updatePosition(float dt) = 0;
    // transformDirty: the box moved or changed size since the last frame.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t transformDirty) = 0;
    virtual void onEnter() = 0;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    EditBox* getEditBox() { return _editBox; }

protected:
    explicit EditBoxImpl(EditBox* editBox) : _editBox(editBox) {}

    EditBoxDelegate* _delegate = nullptr; // not owned
    EditBox* _editBox; // not owned: the box owns this
};

// Makes the platform part of a new edit box (owned by the box); null when
// none can be made (the box then keeps no settings). The built-in factory
// makes the desktop's part.
using EditBoxImplFactory = std::function<EditBoxImpl*(EditBox* editBox)>;
void setEditBoxImplFactory(EditBoxImplFactory factory); // empty: the built-in one
EditBoxImpl* newEditBoxImpl(EditBox* editBox);

// The built-in factory (kite/ui/EditBoxImplMac.cpp).
EditBoxImpl* newPlatformEditBoxImpl(EditBox* editBox);

} // namespace ui
} // namespace kite2d
