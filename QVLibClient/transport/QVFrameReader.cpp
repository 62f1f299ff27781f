/*
 * Rebuilds frames in two phases, header then payload: m_inBody selects the buffer, m_byteCount is
 * the offset in it, OnBytesRead moves on to the payload and Clear goes back to the header.
 */
#include "transport/QVFrameReader.h"

#include "osa/OSAMemory.h"

CQVFrameReader::~CQVFrameReader() { Clear(); }

void CQVFrameReader::Clear() {
    if (m_payload != nullptr) {
        QVLargeMemoryFree(m_payload);
        m_payload = nullptr;
    }
    m_inBody = 0;
    m_byteCount = 0;
}

unsigned char* CQVFrameReader::ReadTarget() { return m_inBody ? m_payload + m_byteCount : m_headerBytes + m_byteCount; }

int CQVFrameReader::BytesWanted() const {
    // dataSize is at most QV_NET_MAX_RECEIVE_DATA_SIZE while in a payload.
    return m_inBody ? static_cast<int>(m_header.dataSize) - m_byteCount
                    : static_cast<int>(QV_NET_HEADER_SIZE) - m_byteCount;
}

CQVFrameReader::eReadResult CQVFrameReader::OnBytesRead(int count) {
    // A count outside the range changes nothing, so m_byteCount never passes the end of either
    // buffer.
    if (count <= 0 || count > BytesWanted())
        return READ_MORE;
    m_byteCount += count;
    if (!m_inBody) {
        if (m_byteCount < static_cast<int>(QV_NET_HEADER_SIZE))
            return READ_MORE;
        // Now counts payload bytes, or the next header's after a frame without data.
        m_byteCount = 0;
        QVNetHeaderDecode(m_headerBytes, sizeof m_headerBytes, &m_header);
        if (m_header.dataSize == 0)
            return READ_FRAME;
        // Checked as unsigned and before allocating: the size comes from the peer.
        if (m_header.dataSize > QV_NET_MAX_RECEIVE_DATA_SIZE)
            return READ_BAD_SIZE;
        m_payload = static_cast<unsigned char*>(QVLargeMemoryAlloc(m_header.dataSize, false, nullptr));
        if (m_payload == nullptr)
            return READ_NO_MEMORY;
        // Set only once the buffer exists, so ReadTarget never offsets a null m_payload.
        m_inBody = 1;
        return READ_MORE;
    }
    // For dataSize 10, reads of 6 and 4 give READ_MORE, then READ_FRAME.
    return m_byteCount == static_cast<int>(m_header.dataSize) ? READ_FRAME : READ_MORE;
}
