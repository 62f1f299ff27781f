#pragma once
// VorteluneConnection::NativeFrameGeometry: what WaitForVideoFrame returns
// about the newest picture it handed over (by value; plain data).

#include <cstdint>

namespace VorteluneConnection {

struct NativeFrameGeometry {
    uint32_t width = 320; // pixels
    uint32_t height = 256;
    float aspect = 1.25f; // display aspect
    uint32_t frameNumber = 0xFFFFFFFF; // the u16 frame number; 0xFFFFFFFF before any frame
    bool frameTypeZero = false; // the frame's FRAME_TYPE was 0 (a decoded frame with its flag set)
};

} // namespace VorteluneConnection
