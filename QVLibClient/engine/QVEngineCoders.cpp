// Coder records of the engine: allocation and sharing per stream, links to
// connections, setup packets, release. Engine thread only.
#include "engine/QVEngine.h"

#include "coder/Coder.h"
#include "coder/DataBuffer.h"
#include "log/QVLog.h"
#include "osa/OSAMemory.h"
#include "transport/QVConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template <class T> void RemoveAll(std::list<T>& list, const T& value) { list.remove(value); }

} // namespace

tEngineConnectInfo* CQVEngine::FindConnectionInfoForCoders(const CQVConnection* connection) {
    // While the engine thread holds "CQVEngineConnections" around an unlink
    // (the lock is not re-entrant) the list is searched without it.
    return m_bConnectionsHeldForUnlink ? FindConnectionInfoLocked(connection) : FindConnectionInfo(connection);
}

CCoderInfo* CQVEngine::AllocateCoder(eCoderClasses coderClass, int stream, std::string method, bool* shared,
                                     uint64_t memoryLimit, bool* overBudget) {
    for (CCoderInfo& record : m_coders) {
        CCoder* coder = record.m_pCoder;
        if (!coder || coder->GetCoderClass() != coderClass || coder->GetStreamNo() != stream)
            continue;
        if (coder->SupportsAdaptiveBandwidth() || record.m_methodString != method)
            continue;
        coder->SetShared();
        if (shared)
            *shared = true;
        QVLogLine(INFO, "AllocateCoder: Re-using a coder as shared.");
        return &record;
    }

    CCoderInfo record;
    CCoder* coder = createCoder();
    if (!coder) {
        QVLogLine(ERROR, "AllocateCoder: (impossible?) new operator returned null.");
        return nullptr;
    }
    coder->SetCoderClass(coderClass);
    QVLogLine(IMPORTANT, "Setting up coder %s\n", method.c_str());
    bool setUp = false;
    bool exceeded = false;
    {
        // The method string sizes the coder's buffers: its setup allocates
        // within the budget or not at all.
        QVMemoryBudgetScope budget(memoryLimit);
        setUp = coder->Setup(method.c_str());
        exceeded = budget.Exceeded();
        record.m_uSetupBytes = budget.Charged();
    }
    if (overBudget)
        *overBudget = exceeded;
    if (exceeded) {
        // Refused even when a stage carried on past the missing buffer: it
        // would be half made.
        QVLogLine(ERROR, "AllocateCoder: Setup refused, its buffers need more than %llu bytes ('%s')",
                  static_cast<unsigned long long>(memoryLimit), method.c_str());
        delete coder;
        return nullptr;
    }
    if (!setUp) {
        QVLogLine(ERROR, "AllocateCoder: Setup failed (Bad method string? '%s') There will be no audio.",
                  method.c_str());
        delete coder;
        return nullptr;
    }
    record.m_pCoder = coder;
    record.m_methodString = method;
    record.m_reverseInstruction = coder->CreateReverseInstruction();

    const tQVAdaptiveBandwidthParameters adaptive = m_settings.AdaptiveBandwidth();
    coder->SetAdaptiveBandwidthParameters(adaptive.measurePeriod, adaptive.minIncreasePeriod,
                                          adaptive.packetLossThreshold);

    record.m_uFrameNumber = 0;
    record.m_uPacketSequence = 0;
    record.m_videoHeader = tQVPacketScreenHeader();
    record.m_audioHeader = tQVPacketAudioHeader();

    m_coders.push_front(record);
    CCoderInfo* stored = &m_coders.front();
    QVLogLine(INFO, "AllocateCoder: Coder inserted at %p.\n", static_cast<void*>(stored));
    return stored;
}

uint64_t CQVEngine::GetCoderSetupBytes() const {
    uint64_t bytes = 0;
    for (const CCoderInfo& record : m_coders)
        bytes += record.m_uSetupBytes;
    return bytes;
}

std::list<CCoderInfo>::iterator CQVEngine::FindCoderInfo(CCoder* coder) {
    return std::find_if(m_coders.begin(), m_coders.end(),
                        [coder](const CCoderInfo& record) { return record.m_pCoder == coder; });
}

bool CQVEngine::CheckCoderAvailable(CCoderInfo* record) {
    return std::any_of(m_coders.begin(), m_coders.end(), [record](const CCoderInfo& r) { return &r == record; });
}

bool CQVEngine::LinkCoderToConnection(CCoderInfo* record, tEngineConnectInfo* connection) {
    record->m_destinations.push_back(connection->m_pConnection);
    connection->m_outputCoders.push_back(record->m_pCoder);
    SendCoderSetupPacket(record, connection);
    return true;
}

bool CQVEngine::UnlinkCoderFromConnection(CCoderInfo* record, tEngineConnectInfo* connection, bool asOutput) {
    bool result = true;
    if (asOutput) {
        RemoveAll(record->m_destinations, connection->m_pConnection);
        RemoveAll(connection->m_outputCoders, record->m_pCoder);
    } else {
        const eCoderClasses cls = record->m_pCoder ? record->m_pCoder->GetCoderClass() : CODER_CLASS_NONE;
        if (cls == CODER_CLASS_VIDEO)
            RemoveAll(connection->m_videoCoders, record->m_pCoder);
        else if (cls == CODER_CLASS_AUDIO)
            RemoveAll(connection->m_audioCoders, record->m_pCoder);
        else
            result = false;
        RemoveAll(record->m_sources, connection->m_pConnection);
    }
    CheckCoderRefCount(record);
    return result;
}

void CQVEngine::CheckCoderRefCount(CCoderInfo* record) {
    if (!record || !CheckCoderAvailable(record))
        return;
    const bool hasInput =
        !record->m_upstreamCoders.empty() || !record->m_sources.empty() || !record->m_applications.empty();
    const bool hasOutput = !record->m_downstreamCoders.empty() || !record->m_destinations.empty();
    if (hasInput && hasOutput)
        return;

    CCoder* coder = record->m_pCoder;
    const eCoderClasses cls = coder ? coder->GetCoderClass() : CODER_CLASS_NONE;
    auto removeFromClassList = [cls, coder](std::list<CCoder*>& video, std::list<CCoder*>& audio) {
        if (cls == CODER_CLASS_VIDEO)
            RemoveAll(video, coder);
        else if (cls == CODER_CLASS_AUDIO)
            RemoveAll(audio, coder);
    };

    while (!record->m_applications.empty()) {
        auto app = m_applications.find(record->m_applications.front());
        if (app != m_applications.end())
            removeFromClassList(app->second.m_videoCoders, app->second.m_audioCoders);
        record->m_applications.pop_front();
    }
    while (!record->m_sources.empty()) {
        if (tEngineConnectInfo* source = FindConnectionInfoForCoders(record->m_sources.front()))
            removeFromClassList(source->m_videoCoders, source->m_audioCoders);
        record->m_sources.pop_front();
    }
    while (!record->m_destinations.empty()) {
        CQVConnection* destination = record->m_destinations.front();
        record->m_destinations.pop_front();
        if (tEngineConnectInfo* info = FindConnectionInfoForCoders(destination))
            RemoveAll(info->m_outputCoders, coder);
    }
    while (!record->m_downstreamCoders.empty()) {
        CCoder* downstream = record->m_downstreamCoders.front();
        auto other = FindCoderInfo(downstream);
        if (other == m_coders.end()) {
            record->m_downstreamCoders.pop_front();
            continue;
        }
        RemoveAll(record->m_downstreamCoders, downstream);
        RemoveAll(other->m_upstreamCoders, coder);
        CheckCoderRefCount(&*other);
    }
    ReleaseCoder(record);
}

void CQVEngine::ReleaseCoder(CCoderInfo* record) {
    if (!record)
        return;
    DumpCoderStats(record->m_pCoder);
    delete record->m_pCoder;
    record->m_pCoder = nullptr;
    for (auto it = m_coders.begin(); it != m_coders.end(); ++it) {
        if (&*it != record)
            continue;
        CritSectScope scope(&m_coderLock);
        m_coders.erase(it);
        break;
    }
}

bool CQVEngine::SendCoderSetupPacket(CCoderInfo* record, tEngineConnectInfo* connection) {
    CCoder* coder = record ? record->m_pCoder : nullptr;
    if (!coder || !connection)
        return false;
    const eCoderClasses cls = coder->GetCoderClass();
    if (cls != CODER_CLASS_VIDEO && cls != CODER_CLASS_AUDIO)
        return false;
    CDataBuffer* output = coder->GetOutput();
    if (!output)
        return false;

    std::vector<uint8_t> payload;
    tQVNetHeader header{};
    if (cls == CODER_CLASS_VIDEO) {
        if (output->GetBufferKind() != DATA_KIND_VIDEO)
            return false;
        const CVideoBufferInfo& info = static_cast<CVideoBuffer*>(output)->GetInfo();
        tQVPacketScreenHeader setup;
        setup.stream = static_cast<int16_t>(coder->GetStreamNo());
        setup.width = static_cast<int16_t>(info.fullWidth);
        setup.height = static_cast<int16_t>(info.fullHeight);
        if (!record->m_applications.empty()) {
            auto app = m_applications.find(record->m_applications.front());
            if (app != m_applications.end()) {
                const CINIdata& settings = app->second.m_settings;
                setup.aspect =
                    static_cast<float>(std::strtod(settings.GetValue("Display", "Aspect", "0.0").c_str(), nullptr));
                setup.frameRateNumerator =
                    static_cast<int32_t>(std::atol(settings.GetValue("Display", "FrameRateNumerator", "0").c_str()));
                setup.frameRateDenominator =
                    static_cast<int32_t>(std::atol(settings.GetValue("Display", "FrameRateDenominator", "0").c_str()));
            }
        }
        QVWriteVideoSetup(setup, record->m_reverseInstruction, payload);
        header.packetType = QV_PACKET_VIDEO_SETUP;
    } else {
        if (output->GetBufferKind() != DATA_KIND_AUDIO)
            return false;
        const CAudioBufferInfo& info = static_cast<CAudioBuffer*>(output)->GetInfo();
        tQVPacketAudioHeader setup;
        setup.stream = static_cast<int16_t>(coder->GetStreamNo());
        setup.channels = static_cast<uint8_t>(info.channels);
        setup.bitsPerSample = static_cast<uint8_t>(info.bitsPerSample);
        setup.sampleRate = static_cast<uint16_t>(info.samplesPerSecond);
        QVWriteAudioSetup(setup, record->m_reverseInstruction, payload);
        header.packetType = QV_PACKET_AUDIO_SETUP;
    }
    header.dataSize = static_cast<uint32_t>(payload.size());
    return TransmitPacket(connection, connection->m_pConnection, QV_QUEUE_CONTROL, &header, payload.data());
}

bool CQVEngine::GetTargetCodingMethod(CINIdata* settings, tEngineConnectInfo* connection, std::string& encodeVideo,
                                      std::string& decodeVideo, std::string& encodeAudio, std::string& decodeAudio) {
    if (!settings || !connection)
        return false;
    if (m_uOwnEntityType != QV_ENTITY_2 ||
        (connection->m_uEntityType != QV_ENTITY_SERVER && connection->m_uEntityType != QV_ENTITY_CLIENT))
        return false;
    const bool hq = connection->m_iStreamQuality != 0;
    encodeVideo = settings->GetValue("Coder", hq ? "EncodeVideoServerToClientHQ" : "EncodeVideoServerToClientLQ", "");
    decodeVideo = settings->GetValue("Coder", hq ? "DecodeVideoServerToClientHQ" : "DecodeVideoServerToClientLQ", "");
    encodeAudio = settings->GetValue("Coder", "EncodeAudioServerToClient", "");
    decodeAudio = settings->GetValue("Coder", "DecodeAudioServerToClient", "");
    return true;
}

void CQVEngine::DumpCoderStats(CCoder* coder) {
    if (!coder)
        return;
    const tQVCoderStatsDump dump = m_settings.CoderStatsDump(coder->GetCoderClass() == CODER_CLASS_VIDEO);
    if (!dump.Enabled())
        return;
    // The mode comes from the settings; "e" adds close-on-exec.
    FILE* file = std::fopen(dump.file.c_str(), (dump.mode + "e").c_str());
    std::list<std::string> lines;
    coder->GetStatisticsText(&lines);
    if (!file)
        return;
    for (const std::string& line : lines)
        std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}
