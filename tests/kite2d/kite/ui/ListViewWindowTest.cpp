// The list view's magnetic scrolling in the engine's window on Mesa under a
// private Xvfb: a slow drag by xdotool through the window's own input path,
// then the scroll time injected as frame time, and the picture read back
// before the swap.

#include "kite/base/Scheduler.h"
#include "kite/ui/Layout.h"
#include "kite/ui/ListView.h"

#include "ListViewWindowSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kite2d;
using namespace kite2d::ui;
using vltest::Rgba;

namespace {

// A colour per item, told apart by its red channel.
Color3B itemColour(int i) {
    return Color3B(static_cast<uint8_t>(20 + 15 * i), 200, static_cast<uint8_t>(230 - 15 * i));
}

class ListViewWindowTest : public listviewwindow::GestureTest {};

TEST_F(ListViewWindowTest, ASlowDragEndsAfterTheScrollTimeWithTheNearestItemCentred) {
    // 200 x 400 at (540, 160): the view's centre is GL (640, 360). Twelve
    // items of 70.
    bool ended = false;
    ListView* list = ListView::create();
    list->setContentSize(Size(200, 400));
    list->setPosition(Vec2(540, 160));
    for (int i = 0; i < 12; ++i) {
        Layout* item = Layout::create();
        item->setContentSize(Size(200, 70));
        item->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(itemColour(i));
        // The items take the touch; the list takes the drag over from them.
        item->setTouchEnabled(true);
        item->addTouchEventListener([&](Ref*, Widget::TouchEventType type) {
            ended = ended || type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED;
        });
        list->pushBackCustomItem(item);
    }
    list->setMagneticType(ListView::MagneticType::CENTER);
    std::string selection;
    list->addEventListener([&](Ref*, ListView::EventType type) {
        selection += (type == ListView::EventType::ON_SELECTED_ITEM_START ? "START " : "END ") +
                     std::to_string(list->getCurSelectedIndex()) + ";";
    });
    scene->addChild(list);
    ASSERT_TRUE(frame());
    list->jumpToTop();
    // Frame time from here on is injected.
    director->getScheduler()->setTimeScale(0.0f);

    // Up by 130 points at about 300 points a second, then held still long
    // enough that the release starts no fling.
    ASSERT_TRUE(list->getInnerContainerPosition().y == 400 - 840);
    ASSERT_TRUE(drag(640, 300, 0, 130, 13, 0.03, 0.7, [&] { return ended; }));
    const float moved = list->getInnerContainerPosition().y - (400 - 840);
    EXPECT_GT(moved, 60) << "the drag hardly moved the content";
    // Pressed on item 3 (GL 300 is 260 points below the content's top); the
    // drag took the press off it, so its release selects nothing.
    EXPECT_EQ(selection, "START 3;");

    // The item nearest the view's centre where the drag left the content.
    int nearest = -1;
    float best = 0;
    for (int i = 0; i < 12; ++i) {
        Widget* item = list->getItem(i);
        const float centre = item->getBottomBoundary() + 35 + list->getInnerContainerPosition().y;
        if (nearest < 0 || std::abs(centre - 200) < best) {
            nearest = i;
            best = std::abs(centre - 200);
        }
    }
    for (int i = 0; i < 66; ++i)
        list->update(1.0f / 60.0f);
    ASSERT_TRUE(frame());
    save("listview_magnetic_centre");

    // The colour under the view's centre runs exactly 70 rows, centred.
    const Rgba centre = scene->picture.at(640, 360);
    const Color3B expected = itemColour(nearest);
    EXPECT_TRUE(vltest::Near(centre, Rgba{expected.r, expected.g, expected.b, 255}, 2))
        << "centre " << centre << ", expected item " << nearest;
    int top = 360, bottom = 360;
    while (top < 719 && vltest::Near(scene->picture.at(640, top + 1), centre, 2))
        ++top;
    while (bottom > 0 && vltest::Near(scene->picture.at(640, bottom - 1), centre, 2))
        --bottom;
    EXPECT_EQ(bottom, 325) << "rows " << bottom << ".." << top;
    EXPECT_EQ(top, 394) << "rows " << bottom << ".." << top;
    director->getScheduler()->setTimeScale(1.0f);
}

} // namespace
