/*
 * Plays the server's side of a session over two channels: framed packets on a TCP link and stream
 * packets over RTP. OnFrame runs on the link's reader thread and answers identification and ping
 * requests, while RTPLoop runs on its own thread, learns the client's address, records packets and
 * drives the hello exchange. Both share their state under m_lock and signal m_changed, on which
 * the Wait methods sleep. StartRTP comes before the client's identification if the reply is to
 * carry the real RTP port.
 */
#include "support/gameserver/GameServerSession.h"

#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPSession.h"
#include "transport/rtp/RTPSessionParams.h"
#include "transport/rtp/RTPSourceData.h"
#include "transport/rtp/RTPUDPv4Transmitter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace gameserver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kPayloadType = 127;
constexpr uint32_t kLoopback = 0x7F000001u;

// Tests the port by binding it on all interfaces and closing it again, so the answer holds only
// for that moment. Failing to create a socket counts as not free.
bool UdpPortFree(uint16_t port) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Cut to 32 bits, so the value wraps after about 49.7 days; only differences between two readings
// mean anything.
uint32_t MonotonicMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

void WallClock(uint32_t& seconds, uint32_t& microseconds) {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    seconds = static_cast<uint32_t>(tv.tv_sec);
    microseconds = static_cast<uint32_t>(tv.tv_usec);
}

// Zero is kept out because it stands for "no number yet" in the hello exchange: a hello that
// echoes 0 must not match our own number.
uint32_t NonZeroRandom() {
    std::random_device rd;
    uint32_t v = 0;
    while (v == 0)
        v = rd();
    return v;
}

} // namespace

bool RTPReceived::IsPriming() const {
    // Ten bytes in all: nine letters and a closing zero, which must be present for the payload to
    // match.
    static const Bytes kPriming = {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 0};
    return payload == kPriming;
}

bool RTPReceived::IsProbe() const { return payload == Bytes(10, 'x'); }

bool RTPReceived::IsKeepAlive() const { return payload == Bytes{'!'}; }

GameServerSession::GameServerSession(SessionOptions options) : m_options(options), m_ownHello(NonZeroRandom()) {}

GameServerSession::~GameServerSession() { Stop(); }

FrameLink::FrameHandler GameServerSession::Handler() {
    // The handler keeps a bare this, so the session must outlive every link that may still call
    // it.
    return [this](FrameLink& link, const Frame& frame) { OnFrame(link, frame); };
}

void GameServerSession::OnFrame(FrameLink& link, const Frame& frame) {
    std::unique_lock<std::mutex> g(m_lock);
    // The first link to deliver a frame becomes the target of SendTCP until a valid identification
    // arrives, whose link then takes over.
    if (!m_link)
        m_link = &link;
    switch (frame.type) {
    case kPacketId: {
        // A payload that does not decode is ignored: no reply is sent and a waiting
        // WaitForClientId sleeps on.
        std::optional<IdPacket> id = DecodeId(frame.payload);
        if (!id)
            break;
        m_clientId = id;
        m_link = &link;
        m_changed.notify_all();
        if (!m_options.answerId)
            break;
        IdPacket ours;
        ours.entityType = m_options.entityType;
        ours.major = m_options.major;
        ours.minor = m_options.minor;
        ours.patch = m_options.patch;
        ours.mode = 0;
        // A non-zero announced port replaces the real one, so a test can send the client
        // elsewhere. With m_rtpPort 20014 and an announced 30000 the client is told 30000; with 0
        // it is told 20014.
        ours.rtpPort = m_announcedRtpPort.load() ? m_announcedRtpPort.load() : m_rtpPort;
        ours.players = m_options.maxPlayers;
        // Needed before SendPingRequest, which takes m_lock again through SendTCP; the mutex is
        // not recursive. It also keeps a slow TCP write from stalling RTPLoop.
        g.unlock();
        link.SendFrame({kPacketId, EncodeId(ours)});
        // Sent after our identification, so the client knows the server before the first ping.
        if (m_options.pingAfterId)
            SendPingRequest();
        break;
    }
    case kPacketPingRequest: {
        std::optional<PingPacket> request = DecodePing(frame.payload);
        if (!request || !m_options.answerPings)
            break;
        PingPacket reply;
        WallClock(reply.seconds, reply.microseconds);
        reply.milliseconds = MonotonicMs();
        // The sender's own times go back unchanged, so it can work out the round trip without
        // matching clocks.
        reply.echoSeconds = request->seconds;
        reply.echoMicroseconds = request->microseconds;
        reply.echoMilliseconds = request->milliseconds;
        std::copy(request->opaque, request->opaque + 16, reply.opaque);
        // Counted before the reply is written, so the count can run briefly ahead of what the
        // client has received.
        ++m_pingsAnswered;
        m_changed.notify_all();
        g.unlock();
        link.SendFrame({kPacketPingReply, EncodePing(reply)});
        break;
    }
    case kPacketPingReply:
        if (std::optional<PingPacket> reply = DecodePing(frame.payload)) {
            m_pingReplies.push_back(*reply);
            m_changed.notify_all();
        }
        break;
    default: break;
    }
}

bool GameServerSession::StartRTP(uint16_t port, int clientPortOffset) {
    // Ends an earlier run first, since assigning to a joinable std::thread would terminate the
    // process. Stop leaves m_stop set, so it is cleared before the new thread starts.
    Stop();
    m_stop = false;
    std::mt19937 pick(std::random_device{}());
    // The retries serve only the random choice; a given port is tried once and its failure is
    // returned.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint16_t p = port;
        if (p == 0) {
            // Gives even ports from 20000 to 49998, as RTP by convention uses an even port and
            // RTCP the next odd one. A pick of 15007 leaves 7 and yields 20014.
            p = static_cast<uint16_t>(20000 + 2 * (pick() % 15000));
            const int c = p + clientPortOffset;
            // With an offset, the client's pair must be free as well: p 20014 and offset 100 test
            // 20114 and 20115. The upper limit of 65534 keeps c + 1 within 16 bits.
            if (clientPortOffset != 0 && (c < 1024 || c > 65534 || !UdpPortFree(static_cast<uint16_t>(c)) ||
                                          !UdpPortFree(static_cast<uint16_t>(c + 1))))
                continue;
        }
        auto session = std::make_unique<qvrtp::RTPSession>();
        qvrtp::RTPSessionParams params;
        // One timestamp step is 1/90000 s, so an increment of 3000 stands for 1/30 s.
        params.SetOwnTimestampUnit(1.0 / 90000.0);
        params.SetMaximumPacketSize(4000);
        params.SetAcceptOwnPackets(false);
        qvrtp::RTPUDPv4TransmissionParams transmission;
        transmission.SetPortbase(p);
        transmission.SetBindIP(kLoopback);
        transmission.SetRTPReceiveBuffer(1000000);
        if (session->Create(params, &transmission, qvrtp::RTPTransmitter::UDPv4Protocol) < 0) {
            if (port != 0)
                return false;
            continue;
        }
        {
            // Session and port are in place before the thread starts, because RTPLoop uses m_rtp
            // without a null check. The client's address must be learned anew for this socket.
            std::lock_guard<std::mutex> g(m_lock);
            m_rtp = std::move(session);
            m_rtpPort = p;
            m_clientKnown = false;
        }
        m_rtpThread = std::thread([this] { RTPLoop(); });
        return true;
    }
    return false;
}

void GameServerSession::Stop() {
    m_stop = true;
    // Joined without m_lock, which RTPLoop takes on each pass; holding it here could block both
    // threads for good. Only then may m_rtp be destroyed. Calling Stop without a running session
    // does no harm.
    if (m_rtpThread.joinable())
        m_rtpThread.join();
    std::lock_guard<std::mutex> g(m_lock);
    if (m_rtp)
        m_rtp->Destroy();
    m_rtp.reset();
}

void GameServerSession::RTPLoop() {
    // Bounded by the stop flag; one pass per millisecond like the client's.
    while (!m_stop) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_rtp->Poll();
            m_rtp->BeginDataAccess();
            bool any = false;
            if (m_rtp->GotoFirstSourceWithData()) {
                do {
                    qvrtp::RTPSourceData* source = m_rtp->GetCurrentSourceInfo();
                    // The first source with a usable IPv4 address becomes the destination, so the
                    // client must send something before the server can. Later sources do not
                    // change it.
                    if (!m_clientKnown && source && source->IsRTPAddressSet() && source->GetRTPDataAddress() &&
                        source->GetRTPDataAddress()->GetAddressType() == qvrtp::RTPAddress::AddressIPv4) {
                        const auto* from = static_cast<const qvrtp::RTPIPv4Address*>(source->GetRTPDataAddress());
                        m_rtp->AddDestination(qvrtp::RTPIPv4Address(from->GetIP(), from->GetPort()));
                        m_clientKnown = true;
                    }
                    while (qvrtp::RTPPacket* packet = m_rtp->GetNextPacket()) {
                        // Everything wanted is copied out first, as the packet may not be touched
                        // after DeletePacket.
                        RTPReceived r;
                        r.payload.assign(packet->GetPayloadData(),
                                         packet->GetPayloadData() + packet->GetPayloadLength());
                        r.payloadType = packet->GetPayloadType();
                        r.marker = packet->HasMarker();
                        r.timestamp = packet->GetTimestamp();
                        r.sequence = packet->GetSequenceNumber();
                        r.ssrc = packet->GetSSRC();
                        r.when = Clock::now();
                        m_rtp->DeletePacket(packet);
                        if (std::optional<Frame> f = r.Stream(); f && f->type == kPacketHelloRTP) {
                            if (std::optional<HelloPacket> h = DecodeHello(f->payload)) {
                                m_hellos.push_back(*h);
                                // Read before the next line overwrites m_clientHello.
                                const bool firstNumber = m_clientHello == 0;
                                m_clientHello = h->own;
                                // An echo of our number proves the client has heard us. If ours is
                                // 5 and the client's 9, we send own 5, echo 9, and a client hello
                                // with own 9, echo 5 completes our side.
                                if (h->echo == m_ownHello)
                                    m_serverSideDone = true;
                                // Answer at once when the client's number is new, so its
                                // side completes without waiting for the next interval.
                                if (firstNumber && m_options.helloOverRTP && m_helloEnabled)
                                    SendHelloLocked();
                            }
                        }
                        // Comes last because the move empties r, which Stream() reads above.
                        // Hellos are recorded here too, along with packets that carry no stream
                        // frame.
                        m_rtpPackets.push_back(std::move(r));
                        any = true;
                    }
                } while (m_rtp->GotoNextSourceWithData());
            }
            m_rtp->EndDataAccess();
            // Repeats the hello at each interval, even after our side is done. An immediate answer
            // above has reset m_lastHello, so it also restarts the interval.
            if (m_clientKnown && m_options.helloOverRTP && m_helloEnabled &&
                Clock::now() - m_lastHello >= std::chrono::milliseconds(m_options.helloIntervalMs))
                SendHelloLocked();
            // One wake-up per pass is enough, since waiters check their condition over all
            // recorded packets.
            if (any)
                m_changed.notify_all();
        }
        // Sleeps after the lock is released, giving senders and getters their turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The caller holds m_lock. The sequence number and m_lastHello advance even when sending fails, so
// a failed hello is retried only after the interval, under a new number; m_hellosSent counts
// successes alone.
void GameServerSession::SendHelloLocked() {
    HelloPacket hello;
    hello.entityType = m_options.entityType;
    hello.sequence = ++m_helloSequence;
    hello.own = m_ownHello;
    hello.echo = m_clientHello;
    if (SendRTPLocked(EncodeStreamPacket(kPacketHelloRTP, EncodeHello(hello)), false, 0))
        ++m_hellosSent;
    m_lastHello = Clock::now();
}

// The caller holds m_lock, which also keeps Stop from destroying m_rtp during the send. Returns
// false while no client address is known, or when the RTP library reports a negative result.
bool GameServerSession::SendRTPLocked(const Bytes& rtpPayload, bool marker, uint32_t timestampIncrement) {
    if (!m_rtp || !m_clientKnown)
        return false;
    return m_rtp->SendPacket(rtpPayload.data(), rtpPayload.size(), kPayloadType, marker, timestampIncrement) >= 0;
}

std::optional<IdPacket> GameServerSession::ClientId() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_clientId;
}

bool GameServerSession::WaitForClientId(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, timeout, [this] { return m_clientId.has_value(); });
}

// The lock covers only the copy of the pointer, so a blocking send does not hold up the session.
// The link is not owned here and must stay alive during the call. False until a first frame has
// set m_link.
bool GameServerSession::SendTCP(uint16_t type, const Bytes& payload) {
    FrameLink* link;
    {
        std::lock_guard<std::mutex> g(m_lock);
        link = m_link;
    }
    return link && link->SendFrame({type, payload});
}

bool GameServerSession::SendPingRequest() {
    // Only the sending times are filled in; the echo fields keep their defaults, as there is
    // nothing to echo yet.
    PingPacket request;
    WallClock(request.seconds, request.microseconds);
    request.milliseconds = MonotonicMs();
    return SendTCP(kPacketPingRequest, EncodePing(request));
}

std::vector<PingPacket> GameServerSession::PingReplies() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pingReplies;
}

size_t GameServerSession::PingRequestsAnswered() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pingsAnswered;
}

// The count is the total since the session was created, not the number of new replies: after two
// earlier replies, waiting for one more means passing 3.
bool GameServerSession::WaitForPingReplies(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, timeout, [&] { return m_pingReplies.size() >= count; });
}

// Wraps type and payload as a stream packet, whereas SendRTPRaw sends the bytes as given and so
// can carry payloads with no such wrapping.
bool GameServerSession::SendRTP(uint16_t type, const Bytes& payload, bool marker, uint32_t timestampIncrement) {
    return SendRTPRaw(EncodeStreamPacket(type, payload), marker, timestampIncrement);
}

bool GameServerSession::SendRTPRaw(const Bytes& rtpPayload, bool marker, uint32_t timestampIncrement) {
    std::lock_guard<std::mutex> g(m_lock);
    return SendRTPLocked(rtpPayload, marker, timestampIncrement);
}

bool GameServerSession::ClientAddressKnown() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_clientKnown;
}

std::vector<RTPReceived> GameServerSession::RTPPackets() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_rtpPackets;
}

// The condition runs with m_lock held, so it must look only at the vector it is given; calling a
// locking getter such as RTPPackets() from it would deadlock. It may run many times, once per
// wake-up.
bool GameServerSession::WaitForRTP(const std::function<bool(const std::vector<RTPReceived>&)>& condition,
                                   std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, timeout, [&] { return condition(m_rtpPackets); });
}

// Returns 0 until a hello has been decoded, then the number from the latest one.
uint32_t GameServerSession::ClientHelloNumber() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_clientHello;
}

// Tells only that the client echoed our number, not that the client has finished its own side.
bool GameServerSession::ServerSideDone() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_serverSideDone;
}

std::vector<HelloPacket> GameServerSession::HellosReceived() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_hellos;
}

size_t GameServerSession::HellosSent() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_hellosSent;
}

} // namespace gameserver
