// Fuzzes the Zlib decode stage: the first byte picks the coder class and
// whether the output is a fixed-size frame or variable-size data; the rest
// is packets.
#include "StageFuzzHarness.h"
#include "coder/CoderStageDecZlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool audio = data[0] & 1;
    const char* format = (data[0] & 2) ? "1" : "3";
    CVideoBufferInfo video = stagefuzz::VideoFormat(16, 8, 1, VIDEO_FORMAT_CODED);
    CAudioBufferInfo sound;
    sound.channels = 2;
    sound.bitsPerSample = 16;
    sound.samplesPerSecond = 48000;
    sound.decodedEncoding = 1;
    sound.dataEncoding = 3;
    const CDataBufferInfo& in = audio ? static_cast<const CDataBufferInfo&>(sound) : video;
    stagefuzz::Harness h(CCoderStageDecZlib::CreateStage(audio ? CODER_CLASS_AUDIO : CODER_CLASS_VIDEO, format), in);
    if (!h.Ready())
        std::abort();
    h.Run(data + 1, size - 1);
    return 0;
}
