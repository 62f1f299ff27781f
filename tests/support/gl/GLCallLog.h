#pragma once
// Counting and recording GL calls, for tests that check which GL calls the
// engine makes (the state cache's skipped calls, one draw per batch, the
// uniform value cache).
//
// How: the binary that uses GLCallLog also links wrappers, defined in
// GLCallLog.cpp under the GL entry points' own names, for the functions
// listed there (state, programs and uniforms, textures, buffers, vertex
// arrays, draws, framebuffers). A definition in the executable takes
// precedence over libGL's, so the engine's direct GL calls reach the wrapper,
// which records the call while a GLCallLog is alive and then forwards it to
// libGL's own function (found with dlsym(RTLD_NEXT)). Nothing in the engine
// is built differently for this. Calls GLFW makes through glXGetProcAddress
// pointers are not seen. To see another function, add it to the list.
//
// Each call is written as its name and its arguments in decimal, for example
// "glBindTexture(3553, 7)"; floats as %g, names (const char*) in quotes,
// other pointers as "ptr" or "0". GLCall()
// builds the same text for an expectation. glShaderSource's texts are kept
// whole as well (ShaderSources).
//
// One log records at a time (a newer one takes over until it ends). GL is
// single-threaded here: record on the thread that owns the context.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace vltest {

namespace gldetail {
inline std::string FormatArg(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}
inline std::string FormatArg(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
inline std::string FormatArg(std::nullptr_t) { return "0"; }
// Names (glBindAttribLocation) are shown as text.
inline std::string FormatArg(const char* s) { return s ? "\"" + std::string(s) + "\"" : "0"; }
template <typename T> std::string FormatArg(T* p) { return p ? "ptr" : "0"; }
template <typename T, typename = std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value>>
std::string FormatArg(T v) {
    if constexpr (std::is_enum<T>::value)
        return std::to_string(static_cast<long long>(v));
    else if constexpr (std::is_signed<T>::value)
        return std::to_string(static_cast<long long>(v));
    else
        return std::to_string(static_cast<unsigned long long>(v));
}
} // namespace gldetail

// "name(a, b, c)" as GLCallLog records it.
template <typename... Args> std::string GLCall(const char* name, Args... args) {
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + gldetail::FormatArg(args), first = false), ...);
    return text + ")";
}

class GLCallLog {
public:
    GLCallLog();
    ~GLCallLog();
    GLCallLog(const GLCallLog&) = delete;
    GLCallLog& operator=(const GLCallLog&) = delete;

    // Every recorded call, in order.
    const std::vector<std::string>& Calls() const { return m_calls; }
    // The recorded calls of the named functions only, in order.
    std::vector<std::string> CallsOf(std::initializer_list<const char*> names) const;
    // Calls of the function `name`.
    size_t Count(const char* name) const;
    size_t Total() const { return m_calls.size(); }
    // The strings of each glShaderSource call, joined, in call order.
    const std::vector<std::string>& ShaderSources() const { return m_sources; }
    // One call a line, for assertion messages.
    std::string Dump() const;
    void Clear();

    // Called by the wrappers.
    void Add(const char* name, std::string call);
    void AddShaderSource(std::string text) { m_sources.push_back(std::move(text)); }
    static GLCallLog* Active();

private:
    std::vector<std::string> m_calls;
    std::vector<std::string> m_names;
    std::vector<std::string> m_sources;
    GLCallLog* m_previous = nullptr;
};

// Makes the driver refuse texture images while it is alive: each
// glTexImage2D of a width x height image reaches libGL with a width of -1,
// so GL itself records GL_INVALID_VALUE and makes no image, as a driver that
// cannot allocate one refuses it (out of memory). For tests of what the
// engine does when a texture cannot be made. One at a time, on the thread
// that owns the context.
class GLTexImageRefusal {
public:
    GLTexImageRefusal(int width, int height);
    ~GLTexImageRefusal();
    GLTexImageRefusal(const GLTexImageRefusal&) = delete;
    GLTexImageRefusal& operator=(const GLTexImageRefusal&) = delete;

    // The images refused so far.
    int Refused() const { return m_refused; }
    // Called by the wrapper: whether this image is refused (and counted).
    bool Refuses(int width, int height);
    static GLTexImageRefusal* Active();

private:
    int m_width;
    int m_height;
    int m_refused = 0;
};

} // namespace vltest
