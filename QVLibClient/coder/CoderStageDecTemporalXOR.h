// "TXD": undoes the temporal XOR against the previous decoded frame. Each
// packet is one whole frame: a marker byte (non-zero: key frame, the payload
// is the frame; 0: the payload is the frame XOR the previous one), then the
// payload. Reverse instruction "[TXE:100]".
#pragma once

#include "coder/CoderStageLossless.h"

// The transform of both directions: counter < 0 decodes, counter >= 0
// encodes with a key frame whenever the counter is 0. reference is the last
// frame, owned by the caller's stage (created, replaced and kept here).
int TemporalXOR_Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs,
                     CDataBuffer*& reference, int& counter);
// Advances an encoder's counter, wrapping to 0 at period; a negative
// counter (decoding) stays as it is.
int TemporalXOR_EndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs,
                         CDataBuffer*& reference, int& counter, const int& period);

// The last decoded frame stays in the output buffer it was decoded into,
// and the next delta frame is XORed into it in place: two reads and one
// write a byte, and no write where the delta is zero, where a copy kept
// aside would cost a second write of every changed byte. That relies on the
// pipeline's rule that a stage's outputs are written by that stage alone
// (the stages after it read and flush them; a flush keeps the bytes). A
// delta frame that comes with another output buffer, or with the block
// reallocated behind the stage's back, has no frame to apply to: it is
// logged and answered 0x20, as is every delta frame until a key frame.
class CCoderStageDecTemporalXOR : public CCoderStageLossless {
public:
    using CCoderStageLossless::CCoderStageLossless;

    // Audio and video coders; P 1 to 6. Null otherwise.
    static CCoderStage* CreateStage(eCoderClasses cls, const char* params);

    std::string CreateReverseInstruction() override { return "[TXE:100]"; }
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override;
    // Each packet must stay a frame of its own, with its marker.
    bool SupportsCombinedPackets() override { return false; }
    bool GetStageStatistics(std::list<std::string>* lines) override;

private:
    int Decode(eCodeFlags flags, CDataBuffer* in, CDataBuffer* out);
    void Forget();

    CDataBuffer* m_held = nullptr; // the output holding the last frame, not owned
    const uint8_t* m_heldData = nullptr; // its block when the frame was written
    size_t m_heldSize = 0; // the last frame's size
    bool m_lost = false; // the last frame went: deltas wait for a key frame
    int m_counter = -1;
};
