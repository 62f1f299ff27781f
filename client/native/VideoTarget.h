#pragma once
// VorteluneConnection::CVNVideoTarget: the display target of the native
// client. DrawScreen copies each picture, with its size, into the one-frame
// mailbox and announces it through the frame-ready callback; on the kite
// thread GetNewFrameDetailsIfAvailable takes the newest frame out and hands
// it over in the format the scene asks for (format 6, or format 1 as it
// came). A frame already in that format is not copied again: the caller's
// vector and the stored one trade storage, so a picture is copied once
// between the decoder and the texture upload, and the bytes handed out
// belong to the caller alone (later frames are written elsewhere).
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

    // Copies the picture (the producer reuses it) with its size into the
    // mailbox, marks video received (not for the disconnect picture, type
    // 1) and calls the frame-ready callback. A null picture is logged and
    // ignored.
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
