#pragma once
// The test game server's audio: PCM encoded with the Opus custom-mode
// encoder (the stand-in for the server's CELT 0.11 encoder) and sent as the
// audio setup packet and audio packets the server streams (laid out by
// ServerPackets, apart from the engine's records). An AudioStreamer sends them through a
// GameServerSession over TCP or RTP, numbering frames as a server does
// (1 up to 65535, then 1 again) and splitting a frame into subframes.
//
// Threads: one test thread per object.

#include <cstdint>
#include <string>
#include <vector>

#include "support/gameserver/Frame.h"

struct OpusCustomMode;
struct OpusCustomEncoder;

namespace gameserver {

class GameServerSession;

struct AudioStreamOptions {
    int sampleRate = 48000;
    int channels = 2;
    int frameSize = 480; // samples per channel in one coded packet
    int packetBytes = 120; // constant coded size of a packet
    int stream = 0; // 0..7: the A/V flags carry three bits
};

// A/V flags of an audio packet: subframe in bits 9-15, stream in 3-5, the
// decoder reset in 2 (the packet layouts themselves are ServerPackets').
uint16_t AudioFlags(unsigned subframe, int stream, bool reset);

class AudioEncoder {
public:
    explicit AudioEncoder(const AudioStreamOptions& options = {});
    ~AudioEncoder();
    AudioEncoder(const AudioEncoder&) = delete;
    AudioEncoder& operator=(const AudioEncoder&) = delete;

    bool Ok() const { return m_encoder != nullptr; }
    const AudioStreamOptions& Options() const { return m_options; }
    // The client's decode method: "[I:[ch,16,rate,1,3]][ACD:frameSize,packetBytes]".
    std::string DecodeMethod() const;
    Bytes SetupPayload() const;
    // One packet from frameSize * channels interleaved samples; empty on failure.
    Bytes Encode(const int16_t* pcm);
    // Whole packets of pcm (a partial frame at the end is padded with silence).
    std::vector<Bytes> EncodeAll(const std::vector<int16_t>& pcm);

private:
    AudioStreamOptions m_options;
    OpusCustomMode* m_mode = nullptr;
    OpusCustomEncoder* m_encoder = nullptr;
};

// What a reference decoder makes of packets, in order: interleaved 16-bit
// PCM of every packet, back to back (for comparing what a client played).
std::vector<int16_t> DecodeReference(const AudioStreamOptions& options, const std::vector<Bytes>& packets);

class AudioStreamer {
public:
    AudioStreamer(GameServerSession& session, const AudioStreamOptions& options = {});

    AudioEncoder& Encoder() { return m_encoder; }
    // The audio setup over TCP (as servers send it).
    bool SendSetup();
    // The number of the next frame to send (1 at the start).
    void SetNextFrame(uint16_t frame) { m_nextFrame = frame; }
    uint16_t NextFrame() const { return m_nextFrame; }
    // Sends coded packets, subframesPerFrame of them to a frame, over TCP or
    // RTP; the timestamp advances by one per frame. False at the first send
    // that fails.
    bool SendPackets(const std::vector<Bytes>& packets, bool overRTP, unsigned subframesPerFrame = 1);

private:
    GameServerSession& m_session;
    AudioEncoder m_encoder;
    uint16_t m_nextFrame = 1;
    uint16_t m_timestamp = 0;
};

} // namespace gameserver
