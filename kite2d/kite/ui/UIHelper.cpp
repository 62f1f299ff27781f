/*
 * Offers static helpers that hold no state except the _activeLayout switch, which doLayout checks
 * on entry. The three searches differ only in the test they hand to one shared recursive walk. The
 * remaining functions compute a substring, a cap inset and a screen box from their arguments and
 * the current view.
 */
#include "kite/ui/UIHelper.h"

#include "kite/2d/Component.h"
#include "kite/2d/Node.h"
#include "kite/base/Director.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/GLView.h"
#include "kite/ui/LayoutSeams.h"
#include "kite/ui/Widget.h"

#include <functional>

namespace kite2d {
namespace ui {

bool Helper::_activeLayout = true;

namespace {
// Null is turned away before the test runs, so the tests can use their widget unchecked. A child
// that is not a widget is skipped with its whole subtree, so widgets beneath a plain node are not
// found.
Widget* seek(Widget* root, const std::function<bool(Widget*)>& matches) {
    if (root == nullptr)
        return nullptr;
    if (matches(root))
        return root;
    for (Node* child : root->getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* found = seek(widget, matches))
                return found;
    return nullptr;
}
} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* widget) { return widget->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    return seek(root, [&name](Widget* widget) { return widget->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag) {
    return seek(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

// Works on UTF-32, so a character of several bytes is never cut: "héllo" from 1 with length 3
// gives "éll".
std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length) {
    std::u32string utf32;
    if (!StringUtils::UTF8ToUTF32(str, utf32))
        return "";
    // Also keeps the subtraction below from wrapping around.
    if (start >= utf32.size())
        return "";
    // Compared, not added: start + length may not fit.
    const std::string::size_type available = utf32.size() - start;
    // With 5 code points, start 3 and length npos, available is 2 and the last two are returned.
    std::string result;
    if (!StringUtils::UTF32ToUTF8(utf32.substr(start, length < available ? length : available), result))
        return "";
    return result;
}

// Switching on refreshes nothing by itself; layouts skipped meanwhile wait for the next doLayout.
void Helper::changeLayoutSystemActiveState(bool active) { _activeLayout = active; }

void Helper::doLayout(Node* rootNode) {
    if (!_activeLayout || rootNode == nullptr)
        return;
    for (Node* child : rootNode->getChildren()) {
        Component* component = child->getComponent(LAYOUT_COMPONENT_NAME);
        // A child without the component gives null here, and the cast passes null through.
        auto* layout = dynamic_cast<LayoutComponentProtocol*>(component);
        if (layout && child->getParent())
            layout->refreshLayout();
    }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // Each axis is judged alone: insets (2, 3, 16, 8) on a 10 by 20 texture become (5, 3, 1, 8).
    if (textureSize.width < width) {
        x = textureSize.width / 2.0f;
        width = textureSize.width > 0 ? 1.0f : 0.0f;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2.0f;
        height = textureSize.height > 0 ? 1.0f : 0.0f;
    }
    return Rect(x, y, width, height);
}

Rect Helper::convertBoundingBoxToScreen(Node* node) {
    Director* director = Director::getInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (node == nullptr || view == nullptr)
        return Rect::ZERO;
    const Size frame = view->getFrameSize();
    const float sx = view->getScaleX();
    const float sy = view->getScaleY();
    const Size win = director->getWinSize();
    const Size size = node->getContentSize();
    const Vec2 lb = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 rt = node->convertToWorldSpace(Vec2(size.width, size.height));
    // Offsets are taken from the centre, and y is flipped to run downwards. With a 1600 by 1200
    // frame, an 800 by 600 win size and scale 2, corners (100, 100) and (300, 150) give left 200,
    // top 900, width 400, height 100.
    const float left = frame.width / 2.0f + (lb.x - win.width / 2.0f) * sx;
    const float top = frame.height / 2.0f - (rt.y - win.height / 2.0f) * sy;
    return Rect(left, top, (rt.x - lb.x) * sx, (rt.y - lb.y) * sy);
}

} // namespace ui
} // namespace kite2d
