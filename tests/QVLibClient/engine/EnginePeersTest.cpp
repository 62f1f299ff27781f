// The engine base's peer work driven directly on the test thread: the hello
// handshake on a hand-moved clock with a recording RTP session, the
// identification packet, ending a connection, and the player slots.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;

// Replaces the opening of RTP with a recorder: the port and record are kept for the test, and
// openResult decides whether the engine sees success or failure.
class PeersEngine : public TestEngine {
public:
    bool ClientOpenRTP(tEngineConnectInfo* record, unsigned short port) override {
        openedPorts.push_back(port);
        openedFor = record;
        return openResult;
    }
    tEngineConnectInfo* First() { return m_connections.empty() ? nullptr : &m_connections.front(); }
    CritSect& ConnectionsLock() { return m_connectionsLock; }
    // The base engine leaves records to its owner: delete what is left.
    void DropAll() {
        // The loop ends because DisconnectConnection takes the record out of the list, which gives
        // First() a new front or null.
        while (tEngineConnectInfo* r = First())
            DisconnectConnection(r, true);
    }

    std::vector<unsigned short> openedPorts;
    tEngineConnectInfo* openedFor = nullptr;
    bool openResult = true;
};

// The hellos the fake session was given, decoded.
std::vector<tQVPacketHelloRTP> Hellos(const FakeRTPSession& rtp) {
    // Skips the 6 header bytes before parsing the hello, and drops any send that does not parse as
    // one. The fake session stores a packet before it returns its result, so hellos whose send
    // failed are in the list too.
    std::vector<tQVPacketHelloRTP> out;
    for (const FakeRTPSession::Send& s : rtp.sends) {
        tQVNetHeaderFields h;
        tQVPacketHelloRTP hello;
        if (QVParseNetHeader(s.bytes.data(), s.bytes.size(), h) && h.type == QV_PACKET_HELLO_RTP &&
            QVParseHelloRTP(s.bytes.data() + 6, s.bytes.size() - 6, hello))
            out.push_back(hello);
    }
    return out;
}

class EnginePeers : public ::testing::Test {
protected:
    // Leaves the engine with one server record and no running thread. Marking it as terminating
    // also keeps the TestEngine destructor from calling StopThread for a thread that was never
    // started.
    void SetUp() override {
        engine.UseFakeClock();
        engine.rtpSession = &rtp;
        connection = new FakeConnection;
        tEngineConnectInfo record;
        record.m_pConnection = connection;
        record.m_uEntityType = QV_ENTITY_SERVER;
        engine.AddConnection(&record);
        engine.MarkTerminating(); // no thread in these tests
        ASSERT_NE(engine.First(), nullptr);
    }
    void TearDown() override { engine.DropAll(); }
    tEngineConnectInfo& Record() { return *engine.First(); }
    // Plays the peer's side: own is the number the peer chose for itself, echo is our number as
    // the peer knows it, with 0 meaning that it has not heard from us yet. The handshake completes
    // once echo equals the record's own hello number.
    void ReceiveHello(uint32_t own, uint32_t echo, uint16_t sequence = 1) {
        tQVPacketHelloRTP hello;
        hello.entityType = 2;
        hello.sequence = sequence;
        hello.ownNumber = own;
        hello.peerNumber = echo;
        tQVNetHeader h = Header(QV_PACKET_HELLO_RTP, tQVPacketHelloRTP::kSize);
        EXPECT_EQ(engine.ProcessReceiveHelloRTPPacket(connection, &h, &hello), 1);
    }

    CaptureLog log;
    PeersEngine engine;
    FakeRTPSession rtp;
    FakeConnection* connection = nullptr; // owned by the engine's record
};

// Follows one handshake through its two rates. Hellos leave at 100000 and 100051 on the fake
// clock, then one more at 100051 when the peer's number arrives, and the next at 101052. Both
// limits are strict, so exactly 50 or 1000 ms after the last hello nothing is sent.
TEST_F(EnginePeers, HellosGoMoreThan50MsApartUntilThePeerIsKnownThen1000) {
    const uint32_t own = Record().m_uOwnHelloNumber;
    ASSERT_NE(own, 0u);
    engine.AttemptRTPHandshake(); // last hello time 0: one goes at once
    ASSERT_EQ(Hellos(rtp).size(), 1u);

    engine.clock.Advance(50);
    engine.AttemptRTPHandshake();
    EXPECT_EQ(Hellos(rtp).size(), 1u) << "50 ms is not more than 50";
    engine.clock.Advance(1);
    engine.AttemptRTPHandshake();
    ASSERT_EQ(Hellos(rtp).size(), 2u);

    ReceiveHello(0xCAFE, 0);
    EXPECT_EQ(Record().m_uPeerHelloNumber, 0xCAFEu);
    EXPECT_FALSE(Record().m_bHaveHandshake);
    // The clock has not moved since the second hello, so this one can only come from the peer's
    // number having been learned. It carries that number back, which is what lets the peer
    // complete its own side.
    engine.AttemptRTPHandshake(); // learning the number asks for a hello now
    ASSERT_EQ(Hellos(rtp).size(), 3u);
    EXPECT_EQ(Hellos(rtp).back().peerNumber, 0xCAFEu);

    engine.clock.Advance(1000);
    engine.AttemptRTPHandshake();
    EXPECT_EQ(Hellos(rtp).size(), 3u) << "1000 ms is not more than 1000";
    engine.clock.Advance(1);
    engine.AttemptRTPHandshake();
    EXPECT_EQ(Hellos(rtp).size(), 4u);

    // The same peer number now comes with our own number echoed, which proves that our hellos
    // arrive. That completes the handshake.
    ReceiveHello(0xCAFE, own, 2);
    EXPECT_TRUE(Record().m_bHaveHandshake);
    EXPECT_EQ(log.Count("RTP handshake successful from my side.", "IMPORTANT"), 1);

    std::vector<tQVPacketHelloRTP> sent = Hellos(rtp);
    for (size_t i = 0; i < sent.size(); ++i) {
        // Sequence numbers start at 1 and rise by one per hello sent; received hellos do not
        // disturb them.
        EXPECT_EQ(sent[i].sequence, i + 1) << "hello " << i;
        EXPECT_EQ(sent[i].ownNumber, own);
        EXPECT_EQ(sent[i].entityType, QV_ENTITY_CLIENT);
    }
    for (const FakeRTPSession::Send& s : rtp.sends) {
        EXPECT_EQ(s.payloadType, QV_RTP_PAYLOAD_TYPE);
        EXPECT_FALSE(s.marker);
        EXPECT_EQ(s.increment, 0u);
    }
}

// Here the peer already knows our number, so a single hello both teaches us its number and
// completes the handshake. A hello must still go out afterwards, since the peer has not yet seen
// its number 77 echoed. The last hello time is left at 0 so that the next attempt finds one due.
TEST_F(EnginePeers, AFirstHelloThatEchoesOurNumberCompletesAtOnce) {
    ReceiveHello(77, Record().m_uOwnHelloNumber);
    EXPECT_EQ(Record().m_uPeerHelloNumber, 77u);
    EXPECT_TRUE(Record().m_bHaveHandshake);
    EXPECT_EQ(Record().m_uLastHelloTime, 0u);
    engine.clock.Advance(5);
    engine.AttemptRTPHandshake();
    ASSERT_EQ(Hellos(rtp).size(), 1u);
    EXPECT_EQ(Hellos(rtp)[0].peerNumber, 77u);
}

TEST_F(EnginePeers, AFailedHelloTakesItsCountBack) {
    rtp.result = -20;
    engine.AttemptRTPHandshake();
    EXPECT_EQ(Record().m_iHelloCount, 0);
    EXPECT_EQ(log.Count("Could not send handshake because: -20 (RTP might not be set up yet)", "IMPORTANT"), 1);
    rtp.result = 0;
    // 51 ms is past the 50 ms spacing, so the retry is due even if the failed attempt was noted as
    // the last hello.
    engine.clock.Advance(51);
    engine.AttemptRTPHandshake();
    ASSERT_EQ(Hellos(rtp).size(), 2u);
    EXPECT_EQ(Hellos(rtp)[1].sequence, 1) << "the failed hello's number is used again";
}

// The stranger was never added to the engine. Its hello must return 0 and must not write its
// number into the one record that is listed.
TEST_F(EnginePeers, HelloFromAnUnknownConnectionIsRefused) {
    FakeConnection stranger;
    tQVPacketHelloRTP hello;
    hello.ownNumber = 5;
    tQVNetHeader h = Header(QV_PACKET_HELLO_RTP, tQVPacketHelloRTP::kSize);
    EXPECT_EQ(engine.ProcessReceiveHelloRTPPacket(&stranger, &h, &hello), 0);
    EXPECT_EQ(log.Count("Unable to find corresponding connection for RTP hello packet."), 1);
    EXPECT_EQ(Record().m_uPeerHelloNumber, 0u);
}

// The mode decides how the rest of the packet is read: 1 takes the parameter as a signed stream
// quality, 0 takes the port and opens RTP, and another value uses neither. Version and entity type
// are stored in all three rows.
TEST_F(EnginePeers, IdentificationStoresVersionQualityAndTypeAndOpensRTP) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint16_t port;
        uint8_t parameter;
        uint16_t type;
        int quality; // stream quality afterwards
        size_t opens; // ClientOpenRTP calls
        int countServer; // entity count of type 4 afterwards
    } cases[] = {
        {"mode 1, quality 0xFF reads as -1", 1, 0, 0xFF, 2, -1, 0, 0},
        {"mode 0 names the RTP port", 0, 0x1F40, 0, 2, 0, 1, 0},
        {"other mode only updates version and type", 7, 0, 0, 4, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each row keeps the recorded ports and entity counts of one case out
        // of the next.
        PeersEngine e;
        e.MarkTerminating();
        FakeConnection* conn = new FakeConnection;
        tEngineConnectInfo record;
        record.m_pConnection = conn;
        record.m_uEntityType = QV_ENTITY_SERVER;
        e.AddConnection(&record);
        tQVPacketID id;
        id.entityType = c.type;
        id.versionMajor = 2;
        id.versionMinor = 2;
        id.versionPatch = 1;
        id.mode = c.mode;
        id.rtpPort = c.port;
        id.parameter = c.parameter;
        tQVNetHeader h = Header(QV_PACKET_ID, tQVPacketID::kSize);
        EXPECT_EQ(e.ProcessReceiveIdPacket(conn, &h, &id), 1);
        tEngineConnectInfo& r = *e.First();
        EXPECT_EQ(r.m_uVersionMinor, 2);
        EXPECT_EQ(r.m_uVersionPatch, 1);
        EXPECT_EQ(r.m_iStreamQuality, c.quality);
        EXPECT_EQ(r.m_uEntityType, c.type);
        ASSERT_EQ(e.openedPorts.size(), c.opens);
        if (c.opens) {
            EXPECT_EQ(e.openedPorts[0], c.port);
            EXPECT_EQ(e.openedFor, &r);
        }
        // The record was added as a server, so a new type has to move its count: type 2 leaves 0
        // servers and one entity of type 2. In the last row the type stays 4, and the count must
        // stay at 1 rather than grow.
        EXPECT_EQ(e.GetEntityCount(QV_ENTITY_SERVER), c.countServer);
        EXPECT_EQ(e.GetEntityCount(c.type), 1);
        e.DropAll();
    }
}

TEST_F(EnginePeers, IdentificationFromAnUnknownConnectionChangesNothing) {
    FakeConnection stranger;
    tQVPacketID id;
    tQVNetHeader h = Header(QV_PACKET_ID, tQVPacketID::kSize);
    EXPECT_EQ(engine.ProcessReceiveIdPacket(&stranger, &h, &id), 0);
    EXPECT_TRUE(engine.openedPorts.empty());
}

// A failed RTP open does not fail the identification: the packet still counts as handled with
// result 1, and the record stays listed.
TEST_F(EnginePeers, FailedRTPOpenIsLoggedAndTheConnectionStaysOnTCP) {
    engine.openResult = false;
    tQVPacketID id;
    id.entityType = 2;
    id.mode = 0;
    id.rtpPort = 9000;
    tQVNetHeader h = Header(QV_PACKET_ID, tQVPacketID::kSize);
    EXPECT_EQ(engine.ProcessReceiveIdPacket(connection, &h, &id), 1);
    EXPECT_EQ(log.Count("ProcessReceiveIdPacket: Could not open RTP connection", "ERROR"), 1);
    EXPECT_EQ(engine.GetConnectionCount(), 1u);
}

// The counts cover a limited range of types. Changing to type 7 takes the record out of the server
// count but adds it nowhere, and ending it later finds nothing to take away. Both steps log an
// error, yet the record itself is still stored and removed normally.
TEST_F(EnginePeers, TypeOutsideTheRangeIsStoredButNotCounted) {
    tQVPacketID id;
    id.entityType = 7;
    id.mode = 1;
    tQVNetHeader h = Header(QV_PACKET_ID, tQVPacketID::kSize);
    engine.ProcessReceiveIdPacket(connection, &h, &id);
    EXPECT_EQ(Record().m_uEntityType, 7u);
    EXPECT_EQ(engine.GetEntityCount(QV_ENTITY_SERVER), 0);
    EXPECT_EQ(log.Count("Peer type 7 is outside range - entity count will be wrong - cannot add", "ERROR"), 1);
    EXPECT_EQ(engine.ProcessEndConnection(connection), 0);
    EXPECT_EQ(log.Count("Peer type 7 is outside range - entity count will be wrong - cannot remove", "ERROR"), 1);
    EXPECT_EQ(engine.GetConnectionCount(), 0u);
}

// The second argument selects the mode. A quality such as 0x105 gives mode 1 and sends its low
// byte 0x05, while -1 gives mode 0 with the RTP port in the same two bytes. The leading 6 bytes
// are the header, type and size with the low byte first.
TEST_F(EnginePeers, SendsIdentificationInEitherMode) {
    ASSERT_TRUE(engine.SendIDpacket(connection, 0x105, 3));
    ASSERT_TRUE(engine.SendIDpacket(connection, -1, 1));
    std::vector<SentUnit> sent = connection->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queue, QV_QUEUE_CONTROL);
    // Type 1, 9 bytes: own type 5, version 2.3.0, mode 1, quality low byte, 0, players.
    EXPECT_EQ(sent[0].bytes, (Bytes{1, 0, 9, 0, 0, 0, 5, 0, 2, 3, 0, 1, 0x05, 0, 3}));
    EXPECT_EQ(sent[1].bytes, (Bytes{1, 0, 9, 0, 0, 0, 5, 0, 2, 3, 0, 0, 0, 0, 1})) << "mode 0 with getRTPPort (0)";
}

// With m_bRetry set, the end of a connection is only logged: the record and its entity count
// remain, so the same record can serve the next attempt. TearDown then deletes it.
TEST_F(EnginePeers, EndingARetryingConnectionKeepsItsRecord) {
    connection->m_bRetry = true;
    EXPECT_EQ(engine.ProcessEndConnection(connection), 0);
    EXPECT_EQ(engine.GetConnectionCount(), 1u);
    EXPECT_EQ(engine.GetEntityCount(QV_ENTITY_SERVER), 1);
    EXPECT_EQ(log.Count("CQVEngine : ProcessEndConnection", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("CQVEngine::DisconnectConnection() deleting connection"), 0);
}

// Without a retry the record goes in a fixed order: unlink, which gives back what the record
// holds, then delete the connection, then erase the record from the list.
TEST_F(EnginePeers, EndingAConnectionDisconnectsAndErasesIt) {
    EXPECT_EQ(engine.ProcessEndConnection(connection), 0);
    EXPECT_EQ(engine.GetConnectionCount(), 0u);
    EXPECT_EQ(engine.GetEntityCount(QV_ENTITY_SERVER), 0);
    EXPECT_EQ(log.Count("CQVEngine::DisconnectConnection() calling Close()"), 0) << "already closed";
    EXPECT_LT(log.IndexOf("calling UnlinkConnection()"), log.IndexOf("deleting connection"));
    EXPECT_LT(log.IndexOf("deleting connection"), log.IndexOf("erasing connection from list"));
    // The connection object is gone by now, so the pointer serves just as a value to look up and
    // must not be dereferenced.
    EXPECT_EQ(engine.FindConnectionInfo(connection), nullptr);
    // A second end for the gone connection does nothing.
    EXPECT_EQ(engine.ProcessEndConnection(connection), 0);
}

// The return value tells whether the callback ran. Once the record is gone the callback must not
// be called at all, so seen stays at 1.
TEST_F(EnginePeers, LookUpUnderTheLockSeesOnlyLiveRecords) {
    int seen = 0;
    EXPECT_TRUE(engine.WithConnectionInfo(connection, [&](tEngineConnectInfo& r) {
        r.m_bytesIn.AddBytes(10);
        ++seen;
    }));
    EXPECT_EQ(seen, 1);
    engine.DisconnectConnection(engine.First(), true);
    EXPECT_FALSE(engine.WithConnectionInfo(connection, [&](tEngineConnectInfo&) { ++seen; }));
    EXPECT_EQ(seen, 1);
}

// Ending a connection and freeing it are separate steps. The record leaves the list at once, so
// lookups no longer find it, but a pin held elsewhere delays the delete until a reap after its
// release.
TEST_F(EnginePeers, ARecordPinnedByAnotherThreadOutlivesItsEndUntilReleased) {
    {
        CQVEngine::CRecordPin pin = engine.PinFirstConnection();
        ASSERT_EQ(pin.get(), engine.First());
        EXPECT_EQ(engine.ProcessEndConnection(connection), 0);
        EXPECT_EQ(engine.GetConnectionCount(), 0u) << "out of the list at once";
        EXPECT_EQ(engine.FindConnectionInfo(connection), nullptr);
        EXPECT_EQ(log.Count("CQVEngine::DisconnectConnection() deleting connection"), 0) << "still in use";
        // A reap while the pin is held must pass over the record; the read through the pin below
        // depends on that.
        engine.ReapRetiredConnections(false);
        // The pinning thread still reads the record and its connection.
        EXPECT_EQ(pin.get()->m_pConnection, connection) << "a pinned record is not freed";
    }
    engine.ReapRetiredConnections(false); // freed now; ASan sees any later touch or a leak
    EXPECT_EQ(log.Count("freeing a connection record still in use"), 0);
}

// Traces three slots shared by one owner with four player indexes. Index 0 gets slot 0, index 1
// its preferred slot 2, and index 2 also asks for 2 but falls back to slot 1. Index 3 then finds
// none free and keeps -1.
TEST_F(EnginePeers, PlayerSlotsAreChosenAndReleased) {
    engine.SetupPlayerSlots(3);
    tEngineConnectInfo& r = Record();
    // The size of this list sets which player indexes the owner has, here 0 to 3, so the request
    // for index 9 below is refused.
    r.m_aiPlayerIndexes.assign(4, -1);
    EXPECT_EQ(engine.AllocatePlayer(&r, 0, 0), 0) << "preference 0 is not taken as one: lowest free";
    EXPECT_EQ(engine.AllocatePlayer(&r, 1, 2), 2) << "free preference";
    EXPECT_EQ(engine.AllocatePlayer(&r, 0, 1), 0) << "already holds a slot";
    EXPECT_EQ(engine.AllocatePlayer(&r, 2, 2), 1) << "preference taken: lowest free";
    EXPECT_EQ(engine.AllocatePlayer(&r, 3, 0), -1) << "all taken";
    EXPECT_EQ(r.m_aiPlayerIndexes, (std::vector<int32_t>{0, 2, 1, -1}));
    EXPECT_EQ(engine.AllocatePlayer(&r, 9, 0), -1) << "index the owner does not have";

    // Releasing works by slot number, and has to clear the owner's side as well: slot 2 was held
    // by player index 1, so that entry returns to -1.
    engine.ReleasePlayer(2);
    EXPECT_EQ(r.m_aiPlayerIndexes[1], -1);
    EXPECT_FALSE(engine.GetPlayerSlot(2).inUse);
    EXPECT_EQ(engine.GetPlayerSlot(2).peerPlayerIndex, -1);

    {
        // The connections lock is held for the unlink only, and the inner braces release it before
        // the checks. Unlinking frees the slots still held, 0 and 1, but leaves the record in the
        // list, so r can still be read.
        CritSectScope scope(&engine.ConnectionsLock());
        engine.UnlinkConnection(&r);
    }
    EXPECT_EQ(r.m_aiPlayerIndexes, (std::vector<int32_t>{-1, -1, -1, -1}));
    for (int s = 0; s < 3; ++s)
        EXPECT_FALSE(engine.GetPlayerSlot(s).inUse) << "slot " << s;
}

} // namespace
