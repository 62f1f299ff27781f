// "ACD": turns each coded audio packet into one frame of interleaved 16-bit
// PCM. The server's codec is CELT 0.11; this build decodes with libopus's
// custom-mode API, its continuation with the same call shapes (a CELT 0.11
// bitstream is not decoded bit-exactly by it). Runs on EngineThread.
#pragma once

#include <cstdint>

#include "coder/CoderStage.h"

struct OpusCustomMode;
struct OpusCustomDecoder;

class CCoderStageAudioDecCelt : public CCoderStage {
public:
    CCoderStageAudioDecCelt() = default;
    ~CCoderStageAudioDecCelt() override;

    // Audio coders only; logs "Celt: Decoder created".
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    CDataBuffer* CreateOutputBuffer() override { return new CAudioBuffer(); }
    // "frameSize,second": frame size even and 64 to 512, second 0 to 1500.
    bool ParseParameters(const char* params) override;
    std::string CreateReverseInstruction() override;
    // One coded 16-bit input at 32 to 96 kHz; creates the mode and the decoder.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override;
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    bool GetStageStatistics(std::list<std::string>* lines) override;

    int32_t GetFrameSize() const { return m_frameSize; }
    int32_t GetBytesPerFrame() const { return m_bytesPerFrame; }

private:
    void Destroy();

    int32_t m_frameSize = 0;
    int32_t m_second = 0; // kept for the reverse instruction only
    uint64_t m_bytesIn = 0;
    uint64_t m_bytesOut = 0;
    int32_t m_bytesPerFrame = 0;
    int32_t m_channels = 0;
    OpusCustomMode* m_mode = nullptr;
    OpusCustomDecoder* m_decoder = nullptr;
    bool m_resetDone = false;
};
