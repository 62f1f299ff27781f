// The GL view's 15 shared touch slots through the engine's real event
// dispatcher, headless: which slot a touch takes, what a full set, a repeated
// id and an unknown id do, where a touch lands in design points, forces,
// cancel, and the release of ended touches after their event.

#include "kite/base/Director.h"
#include "kite/base/Touch.h"
#include "kite/platform/GLView.h"

#include "EventRecorder.h"
#include "PlainGLView.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace kite2d;
using windowtest::EventRecorder;
using windowtest::PlainView;

namespace {

// Each test gets a new view and a new recorder. begin and end put all ids of a batch on one point;
// the default, window (125, 0), is the viewport's top left corner and so design (0, 0).
class GLViewTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDirectorServices(nullptr);
        Director::ClearAndReset();
        view = new PlainView();
        view->setFrameSize(1000, 500);
        // The smaller of 1000 / 480 and 500 / 320 wins, so the picture is 750 wide and leaves
        // (1000 - 750) / 2 = 125 on each side.
        view->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL); // scale 1.5625, x from 125
        Director::getInstance()->setOpenGLView(view); // enables the dispatcher
        recorder = new EventRecorder();
    }
    void TearDown() override {
        // Lift every touch a test left down: the slots are process-wide.
        std::vector<intptr_t> ids(256); // every id the tests use
        // Ids 0 to 255 are lifted blindly, those not down being ignored. A test that uses a larger
        // id must widen this range, or its touch keeps a slot into the next test.
        std::iota(ids.begin(), ids.end(), 0);
        std::vector<float> zeros(ids.size(), 0.0f);
        view->handleTouchesCancel(static_cast<int>(ids.size()), ids.data(), zeros.data(), zeros.data());
        delete recorder;
        Director::ClearAndReset();
        view->release();
    }

    void begin(std::vector<intptr_t> ids, float x = 125, float y = 0) {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view->handleTouchesBegin(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    void end(std::vector<intptr_t> ids, float x = 125, float y = 0) {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        view->handleTouchesEnd(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }

    PlainView* view = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(GLViewTouchTest, LocationsAreDesignPointsInsideTheViewport) {
    const intptr_t id = 201;
    // (281.25 - 125) / 1.5625 = 100 and 78.125 / 1.5625 = 50.
    const float x = 125 + 156.25f, y = 78.125f; // design (100, 50)
    view->handleTouchesBegin(1, &id, &x, &y);
    // (437.5 - 125) / 1.5625 = 200, and 500 / 1.5625 = 320, the full design height.
    const float x2 = 125 + 312.5f, y2 = 500;
    const float force = 0.5f, maxForce = 6.0f;
    view->handleTouchesMove(1, &id, &x2, &y2, &force, &maxForce);
    // The same move without force arrays: the recorded line then has no f(...) part.
    view->handleTouchesMove(1, &id, &x2, &y2);
    view->handleTouchesEnd(1, &id, &x, &y);
    const std::vector<std::string> expected = {"began 0@(100,50)", "moved 0@(200,320)f(0.5,6)", "moved 0@(200,320)",
                                               "ended 0@(100,50)"};
    EXPECT_EQ(recorder->lines(), expected) << recorder->dump();
}

TEST_F(GLViewTouchTest, SixteenthTouchIsDroppedAndItsMoveAndEndIgnored) {
    // Ids 100 to 114 fill slots 0 to 14, which leaves none for 115.
    std::vector<intptr_t> ids(16);
    std::iota(ids.begin(), ids.end(), 100);
    begin(ids);
    ASSERT_EQ(recorder->count("began"), 1u);
    const std::string began = recorder->lines("began")[0];
    // The space before and the @ after the number keep slot 1 from being found inside slot 11.
    for (int slot = 0; slot < 15; slot++)
        EXPECT_NE(began.find(" " + std::to_string(slot) + "@"), std::string::npos) << slot << ": " << began;
    EXPECT_EQ(began.find(" 15@"), std::string::npos) << began;
    EXPECT_EQ(view->getAllTouches().size(), 15u);

    recorder->clear();
    const intptr_t sixteenth = 115;
    const float x = 200, y = 100;
    view->handleTouchesMove(1, &sixteenth, &x, &y);
    view->handleTouchesEnd(1, &sixteenth, &x, &y);
    EXPECT_TRUE(recorder->lines().empty()) << "the dropped touch never entered the map:\n" << recorder->dump();
    EXPECT_EQ(view->getAllTouches().size(), 15u);
}

TEST_F(GLViewTouchTest, IdAlreadyDownIsIgnoredAndAnAllIgnoredBatchDispatchesNothing) {
    // Ids 1 and 2 hold slots 0 and 1, so of the next batch only id 3 is new, and it gets slot 2.
    begin({1, 2});
    recorder->clear();
    begin({2, 3});
    EXPECT_EQ(recorder->lines(), std::vector<std::string>{"began 2@(0,0)"}) << recorder->dump();
    recorder->clear();
    begin({1, 2, 3});
    EXPECT_TRUE(recorder->lines().empty()) << recorder->dump();
    end({99});
    EXPECT_TRUE(recorder->lines().empty()) << "an unknown id ends nothing";
}

TEST_F(GLViewTouchTest, FreedSlotIsTakenAgainLowestFirst) {
    // Slots 0, 1 and 2 in order. Ending 10 frees slot 0 for 13; later, ending 12 frees slot 2 for
    // 14, while 11 stays in slot 1 throughout.
    begin({10, 11, 12});
    end({10});
    recorder->clear();
    begin({13});
    EXPECT_EQ(recorder->lines(), std::vector<std::string>{"began 0@(0,0)"}) << recorder->dump();
    end({12});
    begin({14});
    EXPECT_EQ(recorder->lines().back(), "began 2@(0,0)");
    // The list comes in slot order, not in order of arrival, and getId gives the slot, not the id
    // passed to begin.
    const std::vector<Touch*> all = view->getAllTouches();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->getId(), 0);
    EXPECT_EQ(all[1]->getId(), 1);
    EXPECT_EQ(all[2]->getId(), 2);
}

TEST_F(GLViewTouchTest, EndedTouchIsReleasedAfterItsEventUnlessAListenerKeepsIt) {
    recorder->keepTouches = true;
    begin({20});
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    // A plain pointer, readable after the end only because the recorder retains the touch.
    Touch* touch = view->getAllTouches()[0];
    EXPECT_EQ(touch->getReferenceCount(), 2u) << "the slot's reference and the recorder's";
    end({20});
    // Retained by the recorder twice (began and ended); the slot's own went.
    EXPECT_EQ(touch->getReferenceCount(), 2u);
    EXPECT_TRUE(view->getAllTouches().empty());
    // Cancel shares the road with its own code.
    begin({21});
    const intptr_t id = 21;
    const float x = 125, y = 0;
    view->handleTouchesCancel(1, &id, &x, &y);
    EXPECT_EQ(recorder->lines().back(), "cancelled 0@(0,0)");
    EXPECT_TRUE(view->getAllTouches().empty());
}

} // namespace
