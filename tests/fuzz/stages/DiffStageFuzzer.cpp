// Fuzzes the difference decoder ("DRD"): the first byte picks a parameter
// set and a pixel format, the rest is packets of token stream.
#include "StageFuzzHarness.h"
#include "coder/CoderStageDecDiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kParams[] = {
        "41(0:-1,1:0,0:-h)",
        "42[S](0:-1,1:0,0:-h,2:1,0:-h1)",
        "43[S](0:-1,1:0,1:m9,2:m3,0:h-3)",
        "41[S](0:-1,0:-2,0:-h,1:0,1:-1,1:1,1:m6,3:-17)",
        "42(0:5,0:-h,9:0,1:m9)",
        "43(0:-1)",
    };
    static const int kFormats[] = {1, 2, 4, 5};
    if (size < 1)
        return 0;
    const char* params = kParams[(data[0] & 7) % 6];
    const int format = kFormats[(data[0] >> 3) & 3];
    const int width = 1 + ((data[0] >> 5) & 7) * 3;
    CVideoBufferInfo in = stagefuzz::VideoFormat(width, 5, format, VIDEO_FORMAT_CODED);
    stagefuzz::Harness h(CCoderStageDecDiff::CreateStage(CODER_CLASS_VIDEO, params), in);
    if (!h.Ready())
        std::abort();
    h.Run(data + 1, size - 1);
    return 0;
}
