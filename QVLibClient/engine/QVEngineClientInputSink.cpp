// Engine client as the input sink: input packets to the server, with the
// input index for 2.1.2+ peers and, once RTP is usable, only inside the
// redundant input history.
//
// Threads: the sink operations run on the input target's thread (one at a
// time); SubmitPauseSignal also on the owner's and the engine thread. The
// per-player state is a fixed table of four, read and written only under
// "CQVEngineInputStructures"; the lock is released before anything is sent.
#include "engine/QVEngineClient.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"

#include <cstring>

namespace {
bool ValidPlayer(int player) { return player >= 0 && player < QV_INPUT_MAX_LOCAL_PLAYERS; }
} // namespace

bool CQVEngineClient::AllocatePlayerClientInfo(int index) {
    if (!ValidPlayer(index))
        return false;
    CritSectScope scope(&m_inputStructuresLock);
    // The table never moves: growing only raises the count of entries in use.
    while (m_uPlayerClientInfoCount <= static_cast<size_t>(index))
        ClearInputData(&m_aPlayerClientInfos[m_uPlayerClientInfoCount++]);
    return true;
}

void CQVEngineClient::ResetPlayerClientInfoSlot(int index) {
    CritSectScope scope(&m_inputStructuresLock);
    if (index >= 0 && static_cast<size_t>(index) < m_uPlayerClientInfoCount)
        ClearInputData(&m_aPlayerClientInfos[index]);
}

size_t CQVEngineClient::GetPlayerClientInfoCount() {
    CritSectScope scope(&m_inputStructuresLock);
    return m_uPlayerClientInfoCount;
}

tInputData CQVEngineClient::GetPlayerClientInfo(int index) {
    CritSectScope scope(&m_inputStructuresLock);
    if (index >= 0 && static_cast<size_t>(index) < m_uPlayerClientInfoCount)
        return m_aPlayerClientInfos[index];
    return tInputData();
}

CQVEngine::CRecordPin CQVEngineClient::PrepareInput(int player) {
    m_uLastInputTime.store(OSA_ReadMillisecondTimer());
    if (!ValidPlayer(player))
        return CRecordPin();
    AllocatePlayerClientInfo(player);
    // Pinned: the engine thread may end the connection while this thread sends.
    return PinFirstConnection();
}

tQVPeerVersion CQVEngineClient::PeerVersion(const tEngineConnectInfo* record) {
    tQVPeerVersion v;
    if (!record)
        return v;
    CritSectScope scope(&m_connectionsLock);
    v.major = record->m_uVersionMajor;
    v.minor = record->m_uVersionMinor;
    v.patch = record->m_uVersionPatch;
    return v;
}

uint16_t CQVEngineClient::GenerateInputPacketIndex(tEngineConnectInfo* record) {
    if (!record)
        return 0;
    // Only the input thread numbers packets; the counter lives in the record.
    uint16_t index = record->m_uInputPacketIndex;
    record->m_uInputPacketIndex = static_cast<uint16_t>(index + 1);
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget)
            m_pReportingTarget->ReportSentInputIndex(index);
    }
    m_video.inputTiming.recordEventTime(index, MESSAGE_GENERATED, OSA_ReadAccurateMillisecondTimer());
    return index;
}

void CQVEngineClient::AddInputSequenceData(tEngineConnectInfo* record, tQVNetHeader& header,
                                           std::vector<unsigned char>& data) {
    if (!record) {
        QVLogLine(ERROR, "AddInputSequenceData: pConnInfo is null");
        return;
    }
    if (!QVPeerTakesInputIndex(PeerVersion(record)))
        return;
    if (data.size() < 2) {
        QVLogLine(ERROR, "AddInputSequenceData: data buffer too small (<2) even for input header field");
        return;
    }
    if (data.size() < header.dataSize) {
        QVLogLine(ERROR, "AddInputSequenceData: data buffer too small (<%d) to contain data required by header",
                  static_cast<int>(header.dataSize));
        return;
    }
    if (data[1] & 0x40) {
        QVLogLine(ERROR, "AddInputSequenceData: called on input packet data with QV_INPUT_EXTRA already set");
        return;
    }
    data.resize(header.dataSize);
    QVAppendInputIndex(data, GenerateInputPacketIndex(record));
    header.dataSize += 5;
}

bool CQVEngineClient::TransmitInputPacket(tEngineConnectInfo* record, CQVConnection* connection, tQVNetHeader* header,
                                          unsigned char* data) {
    if (!record || !header || !data)
        return false;
    tQVPeerVersion v = PeerVersion(record);
    if (!QVPeerTakesInputHistory(v)) {
        static std::atomic<bool> s_loggedOldPeer{false};
        if (!s_loggedOldPeer.exchange(true))
            QVLogLine(IMPORTANT, "Peer version reports %d.%d.%d", v.major, v.minor, v.patch);
        return TransmitPacket(record, connection, QV_QUEUE_CODER_OUTPUT, header, data);
    }
    CIRTPSession* session = GetRTPSession(record);
    if (!record->RTPAllowed(session)) {
        QVLogLine(IMPORTANT, "RTP not ready: %d, %c", static_cast<int>(record->iRTPPacketWaitCounter),
                  record->m_bHaveHandshake ? 'Y' : 'N');
        return TransmitPacket(record, connection, QV_QUEUE_CODER_OUTPUT, header, data);
    }
    // Held while the history is sent, so histories leave in sequence order.
    CritSectScope scope(&m_inputHistory.GetLock());
    std::vector<uint8_t> history = m_inputHistory.AddLocked(data, header->dataSize & 0xFFFF);
    tQVNetHeader out;
    out.packetType = QV_PACKET_INPUT_HISTORY;
    out.dataSize = static_cast<uint32_t>(history.size());
    if (history.empty())
        return false;
    return record->TransmitPacketOnRTPIfPossible(session, QV_QUEUE_CODER_OUTPUT, &out, history.data());
}

bool CQVEngineClient::SendInputPayload(tEngineConnectInfo* record, std::vector<unsigned char> payload) {
    tQVNetHeader header;
    header.packetType = QV_PACKET_INPUT;
    header.dataSize = static_cast<uint32_t>(payload.size());
    AddInputSequenceData(record, header, payload);
    return TransmitInputPacket(record, record->m_pConnection, &header, payload.data());
}

void CQVEngineClient::SubmitJoystickInput(int player, int joystick, eQVDigitalJoystick bits, bool pressed) {
    QVLogLine(LOG_CONTROLS_SENT, "ControlLog: Sending joystick input Player: %d Stick : %d, Item: %d, State: %s",
              player, joystick, static_cast<int>(bits), pressed ? "Press" : "Release");
    m_uLastInputTime.store(OSA_ReadMillisecondTimer());
    if (player > 3) {
        QVLogLine(ERROR, "SubmitJoystickInput: Bad player number %d!", player);
        return;
    }
    CRecordPin pin = PrepareInput(player);
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return;
    if (joystick < 0 || joystick > 1) {
        QVLogLine(ERROR, "Bad joystick number");
        return;
    }
    uint16_t state;
    {
        CritSectScope scope(&m_inputStructuresLock);
        uint16_t& stored = m_aPlayerClientInfos[player].joystick[joystick];
        uint16_t next = pressed ? static_cast<uint16_t>(stored | bits) : static_cast<uint16_t>(stored & ~bits);
        if (next == stored)
            return;
        stored = next;
        state = next;
    }
    QVLogTiming(LOG_CONTROL_TRACE, "Input.Transmit : Player %d, Joy %d, State 0x%04x\n", player, joystick, state);
    SendInputPayload(record, QVBuildJoystickInput(player, joystick, state));
}

void CQVEngineClient::SubmitCoinInput(int player, bool pressed) {
    SubmitJoystickInput(player, 0, QV_JOYSTICK_COIN, pressed);
}

void CQVEngineClient::SubmitStartInput(int player, bool pressed) {
    SubmitJoystickInput(player, 0, QV_JOYSTICK_START, pressed);
}

void CQVEngineClient::SubmitAnalogueButtonInput(int player, eQVDigitalJoystick bits, bool pressed) {
    CRecordPin pin = PrepareInput(player);
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return;
    uint16_t buttons;
    {
        CritSectScope scope(&m_inputStructuresLock);
        uint16_t& stored = m_aPlayerClientInfos[player].analogueButtons;
        uint16_t next = pressed ? static_cast<uint16_t>(stored | bits) : static_cast<uint16_t>(stored & ~bits);
        if (next == stored)
            return;
        stored = next;
        buttons = next;
    }
    SendInputPayload(record, QVBuildAnalogueButtonInput(player, buttons));
}

void CQVEngineClient::SubmitAnalogueInputs(int player, eQVInputContents contents, eQVDigitalJoystick set,
                                           eQVDigitalJoystick clear, int* values) {
    CRecordPin pin = PrepareInput(player);
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return;
    uint16_t controlsMask;
    {
        CritSectScope scope(&m_connectionsLock);
        controlsMask = record->m_inputSetup.controlsMask;
    }
    uint16_t out = static_cast<uint16_t>(1u << player);
    uint16_t buttons = 0;
    std::vector<int16_t> written;
    {
        CritSectScope scope(&m_inputStructuresLock);
        tInputData& data = m_aPlayerClientInfos[player];
        if (contents & QV_INPUT_ANALOGUE_BUTTONS) {
            uint16_t next = static_cast<uint16_t>((data.analogueButtons | set) & ~clear);
            if (next != data.analogueButtons) {
                data.analogueButtons = next;
                out |= QV_INPUT_ANALOGUE_BUTTONS;
            }
            buttons = next;
        }
        size_t next = 0;
        for (int i = 0; i < 6; ++i) {
            if (!(contents & (QV_INPUT_ANALOGUE0 << i)))
                continue;
            if (!values)
                break;
            int value = values[next++];
            bool relative = (controlsMask & g_aiAnaRelUsedMasks[i]) != 0;
            if (relative ? value == 0 : value == data.analogue[i])
                continue;
            data.analogue[i] = value;
            written.push_back(static_cast<int16_t>(value));
            out |= static_cast<uint16_t>(QV_INPUT_ANALOGUE0 << i);
        }
    }
    if (!(out & QV_INPUT_ANALOGUE_BUTTONS) && written.empty())
        return;
    SendInputPayload(record, QVBuildAnalogueInput(out, buttons, written));
}

void CQVEngineClient::SubmitKeyboardInput(int player, eQVKeyCode key, bool pressed) {
    CRecordPin pin = PrepareInput(player);
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return;
    if (key < 0 || key > 107)
        return;
    bool withIndex = QVPeerTakesInputIndex(PeerVersion(record));
    uint16_t index = withIndex ? GenerateInputPacketIndex(record) : 0;
    std::vector<unsigned char> payload = QVBuildKeyboardInput(player, key, pressed, withIndex, index);
    QVLogTiming(LOG_KEYPRESS_TRACE, "Input.Transmit : Player %d, Keyboard %04x\n", player,
                static_cast<unsigned>(key | (pressed ? QV_KEY_DOWN : 0)));
    tQVNetHeader header;
    header.packetType = QV_PACKET_INPUT;
    header.dataSize = static_cast<uint32_t>(payload.size());
    TransmitInputPacket(record, record->m_pConnection, &header, payload.data());
}

void CQVEngineClient::SubmitPauseSignal(int player, bool paused) {
    CRecordPin pin = PrepareInput(player);
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return;
    tQVPacketPauseControl p;
    p.player = static_cast<uint8_t>(player);
    p.pause = paused ? 1 : 0;
    std::vector<uint8_t> payload;
    QVWritePauseControl(p, payload);
    tQVNetHeader header;
    header.packetType = QV_PACKET_PAUSE_CONTROL;
    header.dataSize = static_cast<uint32_t>(payload.size());
    TransmitPacket(record, record->m_pConnection, QV_QUEUE_CONTROL, &header, payload.data());
}

void CQVEngineClient::SubmitPlayerDisconnected(int player) {
    if (!ValidPlayer(player))
        return;
    {
        CritSectScope scope(&m_inputStructuresLock);
        if (static_cast<size_t>(player) >= m_uPlayerClientInfoCount)
            return;
    }
    ResetPlayerClientInfoSlot(player);
    CRecordPin pin = PinFirstConnection();
    tEngineConnectInfo* record = pin.get();
    if (!record || !QVPeerTakesPlayerSlot(PeerVersion(record)))
        return;
    _tQVPacketLocalPlayerSlot slot;
    slot.status = 0;
    slot.slot = static_cast<uint8_t>(player);
    std::vector<uint8_t> payload;
    QVWriteLocalPlayerSlot(slot, payload);
    tQVNetHeader header;
    header.packetType = QV_PACKET_LOCAL_PLAYER_SLOT;
    header.dataSize = static_cast<uint32_t>(payload.size());
    TransmitPacket(record, record->m_pConnection, QV_QUEUE_CONTROL, &header, payload.data());
}

int CQVEngineClient::GetMaxPlayers() const { return static_cast<int>(m_uClientMaxPlayers.load()); }

void CQVEngineClient::SetFakeMaxPlayers(int players) { m_uClientMaxPlayers.store(players > 0 ? players : 0); }
