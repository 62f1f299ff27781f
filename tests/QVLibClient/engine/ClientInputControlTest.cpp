// Engine client input and control packets, captured as they leave: input per
// peer version (2.1.0 TCP, 2.1.1 history without index, 2.3.0 history with
// index), pause and its confirmation, save requests and answers, player slot,
// game events, frame debug timings and the server's identification.
#include "engine/QVEngineClient.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace enginetest;

namespace {

// A fake connection with two switches. While fail is set, TransmitPacket returns false before the
// base class sees the packet, so a refused packet never appears in Sent(). onSend runs inside the
// send, on the sending thread, which lets a test act while the engine is still in the middle of
// its call.
class FailingConnection : public FakeConnection {
public:
    bool TransmitPacket(int queue, const tQVNetHeader* header, const unsigned char* data) override {
        if (fail)
            return false;
        bool ok = FakeConnection::TransmitPacket(queue, header, data);
        if (onSend)
            onSend(header->packetType, data);
        return ok;
    }
    bool fail = false;
    std::function<void(uint16_t, const unsigned char*)> onSend; // runs after the packet is recorded
};

// The engine client with the RTP session replaced by a recording fake.
class TestClient : public CQVEngineClient {
public:
    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return &rtp; }
    FakeRTPSession rtp;
};

class TestInputTarget : public CQVInputBase {
public:
    using CQVInputBase::CQVInputBase;
    void DispatchMappable(int, unsigned int, bool) override {}
    void DispatchMappable(int, unsigned int, float, bool) override {}
    void DispatchMappedSingle(int, unsigned int, float, bool) override {}
};

// Each override notes its arguments and then passes the call on, so the base class keeps its own
// bookkeeping and a test can read both.
class RecordingReporting : public CQVReportingBase {
public:
    RecordingReporting() : CQVReportingBase(nullptr) {}
    void ReportGameEvent(int player, const std::string& text) override {
        events.push_back({player, text});
        CQVReportingBase::ReportGameEvent(player, text);
    }
    void ReportReceivedInputIndexes(uint16_t frame, const std::set<uint16_t>& inputs) override {
        received.push_back({frame, inputs});
        CQVReportingBase::ReportReceivedInputIndexes(frame, inputs);
    }
    std::vector<std::pair<int, std::string>> events;
    std::vector<std::pair<uint16_t, std::set<uint16_t>>> received;
};

Bytes Frame(uint16_t type, const Bytes& payload) { return QVBuildFrame(type, payload); }

// Drops the test's server record. An engine that deletes a dropped
// connection and erases its record does so here; otherwise the test takes
// the connection back and deletes it.
void ReleaseServer(CQVEngineClient& client, FakeConnection* connection) {
    tEngineConnectInfo* record = client.FindConnectionInfo(connection);
    // No record means that the connection was already dropped and erased during the test, as the
    // save test can do. The pointer may then refer to a deleted object, so it is not touched.
    if (!record)
        return;
    client.DisconnectConnection(record, true);
    // A count of zero is read as the engine having erased the record and deleted the connection;
    // deleting it again here would free it twice. The helper therefore expects this connection to
    // be the client's only one.
    if (client.GetConnectionCount() == 0)
        return;
    record->m_pConnection = nullptr;
    delete connection;
}

std::vector<Bytes> History(const Bytes& rtpPayload) {
    // Net header of the history, then its entries' payloads.
    tQVNetHeaderFields h;
    // EXPECT, not ASSERT: a gtest ASSERT contains a bare return, which does not compile in a
    // function that returns a value.
    EXPECT_TRUE(QVParseNetHeader(rtpPayload.data(), rtpPayload.size(), h));
    EXPECT_EQ(h.type, QV_PACKET_INPUT_HISTORY);
    std::vector<tQVInputHistoryEntry> entries;
    EXPECT_TRUE(QVParseInputHistory(rtpPayload.data() + 6, rtpPayload.size() - 6, entries));
    std::vector<Bytes> out;
    for (auto& e : entries)
        out.push_back(e.payload);
    return out;
}

class EngineClientInput : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetInputTarget(&input);
        client.SetReportingTarget(&reporting);
    }
    void TearDown() override {
        // Tests that add no server leave this null. The targets are detached afterwards because
        // input and reporting are declared after client and so are destroyed before it; client
        // would otherwise be left with pointers to dead objects.
        if (server)
            ReleaseServer(client, server);
        client.SetInputTarget(nullptr);
        client.SetReportingTarget(nullptr);
    }
    // A server record at the given version; rtpReady: handshake done and the
    // TCP threshold reached.
    FailingConnection* AddServer(uint8_t maj, uint8_t min, uint8_t pat, bool rtpReady) {
        FailingConnection* c = new FailingConnection;
        c->m_bRetry = false;
        tEngineConnectInfo t;
        t.m_pConnection = c;
        t.m_uEntityType = QV_ENTITY_SERVER;
        t.m_uVersionMajor = maj;
        t.m_uVersionMinor = min;
        t.m_uVersionPatch = pat;
        t.m_inputSetup.controlsMask = 0x00F0; // axes 0 and 1, both relative
        client.AddConnection(&t);
        // t is a local template that dies with this function. The readiness fields below are set
        // on the client's own record, since that is the one the engine reads when it sends.
        record = client.FindConnectionInfo(c);
        // With -1 and no handshake, input goes over TCP; the 2.3.0 test sets both fields later to
        // open the RTP path.
        record->m_iTCPPackets = rtpReady ? 0 : -1;
        record->m_bHaveHandshake = rtpReady;
        // No ping in front of the input packets.
        record->m_uLastPingTime = OSA_ReadMillisecondTimer();
        server = c;
        return c;
    }
    std::vector<Bytes> SentFrames(FakeConnection* c) {
        std::vector<Bytes> out;
        for (const SentUnit& u : c->Sent())
            out.push_back(u.bytes);
        return out;
    }

    // The order of declaration matters: input is built from the address of client, so client has
    // to exist first, and log outlives them all.
    CaptureLog log;
    TestClient client;
    TestInputTarget input{&client};
    RecordingReporting reporting;
    tEngineConnectInfo* record = nullptr;
    FakeConnection* server = nullptr;
};

} // namespace

TEST_F(EngineClientInput, Peer210GetsInputOverTcpWithoutIndex) {
    FailingConnection* server = AddServer(2, 1, 0, true);
    // One call goes through the input target, the next straight to the client with the same state.
    // Both end in the same state per player, so the repeat counts as no change and sends nothing.
    input.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), true);
    client.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), true); // no change
    input.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0001), false);
    client.SubmitKeyboardInput(0, static_cast<eQVKeyCode>(42), true);
    client.SubmitCoinInput(0, true);

    // The first 16-bit word says what follows, low byte first. Its low four bits name the player
    // (0x1 for player 0, 0x2 for player 1, 0x4 for player 2), and 0x10 or 0x20 the joystick.
    // Player 1 setting bit 1 on joystick 0 is thus 0x0012 and then the state 0x0001; the release
    // repeats the word with state 0. A coin travels as bit 0x4000 of joystick 0, which the last
    // check of this test finds in the stored state too.
    std::vector<Bytes> expected = {
        Frame(QV_PACKET_INPUT, {0x12, 0x00, 0x01, 0x00}),
        Frame(QV_PACKET_INPUT, {0x12, 0x00, 0x00, 0x00}),
        Frame(QV_PACKET_INPUT, {0x01, 0x40, 0x00, 0x01, 42, 0x80}),
        Frame(QV_PACKET_INPUT, {0x11, 0x00, 0x00, 0x40}),
    };
    EXPECT_EQ(SentFrames(server), expected);
    for (const SentUnit& u : server->Sent())
        EXPECT_EQ(u.queue, QV_QUEUE_CODER_OUTPUT);
    EXPECT_TRUE(client.rtp.sends.empty());
    // An earlier test in the same process may already have used up the message, so the check
    // allows none as well as one.
    EXPECT_LE(log.Count("Peer version reports 2.1.0", "IMPORTANT"), 1) << "once per process";
    EXPECT_EQ(client.GetPlayerClientInfoCount(), 2u);
    EXPECT_EQ(client.GetPlayerClientInfo(0).joystick[0], 0x4000);
}

TEST_F(EngineClientInput, Peer211GetsOnlyHistoriesWithoutIndex) {
    FailingConnection* server = AddServer(2, 1, 1, true);
    client.SubmitJoystickInput(0, 1, static_cast<eQVDigitalJoystick>(0x0003), true);
    client.SubmitAnalogueButtonInput(2, static_cast<eQVDigitalJoystick>(0x0004), true);
    EXPECT_TRUE(SentFrames(server).empty()) << "no input packet of its own";
    // Each input causes a send of its own, and each send repeats the history so far, so a lost RTP
    // packet is made good by the next one.
    ASSERT_EQ(client.rtp.sends.size(), 2u);
    EXPECT_EQ(client.rtp.sends[0].payloadType, QV_RTP_PAYLOAD_TYPE);
    // The whole second history, byte for byte: entries 0 and 1.
    Bytes expected = Frame(QV_PACKET_INPUT_HISTORY, {0, 0, 4, 0, 0x21, 0x00, 0x03, 0x00, // seq 0
                                                     1, 0, 4, 0, 0x84, 0x00, 0x04, 0x00}); // seq 1
    // An entry is a 16-bit sequence number, a 16-bit payload length and the payload, low bytes
    // first. Two entries of 4 + 4 bytes give a frame payload of 16.
    EXPECT_EQ(client.rtp.sends[1].bytes, expected);
}

TEST_F(EngineClientInput, Peer230GetsIndexedHistoriesOnceRtpIsReady) {
    FailingConnection* server = AddServer(2, 3, 0, false);
    client.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(0x0010), true);
    // Before RTP: over TCP with the index section.
    ASSERT_EQ(SentFrames(server).size(), 1u);
    // Bit 0x4000 of the first word announces extra data after the state. The last two bytes are
    // the input index, low byte first, here 0 for the first input.
    EXPECT_EQ(SentFrames(server)[0], Frame(QV_PACKET_INPUT, {0x11, 0x40, 0x10, 0x00, 1, 1, 2, 0, 0}));
    EXPECT_EQ(log.Count("RTP not ready: 0, N", "IMPORTANT"), 1);

    // Opens the RTP path halfway through. Indexes carry on across the switch, so the next two
    // inputs get 1 and 2, but the input already sent over TCP is not put into the history: two
    // entries are expected, not three.
    record->m_iTCPPackets = 0;
    record->m_bHaveHandshake = true;
    client.SubmitKeyboardInput(1, static_cast<eQVKeyCode>(5), false);
    client.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(0x0010), false);
    ASSERT_EQ(client.rtp.sends.size(), 2u);
    std::vector<Bytes> entries = History(client.rtp.sends[1].bytes);
    std::vector<Bytes> expected = {
        {0x02, 0x40, 2, 0, 1, 5, 0x00, 1, 2, 1, 0}, // key up, index 1
        {0x11, 0x40, 0x00, 0x00, 1, 1, 2, 2, 0}, // release, index 2
    };
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(SentFrames(server).size(), 1u);
    EXPECT_EQ(reporting.GetSentInputIndexCount(), 3u);
    EXPECT_NE(client.GetLastInputTime(), 0u);
}

TEST_F(EngineClientInput, HistoryKeepsTheNewestEntriesAndFallsBackToTcp) {
    FailingConnection* server = AddServer(2, 1, 2, true);
    // Press and release alternate, so each of the 300 calls changes the state; a repeated press
    // would send nothing.
    for (int i = 0; i < 300; ++i)
        client.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(1), (i % 2) == 0);
    ASSERT_EQ(client.rtp.sends.size(), 300u);
    std::vector<Bytes> last = History(client.rtp.sends.back().bytes);
    // An entry is 4 bytes of sequence and length plus a 9-byte payload. 1294 / 13 is 99 with 7
    // left over, so 99 entries take 1287 bytes and the oldest go as new ones come. The last call,
    // 299, is odd and thus a release; its index is 0x012B, stored as 0x2B, 0x01.
    EXPECT_EQ(last.size(), 99u) << "99 entries of 13 bytes fit 1294";
    EXPECT_EQ(client.rtp.sends.back().bytes.size(), 6u + 1287u);
    EXPECT_EQ(client.GetInputHistoryEntryCount(), 99u);
    // The newest entry carries input index 299.
    EXPECT_EQ(last.back(), (Bytes{0x11, 0x40, 0x00, 0x00, 1, 1, 2, 0x2B, 0x01}));

    client.rtp.result = -1; // the RTP send fails: the history goes over TCP
    client.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(1), true);
    ASSERT_EQ(SentFrames(server).size(), 1u);
    // The fallback carries the whole history and not just the failed input. It still has 99
    // entries, as the new press pushed out the oldest.
    EXPECT_EQ(SentFrames(server)[0].size(), 6u + 1287u);
}

TEST_F(EngineClientInput, AnalogueValuesSendOnlyChanges) {
    FailingConnection* server = AddServer(2, 1, 0, false);
    int zeros[2] = {0, 0};
    // Bits 0x0100 and 0x0200 select axes 0 and 1. The values are packed: one per selected axis in
    // bit order, not one slot per axis number, which is why the single value further down belongs
    // to axis 2.
    client.SubmitAnalogueInputs(0, static_cast<eQVInputContents>(0x0300), QV_JOYSTICK_NONE, QV_JOYSTICK_NONE, zeros);
    EXPECT_TRUE(SentFrames(server).empty()) << "0 on relative axes is no movement";
    int moved[3] = {5, 0, 77};
    // 0x0780 adds axis 2 (0x0400) and the button state (0x0080). Axis 1 did not move, so its bit
    // and its value are left out: the packet has 0x0581 (0x0400, 0x0100, 0x0080 and player 0),
    // buttons 2, then the values 5 and 77.
    client.SubmitAnalogueInputs(0, static_cast<eQVInputContents>(0x0780), static_cast<eQVDigitalJoystick>(2),
                                QV_JOYSTICK_NONE, moved);
    int same[1] = {77};
    // Axis 2 is not relative, so its last value is remembered and a second 77 is no change. On a
    // relative axis it would be a new movement.
    client.SubmitAnalogueInputs(0, static_cast<eQVInputContents>(0x0400), QV_JOYSTICK_NONE, QV_JOYSTICK_NONE, same);
    std::vector<Bytes> expected = {Frame(QV_PACKET_INPUT, {0x81, 0x05, 0x02, 0x00, 0x05, 0x00, 77, 0x00})};
    EXPECT_EQ(SentFrames(server), expected);
    // Bad players and joysticks send nothing.
    client.SubmitJoystickInput(4, 0, static_cast<eQVDigitalJoystick>(1), true);
    client.SubmitJoystickInput(0, 2, static_cast<eQVDigitalJoystick>(1), true);
    client.SubmitKeyboardInput(0, static_cast<eQVKeyCode>(108), true);
    EXPECT_EQ(SentFrames(server).size(), 1u);
    EXPECT_EQ(log.Count("SubmitJoystickInput: Bad player number 4!", "ERROR"), 1);
    EXPECT_EQ(log.Count("Bad joystick number", "ERROR"), 1);
}

TEST_F(EngineClientInput, NoConnectionRecordSendsNothing) {
    client.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(1), true);
    client.SubmitPauseSignal(0, true);
    // With no server to send to, the call returns false without recording a failure. A send that
    // the connection refuses is treated differently: it ends the pending state with a reason.
    EXPECT_FALSE(client.SendSaveRequest(0, "{}"));
    EXPECT_TRUE(client.IsSavePending()) << "left pending: nothing was refused";
    // The press is not stored either. If it were, the same press after a server appeared would
    // count as no change and never be sent.
    EXPECT_EQ(client.GetPlayerClientInfo(0).joystick[0], 0);
}

TEST_F(EngineClientInput, PauseAndTheServersConfirmation) {
    FailingConnection* server = AddServer(2, 3, 0, true);
    client.ClientTakeOverPauseControl();
    client.PauseGame();
    EXPECT_TRUE(input.GetPauseState(3));
    EXPECT_TRUE(reporting.GetClientPaused());
    ASSERT_EQ(server->Sent().size(), 1u);
    EXPECT_EQ(server->Sent()[0].queue, QV_QUEUE_CONTROL);
    // The second payload byte is the wanted state: 1 for pause, 0 for resume.
    EXPECT_EQ(server->Sent()[0].bytes, Frame(QV_PACKET_PAUSE_CONTROL, {0, 1}));

    _tQVPacketPauseConfirm paused;
    paused.paused = 1;
    client.ProcessReceivePauseConfirm(nullptr, nullptr, &paused);
    EXPECT_EQ(server->Sent().size(), 1u) << "a matching confirmation changes nothing";
    client.PauseGame();
    EXPECT_EQ(log.Count("Game Pause ignored as the server is already paused", "IMPORTANT"), 1);

    // Left at its default, paused is 0: the server says that it is running. The client still wants
    // the pause, so it repeats its own request instead of taking over the server's state.
    _tQVPacketPauseConfirm running;
    client.ProcessReceivePauseConfirm(nullptr, nullptr, &running);
    ASSERT_EQ(server->Sent().size(), 2u) << "a contradicting one repeats the request";
    EXPECT_EQ(server->Sent()[1].bytes, Frame(QV_PACKET_PAUSE_CONTROL, {0, 1}));

    client.ProcessReceivePauseConfirm(nullptr, nullptr, &paused);
    client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
    ASSERT_EQ(server->Sent().size(), 3u);
    EXPECT_EQ(server->Sent()[2].bytes, Frame(QV_PACKET_PAUSE_CONTROL, {0, 0}));
    client.ProcessReceivePauseConfirm(nullptr, nullptr, &running);
    client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
    EXPECT_EQ(log.Count("Game Resume Ignored", "IMPORTANT"), 1);
    client.ResumeGame(CQVEngineClient::RESUME_OTHER);
    EXPECT_EQ(server->Sent().size(), 3u);

    // Without pause control the confirmations are not looked at.
    client.ClientRelinquishPauseControl();
    // The last confirmation taken in said running, so a server state that is still not paused
    // shows that this one was skipped.
    client.ProcessReceivePauseConfirm(nullptr, nullptr, &paused);
    EXPECT_FALSE(reporting.GetServerPaused());
}

TEST_F(EngineClientInput, AConfirmationArrivingAtOnceIsJudgedAgainstTheNewRequest) {
    // The server's confirmation is handled (as on the engine thread) while
    // the request is still being sent. The client's request is recorded
    // first, so the confirmation matches and nothing is sent again; judged
    // against the old request it would send the old state back (the handler
    // then waits for the input lock, and its resend shows after the call).
    FailingConnection* server = AddServer(2, 3, 0, true);
    client.ClientTakeOverPauseControl();
    std::mutex threadsLock;
    std::vector<std::thread> engine;
    // Counts the pause packets seen. Past two, the hook returns at once, so a resend by the
    // handler is recorded but starts no further round of echo and resend.
    std::atomic<int> echoed{0};
    server->onSend = [&](uint16_t type, const unsigned char* data) {
        // Only the two requests under test are echoed.
        if (type != QV_PACKET_PAUSE_CONTROL || echoed.fetch_add(1) >= 2)
            return;
        // Ownership is shared because the hook may stop waiting and return while the handler
        // thread has yet to set the flag.
        auto done = std::make_shared<std::atomic<bool>>(false);
        uint8_t paused = data[1];
        {
            std::lock_guard<std::mutex> g(threadsLock);
            engine.emplace_back([this, done, paused] {
                _tQVPacketPauseConfirm echo;
                echo.paused = paused;
                client.ProcessReceivePauseConfirm(nullptr, nullptr, &echo);
                *done = true;
            });
        }
        // Waits 100 times 5 ms at most. The wait has to end by itself: if the handler blocks on a
        // lock held by the sending call, it can finish only after this hook has returned, and
        // waiting without a limit would deadlock.
        for (int i = 0; i < 100 && !done->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    client.PauseGame();
    client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
    for (int i = 0; i < 2; ++i) {
        std::lock_guard<std::mutex> g(threadsLock);
        // The threads use locals of this test, so they must end before it does. Once two requests
        // have been counted, a resend by a handler leaves the hook before it asks for threadsLock,
        // so holding that lock while joining does not block it. joinable() keeps the second pass
        // from joining a thread twice.
        for (std::thread& t : engine)
            if (t.joinable())
                t.join();
    }
    // The hook refers to locals of this test, and the connection lives on until TearDown, so the
    // hook has to go first.
    server->onSend = nullptr;
    std::vector<Bytes> expected = {Frame(QV_PACKET_PAUSE_CONTROL, {0, 1}), Frame(QV_PACKET_PAUSE_CONTROL, {0, 0})};
    EXPECT_EQ(SentFrames(server), expected);
}

TEST_F(EngineClientInput, PauseAndResumeWithoutTargetsAreSafe) {
    FailingConnection* server = AddServer(2, 3, 0, true);
    client.SetInputTarget(nullptr);
    client.SetReportingTarget(nullptr);
    client.ClientTakeOverPauseControl();
    client.PauseGame();
    client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
    _tQVPacketPauseConfirm paused;
    paused.paused = 1;
    // Without targets the pause is logged as submitted but no packet leaves, and the confirmation
    // still counts as handled.
    EXPECT_EQ(client.ProcessReceivePauseConfirm(nullptr, nullptr, &paused), 1);
    EXPECT_TRUE(server->Sent().empty());
    EXPECT_EQ(log.Count("Game Pause submitted"), 1);
}

namespace {
// The callback is a plain function pointer and cannot carry a test object, so its results go to
// this global. It keeps its content from one test to the next, hence each user clears it first.
// The reason is copied into a wstring and does not depend on the caller's buffer afterwards.
std::vector<std::pair<bool, std::wstring>> g_saveStatus;
void SaveStatus(bool ok, const wchar_t* reason) { g_saveStatus.push_back({ok, reason}); }
} // namespace

TEST_F(EngineClientInput, SaveRequestsAndEveryFailureReason) {
    FailingConnection* server = AddServer(2, 3, 0, true);
    EXPECT_FALSE(client.SendSaveRequest(4, "{}"));
    EXPECT_EQ(client.GetSaveFailureReason(), L"Invalid player");
    EXPECT_FALSE(client.IsSavePending());
    // One character over the limit: 1408 is refused before anything is sent, while 1407 below goes
    // out.
    EXPECT_FALSE(client.SendSaveRequest(0, std::string(1408, 'j')));
    EXPECT_EQ(client.GetSaveFailureReason(), L"Save request too long");
    EXPECT_EQ(log.Count("SendSaveRequest: JSON too long to fit in packet.", "ERROR"), 1);
    EXPECT_TRUE(server->Sent().empty());

    EXPECT_TRUE(client.SendSaveRequest(1, std::string(1407, 'j')));
    EXPECT_TRUE(client.IsSavePending());
    ASSERT_EQ(server->Sent().size(), 1u);
    EXPECT_EQ(server->Sent()[0].queue, QV_QUEUE_CONTROL);
    Bytes sent = server->Sent()[0].bytes;
    ASSERT_EQ(sent.size(), 6u + 7u + 1407u);
    Bytes head(sent.begin(), sent.begin() + 13);
    // Type 19, then the payload size 0x0586 = 1414, which is 7 + 1407. The last two bytes are the
    // JSON length, 0x057F = 1407, low byte first.
    EXPECT_EQ(head, (Bytes{19, 0, 0x86, 0x05, 0, 0, 1, 0, 0, 0, 1, 0x7F, 0x05}));

    // A refused send is final: the reason is set and the pending flag cleared, so the disconnect
    // further down has just the later save to report.
    server->fail = true;
    EXPECT_FALSE(client.SendSaveRequest(0, "{\"slot\":1}"));
    EXPECT_EQ(client.GetSaveFailureReason(), L"Network error");
    EXPECT_FALSE(client.IsSavePending());

    // A pending save whose connection is dropped fails with "Connection Lost".
    server->fail = false;
    g_saveStatus.clear();
    client.m_pSaveStatusCallback = &SaveStatus;
    ASSERT_TRUE(client.SendSaveRequest(0, "{}"));
    client.DisconnectConnection(record, true);
    ASSERT_EQ(g_saveStatus.size(), 1u);
    EXPECT_FALSE(g_saveStatus[0].first);
    EXPECT_TRUE(g_saveStatus[0].second == L"Connection Lost");
    EXPECT_FALSE(client.IsSavePending());
    EXPECT_EQ(log.Count("Reporting save failed due to disconnection", "IMPORTANT"), 1);
    // The record may be used again only while the client still counts it; otherwise the pointer
    // refers to an erased one. The second drop finds no pending save and so reports nothing.
    if (client.GetConnectionCount() > 0) { // an engine that keeps the record
        client.DisconnectConnection(record, true);
        EXPECT_EQ(g_saveStatus.size(), 1u) << "reported once";
    }
    client.m_pSaveStatusCallback = nullptr;
}

TEST_F(EngineClientInput, SaveResponsesReachTheCallback) {
    g_saveStatus.clear();
    client.m_pSaveStatusCallback = &SaveStatus;
    // The payload is a 16-bit result, a 16-bit length and the reason text. The third case claims
    // 10 characters but carries 8: parsing succeeds, and the reason falls back to a fixed text
    // instead of being read past the end.
    struct Case {
        const char* what;
        Bytes payload;
        bool ok;
        std::wstring reason;
    } cases[] = {
        {"success", {0, 0, 0, 0}, true, L""},
        {"failure with reason", {1, 0, 4, 0, 'f', 'u', 'l', 'l'}, false, L"full"},
        {"reason past the data", {1, 0, 10, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, false, L"Unknown error"},
        {"unknown result", {7, 0, 0, 0}, false, L"Unrecognised response from server"},
    };
    for (const Case& c : cases) {
        // No server was added, so the call returns false but leaves the save pending, and || true
        // discards that result. Each response thus finds a save to finish.
        ASSERT_TRUE(client.SendSaveRequest(0, "{}") || true);
        _tQVPacketSaveResponse r;
        ASSERT_TRUE(QVParseSaveResponse(c.payload.data(), c.payload.size(), r)) << c.what;
        EXPECT_EQ(client.ProcessReceiveSaveResponse(nullptr, nullptr, &r), 1);
        ASSERT_FALSE(g_saveStatus.empty()) << c.what;
        EXPECT_EQ(g_saveStatus.back().first, c.ok) << c.what;
        EXPECT_TRUE(g_saveStatus.back().second == c.reason) << c.what;
        EXPECT_TRUE(client.GetSaveFailureReason() == c.reason) << c.what;
        EXPECT_FALSE(client.IsSavePending()) << c.what;
    }
    EXPECT_EQ(log.Count("QV_PACKET_SAVE_RESPONSE too small for data stored within it!", "ERROR"), 1);
    EXPECT_EQ(log.Count("Unrecognised message response 7. Assuming fail.", "IMPORTANT"), 1);
    // A reason with control characters is escaped in the log line.
    Bytes evil{1, 0, 5, 0, 'x', '\n', 'E', 'R', 'R'};
    _tQVPacketSaveResponse r;
    ASSERT_TRUE(QVParseSaveResponse(evil.data(), evil.size(), r));
    client.ProcessReceiveSaveResponse(nullptr, nullptr, &r);
    // A raw newline would split the entry over two log lines; written as \x0a, the reason stays on
    // one.
    EXPECT_EQ(log.Count("Last save failed: x\\x0aERR"), 1);
    client.m_pSaveStatusCallback = nullptr;
}

TEST_F(EngineClientInput, PlayerSlotOnlyForKnownPlayersAnd220Peers) {
    FailingConnection* server = AddServer(2, 2, 0, true);
    client.SubmitPlayerDisconnected(1); // no info yet
    EXPECT_TRUE(server->Sent().empty());
    // This input creates the info for player 1. RTP is ready, so it does not show up in Sent(),
    // and the one packet counted below is the player slot alone.
    client.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(3), true);
    client.SubmitPlayerDisconnected(1);
    EXPECT_EQ(client.GetPlayerClientInfo(1).joystick[0], 0) << "cleared";
    ASSERT_EQ(server->Sent().size(), 1u);
    EXPECT_EQ(server->Sent()[0].bytes, Frame(QV_PACKET_LOCAL_PLAYER_SLOT, {0, 1}));
    EXPECT_EQ(server->Sent()[0].queue, QV_QUEUE_CONTROL);
    // The version is read from the record when the call is made, so lowering it in place to 2.1.2
    // turns the same connection into an older peer.
    record->m_uVersionMinor = 1;
    record->m_uVersionPatch = 2;
    client.SubmitPlayerDisconnected(1);
    EXPECT_EQ(server->Sent().size(), 1u) << "older peers are not told";
    client.SubmitPlayerDisconnected(7);
    EXPECT_EQ(server->Sent().size(), 1u);
}

TEST_F(EngineClientInput, GameEventPartsJoinPerPlayerAndAreCapped) {
    // Hands over one part the way the packet handler gets it. Text collects per player until a
    // part with lastPart set arrives, which delivers the joined text and starts that player
    // afresh.
    auto part = [&](uint8_t player, bool last, const std::string& text) {
        tQVPacketGameEvent e;
        e.player = player;
        e.lastPart = last ? 1 : 0;
        e.text = text;
        client.ProcessReceiveGameEvent(nullptr, nullptr, &e);
    };
    part(0, false, "{\"kind\":");
    part(1, false, "other");
    part(0, false, "\"goal\",");
    part(0, true, "\"n\":3}");
    ASSERT_EQ(reporting.events.size(), 1u);
    EXPECT_EQ(reporting.events[0].first, 0);
    EXPECT_EQ(reporting.events[0].second, "{\"kind\":\"goal\",\"n\":3}");
    part(1, true, "!");
    ASSERT_EQ(reporting.events.size(), 2u);
    EXPECT_EQ(reporting.events[1].second, "other!");

    // A server that never ends its event cannot grow the text without bound.
    for (int i = 0; i < 20; ++i)
        part(2, false, std::string(1000, 'a'));
    // 20 parts of 1000 would make 20000 characters, but at most 16 of them fit into 16384. The
    // empty last part still delivers what was kept.
    part(2, true, "");
    ASSERT_EQ(reporting.events.size(), 3u);
    EXPECT_LE(reporting.events[2].second.size(), 16384u);
    EXPECT_GE(log.Count("part dropped", "ERROR"), 1);
    // Without a reporting target the text is dropped all the same.
    client.SetReportingTarget(nullptr);
    part(3, true, "lost");
    client.SetReportingTarget(&reporting);
    // Had the earlier text been kept for want of a target, this event would read lostfresh.
    part(3, true, "fresh");
    EXPECT_EQ(reporting.events.back().second, "fresh");
}

TEST_F(EngineClientInput, FrameDebugInfoRecordsInputTimings) {
    InputTimingTracker& timings = client.GetInputTimingTracker();
    // The server sends only time differences, so input 7 needs a first time of its own; the times
    // expected below are all counted from this 1000.
    timings.recordEventTime(7, MESSAGE_GENERATED, 1000);
    // The tracker's earliest time for frame 120 is its arrival, unknown here;
    // FRAME_RECEIVED is recorded at whatever that is.
    Bytes payload{2, 0, 6, 120, 0, 7, 0, 8, 0, 1, 6, 7, 0, 3, 0, 4, 0};
    // The payload starts with the number of items, each made of a type, a length and data. Type 0
    // names frame 120 and its inputs 7 and 8. Type 1 names input 7 and the steps 3 and 4, which
    // add up along the order of events: 1000 + 3 = 1003, then 1003 + 4 = 1007.
    tQVNetHeader h = Header(QV_PACKET_FRAME_DEBUG_INFO, payload.size());
    EXPECT_EQ(client.ProcessReceiveFrameDebugInfoPacket(nullptr, &h, payload.data()), 1);
    ASSERT_EQ(reporting.received.size(), 1u);
    EXPECT_EQ(reporting.received[0].first, 120);
    EXPECT_EQ(reporting.received[0].second, (std::set<uint16_t>{7, 8}));
    EXPECT_EQ(timings.getEventTime(7, MESSAGE_PROCESSED), 1003u);
    EXPECT_EQ(timings.getEventTime(7, EMULATOR_PICKUP), 1007u);

    // Ten differences from the server: only steps 1..5 exist.
    Bytes many{1, 1, 22, 7, 0};
    for (int i = 0; i < 10; ++i) {
        many.push_back(1);
        many.push_back(0);
    }
    h = Header(QV_PACKET_FRAME_DEBUG_INFO, many.size());
    client.ProcessReceiveFrameDebugInfoPacket(nullptr, &h, many.data());
    EXPECT_EQ(timings.getEventTime(7, FRAME_DISPLAYED), 1005u);
    EXPECT_EQ(log.Count("10 timing steps for input 7, only 5 kept", "ERROR"), 1);

    // Odd and short items are logged and skipped; a truncated item ends it.
    Bytes bad{3, 1, 3, 7, 0, 1, 1, 2, 9, 0, 0, 5, 1};
    // Length 3 is odd, and length 2 has room for the input number but for no step. Both items are
    // skipped by their stated length, so that the next one is found. The last item claims 5 bytes
    // where 1 is left, and reading stops there.
    h = Header(QV_PACKET_FRAME_DEBUG_INFO, bad.size());
    client.ProcessReceiveFrameDebugInfoPacket(nullptr, &h, bad.data());
    EXPECT_EQ(log.Count("length is too short/odd (3)", "ERROR"), 1);
    EXPECT_EQ(log.Count("length is too short/odd (2)", "ERROR"), 1);
    EXPECT_EQ(reporting.received.size(), 1u);
    EXPECT_EQ(client.ProcessReceiveFrameDebugInfoPacket(nullptr, nullptr, bad.data()), 1);
}

TEST_F(EngineClientInput, IdentificationNamesTheMaximumPlayers) {
    struct Case {
        uint8_t maj, min, pat;
        int players;
    } cases[] = {{2, 2, 1, 3}, {2, 3, 0, 4}, {2, 2, 0, 1}, {2, 1, 0, 1}};
    for (const Case& c : cases) {
        // A fresh client per case, so that a maximum left by one cannot satisfy the next. Their
        // messages all land in the fixture's log, which is why the totals are checked after the
        // loop.
        TestClient fresh;
        FakeConnection* conn = new FakeConnection;
        conn->m_bRetry = false;
        tEngineConnectInfo t;
        t.m_pConnection = conn;
        t.m_uEntityType = QV_ENTITY_SERVER;
        t.m_uVersionMajor = c.maj;
        t.m_uVersionMinor = c.min;
        t.m_uVersionPatch = c.pat;
        fresh.AddConnection(&t);
        tQVPacketID id;
        id.entityType = QV_ENTITY_SERVER;
        id.versionMajor = c.maj;
        id.versionMinor = c.min;
        id.versionPatch = c.pat;
        id.mode = 0;
        id.rtpPort = 0;
        // Versions expected to give 1 announce 6 players, which shows that their number is
        // ignored. 2.2.0 still counts as old, while 2.2.1 is believed.
        id.players = static_cast<uint8_t>(c.players == 1 ? 6 : c.players);
        Bytes payload;
        QVWriteID(id, payload);
        tQVNetHeader h = Header(QV_PACKET_ID, payload.size());
        fresh.ProcessReceivePacket(conn, &h, payload.data(), 0);
        EXPECT_EQ(fresh.GetMaxPlayers(), c.players) << int(c.maj) << "." << int(c.min) << "." << int(c.pat);
        ReleaseServer(fresh, conn);
    }
    EXPECT_EQ(log.Count("Server reports a maximum of 3 players for this game", "IMPORTANT"), 1);
    EXPECT_EQ(log.Count("Old server version, assuming 1 player max", "IMPORTANT"), 2);
    client.SetFakeMaxPlayers(4);
    EXPECT_EQ(input.GetMaxPlayers(), 4);
}

TEST_F(EngineClientInput, HudItemsReachTheVideoTargetsModel) {
    struct Display : CQVDisplayBase {
        void DrawScreen(CVideoBuffer*, const FRAME_TYPE&) override {}
        bool WasVideoReceived() override { return false; }
    } display;
    client.fakeHUDData(); // no video target yet: items kept, nothing copied
    client.SetVideoTarget(&display);
    client.fakeHUDData();
    CQVDataDisplay& model = display.GetDataDisplay();
    ASSERT_EQ(model.GetDataDisplayCount(HUDPlayerIndex(0)), 2);
    EXPECT_EQ(model.GetDataDisplayItemTitle(HUDPlayerIndex(0), HUDItemIndex(0)), "Time Left");
    EXPECT_EQ(model.GetDataDisplayItemType(HUDPlayerIndex(0), HUDItemIndex(1)), 3);

    Bytes update{0, 1, 0, 42, 0, 0, 0};
    tQVNetHeader h = Header(QV_PACKET_DATA_DISPLAY_UPDATE, update.size());
    EXPECT_EQ(client.ProcessReceivePacket(nullptr, &h, update.data(), 0), 1);
    // The update carries 42 in four bytes, low byte first, for item 1. The handler accepts it
    // without a connection, and the sync brings the model up to date before it is read.
    client.SyncHUDDataWithDisplay();
    EXPECT_EQ(model.GetDataDisplayItemAsUInt(HUDPlayerIndex(0), HUDItemIndex(1)), 42u);
    // display is local and dies before the client in the fixture, so the client must let go of it
    // here.
    client.SetVideoTarget(nullptr);
}

TEST_F(EngineClientInput, InputPauseAndEngineThreadsTogether) {
    // Input from one thread, pause from another, confirmations and HUD
    // updates from a third (as the engine thread): clean under TSan.
    FailingConnection* server = AddServer(2, 3, 0, true);
    client.ClientTakeOverPauseControl();
    std::atomic<bool> stop{false};
    std::thread inputThread([&] {
        for (int i = 0; i < 400; ++i) {
            // i % 2 picks the player and i / 2 the direction: calls 0 and 1 press for players 0
            // and 1, calls 2 and 3 release. Each call is therefore a change for its player, and
            // the joystick alone accounts for 400 RTP sends.
            input.SubmitJoystickInput(i % 2, 0, static_cast<eQVDigitalJoystick>(1), (i / 2) % 2 == 0);
            client.SubmitKeyboardInput(0, static_cast<eQVKeyCode>(i % 100), true);
        }
    });
    std::thread owner([&] {
        for (int i = 0; i < 100; ++i) {
            client.PauseGame();
            client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
            client.SendSaveRequest(0, "{}");
            (void)client.GetSaveFailureReason();
        }
    });
    std::thread engine([&] {
        _tQVPacketPauseConfirm c;
        for (int i = 0; !stop.load() && i < 2000; ++i) {
            // Confirmations alternate between running and paused, so they keep contradicting the
            // client's request and drive its resends while the owner thread pauses and resumes.
            c.paused = static_cast<uint8_t>(i & 1);
            client.ProcessReceivePauseConfirm(nullptr, nullptr, &c);
            _tQVPacketSaveResponse r;
            client.ProcessReceiveSaveResponse(nullptr, nullptr, &r);
            tQVPacketGameEvent e;
            e.lastPart = 1;
            e.text = "x";
            client.ProcessReceiveGameEvent(nullptr, nullptr, &e);
        }
    });
    inputThread.join();
    owner.join();
    // Set only after the other two have ended, so that the engine thread overlaps them for as long
    // as its 2000 rounds last.
    stop = true;
    engine.join();
    EXPECT_GT(client.rtp.sends.size(), 400u);
    EXPECT_GT(server->Sent().size(), 0u);
    // An entry takes at least 4 bytes, so 1294 / 4 = 323 bounds the history whatever mix of inputs
    // the threads produced.
    EXPECT_LE(client.GetInputHistoryEntryCount(), 1294u / 4);
}
