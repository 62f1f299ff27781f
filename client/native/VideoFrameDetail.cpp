#include "client/native/VideoFrameDetail.h"

#include "coder/DataBuffer.h"

#include <cstring>

namespace VorteluneConnection {

VideoFrameDetail::VideoFrameDetail() : m_lock("VideoFrameDetail") {}

void VideoFrameDetail::SetFrame(const uint8_t* pixels, const VideoFrameHeader& header) {
    CritSectScope scope(&m_lock);
    m_header = header;
    if (pixels == nullptr)
        m_header.length = 0;
    if (m_pixels.size() < m_header.length)
        m_pixels.resize(m_header.length);
    if (m_header.length)
        std::memcpy(m_pixels.data(), pixels, m_header.length);
    m_new = true;
}

bool VideoFrameDetail::TakeFrame(CVideoBuffer& picture, const VideoFrameHeader& header) {
    CritSectScope scope(&m_lock);
    // An untaken frame's bytes go to the picture as its spare: the newest wins.
    if (!picture.ExchangeStorage(m_pixels))
        return false;
    m_header = header;
    if (m_header.length > m_pixels.size())
        m_header.length = m_pixels.size();
    m_new = true;
    return true;
}

bool VideoFrameDetail::GetFrame(std::vector<uint8_t>& staging, VideoFrameHeader& header) {
    CritSectScope scope(&m_lock);
    if (!m_new)
        return false;
    m_pixels.swap(staging);
    header = m_header;
    m_new = false;
    return true;
}

bool VideoFrameDetail::HasNewFrame() const {
    CritSectScope scope(&m_lock);
    return m_new;
}

} // namespace VorteluneConnection
