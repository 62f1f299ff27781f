#pragma once
// Pointer gestures for the list and page view window tests: xdotool runs on
// a thread of its own while the test thread keeps the Director's frames
// going, so every motion reaches the view (GLFW, the GL view's touches, the
// dispatcher) at the moment xdotool sends it and the scroll view's own
// touch clock sees the real pace of the gesture.

#include "kite/platform/GLViewImpl.h"

#include "WindowSceneTestSupport.h"
#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace listviewwindow {

class GestureTest : public windowscene::WindowSceneTest {
protected:
    // The window row (from the top) of a GL row.
    int windowY(float glY) const { return static_cast<int>(director->getOpenGLView()->getFrameSize().height - glY); }

    // Presses at GL point (x, y), moves by (dx, dy) in `steps` moves
    // `stepSeconds` apart, holds still for `holdSeconds` and releases; frames
    // run until xdotool is done and then until `released` answers true (at
    // most 400 more frames).
    bool drag(float x, float y, float dx, float dy, int steps, double stepSeconds, double holdSeconds,
              const std::function<bool()>& released) {
        auto* view = static_cast<kite2d::GLViewImpl*>(director->getOpenGLView());
        const unsigned long window = reinterpret_cast<unsigned long>(view->getCocoaWindow());
        std::ostringstream command;
        command << "xdotool mousemove --window " << window << " --sync " << static_cast<int>(x) << " " << windowY(y)
                << " mousedown 1";
        for (int i = 1; i <= steps; ++i)
            command << " sleep " << stepSeconds << " mousemove --window " << window << " "
                    << static_cast<int>(std::lround(x + dx * i / steps)) << " " << windowY(y + dy * i / steps);
        command << " sleep " << holdSeconds << " mouseup 1 2>&1";
        std::atomic<bool> done{false};
        bool ok = false;
        std::string output;
        std::thread runner([&] {
            ok = vltest::RunCommand(command.str(), &output);
            done = true;
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < limit)
            frame();
        runner.join();
        if (!ok) {
            ADD_FAILURE() << "xdotool: " << output;
            return false;
        }
        for (int i = 0; i < 400 && !released(); ++i)
            frame();
        return released();
    }
};

} // namespace listviewwindow
