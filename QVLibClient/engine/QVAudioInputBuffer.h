// The engine client's audio input buffer: each audio packet's coded bytes
// are copied into it before they go to the stream's coder. Made with room
// for 2000 bytes as coded audio (0 channels, 16 bits, 0 Hz, encoding 3); it
// grows when a packet needs more. Engine thread only.
#pragma once

#include "coder/DataBuffer.h"

class CQVAudioInputBuffer : public CAudioBuffer {
public:
    static constexpr size_t kInitialSize = 2000;

    CQVAudioInputBuffer() {
        CAudioBufferInfo format;
        format.channels = 0;
        format.bitsPerSample = 16;
        format.samplesPerSecond = 0;
        format.decodedEncoding = 3;
        format.dataEncoding = 3;
        Create(&format, kInitialSize);
    }
};
