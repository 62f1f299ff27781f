#pragma once
// Free-standing helpers of the ui module: searches through a widget tree
// (depth first, parent before children, descending only into widgets), a
// substring by code points of a UTF-8 text, the module-wide switch and
// entry of layout-component refreshes, the limiting of cap insets to an
// image, and a node's box in window pixels. Kite thread only.

#include "kite/math/Rect.h"
#include "kite/math/Size.h"

#include <string>

namespace kite2d {

class Node;

namespace ui {

class Widget;

class Helper {
public:
    // The first widget of the tree (root included) with that tag, name or
    // action tag; null for a null root or when none matches.
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);

    // At most `length` code points from code point `start`; empty for
    // invalid UTF-8 or a start at or past the end. Any start and length
    // are safe.
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);

    // While off, doLayout refreshes nothing (on at start).
    static void changeLayoutSystemActiveState(bool active);
    // Refreshes the layout component of each direct child of the node that
    // has one and a parent.
    static void doLayout(Node* rootNode);

    // Cap insets wider (higher) than the texture become a one-pixel centre
    // column (row) in the texture's middle, or zero on an empty texture.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

    // The node's box in window pixels, origin at the window's top left.
    // Zero without a Director or GL view.
    static Rect convertBoundingBoxToScreen(Node* node);

private:
    static bool _activeLayout;
};

} // namespace ui
} // namespace kite2d
