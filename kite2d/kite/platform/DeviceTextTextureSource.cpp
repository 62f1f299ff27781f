/*
 * Hands a text request on to the device services, casting the integer alignment to their enum
 * unchecked; the pixels and out-parameters come back as Device leaves them.
 */
#include "kite/platform/DeviceTextTextureSource.h"

#include "kite/platform/Device.h"

namespace kite2d {

Data DeviceTextTextureSource::getTextureDataForText(const char* text, const FontDefinition& definition, int align,
                                                    int& width, int& height, bool& hasPremultipliedAlpha) {
    return Device::getTextureDataForText(text, definition, static_cast<Device::TextAlign>(align), width, height,
                                         hasPremultipliedAlpha);
}

} // namespace kite2d
