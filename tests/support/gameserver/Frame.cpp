/*
 * Encodes frames into bytes and cuts a byte stream back into frames. EncodeFrames builds on
 * EncodeFrame, which puts the payload behind EncodeHeader's six bytes. FrameParser::Feed goes the
 * other way: it keeps unfinished bytes in m_pending between calls, so a header or payload may
 * arrive in pieces.
 */
#include "support/gameserver/Frame.h"

#include <cstdio>

namespace gameserver {

Bytes EncodeHeader(uint16_t type, uint32_t dataSize) {
    return Bytes{static_cast<uint8_t>(type),           static_cast<uint8_t>(type >> 8),
                 static_cast<uint8_t>(dataSize),       static_cast<uint8_t>(dataSize >> 8),
                 static_cast<uint8_t>(dataSize >> 16), static_cast<uint8_t>(dataSize >> 24)};
}

Bytes EncodeFrame(const Frame& frame) {
    Bytes out = EncodeHeader(frame.type, static_cast<uint32_t>(frame.payload.size()));
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

Bytes EncodeFrames(const std::vector<Frame>& frames) {
    Bytes out;
    for (const Frame& f : frames) {
        Bytes one = EncodeFrame(f);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

std::string Describe(const Frame& frame) {
    std::string s = "type " + std::to_string(frame.type) + ", " + std::to_string(frame.payload.size()) + " bytes [";
    // At most 16 bytes are printed; a 20-byte payload shows 16 and then " ...".
    const size_t shown = frame.payload.size() < 16 ? frame.payload.size() : 16;
    for (size_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", frame.payload[i]);
        if (i)
            s += ' ';
        s += hex;
    }
    if (shown < frame.payload.size())
        s += " ...";
    return s + "]";
}

// For example, 07 00 03 00 00 00 gives type 7 and size 3, so the frame is complete at nine bytes.
void FrameParser::Feed(const uint8_t* data, size_t length, std::vector<Frame>& out) {
    if (m_failed)
        return;
    m_pending.insert(m_pending.end(), data, data + length);
    size_t at = 0;
    while (m_pending.size() - at >= 6) {
        const uint8_t* h = m_pending.data() + at;
        const uint32_t size = static_cast<uint32_t>(h[2]) | (static_cast<uint32_t>(h[3]) << 8) |
                              (static_cast<uint32_t>(h[4]) << 16) | (static_cast<uint32_t>(h[5]) << 24);
        // Frames completed before the oversized header are still delivered; later calls return at
        // once.
        if (size > m_maxDataSize) {
            m_failed = true;
            break;
        }
        // Cannot wrap below zero, since the loop condition guarantees six bytes past at.
        if (m_pending.size() - at - 6 < size)
            break;
        Frame f;
        f.type = static_cast<uint16_t>(h[0] | (h[1] << 8));
        f.payload.assign(h + 6, h + 6 + size);
        out.push_back(std::move(f));
        at += 6 + size;
    }
    // Erased once after the loop, because h points into m_pending.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace gameserver
