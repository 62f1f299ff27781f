#include "kite/platform/linux/GLFWWindowRecord.h"

#include <unordered_map>

namespace kite2d {
namespace glfwadditions {

namespace {
std::unordered_map<GLFWwindow*, WindowRecord>& records() {
    static std::unordered_map<GLFWwindow*, WindowRecord> table;
    return table;
}
} // namespace

WindowRecord& recordOf(GLFWwindow* window) { return records()[window]; }

WindowRecord* findRecord(GLFWwindow* window) {
    auto found = records().find(window);
    return found != records().end() ? &found->second : nullptr;
}

void forgetRecord(GLFWwindow* window) { records().erase(window); }

bool glfwReady() {
    // The timer frequency is never 0 once GLFW is up; before that the call
    // raises GLFW_NOT_INITIALIZED the way GLFW's own calls do.
    return glfwGetTimerFrequency() != 0;
}

} // namespace glfwadditions
} // namespace kite2d
