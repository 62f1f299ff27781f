#include "client/native/VideoTarget.h"

#include "client/native/FrameConversion.h"
#include "coder/DataBuffer.h"
#include "log/QVLog.h"

#include <algorithm>

namespace VorteluneConnection {

CVNVideoTarget::CVNVideoTarget() : m_callbackLock("VideoTargetCallbacks") {}

CVNVideoTarget::~CVNVideoTarget() = default;

void CVNVideoTarget::DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) {
    if (picture == nullptr) {
        QVLogLine(ERROR, "DrawScreen: no picture given (frame type %d); ignored", static_cast<int>(type));
        return;
    }
    if (type != FRAME_TYPE_DISCONNECTED && !m_bVideoReceived.load()) {
        QVLogLine(IMPORTANT, "DrawScreen: First video frame received");
        m_bVideoReceived.store(true);
    }
    const CVideoBufferInfo& info = picture->GetInfo();
    VideoFrameHeader header;
    header.length = picture->GetDataSize();
    header.format = info.dataFormat;
    header.frameNumber = static_cast<uint16_t>(picture->GetFrameNumber());
    header.type = type;
    // The picture's own size; the stream geometry only for a picture that
    // does not say (and for the aspect of a picture of that size).
    const uint32_t fullWidth = static_cast<uint32_t>(std::max(info.fullWidth, 0));
    const uint32_t fullHeight = static_cast<uint32_t>(std::max(info.fullHeight, 0));
    header.width = fullWidth && fullHeight ? fullWidth : m_uWidth;
    header.height = fullWidth && fullHeight ? fullHeight : m_uHeight;
    if (header.width == m_uWidth && header.height == m_uHeight && m_fAspect > 0.0f)
        header.aspect = m_fAspect;
    else
        header.aspect = header.height ? static_cast<float>(header.width) / static_cast<float>(header.height) : 0.0f;
    if (!picture->IsWrittenWhole() || !m_mailbox.TakeFrame(*picture, header)) {
        if (picture->IsStorageTaken()) {
            // Its bytes went out with an earlier frame and the producer did
            // not write a picture since: that frame is still the newest.
            QVLogLine(WARNING, "DrawScreen: frame %d was not written since its last picture was handed over; ignored",
                      static_cast<int>(header.frameNumber));
            return;
        }
        m_mailbox.SetFrame(picture->GetData(), header);
    }

    CritSectScope scope(&m_callbackLock);
    if (m_frameReady)
        m_frameReady(header.frameNumber, m_frameReadyData);
}

bool CVNVideoTarget::GetNewFrameDetailsIfAvailable(int* width, int* height, float* aspect, bool* typeZero,
                                                   std::vector<uint8_t>& out, eVideoFormat format) {
    VideoFrameHeader frame;
    if (!m_mailbox.GetFrame(m_staging, frame))
        return false;
    m_currentFrame.exchange(frame.frameNumber);
    if (width)
        *width = static_cast<int>(frame.width);
    if (height)
        *height = static_cast<int>(frame.height);
    if (aspect)
        *aspect = frame.aspect;
    if (typeZero)
        *typeZero = frame.type == FRAME_TYPE_DECODED;
    QVLogTiming(LOG_VIDEO_DECODER_LONGWINDED, "GetNewFrameDetails: Newest frame swapped in (frame no. %d)",
                static_cast<int>(frame.frameNumber));
    if (frame.length == 0)
        return true;
    if (format != VIDEO_FORMAT_XRGB && format != VIDEO_FORMAT_RGBA) {
        QVLogLine(ERROR, "GetCurrentFramePixels: You can only have the output in XRGB format, not %d",
                  static_cast<int>(format));
        return false;
    }
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    if (pixels > kMaxHandOverBytes / 4 || frame.length > kMaxHandOverBytes) {
        QVLogLine(ERROR, "GetCurrentFramePixels: frame %d of %u x %u (%zu bytes) is too large to hand over",
                  static_cast<int>(frame.frameNumber), frame.width, frame.height, frame.length);
        return false;
    }
    if (frame.format == format) {
        // The stored bytes themselves change hands, no copy: the caller's
        // old vector goes back to the mailbox for a later frame. A frame
        // shorter than its size is padded with zero so the picture covers it.
        out.swap(m_staging);
        out.resize(std::max(frame.length, pixels * 4));
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(frame.length), out.end(), 0);
        return true;
    }
    if (format == VIDEO_FORMAT_XRGB) {
        QVLogLine(ERROR, "GetCurrentFramePixels: This converts the image to QV_FORMAT_JSXRGB ONLY, not %d",
                  static_cast<int>(format));
        return false;
    }
    ConvertFrameToRGBX(m_staging.data(), frame.length, frame.format, frame.width, frame.height, out);
    return true;
}

void CVNVideoTarget::SetFrameReadyCallback(FrameCallback callback, void* userData) {
    CritSectScope scope(&m_callbackLock);
    m_frameReady = callback;
    m_frameReadyData = callback ? userData : nullptr;
}

void CVNVideoTarget::SetFrameDroppedCallback(FrameCallback callback, void* userData) {
    CritSectScope scope(&m_callbackLock);
    m_frameDropped = callback;
    m_frameDroppedData = callback ? userData : nullptr;
}

void CVNVideoTarget::ReportFrameDropped(uint16_t frame) {
    CritSectScope scope(&m_callbackLock);
    if (m_frameDropped)
        m_frameDropped(frame, m_frameDroppedData);
}

} // namespace VorteluneConnection
