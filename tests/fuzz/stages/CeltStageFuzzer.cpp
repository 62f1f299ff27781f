// Fuzzes the CELT stage ("ACD"): arbitrary packets through the custom-mode
// decoder; the first byte picks the channels, rate and frame size.
#include "StageFuzzHarness.h"
#include "coder/CoderStageAudioDecCelt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kParams[] = {"480,120", "256,60", "64,0", "512,1500"};
    static const unsigned kRates[] = {48000, 32000, 44100, 96000};
    if (size < 1)
        return 0;
    CAudioBufferInfo in;
    in.channels = (data[0] & 1) + 1;
    in.bitsPerSample = 16;
    in.samplesPerSecond = kRates[(data[0] >> 1) & 3];
    in.decodedEncoding = 1;
    in.dataEncoding = 3;
    stagefuzz::Harness h(CCoderStageAudioDecCelt::CreateStage(CODER_CLASS_AUDIO, kParams[(data[0] >> 3) & 3]), in);
    if (!h.Ready())
        return 0; // a rate and frame size the custom modes do not support
    h.Run(data + 1, size - 1);
    return 0;
}
