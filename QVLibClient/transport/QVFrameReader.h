#pragma once
// Receive state of a TCP connection: rebuilds frames from a byte stream read
// in pieces of any size. The caller reads at most BytesWanted() bytes into
// ReadTarget() and reports the count with OnBytesRead; nothing of the next
// frame is ever read early, so a frame can be handed on before more bytes
// are taken from the socket.
//
// Used by one thread (the connection's network thread). Owns the payload
// buffer of the frame being read.

#include <cstdint>

#include "transport/QVNetHeader.h"

class CQVFrameReader {
public:
    enum eReadResult {
        READ_MORE, // the current header or payload is still incomplete
        READ_FRAME, // Header() and Payload() hold a complete frame
        READ_BAD_SIZE, // data size above QV_NET_MAX_RECEIVE_DATA_SIZE
        READ_NO_MEMORY, // the payload buffer could not be allocated
    };

    CQVFrameReader() = default;
    ~CQVFrameReader();
    CQVFrameReader(const CQVFrameReader&) = delete;
    CQVFrameReader& operator=(const CQVFrameReader&) = delete;

    unsigned char* ReadTarget();
    // Bytes missing from the current header or payload; always at least 1.
    int BytesWanted() const;

    // count: bytes just written at ReadTarget(), 1 to BytesWanted(). After
    // READ_BAD_SIZE or READ_NO_MEMORY the stream cannot go on: the caller
    // drops the connection (Clear() before any reuse).
    eReadResult OnBytesRead(int count);

    // Valid after READ_FRAME until ReleaseFrame. Payload is null for a frame
    // whose data size is 0.
    tQVNetHeader* Header() { return &m_header; }
    unsigned char* Payload() { return m_payload; }

    // Frees the delivered frame's payload and starts on the next header.
    void ReleaseFrame() { Clear(); }

    // Back to "reading a header, nothing read"; frees a partly read payload.
    void Clear();

    bool InBody() const { return m_inBody != 0; }

private:
    int m_inBody = 0; // 0 reading a header, 1 reading a payload
    int m_byteCount = 0; // bytes of the current header or payload read so far
    unsigned char m_headerBytes[QV_NET_HEADER_SIZE] = {};
    tQVNetHeader m_header = {};
    unsigned char* m_payload = nullptr;
};
