#pragma once
// The row (or column) of dots under a page view: one faint dot per page in
// page order, centred on the indicator's position, and one opaque dot drawn
// over the current page's. The indicator itself has no size; the dots sit
// around its origin, a horizontal row with their bottoms on it. Kite thread
// only, with the GL context current (dots are sprites).

#include "kite/2d/ProtectedNode.h"
#include "kite/base/Color.h"
#include "kite/base/Vector.h"
#include "kite/ui/ScrollView.h"
#include "kite/ui/Widget.h"

#include <string>

namespace kite2d {

class Sprite;

namespace ui {

class PageViewIndicator : public ProtectedNode {
public:
    // Autoreleased, without dots; null when the built-in dot image cannot be
    // made.
    static PageViewIndicator* create();

    ~PageViewIndicator() override;

    bool init() override;

    // HORIZONTAL: a row from page 0 on the left; anything else: a column
    // from page 0 at the top.
    void setDirection(ScrollView::Direction direction);
    ScrollView::Direction getDirection() const { return _direction; }

    // Adds or drops dots (dropping the first ones) until there are `count`,
    // then centres them again; the current dot shows while any exists.
    void reset(ptrdiff_t count);
    // Puts the current dot on page `index`; nothing for an index outside the
    // dots.
    void indicate(ptrdiff_t index);
    // Removes every dot and hides the current one.
    void clear();

    // Gap between neighbouring dots, in points (23 at start).
    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    // Colour of the current page's dot.
    void setSelectedIndexColor(const Color3B& color);
    const Color3B& getSelectedIndexColor() const;
    // Colour of the other dots (white at start).
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    // Scale of every dot, the current one included.
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    // Replaces the built-in circle by an image file (LOCAL) or a sprite
    // frame of the frame cache (PLIST) for every dot, later ones included.
    void setIndexNodesTexture(const std::string& name, Widget::TextureResType type = Widget::TextureResType::LOCAL);

    // Read-only views for tests and the page view.
    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }

protected:
    PageViewIndicator() = default;

    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    void rearrange();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    Vector<Sprite*> _indexNodes; // retained; also protected children
    Sprite* _currentIndexNode = nullptr; // protected child
    float _spaceBetweenIndexNodes = 23.0f;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor = Color3B::WHITE;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    Widget::TextureResType _indexNodesTexType = Widget::TextureResType::LOCAL;
};

} // namespace ui
} // namespace kite2d
