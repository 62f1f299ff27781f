// Engine client: video packets in, frames assembled in the stream's coder
// record, submitted to the decoder when complete (or when the next frame
// starts), lost packets counted, frame reports sent, pictures handed to the
// display target. Engine thread, except AddReceivedVideoPacket (RTP thread).
#include "engine/QVEngineClient.h"

#include "coder/Coder.h"
#include "engine/FrameNumbers.h"
#include "log/QVLog.h"
#include "log/QVLogRepeatLimit.h"
#include "osa/OSAClock.h"
#include "osa/OSARollingDiff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {
uint16_t SequenceOf(const tQVPacketAVdataHeader& h) { return static_cast<uint16_t>(h.flags >> 9); }
} // namespace

CCoderInfo* CQVEngineClient::FindVideoConnectionCoderInfo(CQVConnection* connection, unsigned short stream) {
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (!record)
        return nullptr;
    for (CCoder* coder : record->m_videoCoders) {
        if (!coder || coder->GetStreamNo() != static_cast<int32_t>(stream))
            continue;
        auto it = FindCoderInfo(coder);
        if (it != CoderListEnd())
            return &*it;
    }
    return nullptr;
}

CCoderInfo* CQVEngineClient::FindFirstCoder(eCoderClasses coderClass) {
    CCoder* first = nullptr;
    {
        CritSectScope scope(&m_connectionsLock);
        if (!m_connections.empty()) {
            const tEngineConnectInfo& record = m_connections.front();
            const std::list<CCoder*>& coders =
                coderClass == CODER_CLASS_VIDEO ? record.m_videoCoders : record.m_audioCoders;
            if (coderClass == CODER_CLASS_VIDEO || coderClass == CODER_CLASS_AUDIO)
                if (!coders.empty())
                    first = coders.front();
        }
    }
    if (first) {
        auto it = FindCoderInfo(first);
        if (it != CoderListEnd())
            return &*it;
    }
    return coderClass == CODER_CLASS_VIDEO ? m_pFakeVideoCoder : nullptr;
}

void CQVEngineClient::ReportCorruptFrame(unsigned short frame) {
    if (GetConnectionCount() == 0) {
        QVLOG_LINE_LIMITED(WARNING, "Cannot send frame report: No connection info");
        return;
    }
    m_rtpSession.ReportCorruptFrame(frame);
}

void CQVEngineClient::ReportValidFrame(unsigned short frame) {
    if (GetConnectionCount() == 0) {
        QVLOG_LINE_LIMITED(WARNING, "Cannot send frame report: No connection info");
        return;
    }
    m_rtpSession.ReportValidFrame(frame);
}

int CQVEngineClient::ProcessReceiveVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                               const tQVPacketAVdataHeader* av, const void* data,
                                               unsigned receiveTime) {
    size_t size = 0;
    if (header && av && header->dataSize >= av->HeaderSize())
        size = header->dataSize - av->HeaderSize();
    return ProcessReceiveVideoPacketDetails(connection, av, data, size, receiveTime);
}

int CQVEngineClient::AddReceivedVideoPacket(CQVConnection* connection, const tQVNetHeader* header,
                                            const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime) {
    if (!header || !av || header->dataSize < av->HeaderSize() || (!data && header->dataSize > av->HeaderSize()))
        return false;
    // The command owns the A/V header and the coded bytes, as the dispatcher
    // reads them from a TCP frame.
    std::vector<uint8_t> payload;
    QVWriteAVdataHeader(*av, payload);
    const size_t coded = header->dataSize - av->HeaderSize();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (coded)
        payload.insert(payload.end(), bytes, bytes + coded);
    tQVNetHeader copy = *header;
    copy.dataSize = static_cast<uint32_t>(payload.size());
    QVLogTiming(LOG_THREAD_BLOCKERS, "AddAVPacket: Adding item to queue");
    AppendCommand(CQVEngineCmd::MakeReceivedPacket(connection, copy, payload.data(), receiveTime));
    QVLogTiming(LOG_THREAD_BLOCKERS, "AddAVPacket: Added item to queue");
    return true;
}

int CQVEngineClient::ProcessReceiveVideoPacketDetails(CQVConnection* connection, const tQVPacketAVdataHeader* header,
                                                      const void* data, size_t size, unsigned receiveTime) {
    if (!header || (!data && size > 0)) {
        QVLogLine(ERROR, "Video Decoder: Passed a null pointer in header or data");
        return 1;
    }
    {
        CritSectScope scope(&m_videoLock);
        if (!m_pVideoTarget) {
            QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Video Decoder: Video frame arrived, but no target");
            return 1;
        }
    }
    ++m_uPacketsReceived;
    ++m_uPacketsReceivedSinceReset;

    const tQVPacketAVdataHeader& h = *header;
    const uint16_t f = h.frameNumber;
    CCoderInfo* r = FindVideoConnectionCoderInfo(connection, static_cast<unsigned short>(h.Stream()));
    if (!r) {
        QVLogLine(INFO,
                  "Video Decoder: Video data arrived, but no video setup. Storing it in case it should arrive soon. "
                  "Already got %d frames buffered.",
                  static_cast<int>(m_video.earlyPackets.size()));
        if (m_video.earlyPackets.size() >= QV_MAX_EARLY_VIDEO_PACKETS) {
            QVLOG_LINE_LIMITED(WARNING,
                               "Video Decoder: early video store full (%d packets), packet of frame %d dropped",
                               static_cast<int>(m_video.earlyPackets.size()), static_cast<int>(f));
            return 1;
        }
        tQVEarlyVideoPacket early;
        early.connection = connection;
        early.header = h;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        if (size)
            early.data.assign(bytes, bytes + size);
        early.receiveTime = receiveTime;
        m_video.earlyPackets.push_back(std::move(early));
        return 1;
    }

    const uint16_t g = r->m_uFrameNumber;
    if (f < g && !FrameNumberProbablyWrapped(g, f)) {
        QVLogLine(INFO, "Video decoder: Old packet received");
        return 1;
    }

    if (m_video.frameTiming.RecordFramePacketArrival(f, receiveTime, OSA_ReadAccurateMillisecondTimer())) {
        std::set<uint16_t> inputs;
        {
            CritSectScope scope(&m_reportingLock);
            if (m_pReportingTarget)
                m_pReportingTarget->ReadInputIndexes(f, inputs);
        }
        const uint32_t now = OSA_ReadAccurateMillisecondTimer();
        for (uint16_t index : inputs)
            m_video.inputTiming.recordEventTime(index, FRAME_RECEIVED, now);
    }

    const int s = SequenceOf(h);
    if (s != 0)
        QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Video Decoder: frame received - %d.%d. We're on %d.%d",
                  static_cast<int>(f), s, static_cast<int>(g), static_cast<int>(r->m_uPacketSequence));
    else
        QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Video Decoder: frame received (frame no. %d) - %d.%d. We're on %d.%d",
                  static_cast<int>(f), static_cast<int>(f), 0, static_cast<int>(g),
                  static_cast<int>(r->m_uPacketSequence));

    const bool newFrame = f > g || r->m_uPacketCount == 0 || static_cast<int>(f) < static_cast<int>(g) - 1000;
    if (newFrame) {
        // Frame 0 is never sent: g == 0 is a stream that has no frame yet, whose
        // first frame number says nothing about packets lost before it.
        if (g != 0 && f != NextFrameNumber(g)) {
            int64_t k = 0;
            if (f > g)
                k = static_cast<int64_t>(f) - g - 1;
            else if (FrameNumberProbablyWrapped(g, f))
                k = GetFrameDifference(NextFrameNumber(g), f); // skipped across 65535 -> 1
            if (k > 0) {
                m_uPacketsLost += static_cast<uint32_t>(5 * k);
                m_uPacketsLostSinceReset += static_cast<uint32_t>(5 * k);
            } else {
                QVLogLine(ERROR, "Negative packet loss requested - can happen if a very old frame turns up");
            }
        }
        QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Video Decoder: Sending frame and resetting to next frame");
        sendBufferedFrameAndSetupNext(r, h, receiveTime);
    }
    if (newFrame || f == g) {
        bufferPacket(r, h, data, size);
        FlushVideoCoder(r, f);
        return 0;
    }
    return 1;
}

void CQVEngineClient::bufferPacket(CCoderInfo* r, const tQVPacketAVdataHeader& h, const void* data, size_t size) {
    const uint16_t f = h.frameNumber;
    const uint16_t sequence = SequenceOf(h);
    {
        CritSectScope scope(&m_coderLock);
        const uint16_t last = r->m_uBufferedFrame;
        if (r->m_bFrameSubmitted && !(f > last) && !FrameNumberProbablyWrapped(last, f)) {
            QVLogLine(LOG_ENGINE_EVENTS, "Packet from already supplied frame delivered, so discarded");
            return;
        }
        for (CVideoBuffer* packet : r->m_outputPackets) {
            if (packet && packet->GetFrameNumber() == sequence) {
                QVLogLine(LOG_ENGINE_EVENTS, "Packet with duplicate sequence number discarded");
                return;
            }
        }
    }
    if (m_spareVideoBuffer.GetInfo().dataFormat != VIDEO_FORMAT_CODED) {
        // Setup makes the spare buffer; a handler driven before it makes its own.
        CVideoBufferInfo coded;
        coded.decodedFormat = VIDEO_FORMAT_CODED;
        coded.dataFormat = VIDEO_FORMAT_CODED;
        m_spareVideoBuffer.Create(&coded, 2000);
    }
    if (!m_spareVideoBuffer.OverwriteFromData(static_cast<const uint8_t*>(data), size, (h.flags & 0x0002) != 0))
        return;
    m_spareVideoBuffer.SetFrameNumber(sequence);
    // The owned copy, in a spare of an earlier frame when there is one, with
    // room for the largest packet seen: steady streaming allocates nothing.
    std::unique_ptr<CVideoBuffer> owned;
    if (!m_video.sparePackets.empty()) {
        owned = std::move(m_video.sparePackets.back());
        m_video.sparePackets.pop_back();
    } else {
        owned = std::make_unique<CVideoBuffer>();
    }
    owned->GetInfo() = m_spareVideoBuffer.GetInfo();
    if (!owned->CheckAlloc(m_spareVideoBuffer.GetAllocatedSize()) || !owned->CopyDataOnly(&m_spareVideoBuffer)) {
        QVLogLine(ERROR, "Video Decoder: could not copy packet %d.%d", static_cast<int>(f), static_cast<int>(sequence));
        return;
    }
    CVideoBuffer* copy = owned.release();
    {
        CritSectScope scope(&m_coderLock);
        r->m_outputPackets.push_back(copy);
    }
    r->m_uPacketSequence = sequence;
}

void CQVEngineClient::sendBufferedFrameAndSetupNext(CCoderInfo* r, const tQVPacketAVdataHeader& h, unsigned t) {
    sendBufferedFrame(r, SEND_FRAME_ANY);
    const uint16_t g = r->m_uFrameNumber;
    if (h.HasPacketCount()) {
        r->m_lastAVHeader = h;
    } else {
        // Without a count on the wire the previous count stays.
        const uint16_t count = r->m_lastAVHeader.packetCount;
        r->m_lastAVHeader = h;
        r->m_lastAVHeader.packetCount = count;
    }
    if (FrameNumberProbablyWrapped(g, h.frameNumber)) {
        QVLogLine(IMPORTANT, "Video frame number wrap. Was %d now %d", static_cast<int>(g),
                  static_cast<int>(h.frameNumber));
        r->m_uFPSReferenceOffset = static_cast<uint16_t>(~r->m_uFPSReferenceFrame);
        r->m_uFPSReferenceFrame = 0;
    }
    r->m_uFrameNumber = h.frameNumber;
    r->m_uPacketSequence = SequenceOf(h);
    r->m_uPacketCount = r->m_lastAVHeader.packetCount;
    if (r->m_pCoder) {
        r->m_pCoder->SetFrameNo(h.frameNumber);
        r->m_pCoder->SetFrameTimestamp(h.timestamp);
    }
    const uint32_t d1 = static_cast<uint32_t>(std::abs(RollingDiff(h.timestamp, r->m_uLastAVTimestamp)));
    r->m_uLastAVTimestamp = h.timestamp;
    if (d1 <= 99)
        r->m_timestampDeltas.AddRollingSample(d1);
    const uint32_t d2 = static_cast<uint32_t>(std::abs(RollingDiff(static_cast<uint32_t>(t), r->m_uLastArrivalTime)));
    r->m_uLastArrivalTime = t;
    if (d2 <= 149)
        r->m_arrivalDeltas.AddRollingSample(d2);
    if (r->m_pCoder)
        r->m_pCoder->SetFrameTimes(t, t);
}

bool CQVEngineClient::sendBufferedFrame(CCoderInfo* r, int condition) {
    {
        CritSectScope scope(&m_coderLock);
        const size_t buffered = r->m_outputPackets.size();
        if (condition == SEND_FRAME_COMPLETE && buffered != r->m_uPacketCount) {
            QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Partial frame not flushed");
            return false;
        }
        if (condition != SEND_FRAME_ANY && condition != SEND_FRAME_COMPLETE) {
            QVLogLine(ERROR, "sendBufferedFrame does not understand passed condition (%d)", condition);
            return false;
        }
        if (buffered == 0)
            return false;
    }
    submitBufferedFrame(r);
    if (GetConnectionCount() == 0) {
        QVLOG_LINE_LIMITED(WARNING, "Cannot send frame report: No connection info");
    } else if (m_rtpSession.IsReceivingData()) {
        m_rtpSession.SendErrorReport(static_cast<uint16_t>(r->m_pCoder ? r->m_pCoder->GetStreamNo() : 0));
    }
    return true;
}

eCoderResult CQVEngineClient::submitPacket(CCoder* coder, const tQVPacketAVdataHeader& a, CVideoBuffer* buffer) {
    const eCoderResult result =
        coder->Code(static_cast<int>((a.flags >> 6) & 7), buffer, static_cast<eCodeFlags>(a.flags & 4));
    if (result == CR_ERROR || result == CR_CORRUPTION || result == CR_DROPPED)
        ReportCorruptFrame(a.frameNumber);
    else if (result == CR_READY)
        ReportValidFrame(a.frameNumber);
    return result;
}

void CQVEngineClient::submitBufferedFrame(CCoderInfo* r) {
    std::list<CVideoBuffer*> taken;
    tQVPacketAVdataHeader a;
    {
        CritSectScope scope(&m_coderLock);
        taken = r->m_outputPackets.TakeAll();
        a = r->m_lastAVHeader;
        r->m_uBufferedFrame = a.frameNumber;
        r->m_bFrameSubmitted = true;
    }
    std::vector<CVideoBuffer*> packets(taken.begin(), taken.end());
    // The copies go back to the spares for the next frames' packets.
    auto deletePackets = [this, &packets]() {
        for (CVideoBuffer* p : packets) {
            if (m_video.sparePackets.size() < QV_MAX_SPARE_VIDEO_PACKETS)
                m_video.sparePackets.emplace_back(p);
            else
                delete p;
        }
        packets.clear();
    };

    m_video.frameTiming.RecordEventTime(a.frameNumber, FRAME_READY_TO_SUBMIT, OSA_ReadMillisecondTimer());
    QVLogTiming(LOG_VIDEO_DECODER_LONGWINDED, "submitBufferedFrame: Frame Arrived for decoding");
    ++m_uFramesSubmitted;

    std::stable_sort(packets.begin(), packets.end(), [](const CVideoBuffer* x, const CVideoBuffer* y) {
        return x->GetFrameNumber() < y->GetFrameNumber();
    });
    for (size_t i = 1; i < packets.size();) {
        if (packets[i]->GetFrameNumber() == packets[i - 1]->GetFrameNumber()) {
            delete packets[i];
            packets.erase(packets.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    CCoder* coder = r->m_pCoder;
    if (!coder) {
        deletePackets();
        return;
    }
    const int m = static_cast<int>(packets.size());
    if (a.HasPacketCount()) {
        const int c = a.packetCount;
        if (m != c) {
            QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Sending partial frame (packets missing)");
            if (c - m > 0) {
                m_uPacketsLost += static_cast<uint32_t>(c - m);
                m_uPacketsLostSinceReset += static_cast<uint32_t>(c - m);
            } else {
                QVLogLine(ERROR, "Negative packet loss requested - can happen if a very old frame turns up");
            }
            ReportCorruptFrame(a.frameNumber);
        }
        if (!coder->SupportsTruncatedFrames() && (packets.empty() || packets.back()->GetFrameNumber() != c - 1)) {
            QVLogLine(WARNING, "Corrupt frame %d: Missing final packet got %d of %d", static_cast<int>(a.frameNumber),
                      m, c);
            deletePackets();
            return;
        }
    }

    if (coder->SupportsCombinedPackets() && !packets.empty()) {
        size_t total = 0;
        for (const CVideoBuffer* p : packets)
            total += p->GetDataSize();
        CVideoBuffer& combined = m_video.combinedFrame;
        combined.GetInfo() = packets.front()->GetInfo();
        if (combined.CheckAlloc(total)) {
            size_t at = 0;
            for (const CVideoBuffer* p : packets) {
                if (p->GetDataSize())
                    std::memcpy(combined.GetData() + at, p->GetData(), p->GetDataSize());
                at += p->GetDataSize();
            }
            combined.SetDataSize(total);
            QVLogLine(LOG_VIDEO_DECODER_SUMMARY,
                      "Frame %4d being pushed to decoder. Total packets %2d vs %2d arrived. bytes to decode %5d bytes",
                      static_cast<int>(a.frameNumber), static_cast<int>(a.packetCount), m, static_cast<int>(total));
            combined.SetFrameNumber(a.frameNumber);
            submitPacket(coder, a, &combined);
        } else {
            QVLogLine(ERROR, "Video Decoder: no room for a frame of %d bytes", static_cast<int>(total));
        }
    } else {
        for (CVideoBuffer* p : packets) {
            p->SetFrameNumber(a.frameNumber);
            const eCoderResult result = submitPacket(coder, a, p);
            if (result == CR_ERROR || result == CR_READY || result == CR_DROPPED)
                break;
        }
    }

    m_video.frameTiming.RecordEventTime(a.frameNumber, FRAME_SUBMITTED, OSA_ReadMillisecondTimer());
    m_video.efficiency.DecoderFrameArrived(a.frameNumber);
    deletePackets();

    const eCoderResult e = coder->EndFrame();
    QVLogLine(LOG_VIDEO_DECODER_LONGWINDED, "Decoder: End Frame %5d : result: %2d ('%s')",
              static_cast<int>(a.frameNumber), static_cast<int>(e), eCoderResultToString(e));
    if (e == CR_READY) {
        CDataBuffer* output = coder->GetOutput();
        CVideoBuffer* picture =
            output && output->GetBufferKind() == DATA_KIND_VIDEO ? static_cast<CVideoBuffer*>(output) : nullptr;
        if (!picture) {
            QVLogLine(ERROR,
                      "Video Decoder: decoder did not produce a buffer. That's what decoding means, so something "
                      "is very wrong.");
        } else {
            ProcessDecodedVideoFrame(r, picture);
            OnVideoStreamData(r, picture);
            picture->Flush();
        }
    } else {
        QVLogLine(WARNING, "Video Decoder: Ended frame %d, but don't have anything to show for it. Error code %d (%s)",
                  static_cast<int>(a.frameNumber), static_cast<int>(e), eCoderResultToString(e));
    }
}

void CQVEngineClient::ProcessDecodedVideoFrame(CCoderInfo* r, CVideoBuffer* picture) {
    picture->SetFrameNumber(r->m_uFrameNumber);
    m_video.frameTiming.RecordEventTime(r->m_uFrameNumber, FRAME_DECODED, OSA_ReadMillisecondTimer());
    QVLogTiming(LOG_VIDEO_DECODER_LONGWINDED, "ProcessDecodedVideoFrame: Frame Arrived from decoder (frame no. %d)",
                static_cast<int>(r->m_uFrameNumber));
    ++m_uFramesDecoded;
    const uint32_t now = OSA_ReadAccurateMillisecondTimer();
    r->m_auFrameTiming[0] = r->m_pCoder ? r->m_pCoder->GetFrameTime1() : 0;
    r->m_auFrameTiming[1] = now;
    r->m_auFrameTiming[2] = now;
}

void CQVEngineClient::OnVideoStreamData(CCoderInfo* r, CVideoBuffer* picture) {
    QVLogTiming(LOG_VIDEO_DECODER_LONGWINDED,
                "OnVideoStreamData: Frame presented (frame no. %d) (directly or from jitter buffer)",
                picture->GetFrameNumber());
    {
        CritSectScope scope(&m_videoLock);
        if (!m_pVideoTarget)
            return;
    }
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget)
            m_pReportingTarget->ReportFrameTiming(r->m_auFrameTiming[0], r->m_auFrameTiming[1], r->m_auFrameTiming[2]);
    }
    SynchroniseHUDWithDisplay();
    const FRAME_TYPE type = picture->GetFrameType() ? FRAME_TYPE_DECODED : FRAME_TYPE_DECODED_NO_FLAG;
    // The target copies the picture during the call (the coder reuses it),
    // or takes the bytes of one written whole and leaves a spare block.
    CritSectScope scope(&m_videoLock);
    if (m_pVideoTarget)
        m_pVideoTarget->DrawScreen(picture, type);
}

int CQVEngineClient::FlushVideoCoder(CCoderInfo* r, unsigned frame) {
    QVLogLine(LOG_ENGINE_TRACE, "Video Flush : Flushing any buffered video");
    if (!r)
        return 0;
    if (r->m_uFrameNumber == frame)
        sendBufferedFrame(r, SEND_FRAME_COMPLETE);
    else
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessVideoFlush: Not processing because available frame is %d, not %d",
                  static_cast<int>(r->m_uFrameNumber), static_cast<int>(frame));
    return 0;
}

int CQVEngineClient::ProcessVideoFlush(unsigned frame) {
    return FlushVideoCoder(FindFirstCoder(CODER_CLASS_VIDEO), frame);
}

int CQVEngineClient::ProcessVideoStalled() {
    QVLogLine(LOG_ENGINE_TRACE, "Video too long: Flushing any buffered video");
    CCoderInfo* r = FindFirstCoder(CODER_CLASS_VIDEO);
    if (r)
        sendBufferedFrame(r, SEND_FRAME_COMPLETE);
    return 0;
}

void CQVEngineClient::ReplayEarlyVideoPackets() {
    std::vector<tQVEarlyVideoPacket> stored;
    stored.swap(m_video.earlyPackets);
    for (const tQVEarlyVideoPacket& p : stored) {
        QVLogLine(LOG_ENGINE_TRACE, "Processing previously stored early video packet");
        // One that again finds no coder is dropped, not stored again.
        if (!FindVideoConnectionCoderInfo(p.connection, static_cast<unsigned short>(p.header.Stream())))
            continue;
        ProcessReceiveVideoPacketDetails(p.connection, &p.header, p.data.empty() ? nullptr : p.data.data(),
                                         p.data.size(), p.receiveTime);
    }
}
