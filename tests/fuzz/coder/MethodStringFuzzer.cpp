// Fuzzes the method-string parser: the first byte picks the coder class and
// the rest is the method string. A string that sets up is then run for a
// few packets and frames, and its reverse instruction and statistics built.
// Also feeds the same text to the bracket reader and the format parsers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "coder/Coder.h"
#include "coder/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const eCoderClasses classes[] = {CODER_CLASS_VIDEO, CODER_CLASS_AUDIO, CODER_CLASS_NONE};
    const eCoderClasses cls = classes[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const char* cursor = text.c_str();
    std::string content;
    if (CCoder::ParseDelimited(cursor, content)) {
        if (cursor < text.c_str() || cursor > text.c_str() + text.size())
            std::abort();
        CVideoBufferInfo video;
        video.ConvertFromString(content.c_str());
        CAudioBufferInfo audio;
        audio.ConvertFromString(content.c_str());
    }

    CDecoder coder;
    coder.SetCoderClass(cls);
    if (!coder.Setup(text.c_str())) {
        if (coder.GetNumSteps() != 0)
            std::abort();
        return 0;
    }

    CVideoBufferInfo coded;
    coded.width = coded.fullWidth = 16;
    coded.height = coded.fullHeight = 16;
    coded.decodedFormat = VIDEO_FORMAT_XRGB;
    coded.dataFormat = VIDEO_FORMAT_CODED;
    CVideoBuffer packet;
    CAudioBufferInfo sound;
    sound.channels = 2;
    sound.bitsPerSample = 16;
    sound.samplesPerSecond = 48000;
    sound.decodedEncoding = AUDIO_ENCODING_PCM;
    sound.dataEncoding = AUDIO_ENCODING_CODED;
    CAudioBuffer samples;
    CDataBuffer* input = &packet;
    if (cls == CODER_CLASS_AUDIO) {
        samples.Create(&sound, 64);
        input = &samples;
    } else {
        packet.Create(&coded, 64);
    }
    for (int frame = 0; frame < 3; ++frame) {
        for (int stage = 0; stage < 2; ++stage) {
            if (input->CheckAlloc(text.size())) {
                if (!text.empty())
                    memcpy(input->GetData(), text.data(), text.size());
                input->SetDataSize(text.size());
            }
            coder.Code(stage, input, frame == 1 ? CODE_FLAG_RESET : CODE_FLAG_NONE);
        }
        coder.EndFrame();
    }
    coder.UpdateBandwidthStatus(CODER_BANDWIDTH_MUST_DECREASE);
    coder.EndFrame();
    coder.CreateReverseInstruction();
    std::list<std::string> lines;
    coder.GetStatisticsText(&lines);
    coder.Resetup();
    return 0;
}
