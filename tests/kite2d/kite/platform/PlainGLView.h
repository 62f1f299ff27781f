#pragma once
// A GL view without a window, for headless tests of the view's own logic
// (design resolution, touch slots): always ready, and the window calls do
// nothing.

#include "kite/platform/GLView.h"

namespace windowtest {

class PlainView : public kite2d::GLView {
public:
    bool isOpenGLReady() override { return true; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override {}
    void end() override {}
    void* getCocoaWindow() override { return nullptr; }
};

} // namespace windowtest
