#pragma once
// The interfaces between a TCP connection and its owner (the streaming engine).
// The connection calls CIReceiver, CIConnStatus and CINewConnection on its
// network thread; the owner sends through CITransmitter from any thread.
// None of them is deleted through its interface pointer: the owner's own
// class (and CQVConnection) carries the virtual destructor.

#include <list>

#include "transport/QVNetHeader.h"

class CQVConnection;

// One frame handed to CITransmitter::TransmitPackets. Both pointers stay owned
// by the caller; data may be null only when header->dataSize is 0.
struct PacketDetails {
    const tQVNetHeader* header;
    const unsigned char* data;
};

class CITransmitter {
public:
    // Queues one frame (header plus header->dataSize bytes of data) on queue
    // 0, 1 or 2 (2 is sent first). The bytes are copied; the call never
    // blocks on the network. False when the frame is refused (bad queue, bad
    // size, no memory); nothing is queued then. Any thread, including the
    // network thread inside OnReceivePacket.
    virtual bool TransmitPacket(int queue, const tQVNetHeader* header, const unsigned char* data) = 0;

    // Queues the frames of the list, in list order, as one buffer: they are
    // sent back to back with nothing of another packet between them. Same
    // threads and failures as TransmitPacket; on failure nothing is queued.
    virtual bool TransmitPackets(int queue, const std::list<PacketDetails>& frames) = 0;

protected:
    ~CITransmitter() = default;
};

class CIReceiver {
public:
    // One complete frame. header and data belong to the connection and are
    // valid only during the call; data is null when header->dataSize is 0.
    // Network thread; the handler may transmit on the same connection.
    virtual int OnReceivePacket(CQVConnection* connection, tQVNetHeader* header, unsigned char* data) = 0;

protected:
    ~CIReceiver() = default;
};

class CIConnStatus {
public:
    // Outcome of a connect attempt. The answer matters only after a failed
    // socket creation: true tries again after the retry wait, false gives up.
    // Network thread.
    virtual bool OnConnectionResult(CQVConnection* connection, bool connected) = 0;

    // The connection went through its disconnect state and its socket is
    // closed. Network thread.
    virtual int OnEndConnection(CQVConnection* connection) = 0;

protected:
    ~CIConnStatus() = default;
};

class CINewConnection {
public:
    // Hands over an accepted QV_CONN_IN connection; the receiver takes
    // ownership, sets its sinks and calls its Open. Network thread of the
    // listening connection.
    virtual int OnNewConnection(CQVConnection* connection) = 0;

protected:
    ~CINewConnection() = default;
};
