/*
 * Sends setup packets with values taken unchecked from the test, and floods the client with ping
 * requests over one TCP link. WaitForClient has to succeed first: until it has stored the link,
 * sends report failure, counts are zero and the reading switches do nothing. The replies to a
 * flood are counted afterwards from the frames the link has recorded, matched by the mark the
 * requests carried.
 */
#include "support/gameserver/HostileServer.h"

#include <optional>
#include <vector>

#include "support/gameserver/ServerPackets.h"

namespace gameserver {

namespace {

constexpr size_t kPingsPerWrite = 64;

} // namespace

bool HostileServer::WaitForClient(std::chrono::milliseconds timeout) {
    // A time-out stores null, which also drops a link held from an earlier call.
    m_link = m_server.WaitForConnection(timeout);
    return m_link != nullptr;
}

bool HostileServer::SendVideoSetup(int16_t stream, int16_t width, int16_t height, const std::string& method) {
    if (!m_link)
        return false;
    VideoSetup setup;
    setup.stream = stream;
    setup.width = width;
    setup.height = height;
    return m_link->SendFrame({kPacketVideoSetup, EncodeVideoSetup(setup, method)});
}

bool HostileServer::SendAudioSetup(int16_t stream, const std::string& method) {
    if (!m_link)
        return false;
    AudioSetup setup;
    setup.stream = stream;
    setup.channels = 2;
    setup.bitsPerSample = 16;
    setup.sampleRate = 48000;
    return m_link->SendFrame({kPacketAudioSetup, EncodeAudioSetup(setup, method)});
}

void HostileServer::StopReading() {
    if (m_link)
        m_link->PauseReading();
}

void HostileServer::ResumeReading() {
    if (m_link)
        m_link->ResumeReading();
}

size_t HostileServer::FloodPingRequests(size_t count, std::chrono::milliseconds limit, uint32_t mark) {
    if (!m_link)
        return 0;
    PingPacket ping;
    // The mark comes back in echoMilliseconds, so replies to floods with different marks can be
    // told apart.
    ping.milliseconds = mark;
    const Frame request{kPacketPingRequest, EncodePing(ping)};
    const std::vector<Frame> batch(kPingsPerWrite, request);
    const Bytes bytes = EncodeFrames(batch);
    const auto end = std::chrono::steady_clock::now() + limit;
    size_t sent = 0;
    // Count and time are checked only between writes, so the total is rounded up to a multiple of
    // 64: a count of 100 sends 128.
    while (sent < count && std::chrono::steady_clock::now() < end) {
        if (!m_link->Send(bytes))
            break;
        sent += kPingsPerWrite;
    }
    return sent;
}

size_t HostileServer::PingRepliesEchoing(uint32_t mark) const {
    if (!m_link)
        return 0;
    size_t replies = 0;
    for (const Frame& f : m_link->Frames()) {
        if (f.type != kPacketPingReply)
            continue;
        const std::optional<PingPacket> reply = DecodePing(f.payload);
        // A reply that does not decode is passed over, not counted.
        replies += reply && reply->echoMilliseconds == mark ? 1 : 0;
    }
    return replies;
}

void HostileServer::Stop() {
    m_server.Stop();
    m_link.reset();
}

} // namespace gameserver
