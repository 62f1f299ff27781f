// Token decoder of the difference codec: reads tokens from a span of coded
// bytes and writes pixels straight into the frame being built, copying from
// that frame or from the stored reference frames.
//
// Every copy is checked against the frame before it is made: hostile streams
// come from the network, and a source or destination outside the frame is
// refused (result 2), never clamped.
//
// The frame and the reference frames stay the caller's. Runs on the thread
// that owns the coder (EngineThread); no locks.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "coder/DiffRLEparameters.h"

// Results of ReadToken and Desequence.
enum : int {
    DIFF_MORE_INPUT = 0, // bytes ran out inside a token (nothing consumed) / frame not full
    DIFF_OK = 1, // token read / frame exactly full
    DIFF_ERROR = 2,
};

// Desequencer states.
enum : int32_t {
    DIFF_STATE_LITERAL = 0,
    DIFF_STATE_COPY = 1,
    DIFF_STATE_NONE = 2,
    DIFF_STATE_SET_POSITION = 3,
};

// Longest token the stream can hold: a motion table update of nine pairs
// after its first byte. A token cut by a packet boundary is carried whole.
constexpr int kDiffMaxTokenBytes = 1 + 2 * kDiffMotionSlots;

class CDiffDesequencer {
public:
    CDiffDesequencer(CDiffRLEparameters* params, long frameBytes, int referenceCount)
        : m_params(params), m_frameBytes(frameBytes), m_referenceCount(referenceCount) {}
    virtual ~CDiffDesequencer() = default;

    // Decodes bytes from cursor into frame (frameBytes long) at byte position,
    // with room bytes left after it. references: the stored frames, newest
    // first, each frameBytes long. Cursor and remaining move over what was
    // used; an incomplete token is left unread.
    virtual int Desequence(const uint8_t** cursor, uint8_t* frame, uint8_t* const* references, long* remaining,
                           long* position, long* room) = 0;
    virtual bool GetStatistics(std::list<std::string>* lines);
    virtual int ReadToken(const uint8_t** cursor, long* remaining);

    // Drops a token left open by a frame that ended early.
    void ResetToken() {
        m_state = DIFF_STATE_NONE;
        m_pixelsLeft = 0;
    }

    int32_t GetState() const { return m_state; }
    long GetPixelsLeft() const { return m_pixelsLeft; }
    long GetFrameBytes() const { return m_frameBytes; }

protected:
    void GetOffsetStatistics(std::list<std::string>* lines);

    CDiffRLEparameters* m_params;
    int32_t m_state = DIFF_STATE_NONE;
    long m_pixelsLeft = 0;
    int32_t m_entry = 0;
    int32_t m_frameDigit = 0;
    int32_t m_offset = 0;
    long m_setPosition = 0; // pixel position of the last set-position token
    long m_frameBytes;
    int m_referenceCount;
};

// Pixel accessors: size of one pixel in the stream (literal) or in the frame.
struct CAccessorRGB {
    static constexpr int kSize = 3;
};
struct CAccessorXRGB {
    static constexpr int kSize = 4;
};
struct CAccessorWord {
    static constexpr int kSize = 2;
};

// Literal converters: n pixels from the stream into the frame.
struct CConvertRGBtoXRGB {
    static void Convert(const uint8_t* in, uint8_t* out, long n) {
        for (long i = 0; i < n; ++i, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
        }
    }
};
struct CConvertNullULong {
    static void Convert(const uint8_t* in, uint8_t* out, long n);
};
struct CConvertNullUShort {
    static void Convert(const uint8_t* in, uint8_t* out, long n);
};

template <class In, class Out, class Conv> class CDiffDesequencerFixed : public CDiffDesequencer {
public:
    using CDiffDesequencer::CDiffDesequencer;
    int Desequence(const uint8_t** cursor, uint8_t* frame, uint8_t* const* references, long* remaining, long* position,
                   long* room) override;
};

// Builds the form for a decoded format (1 XRGB, 2 RGB, 4 and 5 16-bit words)
// of a frame fullWidth x fullHeight; resolves the parameters' row offsets.
// Null for another format, method or reference count.
std::unique_ptr<CDiffDesequencer> CreateDiffDesequencer(CDiffRLEparameters* params, int decodedFormat, long fullWidth,
                                                        long fullHeight, int referenceCount);

// Bytes per pixel in the frame for a decoded format, 0 when unsupported.
int DiffOutputPixelSize(int decodedFormat);
