// One command queued to the engine thread. The poster allocates it with new,
// fills it and appends it to the engine's CLockedQueue, which owns it until
// the engine thread takes it; the engine thread deletes it after processing.
#pragma once

#include "transport/QVNetHeader.h"

#include <cstdint>

class COSAEvent;
class CQVConnection;

enum eQVEngineCmdType : uint32_t {
    CMD_CONNRESULT = 5,
    CMD_RECVPACKET = 6,
    CMD_CONNEND = 7,
    CMD_VIDEOPACKETSEND = 9,
    CMD_VIDEOSTALLED = 10,
    CMD_VIDEOFLUSH = 11,
    CMD_NULL = 12,
    CMD_CALL = 13, // object: a CQVEngineCall, run on the engine thread
};

// Owned payload object of command types 1 and 2 (no poster in this system).
class CQVEngineCmdObject {
public:
    virtual ~CQVEngineCmdObject() = default;
};

class CQVEngineCmd {
public:
    CQVEngineCmd() = default;
    // Frees what the type owns (the header copy and data of CMD_RECVPACKET,
    // the object of types 1 and 2), then signals a done event that is still
    // set, so a waiting poster is released also for a command that was
    // destroyed without being run.
    ~CQVEngineCmd();
    CQVEngineCmd(const CQVEngineCmd&) = delete;
    CQVEngineCmd& operator=(const CQVEngineCmd&) = delete;

    // A CMD_RECVPACKET owning copies of the header and its dataSize payload
    // bytes (a zero-length array for a size of 0). data may be null only
    // when the size is 0.
    static CQVEngineCmd* MakeReceivedPacket(CQVConnection* connection, const tQVNetHeader& header,
                                            const unsigned char* data, uint32_t receiveTime);

    uint32_t GetType() const { return type; }

    uint32_t type = 0;
    CQVConnection* connection = nullptr; // not owned
    // CMD_CONNRESULT: connected flag; CMD_VIDEOPACKETSEND: handed to the
    // handler unchanged; CMD_VIDEOFLUSH: the frame number in the low 32 bits.
    uint64_t payload = 0;
    tQVNetHeader* header = nullptr; // CMD_RECVPACKET: owned copy
    CQVEngineCmdObject* object = nullptr; // types 1 and 2: owned
    unsigned char* data = nullptr; // CMD_RECVPACKET: owned, header->dataSize bytes
    uint32_t receiveTime = 0; // ms when taken off its transport
    int* result = nullptr; // receives the handler's result when set
    COSAEvent* doneEvent = nullptr; // signalled once the command is finished with
};
