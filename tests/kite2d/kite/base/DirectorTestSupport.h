#pragma once
// The headless Director of the frame and scene tests: the fake services
// installed before the first Director::getInstance(), and a 480 x 320 fake
// view the Director holds.

#include "kite/base/Director.h"

#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <string>

namespace kitetest {

// A journal one line a row, indented, for assertion messages.
inline std::string joined(const Journal& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

class HeadlessDirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        director = kite2d::Director::getInstance();
        view = new FakeView(services.journal, kite2d::Size(480, 320));
        director->setOpenGLView(view);
        view->release(); // the Director holds it now
    }

    FakeDirectorServices services;
    kite2d::Director* director = nullptr;
    FakeView* view = nullptr;
};

} // namespace kitetest
