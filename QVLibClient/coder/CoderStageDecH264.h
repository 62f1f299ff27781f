// "HD": decodes one whole H.264 access unit per call with libavcodec (send
// and receive API) and converts the picture into an RGBA frame (format 6) of
// the input's frame size. Any warning or error the library logs during a call
// marks that frame corrupt; the next key frame decodes clean again. Runs on the thread that owns the coder
// (EngineThread); the library's log hook and the flags it sets are shared by
// every H.264 stage of the process.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "coder/CoderStage.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CCoderStageDecH264 : public CCoderStage {
public:
    CCoderStageDecH264() = default;
    ~CCoderStageDecH264() override;

    // Video coders only; the parameters are ignored.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    CDataBuffer* CreateOutputBuffer() override { return new CVideoBuffer(); }
    // One coded input decoding to XRGB; output 0 becomes RGBA. Opens the decoder.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    // 0x02 when a picture was converted since the last end of frame, else 0x08.
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool SupportsTruncatedFrames() override { return m_truncatedFrames; }

    // The library's log hook (av_log_set_callback).
    static void LogHook(void* context, int level, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));
    // Set by the hook; cleared before each decode.
    static bool CorruptFrameFlag();

private:
    // Converts the decoded picture into output; false when it has no planes
    // or a pixel format that cannot be converted. A picture smaller than the
    // frame leaves the rest of the frame black. Every byte of the frame is
    // written and none is read back, so a converted picture is marked
    // written whole (its bytes may change hands, CVideoBuffer).
    bool ConvertPicture(CDataBuffer* output);
    int Decode(CDataBuffer* in, CDataBuffer* out);
    // Keeps a unit without a picture slice (parameter sets, SEI, delimiters)
    // for the front of the next unit; 0x08, or 0x20 past the bound.
    int Hold(CDataBuffer* in);

    const AVCodec* m_codec = nullptr;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_picture = nullptr;
    bool m_truncatedFrames = false;
    AVFrame* m_received = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr; // pixel formats other than 4:2:0 planar
    std::vector<uint8_t> m_held; // units without a picture, not yet decoded
    std::vector<uint8_t> m_joined; // held units, the next unit and the padding
    int32_t m_width = 0; // full width and height of the frame
    int32_t m_height = 0;
};
