#pragma once
// Shared pieces of the scene, layer and sprite tests: a headless Director on
// the recording fakes (tests/support/kitefakes) but with the engine's own
// event dispatcher and action manager, so listeners, projection changes and
// cleanup are the real ones; frames stepped by hand.

#include "kite/2d/Scene.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"

#include "support/kitefakes/FakeDirectorServices.h"
#include "support/kitefakes/Owned.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace scenetest {

// The recording services with the engine's dispatcher and action manager.
class EngineEventServices : public kitetest::FakeDirectorServices {
public:
    kite2d::DirectorEventDispatcher* newEventDispatcher() override {
        return kite2d::DirectorServices::newEventDispatcher();
    }
    kite2d::DirectorActionManager* newActionManager() override { return kite2d::DirectorServices::newActionManager(); }
};

using kitetest::Owned;
using kitetest::retained;

// Exact comparisons that print both values.
inline ::testing::AssertionResult SizeIs(const kite2d::Size& actual, float width, float height) {
    if (actual.width == width && actual.height == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "size (" << actual.width << ", " << actual.height << "), expected ("
                                         << width << ", " << height << ")";
}
inline ::testing::AssertionResult Vec2Is(const kite2d::Vec2& actual, float x, float y) {
    if (actual.x == x && actual.y == y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << "), expected (" << x << ", " << y
                                         << ")";
}
inline ::testing::AssertionResult RectIs(const kite2d::Rect& actual, float x, float y, float width, float height) {
    if (actual.origin.x == x && actual.origin.y == y && actual.size.width == width && actual.size.height == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << "), expected (" << x
                                         << ", " << y << ", " << width << ", " << height << ")";
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : ", ") + line;
    return text;
}

// A Director with a 480 x 320 view on the services above. Objects made in
// a test go before TearDown (they hold references on the Director).
template <class Services = EngineEventServices> class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        director = kite2d::Director::getInstance();
        auto* view = new kitetest::FakeView(services.journal, viewSize);
        director->setOpenGLView(view);
        view->release();
        services.journal.clear();
    }

    void TearDown() override { kite2d::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // One frame of the Director; `drawNext` decides whether the next one is
    // drawn.
    void frame(bool drawNext = true) {
        director->setFramesToDraw(drawNext ? -1 : 0);
        services.advance(std::chrono::milliseconds(16));
        director->mainLoop();
    }

    kite2d::Size viewSize{480, 320};
    Services services;
    kite2d::Director* director = nullptr;
};

} // namespace scenetest
