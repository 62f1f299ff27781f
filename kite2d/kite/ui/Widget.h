#pragma once
// The base of every ui widget: an enabled/bright/highlighted look switched
// through three state hooks, touches through one swallowing one-by-one
// listener hit-tested against the widget's rectangle and every clipping
// layout above it, sizes and positions absolute or as fractions of the
// parent, layout parameters per layout type, one focused widget for the
// whole module with optional D-pad navigation, and cloning of widget trees.
//
// Kite thread only: every call comes from event dispatch, node callbacks or
// the frame. The module-wide focused widget and navigation controller are
// plain statics without locks.
//
// Every callback a widget makes (touch, click, focus, a parent's intercept)
// runs with the widget retained, so a callback may remove or release it.

#include "kite/2d/ProtectedNode.h"
#include "kite/base/EventKeyboard.h"
#include "kite/math/Vec3.h"
#include "kite/ui/LayoutParameter.h"

#include <functional>
#include <map>
#include <string>

namespace kite2d {

class Camera;
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class GLProgramState;
class Texture2D;
class Touch;

namespace ui {

class LayoutComponentProtocol;

// The one operation the layout containers read of a child.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using TouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;
    using NumberedEventCallback = std::function<void(Ref*, int)>;
    // The legacy (target, member) touch callback: sender and the event
    // number 0 to 3.
    using TouchEventSelector = void (Ref::*)(Ref*, int);

    // Moves the focus between widgets on D-pad key releases (159 to 162).
    class FocusNavigationController {
    public:
        FocusNavigationController() = default;
        // Takes its keyboard listener off the Director's dispatcher.
        ~FocusNavigationController();
        FocusNavigationController(const FocusNavigationController&) = delete;
        FocusNavigationController& operator=(const FocusNavigationController&) = delete;

        void enableFocusNavigation(bool flag);
        bool isFocusNavigationEnabled() const { return _enableFocusNavigation; }
        void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
        Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }

        // The fixed priority of the keyboard listener.
        static constexpr int KEYBOARD_EVENT_PRIORITY = 1;

    private:
        friend class Widget;
        void onKeypadKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
        void addKeyboardEventListener();
        void removeKeyboardEventListener();

        EventListenerKeyboard* _keyboardListener = nullptr; // retained
        Widget* _firstFocusedWidget = nullptr; // not owned
        bool _enableFocusNavigation = false;
        int _keyboardEventPriority = KEYBOARD_EVENT_PRIORITY;
    };

    // Autoreleased plain widget; null when allocation or init fails.
    static Widget* create();

    ~Widget() override;

    std::string getDescription() const override;
    bool init() override;

    // ---- look
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return _highlight; }

    // ---- touch
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    void addTouchEventListener(Ref* target, TouchEventSelector selector);
    void addClickEventListener(const ClickCallback& callback) { _clickEventListener = callback; }
    virtual void addNumberedEventListener(const NumberedEventCallback& callback) { _numberedEventCallback = callback; }
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    // Whether the last touch began inside the widget.
    bool isHitted() const { return _hitted; }

    // The rectangle (0, 0, content size) in node space against the ray from
    // the camera through the world point.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    // True unless a clipping layout above the widget misses the point.
    bool isClippingParentContainsPoint(const Vec2& point);
    // Hands the event to the parent widget's interceptTouchEvent.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    virtual bool onTouchBegan(Touch* touch, Event* unusedEvent);
    virtual void onTouchMoved(Touch* touch, Event* unusedEvent);
    virtual void onTouchEnded(Touch* touch, Event* unusedEvent);
    virtual void onTouchCancelled(Touch* touch, Event* unusedEvent);
    // Called on a parent for each phase of a child's touch, before the
    // child's own callbacks; the default passes it one level up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // ---- flipping and scale: the getters report the logical scale, the
    // node holds it negated on a flipped axis.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    float getScale() const override;

    // ---- size and position
    using ProtectedNode::setPosition;
    void setPosition(const Vec2& position) override;
    void setContentSize(const Size& contentSize) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    virtual const Size& getLayoutSize() { return getContentSize(); }
    const Size& getCustomSize() const { return _customSize; }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent();
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);
    Vec2 getWorldPosition() const;
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    // The node that draws the widget's look and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- tree
    Widget* getWidgetParent();
    static Widget* getAncestorWidget(Node* node);
    bool isAncestorsEnabled();
    static bool isAncestorsVisible(Node* node);

    // ---- layout parameters and the layout component
    // Retained under its type, which becomes the current one; null does
    // nothing.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;
    void setLayoutComponentEnabled(bool enable) { _usingLayoutComponent = enable; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    void setUnifySizeEnabled(bool enable) { _unifySize = enable; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // ---- focus
    bool isFocused() const { return _focused; }
    void setFocused(bool focus);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enable) { _focusEnabled = enable; }
    void requestFocus();
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }
    // The D-pad navigation switch (off by default): on creates the
    // navigation controller seeded with the focused widget, off deletes it.
    static void enableDpadNavigation(bool enable);
    static FocusNavigationController* getFocusNavigationController() { return _focusNavigationController; }

    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // ---- drawing
    using ProtectedNode::visit;
    // Nothing at all (children included) while invisible; fits the
    // renderers before drawing.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;
    // Pushes the displayed colour and opacity down again after a renderer
    // was replaced.
    void updateChildrenDisplayedRGBA();
    static GLProgramState* getNormalGLProgramState(Texture2D* texture);
    static GLProgramState* getGrayGLProgramState(Texture2D* texture);

    // ---- cloning
    Widget* clone();

    // Editor data; nothing reads them.
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }

protected:
    Widget();

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    void updateContentSizeWithTextureSize(const Size& size);

    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);

    // The component under "__ui_layout", made and added when missing; null
    // while no layout component can be made.
    LayoutComponentProtocol* getOrCreateLayoutComponent();
    // The parent widget's content size, else the parent node's, else zero.
    Size parentSize() const;

    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;

    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    const Camera* _hittedByCamera = nullptr; // not owned
    EventListenerTouchOneByOne* _touchListener = nullptr; // retained
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<int, LayoutParameter*> _layoutParameterDictionary; // values retained
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;

    Ref* _touchEventListener = nullptr; // not owned
    TouchEventSelector _touchEventSelector = nullptr;
    TouchCallback _touchEventCallback;
    ClickCallback _clickEventListener;
    NumberedEventCallback _numberedEventCallback;
    std::string _callbackType;
    std::string _callbackName;

    static Widget* _focusedWidget; // not owned
    static FocusNavigationController* _focusNavigationController; // owned

private:
    void cleanupWidget();
};

} // namespace ui
} // namespace kite2d
