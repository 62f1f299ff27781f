#pragma once
// VorteluneConnection::CVNVideoTarget: the display target of the native
// client. DrawScreen puts each picture, with its size, into the one-frame
// mailbox and announces it through the frame-ready callback; on the kite
// thread GetNewFrameDetailsIfAvailable takes the newest frame out and hands
// it over in the format the scene asks for (format 6, or format 1 as it
// came). A picture whose producer wrote it whole and never reads it back
// (CVideoBuffer::IsWrittenWhole, the H.264 stage's) is not copied: its
// storage changes places with a spare vector of the mailbox. Any other
// picture (one that a coder decodes the next frame against, the disconnect
// picture, the test card) is copied in. A frame already in the requested
// format is not copied out either: the caller's vector and the stored one
// trade storage. So the decoder's bytes reach the texture upload with at
// most one copy, none for H.264, and the bytes handed out belong to the
// caller alone (later frames are written elsewhere).
//
// Threads: DrawScreen and SetFrameGeometry run on EngineThread under the
// engine client's "ClientVideoTarget" lock, or on "TestcardThread" (whose
// geometry is set before that thread starts); GetNewFrameDetailsIfAvailable
// on the kite thread. They share only the mailbox and the current frame
// number (atomic). The callbacks and their user data are set together under
// "VideoTargetCallbacks", which DrawScreen holds while it calls the
// frame-ready callback: once a Set... call has returned, the old callback
// is never called again.

#include "client/native/VideoFrameDetail.h"
#include "coder/DataBufferInfo.h"
#include "engine/QVDisplayBase.h"
#include "osa/CritSect.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CVideoBuffer;

namespace VorteluneConnection {

class CVNVideoTarget : public CQVDisplayBase {
public:
    // frame number, user data. Called under "VideoTargetCallbacks": it must
    // not call back into this target's Set... operations.
    using FrameCallback = void (*)(uint16_t frame, void* userData);

    CVNVideoTarget();
    ~CVNVideoTarget() override;
    CVNVideoTarget(const CVNVideoTarget&) = delete;
    CVNVideoTarget& operator=(const CVNVideoTarget&) = delete;

    // Stores the picture with its size in the mailbox, taking its bytes
    // when it was written whole and copying them otherwise (the producer
    // reuses its picture), marks video received (not for the disconnect
    // picture, type 1) and calls the frame-ready callback. A null picture is
    // logged and ignored, and so is a picture whose bytes were taken before
    // and that its producer has not written since (nothing new to show).
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) override;
    bool WasVideoReceived() override { return m_bVideoReceived.load(); }

    // Kite thread. False when no new frame is waiting, or when the format
    // request is refused (the frame is used up then). Otherwise the frame's
    // own width, height and aspect, typeZero (its FRAME_TYPE was 0) and, for
    // a frame of non-zero length, its pixels in `out`: at least width x
    // height pixels of the requested format. Only format 6 (converted from
    // any format) and format 1 (a format-1 frame as it is) are handed out.
    // A frame in the requested format arrives by a swap: `out`'s old
    // storage is kept for a later frame, so pass the same vector each time.
    bool GetNewFrameDetailsIfAvailable(int* width, int* height, float* aspect, bool* typeZero,
                                       std::vector<uint8_t>& out, eVideoFormat format);

    // The number of the frame last handed out (any thread).
    uint16_t GetCurrentFrameNumber() const { return m_currentFrame.load(); }

    // Null clears. Any thread; waits for a frame-ready call in progress.
    void SetFrameReadyCallback(FrameCallback callback, void* userData);
    void SetFrameDroppedCallback(FrameCallback callback, void* userData);
    // For a target that drops frames: raises the frame-dropped callback.
    void ReportFrameDropped(uint16_t frame);

private:
    VideoFrameDetail m_mailbox;
    std::atomic<uint16_t> m_currentFrame{0};
    std::atomic<bool> m_bVideoReceived{false};
    std::vector<uint8_t> m_staging; // kite thread

    CritSect m_callbackLock; // "VideoTargetCallbacks"
    FrameCallback m_frameReady = nullptr;
    void* m_frameReadyData = nullptr;
    FrameCallback m_frameDropped = nullptr;
    void* m_frameDroppedData = nullptr;
};

} // namespace VorteluneConnection
