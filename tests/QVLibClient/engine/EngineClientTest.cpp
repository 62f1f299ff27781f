// The client engine without a server: the strict address parse of Setup,
// the disconnect picture, the teardown at the end of the connection and the
// coders allocated from setup packets, all through the real entry points
// with recording targets.
#include "EngineTestSupport.h"

#include "coder/Coder.h"
#include "engine/QVEngineClient.h"
#include "support/targets/RecordingTargets.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
using vltargets::RecordingAudio;
using vltargets::RecordingDisplay;
using vltargets::RecordingInput;
using vltargets::RecordingReporting;

// Drives the client engine from the test's own thread, with no server, and reads the results from
// recording targets. The address parser is tested on its own. The fixture then attaches display,
// audio, input and reporting recorders, adds a fake server connection and calls the engine's
// handlers directly: the connection result, received setup packets and the end of the connection.
// The tests check what reached the targets, what was sent to the fake server, and which connection
// records and coders the engine still holds.
TEST(ServerAddressParse, StrictDottedAddressAndPort) {
    // The whole text must match: four decimal parts up to 255, a colon, and a port from 1 to
    // 65535. The rejected rows sit next to valid ones, such as 256, port 0 and port 65536, or add
    // a sign, a space, a hex part or trailing text. 99999999999 does not fit 32 bits and must not
    // wrap into range.
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        const char* port;
    } cases[] = {
        {"10.0.0.5:5000", true, "10.0.0.5", "5000"},
        {"127.0.0.1:1", true, "127.0.0.1", "1"},
        {"255.255.255.255:65535", true, "255.255.255.255", "65535"},
        {"10.0.0.5:0", false, "", ""},
        {"10.0.0.256:5000", false, "", ""},
        {"10.0.0.5:65536", false, "", ""},
        {"10.0.0.5:99999999999", false, "", ""},
        {"10.0.0.5:5000x", false, "", ""},
        {"10.0.0.5:5000 ", false, "", ""},
        {"10.0.0.5: 5000", false, "", ""},
        {"10.0.0.5:+5000", false, "", ""},
        {"10.0.0.5:-1", false, "", ""},
        {"10.0.0.5:", false, "", ""},
        {"10.0.0.5", false, "", ""},
        {"10.0.0.5::5000", false, "", ""},
        {"10.0.0:5000", false, "", ""},
        {"10.0.0.5.6:5000", false, "", ""},
        {" 10.0.0.5:5000", false, "", ""},
        {"10.0.0.5x:5000", false, "", ""},
        {"0x0a.0.0.5:5000", false, "", ""},
        {"localhost:5000", false, "", ""},
        {":5000", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // Preset to a value no row expects, so a successful parse that forgot to write an output
        // would show. After a refusal the outputs are not compared.
        std::string address = "unset", port = "unset";
        EXPECT_EQ(QVParseServerAddress(c.text, address, port), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
    std::string a, p;
    // A null text is refused like a malformed one and must not be dereferenced.
    EXPECT_FALSE(QVParseServerAddress(nullptr, a, p));
}

// The engine keeps pointers to these recorders, so they have to stay alive for as long as it may
// call them.
class EngineClientTargets : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetVideoTarget(&display);
        client.SetAudioTarget(&audio);
        client.SetInputTarget(&input);
        client.SetReportingTarget(&reporting);
    }
    void TearDown() override {
        // Stops the engine thread first, so nothing can be using a target while the pointers below
        // are cleared.
        client.StopThread();
        client.SetVideoTarget(nullptr);
        client.SetAudioTarget(nullptr);
        client.SetInputTarget(nullptr);
        client.SetReportingTarget(nullptr);
    }
    // A connection record for a server the test plays; the engine owns it.
    FakeConnection* AddServer() {
        FakeConnection* c = new FakeConnection;
        // Without retry, the end of the connection erases the record. The teardown tests count on
        // this when they expect zero connections.
        c->m_bRetry = false;
        tEngineConnectInfo t;
        t.m_pConnection = c;
        t.m_uEntityType = QV_ENTITY_SERVER;
        client.AddConnection(&t);
        return c;
    }
    // Hands a packet to the engine as if it had come from the network. The header's length is
    // taken from the payload, so the two always agree. The result is 1 for a setup that was taken
    // and 0 for one that was refused.
    int Receive(CQVConnection* c, uint16_t type, const Bytes& payload) {
        tQVNetHeader h = Header(type, payload.size());
        return client.ProcessReceivePacket(c, &h, payload.data(), 0);
    }

    CaptureLog log;
    RecordingDisplay display;
    RecordingAudio audio;
    RecordingInput input;
    RecordingReporting reporting;
    // Declared last and therefore destroyed first, while the targets and the log still exist.
    ReapingEngine<CQVEngineClient> client;
};

TEST_F(EngineClientTargets, RefusedServerTextCreatesNothing) {
    // One text for each kind of refusal: port out of range, address part out of range, and text
    // after a valid address.
    for (const char* text : {"10.0.0.5:0", "10.0.0.256:5000", "10.0.0.5:5000 extra"}) {
        EXPECT_FALSE(client.Setup(text)) << text;
        EXPECT_EQ(client.GetConnectionCount(), 0u) << text;
    }
    EXPECT_TRUE(display.Draws().empty()) << "no engine started, no picture shown";
}

TEST_F(EngineClientTargets, DefaultDisconnectPictureAndAReplacement) {
    client.ShowDisconnectedGraphic();
    ASSERT_EQ(display.Draws().size(), 1u);
    RecordingDisplay::Draw d = display.Draws()[0];
    EXPECT_EQ(d.type, FRAME_TYPE_DISCONNECTED);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    // Four bytes for each pixel, 3686400 in all.
    EXPECT_EQ(d.bytes, 1280u * 720u * 4u);
    EXPECT_EQ(d.firstPixel, 0xFF112645u) << "bytes 45 26 11 FF in memory order";
    EXPECT_EQ(display.GetWidth(), 1280u);
    EXPECT_EQ(display.GetHeight(), 720u);
    EXPECT_FLOAT_EQ(display.GetAspect(), 1280.0f / 720.0f);
    // Drawing a picture must not count as received video, or the display would seem to have a live
    // stream.
    EXPECT_FALSE(display.WasVideoReceived()) << "the disconnect picture is not video";

    // Room for 2 * 3 pixels of four bytes. Only the first pixel is set, the rest are zero, and
    // only the first is compared.
    const uint8_t pixels[2 * 3 * 4] = {1, 2, 3, 4};
    client.setDisconnectImage(pixels, 2, 3);
    client.ShowDisconnectedGraphic();
    d = display.Draws().back();
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.height, 3);
    // Bytes 1, 2, 3, 4 in memory read as one little-endian number.
    EXPECT_EQ(d.firstPixel, 0x04030201u);
    EXPECT_FLOAT_EQ(display.GetAspect(), 2.0f / 3.0f);

    client.SetVideoTarget(nullptr);
    client.ShowDisconnectedGraphic();
    // Still the two draws from before: the call with no target neither fails nor reaches the old
    // display.
    EXPECT_EQ(display.Draws().size(), 2u) << "no video target, nothing shown";
}

TEST_F(EngineClientTargets, EndOfConnectionClearsInputStopsAudioShowsDisconnectPicture) {
    FakeConnection* server = AddServer();
    tQVPacketInputSetup setup;
    // Non-zero values, so that the clearing at the end can be told apart from a setup that was
    // never filled in.
    setup.controlsMask = 0x1234;
    setup.maxPlayers = 2;
    ASSERT_TRUE(client.OnInputSetup(setup));
    EXPECT_FALSE(client.IsConnectionEnded());

    // This erases the record, so the checks below read the targets and the client and leave the
    // server pointer alone.
    EXPECT_EQ(client.ProcessEndConnection(server), 1);

    std::vector<tQVPacketInputSetup> setups = input.Setups();
    // Exactly two: the one forwarded by OnInputSetup and the zeroed one from the teardown.
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0].controlsMask, 0x1234);
    EXPECT_TRUE(vltargets::IsZeroInputSetup(setups[1])) << "the input setup is cleared to 28 zero bytes";
    EXPECT_TRUE(vltargets::IsZeroInputSetup(input.GetInputSetup()));
    EXPECT_EQ(audio.Stops(), 1);
    EXPECT_EQ(display.CountDraws(FRAME_TYPE_DISCONNECTED), 1u);
    EXPECT_TRUE(client.IsConnectionEnded());
    EXPECT_EQ(client.GetConnectionCount(), 0u) << "a connection without retry is disconnected and erased";
}

TEST_F(EngineClientTargets, EndOfConnectionWithoutTargetsIsQuiet) {
    client.SetVideoTarget(nullptr);
    client.SetAudioTarget(nullptr);
    client.SetInputTarget(nullptr);
    FakeConnection* server = AddServer();
    EXPECT_FALSE(client.OnInputSetup(tQVPacketInputSetup())) << "no input target";
    // The teardown must run to its end and report 1 even with nothing to notify.
    EXPECT_EQ(client.ProcessEndConnection(server), 1);
    EXPECT_TRUE(client.IsConnectionEnded());
    // The recorders are detached but still exist, so a call through a stale pointer would be seen
    // here.
    EXPECT_EQ(audio.Stops(), 0);
    EXPECT_TRUE(input.Setups().empty());
}

TEST_F(EngineClientTargets, ConnectionResultFailureShowsTheDisconnectPicture) {
    FakeConnection* server = AddServer();
    // The result is 1 for a failed connection as well: it says the event was handled, not that the
    // connection came up.
    EXPECT_EQ(client.ProcessConnectionResult(server, false), 1);
    EXPECT_EQ(display.CountDraws(FRAME_TYPE_DISCONNECTED), 1u);
    // Neither identification nor ping may go out on a connection that failed.
    EXPECT_TRUE(server->Sent().empty());
}

TEST_F(EngineClientTargets, ConnectionResultSendsIdentificationThenPing) {
    FakeConnection* server = AddServer();
    // Has to be set before the connection result, because the value travels in the identification
    // packet as its parameter.
    client.SetPreConnectionStreamQuality(3);
    EXPECT_EQ(client.ProcessConnectionResult(server, true), 1);
    std::vector<SentUnit> sent = server->Sent();
    // Stops the test here if units are missing, as the lines below index the first two. Further
    // units are allowed.
    ASSERT_GE(sent.size(), 2u);
    tQVNetHeaderFields h;
    ASSERT_TRUE(QVParseNetHeader(sent[0].bytes.data(), sent[0].bytes.size(), h));
    EXPECT_EQ(h.type, QV_PACKET_ID);
    tQVPacketID id;
    // The payload starts after the six-byte net header, so both the pointer and the size move by
    // 6.
    ASSERT_TRUE(QVParseID(sent[0].bytes.data() + 6, sent[0].bytes.size() - 6, id));
    EXPECT_EQ(id.entityType, QV_ENTITY_CLIENT);
    EXPECT_EQ(id.mode, 1);
    EXPECT_EQ(id.parameter, 3);
    EXPECT_EQ(id.players, 1) << "no input submitted yet: one player";
    ASSERT_TRUE(QVParseNetHeader(sent[1].bytes.data(), sent[1].bytes.size(), h));
    EXPECT_EQ(h.type, QV_PACKET_PING_REQ);
    EXPECT_EQ(client.GetConnectionType(), CONNECTION_PROTOCOL_TCP) << "TCP until RTP data arrives";
}

// Builds only the payload, and Receive adds the header. The size appears both in the packet fields
// and in the method string, and nothing here keeps them equal, so callers pass matching values.
Bytes VideoSetup(int16_t stream, int16_t width, int16_t height, const std::string& method) {
    tQVPacketScreenHeader s;
    s.stream = stream;
    s.width = width;
    s.height = height;
    Bytes out;
    QVWriteVideoSetup(s, method, out);
    return out;
}

// The format is fixed at two channels, 16 bits and 48000 Hz, the same values that open the valid
// audio method string used below.
Bytes AudioSetup(int16_t stream, const std::string& method) {
    tQVPacketAudioHeader s;
    s.stream = stream;
    s.channels = 2;
    s.bitsPerSample = 16;
    s.sampleRate = 48000;
    Bytes out;
    QVWriteAudioSetup(s, method, out);
    return out;
}

TEST_F(EngineClientTargets, SetupPacketsAllocateOneCoderPerStream) {
    FakeConnection* server = AddServer();
    EXPECT_EQ(Receive(server, QV_PACKET_VIDEO_SETUP, VideoSetup(0, 320, 240, "[I:[320,240,1,3]]")), 1);
    // The pointer is used again after the later setups, so it relies on the record staying in
    // place until the connection ends.
    tEngineConnectInfo* record = client.FindConnectionInfo(server);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_videoCoders.size(), 1u);
    CCoder* first = record->m_videoCoders.front();
    EXPECT_EQ(first->GetStreamNo(), 0);
    EXPECT_EQ(first->GetCoderClass(), CODER_CLASS_VIDEO);
    auto info = client.FindCoderInfo(first);
    ASSERT_NE(info, client.CoderListEnd());
    // The coder lists the connection that feeds it. This link is what lets the end of the
    // connection find and release it.
    EXPECT_EQ(info->m_sources, std::list<CQVConnection*>{server});
    EXPECT_EQ(info->m_videoHeader.width, 320);
    ASSERT_FALSE(display.Geometries().empty());
    // The size reaches the display from the setup alone, before any video data has arrived.
    EXPECT_EQ(display.Geometries().back().width, 320u);
    EXPECT_EQ(display.Geometries().back().height, 240u);

    // A second setup for stream 0 replaces the coder; stream 1 adds one.
    EXPECT_EQ(Receive(server, QV_PACKET_VIDEO_SETUP, VideoSetup(0, 640, 480, "[I:[640,480,1,3]]")), 1);
    EXPECT_EQ(Receive(server, QV_PACKET_VIDEO_SETUP, VideoSetup(1, 320, 240, "[I:[320,240,1,3]]")), 1);
    // Three video setups but two coders. A count of 3 would mean the old coder of stream 0 was
    // left behind.
    EXPECT_EQ(client.GetCoderCount(), 2u) << "the replaced coder was released";
    ASSERT_EQ(record->m_videoCoders.size(), 2u);
    // (The new coder may reuse the old one's address: look by stream.)
    for (CCoder* coder : record->m_videoCoders) {
        auto r = client.FindCoderInfo(coder);
        ASSERT_NE(r, client.CoderListEnd());
        // The method string tells the new coder of stream 0 from the old one, which had 320 by
        // 240.
        EXPECT_EQ(r->m_methodString, coder->GetStreamNo() == 0 ? "[I:[640,480,1,3]]" : "[I:[320,240,1,3]]")
            << "stream " << coder->GetStreamNo();
    }

    // Audio stream 0 exists beside video stream 0: the numbers are separate for each kind, so this
    // adds a third coder and replaces none.
    EXPECT_EQ(Receive(server, QV_PACKET_AUDIO_SETUP, AudioSetup(0, "[I:[2,16,48000,1,3]][ACD:480,120]")), 1);
    ASSERT_EQ(record->m_audioCoders.size(), 1u);
    EXPECT_EQ(record->m_audioCoders.front()->GetCoderClass(), CODER_CLASS_AUDIO);
    EXPECT_EQ(client.GetCoderCount(), 3u);

    // The end of the connection releases every coder linked to it.
    EXPECT_EQ(client.ProcessEndConnection(server), 1);
    EXPECT_EQ(client.GetCoderCount(), 0u);
    EXPECT_EQ(client.GetConnectionCount(), 0u);
}

TEST_F(EngineClientTargets, SetupPacketWithABadMethodKeepsNoCoder) {
    FakeConnection* server = AddServer();
    // The first part is valid and only the unknown [NOPE] is wrong, so one bad part must reject
    // the whole method and leave no half-built coder.
    EXPECT_EQ(Receive(server, QV_PACKET_VIDEO_SETUP, VideoSetup(0, 320, 240, "[I:[320,240,1,3]][NOPE]")), 0);
    EXPECT_EQ(client.GetCoderCount(), 0u);
    // The log line quotes the full method string, so the rejected text can be read from the log.
    EXPECT_EQ(
        log.Count("ProcessReceiveVideoSetupPacket : No coder was available ([I:[320,240,1,3]][NOPE])", "CRITICAL"), 1);
    // The bracket is never closed, which the parser has to refuse without running past the end.
    EXPECT_EQ(Receive(server, QV_PACKET_AUDIO_SETUP, AudioSetup(0, "[ACD:480")), 0);
    EXPECT_EQ(client.GetCoderCount(), 0u);
    // Never added to the engine, so it has no record. The method sent with it is valid, which
    // leaves the missing connection as the only reason for the refusal.
    FakeConnection unknown;
    EXPECT_EQ(Receive(&unknown, QV_PACKET_VIDEO_SETUP, VideoSetup(0, 320, 240, "[I:[320,240,1,3]]")), 0);
    EXPECT_EQ(log.Count("ProcessReceiveVideoSetupPacket : Missing connection", "CRITICAL"), 1);
}

} // namespace
