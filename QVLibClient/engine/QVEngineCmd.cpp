#include "engine/QVEngineCmd.h"

#include "log/QVLog.h"
#include "osa/OSAEvent.h"

#include <cstring>

CQVEngineCmd* CQVEngineCmd::MakeReceivedPacket(CQVConnection* connection, const tQVNetHeader& header,
                                               const unsigned char* data, uint32_t receiveTime) {
    CQVEngineCmd* cmd = new CQVEngineCmd;
    cmd->type = CMD_RECVPACKET;
    cmd->connection = connection;
    cmd->header = new tQVNetHeader(header);
    cmd->data = new unsigned char[header.dataSize];
    if (header.dataSize && data)
        std::memcpy(cmd->data, data, header.dataSize);
    cmd->receiveTime = receiveTime;
    return cmd;
}

CQVEngineCmd::~CQVEngineCmd() {
    switch (type) {
    case CMD_RECVPACKET:
        delete header;
        delete[] data;
        break;
    case 1:
    case 2:
    case CMD_CALL: delete object; break;
    case 0:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: break;
    default: QVLogLine(ERROR, "Unrecognised message type to delete"); break;
    }
    if (doneEvent) {
        COSAEvent* done = doneEvent;
        doneEvent = nullptr;
        done->SetEvent();
    }
}
