#include "kite/platform/Device.h"

#include "kite/platform/linux/DisplaySleepInhibitor.h"

#ifndef GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_NONE
#endif
#include <GLFW/glfw3.h>

namespace kite2d {

namespace {
constexpr int kDefaultDPI = 96;
bool g_keepScreenOnHeld = false;
} // namespace

int Device::getDPI() {
    // Asked only once GLFW is up (the view initialises it): before that,
    // GLFW would report every call below as an error.
    if (glfwGetTimerFrequency() == 0)
        return kDefaultDPI;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    int widthMM = 0, heightMM = 0;
    if (monitor != nullptr)
        glfwGetMonitorPhysicalSize(monitor, &widthMM, &heightMM);
    if (mode == nullptr || widthMM <= 0)
        return kDefaultDPI;
    // Only the width counts; 25.4 as the single-precision float the
    // platform's computation used.
    return static_cast<int>(static_cast<float>(mode->width) / static_cast<float>(widthMM) * 25.399999618530273f);
}

void Device::setKeepScreenOn(bool keepScreenOn) {
    if (keepScreenOn && !g_keepScreenOnHeld) {
        g_keepScreenOnHeld = displaySleepInhibitor().hold();
    } else if (!keepScreenOn && g_keepScreenOnHeld) {
        displaySleepInhibitor().release();
        g_keepScreenOnHeld = false;
    }
}

} // namespace kite2d
