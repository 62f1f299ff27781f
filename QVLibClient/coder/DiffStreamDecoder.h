// Packet-level decoder of the difference codec: the parameters, the token
// decoder, the write position inside the current frame and the bytes of a
// token cut by a packet boundary. Plain bytes in, pixels out, so tests and
// fuzzers can drive it without a coder; the "DRD" stage wraps it.
//
// Runs on the thread that owns the coder (EngineThread); no locks.
#pragma once

#include <cstdint>
#include <memory>

#include "coder/DiffDesequencer.h"
#include "coder/DiffRLEparameters.h"

// Stage results the decoder answers with (the coder's SR_* bits).
enum : int {
    DIFF_RESULT_ERROR = 0,
    DIFF_RESULT_MOREDATA = 0x08,
    DIFF_RESULT_FRAME_DONE = 0x82,
};

class CDiffStreamDecoder {
public:
    // Parses the parameter text; false for text the codec does not accept.
    bool ParseParameters(const char* text);

    // Builds the token decoder for frames of fullWidth x fullHeight pixels in
    // decodedFormat (1, 2, 4 or 5); false when that cannot be decoded.
    bool Configure(int decodedFormat, long fullWidth, long fullHeight);

    // Decodes one packet of the current frame into frame (frameBytes long; the
    // pixels not written keep their values). references: FramesNeeded() frames
    // of frameBytes each, newest first. Returns DIFF_RESULT_FRAME_DONE when the
    // frame is exactly full, DIFF_RESULT_MOREDATA when it needs more packets,
    // DIFF_RESULT_ERROR for a corrupt stream or a mismatched frame.
    int DecodePacket(const uint8_t* data, long size, uint8_t* frame, long frameBytes, uint8_t* const* references);

    // Ends the current frame: the next packet starts at pixel 0. A token left
    // open by a frame that ended early is dropped with it, so a lost packet
    // cannot misalign the next frame.
    void EndFrame();

    bool InFrame() const { return m_inFrame; }
    int FramesNeeded() const { return m_params.m_framesNeeded; }
    long FrameBytes() const { return m_desequencer ? m_desequencer->GetFrameBytes() : 0; }
    int CarriedBytes() const { return m_carried; }
    CDiffRLEparameters& Parameters() { return m_params; }
    CDiffDesequencer* Desequencer() { return m_desequencer.get(); }

private:
    CDiffRLEparameters m_params;
    std::unique_ptr<CDiffDesequencer> m_desequencer;
    // Room for the longest token: the carried bytes plus the new packet's first
    // bytes must always be able to complete it.
    uint8_t m_carry[kDiffMaxTokenBytes + 1] = {};
    int m_carried = 0;
    bool m_inFrame = false;
    long m_position = 0;
    long m_room = 0;
};
