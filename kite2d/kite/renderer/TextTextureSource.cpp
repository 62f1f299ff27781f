/*
 * Holds the one process-wide text source; textTextureSource answers the installed one, or a
 * device-backed default built on first use.
 */
#include "kite/renderer/TextTextureSource.h"

#include "kite/platform/DeviceTextTextureSource.h"

namespace kite2d {

namespace {
TextTextureSource* s_source = nullptr;
} // namespace

void setTextTextureSource(TextTextureSource* source) { s_source = source; }

TextTextureSource& textTextureSource() {
    static DeviceTextTextureSource device;
    return s_source != nullptr ? *s_source : device;
}

} // namespace kite2d
