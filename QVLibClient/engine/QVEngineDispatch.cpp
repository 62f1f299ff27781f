// Packet dispatch and the three send paths of the engine base.
#include "engine/QVEngine.h"

#include "log/QVLog.h"
#include "osa/OSAClock.h"
#include "transport/QVConnection.h"
#include "transport/rtp/RTPErrors.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Handlers slower than these are reported (nothing else happens).
constexpr uint32_t kSlowHandlerWarningMs = 32;
// Both limits are exclusive: 32 ms logs nothing extra, 33 ms gives a warning and 1001 ms an error.
constexpr uint32_t kSlowHandlerErrorMs = 1000;

// Coder output staging: a net header and up to 1416 payload bytes.
constexpr size_t kStagingSize = 1422;

// dataSize counts the payload alone. Code that needs the size on the wire adds QV_NET_HEADER_SIZE
// itself.
tQVNetHeader MakeHeader(uint16_t type, size_t size) {
    tQVNetHeader h;
    h.packetType = type;
    h.dataSize = static_cast<uint32_t>(size);
    return h;
}

// A fixed-size record that did not arrive whole: logged and dropped before
// any handler reads it.
int DropMalformed(const std::string& name, uint32_t size) {
    // The size is the one DispatchPacket worked out, so a packet without data is logged as 0 bytes
    // whatever its header announces.
    QVLogLine(ERROR, "ProcessReceivePacket: Dropping malformed packet : %s (%u bytes)", name.c_str(),
              static_cast<unsigned>(size));
    return 0;
}

} // namespace

// The type is signed, so a 16-bit header value with its top bit set is named by a negative number:
// 65535 ends in "-1".
std::string CQVEngine::GetPacketName(int16_t type) {
    if (const char* text = QVPacketLogText(type))
        return text;
    return "Unrecognised QVPacketType : " + std::to_string(type);
}

// Times one packet from start to finish around DispatchPacket and hands back the handler's result
// unchanged. The handler runs synchronously on the calling thread, so its time delays whatever
// that thread does next. A null header yields 0, while null data is allowed and judged per packet
// type.
int CQVEngine::ProcessReceivePacket(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* data,
                                    unsigned receiveTime) {
    if (!header)
        return 0;
    const uint32_t start = NowMS();
    const std::string name = GetPacketName(static_cast<int16_t>(header->packetType));
    // The number logged is the gap between receiveTime and now, that is, how long the packet
    // waited, not the receive time itself.
    QVLogLine(LOG_ENGINE_EVENTS, "ProcessReceivePacket: receive time: %8d Starting processing : %s",
              static_cast<int>(start - receiveTime), name.c_str());

    int r = DispatchPacket(connection, header, data, receiveTime, name);

    // Unsigned subtraction keeps the result right when the millisecond counter wraps between the
    // two readings.
    const uint32_t elapsed = NowMS() - start;
    QVLogLine(LOG_ENGINE_EVENTS, "ProcessReceivePacket: Finished processing : %s took %dms", name.c_str(),
              static_cast<int>(elapsed));
    // The higher limit is tested first; the other way round, every handler over 1000 ms would be
    // logged as a mere warning.
    if (elapsed > kSlowHandlerErrorMs)
        QVLogLine(ERROR, "ProcessReceivePacket: Took too long processing : %s (%dms)", name.c_str(),
                  static_cast<int>(elapsed));
    else if (elapsed > kSlowHandlerWarningMs)
        QVLogLine(WARNING, "ProcessReceivePacket: Took a long time processing : %s (%dms)", name.c_str(),
                  static_cast<int>(elapsed));
    return r;
}

// Chooses the handler by packet type. Fixed-layout packets are first parsed into a local struct
// and the handler gets a pointer to it, so a handler must not keep that pointer after it returns.
// A failed parse ends in DropMalformed and the handler is not called. The name serves only the
// drop message.
int CQVEngine::DispatchPacket(CQVConnection* connection, const tQVNetHeader* header, const unsigned char* data,
                              unsigned receiveTime, const std::string& name) {
    // Null data counts as zero bytes, so the size checks below do not trust the length in the
    // header when there is nothing behind it.
    const uint32_t size = data ? header->dataSize : 0;
    const int16_t type = static_cast<int16_t>(header->packetType);
    switch (type) {
    case QV_PACKET_ID: {
        tQVPacketID id;
        if (!QVParseID(data, size, id))
            return DropMalformed(name, size);
        return ProcessReceiveIdPacket(connection, header, &id);
    }
    case QV_PACKET_VIDEO_SETUP: {
        tQVPacketScreenHeader setup;
        std::string method;
        if (!QVParseVideoSetup(data, size, setup, method))
            return DropMalformed(name, size);
        return ProcessReceiveVideoSetupPacket(connection, header, &setup, method);
    }
    case QV_PACKET_AUDIO_SETUP: {
        tQVPacketAudioHeader setup;
        std::string method;
        if (!QVParseAudioSetup(data, size, setup, method))
            return DropMalformed(name, size);
        return ProcessReceiveAudioSetupPacket(connection, header, &setup, method);
    }
    // Video and audio share one header layout, so they are parsed together and part only at the
    // choice of handler.
    case QV_PACKET_VIDEO:
    case QV_PACKET_AUDIO: {
        tQVPacketAVdataHeader av;
        if (!QVParseAVdataHeader(data, size, av))
            return DropMalformed(name, size);
        // The coded bytes start where the parsed header ends. Their length is not passed on; it is
        // header->dataSize less av.HeaderSize().
        const unsigned char* coded = data + av.HeaderSize();
        return type == QV_PACKET_VIDEO ? ProcessReceiveVideoPacket(connection, header, &av, coded, receiveTime)
                                       : ProcessReceiveAudioPacket(connection, header, &av, coded, receiveTime);
    }
    // These handlers receive the raw bytes with no size check here. ProcessReceiveInputSetupPacket
    // compares the size itself and returns 0 on a mismatch, without the malformed-packet message.
    case QV_PACKET_INPUT_SETUP: return ProcessReceiveInputSetupPacket(connection, header, data);
    case QV_PACKET_INPUT: return ProcessReceiveInputPacket(connection, header, data, receiveTime);
    case QV_PACKET_PING_REPLY: {
        tQVPacketPing reply;
        if (!QVParsePing(data, size, reply))
            return DropMalformed(name, size);
        return ProcessReceivePingReply(connection, header, &reply, receiveTime);
    }
    // Accepted and ignored on purpose of the case itself: without it the type would fall to the
    // default and be logged as unknown.
    case QV_PACKET_PACKET_LOST: return 0;
    case QV_PACKET_HELLO_RTP: {
        tQVPacketHelloRTP hello;
        if (!QVParseHelloRTP(data, size, hello))
            return DropMalformed(name, size);
        return ProcessReceiveHelloRTPPacket(connection, header, &hello);
    }
    case QV_PACKET_GAME_EVENT: {
        tQVPacketGameEvent event;
        if (!QVParseGameEvent(data, size, event))
            return DropMalformed(name, size);
        return ProcessReceiveGameEvent(connection, header, &event);
    }
    case QV_PACKET_PAUSE_CONTROL: {
        tQVPacketPauseControl pause;
        if (!QVParsePauseControl(data, size, pause))
            return DropMalformed(name, size);
        return ProcessReceivePauseControl(connection, header, &pause);
    }
    case QV_PACKET_DATA_DISPLAY_SETUP: {
        tQVPacketDataDisplaySetup setup;
        if (!QVParseDataDisplaySetup(data, size, setup))
            return DropMalformed(name, size);
        return ProcessReceiveDataDisplaySetup(connection, header, &setup);
    }
    case QV_PACKET_CLIENTSTATS: return ProcessReceiveClientStats(connection, header, data);
    // Only the fixed leading part is checked, since the handler takes the raw bytes; whatever
    // follows that part is for the handler to bound by header->dataSize.
    case QV_PACKET_DATA_DISPLAY_UPDATE:
        if (size < tQVPacketDataDisplayUpdate::kHeaderSize)
            return DropMalformed(name, size);
        return ProcessReceiveDataDisplayUpdate(connection, header, data);
    case QV_PACKET_FRAME_REPORT: {
        _tQVPacketFrameReport report;
        if (!QVParseFrameReport(data, size, report))
            return DropMalformed(name, size);
        return ProcessReceiveFrameReport(connection, header, &report);
    }
    case QV_PACKET_INPUT_HISTORY: return ProcessReceiveInputHistoryPacket(connection, header, data, receiveTime);
    case QV_PACKET_SAVE: {
        _tQVPacketSave save;
        if (!QVParseSave(data, size, save))
            return DropMalformed(name, size);
        return ProcessReceiveSave(connection, header, &save);
    }
    case QV_PACKET_PAUSE_CONFIRM: {
        _tQVPacketPauseConfirm confirm;
        if (!QVParsePauseConfirm(data, size, confirm))
            return DropMalformed(name, size);
        return ProcessReceivePauseConfirm(connection, header, &confirm);
    }
    case QV_PACKET_FRAME_DEBUG_INFO: return ProcessReceiveFrameDebugInfoPacket(connection, header, data);
    case QV_PACKET_LOCAL_PLAYER_SLOT: {
        _tQVPacketLocalPlayerSlot slot;
        if (!QVParseLocalPlayerSlot(data, size, slot))
            return DropMalformed(name, size);
        return ProcessReceiveLocalPlayerSlot(connection, header, &slot);
    }
    case QV_PACKET_SAVE_RESPONSE: {
        _tQVPacketSaveResponse response;
        if (!QVParseSaveResponse(data, size, response))
            return DropMalformed(name, size);
        return ProcessReceiveSaveResponse(connection, header, &response);
    }
    default:
        // 0, 8 (ping requests are answered on the network thread), negative
        // and anything above 23.
        QVLogLine(ERROR, "ProcessReceivePacket: Unknown packet type %d ", static_cast<int>(type));
        return 0;
    }
}

// Sends one packet on the given queue, counts its bytes on the connection's record and lets a due
// ping request ride along. With a record, connection may be null and is taken from the record; the
// caller must then keep the record alive for the whole call. Without one, the record is looked up
// by connection. False means no header, no connection or a failed send.
bool CQVEngine::TransmitPacket(tEngineConnectInfo* record, CQVConnection* connection, int queue,
                               const tQVNetHeader* header, const unsigned char* data) {
    if (!header)
        return false;

    // The ping check comes last: asking stamps the record when a ping is due.
    const bool mayPiggyBack =
        header->dataSize <= QV_PIGGYBACK_MAX_DATA_SIZE && header->packetType != QV_PACKET_PING_REQ;
    // Stays false when account does not reach the ping check, so such a packet goes out alone.
    bool pingDue = false;
    auto account = [&](tEngineConnectInfo& r) {
        if (!connection)
            connection = r.m_pConnection;
        if (!connection)
            return;
        // The short circuit matters: a packet that cannot carry a ping must not ask, or the stamp
        // would be spent and the due ping would not be sent.
        pingDue = mayPiggyBack && r.CheckPingDue(NowMS());
        const size_t bytes =
            header->dataSize + QV_NET_HEADER_SIZE + (pingDue ? QV_NET_HEADER_SIZE + tQVPacketPing::kSize : 0);
        // The count is payload plus net header, and with a ping a second net header plus the ping
        // body. It is added before the send, so a send that fails is counted too.
        r.m_bytesOut.AddBytes(static_cast<int>(bytes));
    };
    if (record)
        account(*record);
    else
        // Without a record the caller may be a network or input thread: the
        // record is used only while the lock keeps the engine thread from
        // erasing it.
        WithConnectionInfo(connection, account);
    if (!connection)
        return false;

    // The ping request goes ahead of the packet, both in one TransmitPackets call. The list holds
    // pointers to pingHeader and pingPayload, which live only until this block returns.
    if (pingDue) {
        tQVNetHeader pingHeader{};
        tQVPacketPing ping;
        PreparePingRequest(&pingHeader, &ping);
        std::vector<uint8_t> pingPayload;
        QVWritePing(ping, pingPayload);
        std::list<PacketDetails> frames;
        frames.push_back({&pingHeader, pingPayload.data()});
        frames.push_back({header, data});
        return connection->TransmitPackets(queue, frames);
    }
    return connection->TransmitPacket(queue, header, data);
}

// Reports no route and leaves the route argument untouched, so where this implementation is the
// one called, SendOutputPacketImmediate logs its error and returns false.
bool CQVEngine::GetCoderOutputRoute(CCoder*, tCoderOutputRoute&) { return false; }

// A null buffer and a coder without a route end in the same log message and the same false.
bool CQVEngine::SendOutputPacketImmediate(CCoder* coder, CDataBuffer* buffer) {
    tCoderOutputRoute route;
    if (!buffer || !GetCoderOutputRoute(coder, route)) {
        QVLogLine(ERROR, "SendOutputPacketImmediate(): Missing coder!");
        return false;
    }
    return SendOutputPacketToRoute(route, buffer);
}

// Builds the frame once, then sends it to each destination over RTP or TCP as that connection's
// record allows. One failure makes the result false but does not stop the remaining destinations.
// Destinations that are skipped do not count as failures, so an empty route returns true.
bool CQVEngine::SendOutputPacketToRoute(const tCoderOutputRoute& route, CDataBuffer* buffer) {
    // Engine thread only.
    static std::array<unsigned char, kStagingSize> staging;
    const bool video = route.coderClass != CODER_CLASS_AUDIO;
    const size_t dataSize = buffer->GetDataSize();
    const tQVNetHeader header = MakeHeader(video ? QV_PACKET_VIDEO : QV_PACKET_AUDIO, dataSize);
    // Includes the net header, and is the figure both transport limits below are compared with.
    const long frameSize = static_cast<long>(dataSize + QV_NET_HEADER_SIZE);

    // Clears what the previous frame left behind, as the buffer is static.
    staging.fill(0);
    QVNetHeaderEncode(header, staging.data());
    // With a 6-byte net header, 1416 payload bytes just fit and 1417 are not copied. The RTP send
    // reads frameSize bytes from staging, so QV_RTP_MAX_PACKET_SIZE must not exceed kStagingSize.
    // The TCP path reads from buffer instead and does not depend on this copy.
    if (dataSize <= kStagingSize - QV_NET_HEADER_SIZE && dataSize)
        std::memcpy(staging.data() + QV_NET_HEADER_SIZE, buffer->GetData(), dataSize);
    tQVPacketAVdataHeader av;
    // The parsed header only feeds the log lines and the timestamp decision; the bytes sent are
    // not changed by it.
    QVParseAVdataHeader(buffer->GetData(), dataSize, av);

    bool result = true;
    for (CQVConnection* destination : route.destinations) {
        // A route may still name a connection whose record is gone; it is passed over silently.
        tEngineConnectInfo* record = FindConnectionInfo(destination);
        if (!record)
            continue;
        // The value 1 turns this output off for the peer. The skip comes before the counter at the
        // end of the loop, so a peer with the output off does not advance it.
        if (record->m_aiOutputOff[route.coderClass == CODER_CLASS_VIDEO ? 0 : 1] == 1)
            continue;

        CIRTPSession* session = GetRTPSession(record);
        // The branch uses session without a further check, so it relies on RTPAllowed to return
        // true only when there is one.
        if (record->RTPAllowed(session)) {
            if (video)
                QVLogTiming(LOG_SHOW_OUTPUT_PACKETS, "Sending RTP packet for frame %d (%d bytes)", av.frameNumber,
                            static_cast<int>(dataSize));
            if (frameSize > static_cast<long>(QV_RTP_MAX_PACKET_SIZE)) {
                result = false;
                QVLogLine(ERROR, "Output RTP packet too large (%ld>%d)", frameSize,
                          static_cast<int>(QV_RTP_MAX_PACKET_SIZE));
            } else {
                // Zero keeps the later packets of a frame on the same RTP timestamp as its first.
                uint32_t increment = 0;
                // The RTP timestamp (90 per ms) moves on at each frame's first packet and at a reset.
                if (av.flags < 0x200 || av.ResetFlag()) {
                    const uint32_t now = NowMS();
                    // A first packet 16 ms after the last check moves the timestamp by 90 * 16 =
                    // 1440. Storing now right afterwards makes the next step count from here, so
                    // no interval is counted twice.
                    increment = 90u * (now - session->GetLastTimeIncrementCheck());
                    session->UpdateLastTimeIncrementCheck(now);
                }
                int r = session->SendSinglePacket(staging.data(), static_cast<size_t>(frameSize), QV_RTP_PAYLOAD_TYPE,
                                                  false, increment);
                if (r < 0) {
                    QVLogLine(ERROR, "%s", qvrtp::RTPGetErrorString(r).c_str());
                    result = false;
                }
            }
        } else {
            QVLogLine(LOG_RTP_HANDSHAKE_DEBUG,
                      "Still on TCP: iRTPPacketWaitCounter=%d, m_iTCPPackets=%d, have handshake=%c",
                      static_cast<int>(record->iRTPPacketWaitCounter), static_cast<int>(record->m_iTCPPackets),
                      record->m_bHaveHandshake ? 'Y' : 'N');
            if (frameSize > static_cast<long>(QV_TCP_MAX_DATA_SIZE)) {
                result = false;
                QVLogLine(ERROR, "Output TCP packet too large (%ld>%d)", frameSize,
                          static_cast<int>(QV_TCP_MAX_DATA_SIZE));
            } else {
                if (video)
                    QVLogTiming(LOG_SHOW_OUTPUT_PACKETS, "Sending TCP data packet for frame %d (%d bytes)",
                                av.frameNumber, static_cast<int>(dataSize));
                // Passing the record lets TransmitPacket count the bytes and add a due ping
                // without a lookup under the lock.
                if (!TransmitPacket(record, destination, QV_QUEUE_CODER_OUTPUT, &header, buffer->GetData()))
                    result = false;
            }
        }
        // Counts each frame handled for this destination on either transport, including frames
        // that were too large or failed to send.
        ++record->iRTPPacketWaitCounter;
    }
    return result;
}

// Demands the exact packet size, so the parse below has all its bytes. Returns 1 only when the
// setup was stored and OnInputSetup accepted it; a bad size, missing data or an unknown connection
// gives 0.
int CQVEngine::ProcessReceiveInputSetupPacket(CQVConnection* connection, const tQVNetHeader* header,
                                              const unsigned char* data) {
    if (!header || header->dataSize != tQVPacketInputSetup::kSize || !data)
        return 0;
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (!record) {
        QVLogLine(ERROR, "Receive input setup packet, but I can't find the connection");
        return 0;
    }
    tQVPacketInputSetup setup;
    QVParseInputSetup(data, header->dataSize, setup);
    {
        // The input thread reads the record's controls mask under this lock.
        CritSectScope scope(&m_connectionsLock);
        record->m_inputSetup = setup;
    }
    // Called after the lock is released and with the local copy, so the callback does not hold up
    // the input thread.
    return OnInputSetup(setup) ? 1 : 0;
}

// Works on the record directly, so the caller must make sure it is not erased during the call.
// False means a null argument or a failed send.
bool CQVEngine::SendInputSetupPacket(const tQVPacketInputSetup* setup, tEngineConnectInfo* record) {
    if (!setup || !record)
        return false;
    std::vector<uint8_t> payload;
    QVWriteInputSetup(*setup, payload);
    tQVNetHeader header = MakeHeader(QV_PACKET_INPUT_SETUP, payload.size());
    return TransmitPacket(record, record->m_pConnection, QV_QUEUE_CONTROL, &header, payload.data());
}

// Packs a two-state input into a counter: the low bit is the state, and each change adds one. From
// 4, true makes it 5 and returns true; a second true finds the bit already set and returns false;
// false then makes it 6. With invert the states swap, so true wants an even counter.
bool CQVEngine::WriteInputWithTransition(bool value, int& counter, bool invert) {
    const int wanted = (value != invert) ? 1 : 0;
    if ((counter & 1) == wanted)
        return false;
    ++counter;
    return true;
}
