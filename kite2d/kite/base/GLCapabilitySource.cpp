#include "kite/base/GLCapabilitySource.h"

#include <GL/gl.h>

namespace kite2d {

const char* CurrentGLContext::getString(unsigned int name) const {
    return reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(name)));
}

int CurrentGLContext::getInteger(unsigned int name) const {
    GLint value = 0;
    glGetIntegerv(static_cast<GLenum>(name), &value);
    return value;
}

} // namespace kite2d
