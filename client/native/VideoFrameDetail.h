#pragma once
// VorteluneConnection::VideoFrameDetail: the one-frame mailbox between the
// thread that draws (EngineThread, or TestcardThread) and the kite thread.
// A second frame before the kite thread took the first replaces it: only
// the newest frame is ever shown. The frame's size travels with its bytes,
// so a picture is never read with the geometry of another frame.
//
// Both operations hold the mailbox's lock "VideoFrameDetail" for the store
// and for the hand-out (a swap of vectors, no copy). A frame is stored by a
// copy, or, for a picture whose bytes may change hands, by a swap of its
// storage with the mailbox's spare vector. The vectors that change hands
// keep their storage (it is never given back), so steady streaming
// allocates nothing.

#include "engine/QVDisplayBase.h"
#include "osa/CritSect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CVideoBuffer;

namespace VorteluneConnection {

// What travels with a frame's bytes.
struct VideoFrameHeader {
    size_t length = 0; // bytes of the frame
    int format = 0; // eVideoFormat of the bytes
    uint16_t frameNumber = 0;
    FRAME_TYPE type = FRAME_TYPE_DECODED;
    uint32_t width = 0; // pixels; the row length of the bytes
    uint32_t height = 0;
    float aspect = 0.0f; // display aspect of the picture
};

class VideoFrameDetail {
public:
    VideoFrameDetail();
    VideoFrameDetail(const VideoFrameDetail&) = delete;
    VideoFrameDetail& operator=(const VideoFrameDetail&) = delete;

    // Stores the frame (header.length bytes from pixels; null pixels store
    // an empty frame) and marks it new.
    void SetFrame(const uint8_t* pixels, const VideoFrameHeader& header);
    // Stores the picture's bytes without a copy: the picture takes the
    // mailbox's spare vector in exchange (CVideoBuffer::ExchangeStorage).
    // The caller checked that the picture may give its bytes away. False,
    // nothing stored, when the spare could not be sized.
    bool TakeFrame(CVideoBuffer& picture, const VideoFrameHeader& header);

    // When a new frame is stored: swaps its bytes into `staging` (whose old
    // storage the mailbox keeps for the next frame), fills header and
    // returns true. The first header.length bytes of staging are the
    // frame's; staging may be longer. False, nothing changed, when no new
    // frame is stored.
    bool GetFrame(std::vector<uint8_t>& staging, VideoFrameHeader& header);

    bool HasNewFrame() const;

private:
    mutable CritSect m_lock; // "VideoFrameDetail"
    std::vector<uint8_t> m_pixels;
    VideoFrameHeader m_header;
    bool m_new = false;
};

} // namespace VorteluneConnection
