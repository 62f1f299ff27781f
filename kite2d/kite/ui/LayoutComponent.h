#pragma once
// A node component ("__ui_layout") that keeps its owner's position and size
// as fractions of, or margins to, the parent's size and applies them again
// on refreshLayout, then refreshes the owner's own children. Widgets make
// one when their layout-component flag is on. Kite thread only.

#include "kite/2d/Component.h"
#include "kite/math/Size.h"
#include "kite/ui/LayoutSeams.h"

namespace kite2d {
namespace ui {

class LayoutComponent : public Component, public LayoutComponentProtocol {
public:
    enum class HorizontalEdge { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    // Autoreleased; null on failure.
    static LayoutComponent* create();
    // The node's component under "__ui_layout", made and added when
    // missing; null when it cannot be made.
    static LayoutComponent* bindLayoutComponent(Node* node);
    // Makes widgets' layout-component paths use this class (done on load;
    // callable again after a test replaced the factory).
    static void installFactory();

    bool init() override;

    void setUsingPercentContentSize(bool enabled) { setPercentContentSizeEnabled(enabled); }
    void setPercentContentSizeEnabled(bool enabled) override;
    bool isPercentContentSizeEnabled() const { return _usingPercentWidth && _usingPercentHeight; }
    void setPercentContentSize(const Vec2& percent) override;
    Vec2 getPercentContentSize() const override { return Vec2(_percentWidth, _percentHeight); }

    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    void setPositionPercentXEnabled(bool enabled) override;
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentYEnabled(bool enabled) override;
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentX(float percent) override;
    float getPositionPercentX() const override { return _positionPercentX; }
    void setPositionPercentY(float percent) override;
    float getPositionPercentY() const override { return _positionPercentY; }

    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }

    // Move or resize the owner and store the matching fractions and margins.
    void setPosition(const Vec2& position);
    Vec2 getPosition() const;
    void setAnchorPosition(const Vec2& anchor);
    Vec2 getAnchorPosition() const;
    void setSize(const Size& size);
    Size getSize() const;
    void setSizeWidth(float width);
    float getSizeWidth() const { return getSize().width; }
    void setSizeHeight(float height);
    float getSizeHeight() const { return getSize().height; }

    void setActiveEnabled(bool enabled) { _actived = enabled; }
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }

    void refreshLayout() override;

protected:
    LayoutComponent();

    Node* ownerParent() const;
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ui
} // namespace kite2d
