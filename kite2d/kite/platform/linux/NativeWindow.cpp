#include "kite/platform/linux/NativeWindow.h"

#define GLFW_INCLUDE_NONE // no GL here
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cstdint>

namespace kite2d {

void* nativeWindowHandle(GLFWwindow* window) {
    if (window == nullptr)
        return nullptr;
    const Window xid = glfwGetX11Window(window);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(xid));
}

} // namespace kite2d
