// Engine client: the audio receive path. Audio packets (TCP through the
// dispatcher, RTP through AddReceivedAudioPacket) are checked for their
// subframe and frame sequence, decoded by the stream's coder and handed to
// the audio target. The audio setup packet is handled with the other
// setup packets (QVEngineClientCoderSetup.cpp).
//
// Engine thread, except AddReceivedAudioPacket (RTP thread). The audio
// target is read under the read side of "ClientAudioTarget".
#include "engine/QVEngineClient.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "coder/Coder.h"
#include "engine/FrameNumbers.h"
#include "log/QVLog.h"
#include "log/QVLogRepeatLimit.h"
#include "log/QVLogTopics.h"
#include "osa/OSARollingDiff.h"

namespace {
// Deltas above these are gaps in the stream, not jitter, and stay out of the
// statistics windows.
constexpr uint32_t kMaxTimestampDelta = 99;
constexpr uint32_t kMaxArrivalDelta = 149;

// Frame numbers wrap from 65535 to 1 (a sender counting in 16 bits gives
// 0): both follow 65535 as the next frame.
bool IsNextFrame(uint16_t current, uint16_t incoming) {
    // The cast keeps the sum in 16 bits: 65535 gives 0, while the plain int sum 65536 could match
    // no incoming number.
    return incoming == static_cast<uint16_t>(current + 1) || incoming == NextFrameNumber(current);
}

// The coder's output as an audio buffer; null when there is none or the
// method string built a pipeline that ends in something else.
CAudioBuffer* AudioOutputOf(CCoder* coder, bool* missing) {
    CDataBuffer* output = coder->GetOutput();
    *missing = output == nullptr;
    if (output == nullptr)
        return nullptr;
    if (output->GetBufferKind() != DATA_KIND_AUDIO) {
        QVLogLine(ERROR, "Audio decoder output is not an audio buffer (kind %d)", output->GetBufferKind());
        // Flushed here because the caller gets null back and so has no buffer to empty itself.
        output->Flush();
        *missing = true;
        return nullptr;
    }
    return static_cast<CAudioBuffer*>(output);
}
} // namespace

// Checks the packet, then queues it for the engine thread without decoding anything. Returns 1
// once the command is queued and 0 when the packet is refused.
int CQVEngineClient::AddReceivedAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                            const tQVPacketAVdataHeader* av, const void* data, unsigned receiveTime) {
    // dataSize includes the A/V header. This test must come before the subtraction below, which is
    // unsigned and would wrap to a huge length for a short packet.
    if (header == nullptr || av == nullptr || header->dataSize < av->HeaderSize())
        return 0;
    const size_t coded = header->dataSize - av->HeaderSize();
    if (coded > 0 && data == nullptr)
        return 0;
    // The command carries the whole payload again: A/V header, then data.
    std::vector<uint8_t> payload;
    QVWriteAVdataHeader(*av, payload);
    // The written header must be as long as HeaderSize() said, so that header and coded bytes
    // together make exactly dataSize bytes.
    if (payload.size() != av->HeaderSize())
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    payload.insert(payload.end(), bytes, bytes + coded);
    CQVEngineCmd* command = CQVEngineCmd::MakeReceivedPacket(connection, *header, payload.data(), receiveTime);
    QVLogTiming(LOG_THREAD_BLOCKERS, "AddAVPacket: Adding item to queue");
    AppendCommand(command);
    QVLogTiming(LOG_THREAD_BLOCKERS, "AddAVPacket: Added item to queue");
    return 1;
}

void CQVEngineClient::OnAudioStreamData(CCoderInfo* coder, CAudioBuffer* buffer) {
    // Held across StreamAudio, so a thread that wants the write side waits until the target has
    // returned.
    WORMCritSectScopeRead scope(m_audioLock);
    if (m_pAudioTarget == nullptr)
        return;
    const int stream = coder != nullptr && coder->m_pCoder != nullptr ? coder->m_pCoder->GetStreamNo() : 0;
    m_pAudioTarget->StreamAudio(stream, buffer);
}

int CQVEngineClient::ProcessReceiveAudioPacket(CQVConnection* connection, const tQVNetHeader* header,
                                               const tQVPacketAVdataHeader* av, const void* data,
                                               unsigned receiveTime) {
    if (header == nullptr || av == nullptr)
        return 0;
    {
        // Without a target the packet counts as handled and leaves the counters and sequence state
        // alone. The lock ends with this block, so decoding runs without it; OnAudioStreamData
        // tests the target again.
        WORMCritSectScopeRead scope(m_audioLock);
        if (m_pAudioTarget == nullptr)
            return 1;
    }
    QVLogLine(LOG_AUDIO_PACKET_TRACE, "Audio packet received");
    ++m_uPacketsReceived;
    ++m_uPacketsReceivedSinceReset;

    tEngineConnectInfo* record = FindConnectionInfo(connection);
    if (record == nullptr) {
        QVLOG_LINE_LIMITED(ERROR, "No audio connection info found - there really should be");
        return 0;
    }
    const uint16_t flags = av->flags;
    // Layout of flags as read here: bit 2 reset, bits 3-5 stream, bits 6-8 the first argument of
    // Code, bits 9-15 subframe. Example: 0x0654 is reset, stream 2, argument 1, subframe 3.
    const int stream = (flags >> 3) & 7;
    CCoder* coder = nullptr;
    for (CCoder* candidate : record->m_audioCoders) {
        if (candidate != nullptr && candidate->GetStreamNo() == stream) {
            coder = candidate;
            break;
        }
    }
    auto found = coder != nullptr ? FindCoderInfo(coder) : CoderListEnd();
    if (found == CoderListEnd()) {
        // Every packet of a stream without its setup lands here.
        QVLOG_LINE_LIMITED(CRITICAL, "QVEngine: Could not find an audio decoder. There should be one.");
        return 0;
    }
    CCoderInfo& info = *found;

    const uint16_t frame = av->frameNumber;
    const int subframe = flags >> 9;
    // Sampled once per frame, on its first subframe. The last values are stored even when a delta
    // is too large for the window, so a gap costs one sample: timestamps 1000, 1500, 1520 skip 500
    // and record 20.
    if (subframe == 0) {
        uint32_t timestampDelta = static_cast<uint32_t>(std::abs(RollingDiff(info.m_uLastAVTimestamp, av->timestamp)));
        info.m_uLastAVTimestamp = av->timestamp;
        if (timestampDelta <= kMaxTimestampDelta)
            info.m_timestampDeltas.AddRollingSample(timestampDelta);
        int32_t arrival = RollingDiff(info.m_uLastArrivalTime, static_cast<uint32_t>(receiveTime));
        // Negated as unsigned, because the most negative int32_t has no positive counterpart; -5
        // becomes 5.
        uint32_t arrivalDelta = arrival < 0 ? 0u - static_cast<uint32_t>(arrival) : static_cast<uint32_t>(arrival);
        info.m_uLastArrivalTime = receiveTime;
        if (arrivalDelta <= kMaxArrivalDelta)
            info.m_arrivalDeltas.AddRollingSample(arrivalDelta);
    }

    bool ok = true;
    // The subframe has 7 bits, so 0 follows 127.
    const int expectedSubframe = (info.m_uPacketSequence + 1) % 128;
    // Subframe 0 is accepted after any number, so frames may differ in their count of subframes.
    if (subframe != 0 && subframe != expectedSubframe) {
        QVLogLine(WARNING, "Audio subframe sequence bad. (Got %d, expected %d or 0.)\n", subframe, expectedSubframe);
        ok = false;
    }
    // Stored even after a mismatch, so the next packet is judged against this one and the sequence
    // recovers by itself.
    info.m_uPacketSequence = static_cast<uint16_t>(subframe);

    const uint16_t current = info.m_uFrameNumber;
    // A new frame may begin only at subframe 0. With current 10, frame 11 subframe 0 passes, while
    // frame 11 subframe 1 and frame 12 subframe 0 are bad.
    if (!(frame == current || (subframe == 0 && IsNextFrame(current, frame)))) {
        QVLogLine(WARNING, "Audio frame number bad. (Got %d, expected %d.)\n", static_cast<int>(frame),
                  static_cast<int>(subframe == 0 ? NextFrameNumber(current) : current));
        ok = false;
    }

    const size_t headerSize = av->HeaderSize();
    const size_t size = header->dataSize >= headerSize ? header->dataSize - headerSize : 0;
    if (!m_audioInputBuffer.CheckAlloc(size)) {
        QVLogLine(CRITICAL, "Catastrophe allocating size %d for audio buffer (%d - %d)", static_cast<int>(size),
                  static_cast<int>(header->dataSize), static_cast<int>(headerSize));
        return 0;
    }
    if (size > 0 && data != nullptr)
        std::memcpy(m_audioInputBuffer.GetData(), data, size);
    m_audioInputBuffer.SetDataSize(data != nullptr ? size : 0);

    int result = 1;
    // The old frame is closed before the new packet reaches the coder, so the data of two frames
    // does not mix. Output that EndFrame releases belongs to the previous frame.
    if (subframe == 0 && frame != current) {
        if (coder->EndFrame() == CR_READY) {
            bool missing = false;
            CAudioBuffer* output = AudioOutputOf(coder, &missing);
            if (missing) {
                // Remembered rather than returned: the new packet still has to be decoded below.
                result = 0;
            } else if (output->GetDataSize() > 0) {
                if (ok)
                    ProcessDecodedAudio(&info, output);
                output->Flush();
            }
        }
    }
    // Taken over even when the number was bad: after 10, frame 12 is refused once and 13 is then
    // the expected next frame.
    info.m_uFrameNumber = frame;

    QVLogLine(LOG_AUDIO_PACKET_TRACE, "QVEngine: Passing audio packet to coder");
    // Called even when the sequence was bad, so the coder keeps receiving the stream; just the
    // output is withheld from the target in that case.
    const eCoderResult code =
        coder->Code((flags >> 6) & 7, &m_audioInputBuffer, (flags & 4) != 0 ? CODE_FLAG_RESET : CODE_FLAG_NONE);
    switch (code) {
    case CR_READY: {
        bool missing = false;
        CAudioBuffer* output = AudioOutputOf(coder, &missing);
        if (missing) {
            QVLogLine(CRITICAL, "Audio decide: decoder produced an empty buffer for some reason");
            return 0;
        }
        if (output->GetDataSize() == 0)
            return result;
        if (ok) {
            ProcessDecodedAudio(&info, output);
            coder->EndFrame();
        }
        // Also flushed when ok is false, so withheld samples do not stay in front of the next
        // output.
        output->Flush();
        return result;
    }
    case CR_ERROR: QVLogLine(CRITICAL, "Audio decoder critical error: Probably a complete catastrophe..."); return 0;
    default: return result;
    }
}
