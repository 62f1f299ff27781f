/*
 * Encodes interleaved 16-bit PCM into Opus custom-mode packets and sends them as numbered audio
 * packets through a game server session. An AudioStreamer owns its encoder: the setup packet
 * describes the format, EncodeAll cuts PCM into packets, and SendPackets wraps them in A/V
 * headers. Frame number and timestamp live in the streamer and carry on from one SendPackets call
 * to the next. DecodeReference takes just the options and the packets, so it shares no state with
 * the encoder it checks.
 */
#include "support/gameserver/AudioStream.h"

#include <opus/opus_custom.h>

#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/ServerPackets.h"

namespace gameserver {

// Out-of-range values are masked, not refused: subframe 130 keeps its low seven bits, 2, and
// stream 9 becomes 1, giving 0x0400 | 0x0008 = 0x0408.
uint16_t AudioFlags(unsigned subframe, int stream, bool reset) {
    return static_cast<uint16_t>(((subframe & 0x7F) << 9) | ((static_cast<unsigned>(stream) & 7) << 3) |
                                 (reset ? 4u : 0u));
}

// Does not throw when Opus refuses the options: m_encoder stays null, Ok() is false and Encode
// returns empty packets. A mode that was created is still freed by the destructor.
AudioEncoder::AudioEncoder(const AudioStreamOptions& options) : m_options(options) {
    int error = 0;
    m_mode = opus_custom_mode_create(options.sampleRate, options.frameSize, &error);
    if (m_mode == nullptr || error != OPUS_OK)
        return;
    m_encoder = opus_custom_encoder_create(m_mode, options.channels, &error);
    if (error != OPUS_OK && m_encoder != nullptr) {
        opus_custom_encoder_destroy(m_encoder);
        m_encoder = nullptr;
    }
}

AudioEncoder::~AudioEncoder() {
    // The encoder goes before the mode, because it refers to the mode it was created with.
    if (m_encoder != nullptr)
        opus_custom_encoder_destroy(m_encoder);
    if (m_mode != nullptr)
        opus_custom_mode_destroy(m_mode);
}

std::string AudioEncoder::DecodeMethod() const {
    return "[I:[" + std::to_string(m_options.channels) + ",16," + std::to_string(m_options.sampleRate) +
           ",1,3]][ACD:" + std::to_string(m_options.frameSize) + "," + std::to_string(m_options.packetBytes) + "]";
}

Bytes AudioEncoder::SetupPayload() const {
    AudioSetup setup;
    setup.stream = static_cast<int16_t>(m_options.stream);
    setup.channels = static_cast<uint8_t>(m_options.channels);
    setup.bitsPerSample = 16;
    setup.sampleRate = static_cast<uint16_t>(m_options.sampleRate);
    return EncodeAudioSetup(setup, DecodeMethod());
}

Bytes AudioEncoder::Encode(const int16_t* pcm) {
    if (m_encoder == nullptr)
        return {};
    Bytes out(static_cast<size_t>(m_options.packetBytes));
    int n = opus_custom_encode(m_encoder, pcm, m_options.frameSize, out.data(), m_options.packetBytes);
    // Zero and negative Opus error codes both become an empty packet, which EncodeAll takes as
    // failure.
    if (n <= 0)
        return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<Bytes> AudioEncoder::EncodeAll(const std::vector<int16_t>& pcm) {
    std::vector<Bytes> packets;
    // Samples of one packet over its channels: 480 * 2 = 960 by default, so 1000 samples make two
    // packets, the second holding 40 samples and 920 zeros.
    const size_t step = static_cast<size_t>(m_options.frameSize) * static_cast<size_t>(m_options.channels);
    for (size_t at = 0; at < pcm.size(); at += step) {
        std::vector<int16_t> frame(step, 0);
        for (size_t i = 0; i < step && at + i < pcm.size(); ++i)
            frame[i] = pcm[at + i];
        Bytes packet = Encode(frame.data());
        if (packet.empty())
            return {};
        packets.push_back(std::move(packet));
    }
    return packets;
}

std::vector<int16_t> DecodeReference(const AudioStreamOptions& options, const std::vector<Bytes>& packets) {
    std::vector<int16_t> pcm;
    int error = 0;
    OpusCustomMode* mode = opus_custom_mode_create(options.sampleRate, options.frameSize, &error);
    if (mode == nullptr)
        return pcm;
    OpusCustomDecoder* decoder = opus_custom_decoder_create(mode, options.channels, &error);
    if (decoder != nullptr) {
        std::vector<int16_t> frame(static_cast<size_t>(options.frameSize) * static_cast<size_t>(options.channels));
        for (const Bytes& packet : packets) {
            // The decoder carries state between packets, so one instance takes them in order. The
            // result counts samples per channel, hence the comparison with frameSize and not
            // frame.size().
            int n = opus_custom_decode(decoder, packet.data(), static_cast<int>(packet.size()), frame.data(),
                                       options.frameSize);
            if (n != options.frameSize) {
                // One bad packet discards what was decoded before it; break still reaches both
                // destroy calls.
                pcm.clear();
                break;
            }
            pcm.insert(pcm.end(), frame.begin(), frame.end());
        }
        opus_custom_decoder_destroy(decoder);
    }
    opus_custom_mode_destroy(mode);
    return pcm;
}

AudioStreamer::AudioStreamer(GameServerSession& session, const AudioStreamOptions& options)
    : m_session(session), m_encoder(options) {}

bool AudioStreamer::SendSetup() { return m_session.SendTCP(kPacketAudioSetup, m_encoder.SetupPayload()); }

bool AudioStreamer::SendPackets(const std::vector<Bytes>& packets, bool overRTP, unsigned subframesPerFrame) {
    if (subframesPerFrame == 0)
        subframesPerFrame = 1;
    const int stream = m_encoder.Options().stream;
    for (size_t i = 0; i < packets.size(); ++i) {
        const unsigned subframe = static_cast<unsigned>(i % subframesPerFrame);
        AVHeader header;
        header.frame = m_nextFrame;
        header.timestamp = m_timestamp;
        header.flags = AudioFlags(subframe, stream, false);
        Bytes payload = EncodeAVPacket(header, packets[i]);
        bool sent = overRTP ? m_session.SendRTP(kPacketAudio, payload) : m_session.SendTCP(kPacketAudio, payload);
        if (!sent)
            return false;
        // The second test closes a short last frame: five packets at two per frame, from frame 1,
        // go out as frames 1, 1, 2, 2, 3, and the next call starts at 4.
        if (subframe + 1 == subframesPerFrame || i + 1 == packets.size()) {
            m_nextFrame = m_nextFrame == 65535 ? 1 : static_cast<uint16_t>(m_nextFrame + 1);
            ++m_timestamp;
        }
    }
    return true;
}

} // namespace gameserver
