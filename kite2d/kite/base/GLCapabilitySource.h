#pragma once
// Where the GL capability probe gets its answers: a GL context that is
// current on the calling thread. Configuration::gatherGPUInfo asks through
// this, so tests can hand it a driver of their own; the GL view calls the
// probe with its context current (Director::setOpenGLView).

namespace kite2d {

class GLCapabilitySource {
public:
    virtual ~GLCapabilitySource() = default;
    // glGetString(name): the driver's text, or null. The text need only live
    // until the next call; the probe copies it.
    virtual const char* getString(unsigned int name) const = 0;
    // glGetIntegerv(name) for a single-valued name; 0 when GL answers nothing.
    virtual int getInteger(unsigned int name) const = 0;
};

// The real GL of the context current on the calling thread (thread that
// owns the context, usually the kite thread). Calling it with no current
// context is the caller's error: GL then answers null and 0.
class CurrentGLContext : public GLCapabilitySource {
public:
    const char* getString(unsigned int name) const override;
    int getInteger(unsigned int name) const override;
};

} // namespace kite2d
