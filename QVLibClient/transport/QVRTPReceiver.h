// What an RTP session hands on: the stream packets it accepted, one operation
// per kind it forwards. The engine implements it; tests bring their own.
//
// Thread: every call comes on the thread that polls the session ("RTPThread"
// in the product, a test's own thread when it drives the poll step). The
// header and the bytes behind the pointers belong to the session and live
// only during the call, so an implementation copies what it keeps; the
// engine's queues each packet for its engine thread and returns.
#pragma once

#include "transport/QVNetHeader.h"
#include "transport/QVStreamPacket.h"

#include <cstdint>

class CQVConnection;

class CIRTPReceiver {
public:
    // The connection is the one the session was created for. payload holds
    // header->dataSize bytes, at least a whole 12-byte hello.
    virtual void OnRTPHelloPacket(CQVConnection* connection, const tQVNetHeader* header,
                                  const unsigned char* payload) = 0;
    // coded: the header->dataSize - av->HeaderSize() bytes after the A/V
    // header. receiveStamp: accurate-clock milliseconds of the datagram's read.
    virtual void OnRTPVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                  const tQVPacketAVdataHeader* av, const void* coded, uint32_t receiveStamp) = 0;
    virtual void OnRTPAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                  const tQVPacketAVdataHeader* av, const void* coded, uint32_t receiveStamp) = 0;
    // payload holds header->dataSize bytes, at least the 3-byte item header.
    virtual void OnRTPDataDisplayUpdate(CQVConnection* connection, const tQVNetHeader* header,
                                        const unsigned char* payload) = 0;
    // payload holds header->dataSize bytes.
    virtual void OnRTPFrameDebugInfo(CQVConnection* connection, const tQVNetHeader* header,
                                     const unsigned char* payload) = 0;

protected:
    ~CIRTPReceiver() = default;
};
