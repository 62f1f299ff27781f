// Drives one decode stage the way the coder does: input format set, output
// buffer created from the stage's output format, then packets and ends of
// frame cut from the fuzz input. Any read or write outside a buffer is
// caught by AddressSanitizer; the harness itself checks the buffer sizes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "coder/CoderStage.h"
#include "coder/DataBuffer.h"
#include "coder/StageFactory.h"
#include "support/codecs/Formats.h"

namespace stagefuzz {

using vltest::VideoFormat;

class Harness {
public:
    Harness(CCoderStage* stage, const CDataBufferInfo& inFormat) : m_stage(stage) {
        if (!m_stage)
            return;
        const CDataBufferInfo* formats[1] = {&inFormat};
        if (!m_stage->SetInputFormat(1, formats)) {
            m_stage.reset();
            return;
        }
        int count = 0;
        CDataBufferInfo* outFormat = nullptr;
        m_stage->GetOutputFormat(&count, &outFormat);
        m_input.reset(m_stage->CreateOutputBuffer());
        m_output.reset(m_stage->CreateOutputBuffer());
        if (count != 1 || outFormat == nullptr || !m_input->Create(&inFormat, 0) || !m_output->Create(outFormat, 0))
            m_stage.reset();
        delete outFormat;
        if (m_output)
            m_fixedSize = m_output->IsFixedSize() ? m_output->GetDataSize() : 0;
    }

    bool Ready() const { return m_stage != nullptr; }
    CCoderStage* Stage() { return m_stage.get(); }

    // The stage gets exactly size bytes: the input buffer holds a copy in
    // memory of that size, so a read past it is caught.
    int Code(const uint8_t* data, size_t size, eCodeFlags flags) {
        std::unique_ptr<CDataBuffer> in(m_stage->CreateOutputBuffer());
        in->CheckAlloc(size);
        if (size)
            std::memcpy(in->GetData(), data, size);
        in->SetDataSize(size);
        CDataBuffer* ins[1] = {in.get()};
        CDataBuffer* outs[1] = {m_output.get()};
        int r = m_stage->Code(0, 1, flags, ins, outs);
        Check(r);
        // The next stage consumes variable-size output.
        if (!m_output->IsFixedSize())
            m_output->Flush();
        return r;
    }

    int EndFrame() {
        CDataBuffer* ins[1] = {m_input.get()};
        CDataBuffer* outs[1] = {m_output.get()};
        int r = m_stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, ins, outs);
        Check(r);
        return r;
    }

    // Cuts data into packets: each packet starts with a control byte whose
    // low 5 bits + 1 give its length, bit 5 sets the reset flag, bit 6 the
    // end-of-frame flag, bit 7 ends the frame after it.
    void Run(const uint8_t* data, size_t size) {
        size_t at = 0;
        int packets = 0;
        while (at < size && packets++ < 4096) {
            const uint8_t control = data[at++];
            size_t n = (control & 0x1F) + 1;
            if (control & 0x1F)
                n = n * n; // up to 1024-byte packets
            if (n > size - at)
                n = size - at;
            eCodeFlags flags = CODE_FLAG_NONE;
            if (control & 0x20)
                flags = flags | CODE_FLAG_RESET;
            if (control & 0x40)
                flags = flags | CODE_FLAG_END_FRAME;
            Code(data + at, n, flags);
            at += n;
            if (control & 0x80)
                EndFrame();
        }
        EndFrame();
    }

private:
    void Check(int result) {
        static const int valid[] = {0, 0x02, 0x08, 0x20, 0x40, 0x82, 0x84, 0x88};
        bool ok = false;
        for (int v : valid)
            ok = ok || v == result;
        if (!ok)
            std::abort();
        if (m_output->GetDataSize() > m_output->GetAllocatedSize())
            std::abort();
        if (m_fixedSize != 0 && m_output->GetAllocatedSize() < m_fixedSize)
            std::abort();
    }

    std::unique_ptr<CCoderStage> m_stage;
    std::unique_ptr<CDataBuffer> m_input;
    std::unique_ptr<CDataBuffer> m_output;
    size_t m_fixedSize = 0;
};

// One run of a lossless stage (zlib, LZ4, Zstandard, move-to-front, temporal
// XOR): the first byte picks the coder class (bit 0: audio) and whether the
// output is a fixed-size frame (bit 1 clear: format 3) or variable-size data
// (format 1); the rest is packets for Run.
inline int FuzzLosslessStage(tStageCreator create, const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool audio = data[0] & 1;
    const char* format = (data[0] & 2) ? "1" : "3";
    CVideoBufferInfo video = VideoFormat(16, 8, 1, VIDEO_FORMAT_CODED);
    CAudioBufferInfo sound;
    sound.channels = 2;
    sound.bitsPerSample = 16;
    sound.samplesPerSecond = 48000;
    sound.decodedEncoding = 1;
    sound.dataEncoding = 3;
    const CDataBufferInfo& in = audio ? static_cast<const CDataBufferInfo&>(sound) : video;
    Harness h(create(audio ? CODER_CLASS_AUDIO : CODER_CLASS_VIDEO, format), in);
    if (!h.Ready())
        std::abort();
    h.Run(data + 1, size - 1);
    return 0;
}

} // namespace stagefuzz
