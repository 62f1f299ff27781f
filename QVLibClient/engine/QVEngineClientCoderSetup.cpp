// Engine client: a coder per announced stream from the video and audio
// setup packets. Engine thread. The replay of video packets that arrived
// before their setup joins with the video receive path.
#include "engine/QVEngineClient.h"

#include "coder/Coder.h"
#include "log/QVLog.h"

#include <algorithm>

// Replaces the coder of one stream on one connection and links the new one to it. Returns null on
// any refusal. A null "who" marks the audio caller: the missing connection and missing coder
// messages are then left out, while the range and budget errors are logged under the fallback
// name.
CCoderInfo* CQVEngineClient::SetupStreamCoder(CQVConnection* connection, eCoderClasses coderClass, int stream,
                                              const std::string& method, const char* who) {
    const char* name = who ? who : "ProcessReceiveAudioSetupPacket";
    // A coder no data packet can reach would only hold memory.
    if (stream < 0 || stream >= QV_STREAM_COUNT) {
        QVLogLine(ERROR, "%s : Stream number %d refused (data packets address 0 to %d)", name, stream,
                  QV_STREAM_COUNT - 1);
        return nullptr;
    }
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (!record) {
        if (who)
            QVLogLine(CRITICAL, "%s : Missing connection", who);
        return nullptr;
    }
    std::list<CCoder*>& streamCoders = coderClass == CODER_CLASS_VIDEO ? record->m_videoCoders : record->m_audioCoders;
    // The old coder goes first, so its bytes no longer weigh on the budget computed below. If the
    // new setup is then refused, the stream stays without the unlinked coder.
    for (CCoder* old : streamCoders) {
        if (!old || old->GetStreamNo() != stream)
            continue;
        auto oldRecord = FindCoderInfo(old);
        if (oldRecord != CoderListEnd())
            UnlinkCoderFromConnection(&*oldRecord, record, false);
        break; // the unlink changed the list
    }

    const uint64_t used = ConnectionCoderBytes(*record);
    // Clamped at 0, since the unsigned difference would wrap to an enormous allowance if usage
    // ever passed the limit.
    const uint64_t left = used < QV_MAX_CONNECTION_CODER_BYTES ? QV_MAX_CONNECTION_CODER_BYTES - used : 0;
    bool overBudget = false;
    CCoderInfo* info = AllocateCoder(coderClass, stream, method, nullptr, left, &overBudget);
    // Tested apart from the null result below, so that a setup that is too large can be told from
    // a method no coder fits.
    if (overBudget) {
        QVLogLine(ERROR,
                  "%s : Coder for stream %d refused: its setup needs more than the %llu bytes of coder memory the "
                  "connection has left (%llu in use, limit %llu)",
                  name, stream, static_cast<unsigned long long>(left), static_cast<unsigned long long>(used),
                  static_cast<unsigned long long>(QV_MAX_CONNECTION_CODER_BYTES));
        return nullptr;
    }
    if (!info || !info->m_pCoder) {
        if (who)
            QVLogLine(CRITICAL, "%s : No coder was available (%s)", who, method.c_str());
        return nullptr;
    }
    // Data packets find their coder by this number, so it must be set before the first one is
    // processed.
    info->m_pCoder->SetStreamNo(stream);
    // A shared record may already be linked to this connection.
    std::list<CCoder*>& classList =
        info->m_pCoder->GetCoderClass() == CODER_CLASS_VIDEO ? record->m_videoCoders : record->m_audioCoders;
    // Linked once only: a second entry would make ConnectionCoderBytes count the same coder twice.
    if (std::find(classList.begin(), classList.end(), info->m_pCoder) == classList.end())
        classList.push_back(info->m_pCoder);
    if (std::find(info->m_sources.begin(), info->m_sources.end(), connection) == info->m_sources.end())
        info->m_sources.push_back(connection);
    return info;
}

// Sums the setup bytes of the connection's coders of both classes. A coder without a record adds
// nothing, and one shared between connections counts in full for each connection that lists it.
uint64_t CQVEngineClient::ConnectionCoderBytes(const tEngineConnectInfo& record) {
    uint64_t bytes = 0;
    for (const std::list<CCoder*>* coders : {&record.m_videoCoders, &record.m_audioCoders})
        for (CCoder* coder : *coders) {
            auto info = FindCoderInfo(coder);
            if (info != CoderListEnd())
                bytes += info->m_uSetupBytes;
        }
    return bytes;
}

int CQVEngineClient::ProcessReceiveVideoSetupPacket(CQVConnection* connection, const tQVNetHeader*,
                                                    const tQVPacketScreenHeader* setup, const std::string& method) {
    if (!setup)
        return 0;
    // The size comes from the server and sizes the target's picture: checked
    // before anything is made.
    if (setup->width <= 0 || setup->height <= 0 || setup->width > QV_MAX_VIDEO_DIMENSION ||
        setup->height > QV_MAX_VIDEO_DIMENSION) {
        QVLogLine(ERROR, "ProcessReceiveVideoSetupPacket : Bad frame size %dx%d (1 to %d)",
                  static_cast<int>(setup->width), static_cast<int>(setup->height), QV_MAX_VIDEO_DIMENSION);
        return 0;
    }
    CCoderInfo* info =
        SetupStreamCoder(connection, CODER_CLASS_VIDEO, setup->stream, method, "ProcessReceiveVideoSetupPacket");
    if (!info)
        return 0;
    // Stored before the replay at the end, so that the early packets are processed against this
    // setup's header.
    info->m_videoHeader = *setup;
    {
        // The casts below cannot turn a negative size into a huge one, because both sizes were
        // checked to be at least 1.
        CritSectScope scope(&m_videoLock);
        if (m_pVideoTarget)
            m_pVideoTarget->SetFrameGeometry(static_cast<unsigned>(static_cast<int>(setup->width)),
                                             static_cast<unsigned>(static_cast<int>(setup->height)), setup->aspect);
    }
    // Last on purpose: the packets held back need the linked coder, its header and the target's
    // geometry in place.
    ReplayEarlyVideoPackets();
    return 1;
}

int CQVEngineClient::ProcessReceiveAudioSetupPacket(CQVConnection* connection, const tQVNetHeader*,
                                                    const tQVPacketAudioHeader* setup, const std::string& method) {
    // Counted before the null test, so a setup packet without a usable body still shows in the
    // received totals.
    ++m_uPacketsReceived;
    ++m_uPacketsReceivedSinceReset;
    if (!setup)
        return 0;
    CCoderInfo* info = SetupStreamCoder(connection, CODER_CLASS_AUDIO, setup->stream, method, nullptr);
    if (!info)
        return 0;
    info->m_audioHeader = *setup;
    return 1;
}
