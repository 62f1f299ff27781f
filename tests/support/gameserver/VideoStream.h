#pragma once
// Video for the test game server: H.264 clips made at test time by the
// ffmpeg command line with libx264 (Annex B, an access unit delimiter before
// each picture), cut into access units, packed into video packets the way a
// server streams a frame (A/V header with the packet count, sequence numbers
// 0..n-1), and sent over TCP or RTP through a GameServerSession. Also the
// reference decode of a clip by ffmpeg (libavcodec and libswscale) to RGBA,
// which the client's pictures are compared with.
//
// Threads: the helpers are pure; VideoStreamer is used from one test thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/gameserver/Frame.h"
#include "support/gameserver/PacketImpairment.h"
#include "support/gameserver/SentFrameLedger.h"

namespace gameserver {

class GameServerSession;

struct ClipOptions {
    int width = 320;
    int height = 240;
    int frames = 10;
    std::string pixelFormat = "yuv420p"; // ffmpeg's name: yuv420p, yuvj420p, yuv444p ...
    std::string x264Params = "aud=1:keyint=30";
    int crf = 28;
    std::string profile; // ffmpeg's -profile:v ("baseline" ...); empty: libx264's own
};

// False (with an empty clip) when ffmpeg or libx264 is missing or fails.
bool MakeH264Clip(const ClipOptions& options, Bytes* annexB);
// Access units: each starts at an access unit delimiter (NAL type 9).
std::vector<Bytes> SplitAccessUnits(const Bytes& annexB);
// ffmpeg's decode of the clip as RGBA frames of width x height x 4 bytes.
bool ReferenceDecodeRGBA(const Bytes& annexB, int width, int height, std::vector<Bytes>* frames);
// True when the access unit holds an IDR slice (NAL type 5).
bool IsKeyFrame(const Bytes& unit);

// Largest coded bytes per video packet: a TCP frame carries 1420 data bytes,
// 8 of which are the A/V header.
constexpr size_t kMaxVideoChunk = 1412;

// Video setup payload (18 bytes, then the method and a NUL).
Bytes EncodeVideoSetup(int16_t stream, int16_t width, int16_t height, float aspect, const std::string& method);

// One A/V header and coded chunk per packet; sequence numbers 0..n-1, the
// count in every header, frame flag set. Empty when the unit needs more than
// 128 packets (the sequence field has 7 bits).
std::vector<Bytes> PacketizeFrame(uint16_t frame, uint16_t timestamp, unsigned stream, const Bytes& unit,
                                  size_t chunk = kMaxVideoChunk);

enum class VideoTransport { TCP, RTP };

class VideoStreamer {
public:
    explicit VideoStreamer(GameServerSession& session, VideoTransport transport = VideoTransport::TCP)
        : m_session(session), m_transport(transport) {}
    void SetTransport(VideoTransport transport) { m_transport = transport; }

    bool SendSetup(int16_t stream, int16_t width, int16_t height, const std::string& method);
    // The packets of one frame in the order given by order (indexes into the
    // packetized frame; empty: 0..n-1, or the impairment's plan over RTP).
    // An index may repeat (a duplicate) or be left out (a loss). Every frame
    // goes into the ledger.
    bool SendFrame(uint16_t frame, const Bytes& unit, const std::vector<size_t>& order = {}, unsigned stream = 0);
    bool SendPacket(const Bytes& packet);
    size_t PacketsSent() const { return m_sent; }

    // Random loss, duplication and reordering of the frames sent over RTP
    // without an order of their own; off again with ClearImpairment.
    void SetImpairment(const ImpairmentOptions& options);
    void ClearImpairment();
    // Sends the duplicates still held for the next frame.
    bool FlushLateDuplicates();
    const SentFrameLedger& Ledger() const { return m_ledger; }

private:
    GameServerSession& m_session;
    VideoTransport m_transport;
    size_t m_sent = 0;
    std::unique_ptr<PacketImpairment> m_impairment;
    std::vector<Bytes> m_late; // duplicates due after the next frame's first packet
    SentFrameLedger m_ledger;
};

} // namespace gameserver
