// Fuzzes the H.264 stage ("HD"): arbitrary access units through libavcodec
// and the RGBA conversion into a frame whose size the first byte picks, so
// pictures larger and smaller than the frame are both met.
#include "StageFuzzHarness.h"
#include "coder/CoderStageDecH264.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int width = 16 + 16 * (data[0] & 7);
    const int height = 16 + 16 * ((data[0] >> 3) & 7);
    CVideoBufferInfo in = stagefuzz::VideoFormat(width, height, 1, VIDEO_FORMAT_CODED);
    stagefuzz::Harness h(CCoderStageDecH264::CreateStage(CODER_CLASS_VIDEO, ""), in);
    if (!h.Ready())
        std::abort();
    h.Run(data + 1, size - 1);
    return 0;
}
