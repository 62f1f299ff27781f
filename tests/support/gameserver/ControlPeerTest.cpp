// The client engine's control packets against the test game server on
// loopback: pause and resume with the server's confirmation, save requests
// with every answer (and a dropped connection), game events sent in parts, HUD items, input over TCP to
// a 2.1.0 server, and to a 2.3.0 server input histories over RTP, the local
// player slot and the maximum players it names.
#include "support/gameserver/ControlPeer.h"
#include "support/gameserver/GameServer.h"
#include "support/gameserver/GameServerSession.h"

#include "engine/QVEngineClient.h"
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "transport/QVConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using gameserver::Bytes;
using std::chrono::milliseconds;

// Both fixtures pass this to the session's StartRTP and to the client's SetRTPLocalPortOffset, so
// that the two ends agree.
constexpr int kLocalPortOffset = 2;

// Polls pred on the calling thread about every 5 ms: the default 3000 gives 600 tries. The time
// pred itself takes is not counted, so a slow predicate waits longer. The last call catches a
// change that came during the final sleep.
bool WaitFor(const std::function<bool()>& pred, int ms = 3000) {
    for (int i = 0; i < ms / 5; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return pred();
}

// Keeps the log lines in memory so that a test can wait for a message or print the log after a
// failure. It is registered with the log for its whole life: the constructor body runs once the
// mutex and vector exist, and the destructor body removes it before they go.
class Lines : public QVLogDestination {
public:
    Lines() : QVLogDestination(NONE, MAXIMUM, 0) { QVLogAddDestination(this); }
    ~Lines() override { QVLogRemoveDestination(this); }
    void FlushLines(std::vector<std::string>& lines) override {
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto& l : lines)
            m_lines.push_back(l);
        lines.clear();
    }
    void LogDestinationDetails() override {}
    // Counts lines that contain text, so two occurrences in one line count once.
    int Count(const std::string& text) {
        std::lock_guard<std::mutex> g(m_mutex);
        int n = 0;
        for (const auto& l : m_lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The tests' way to feed input into the client, which also notes the last pause signal the engine
// gave. The dispatch overrides are empty because these tests look at what reaches the server, not
// at mapped actions.
class InputTarget : public CQVInputBase {
public:
    using CQVInputBase::CQVInputBase;
    // The engine thread calls this under the client's input lock; the test
    // reads the copy.
    void SubmitPauseSignal(int player, bool paused) override {
        lastPause = paused;
        CQVInputBase::SubmitPauseSignal(player, paused);
    }
    std::atomic<bool> lastPause{false};
    void DispatchMappable(int, unsigned int, bool) override {}
    void DispatchMappable(int, unsigned int, float, bool) override {}
    void DispatchMappedSingle(int, unsigned int, float, bool) override {}
};

// Draws nothing: the HUD test needs a display target only for the data display model it holds.
class Display : public CQVDisplayBase {
public:
    void DrawScreen(CVideoBuffer*, const FRAME_TYPE&) override {}
    bool WasVideoReceived() override { return false; }
};

class Reporting : public CQVReportingBase {
public:
    Reporting() : CQVReportingBase(nullptr) {}
    // Written on the engine thread under the client's reporting lock; the
    // test thread reads these copies.
    void ReportServerPauseState(bool paused) override {
        // The base handles the new state first, so that IsPauseStateOutOfSync below is asked about
        // this report and not the one before.
        CQVReportingBase::ReportServerPauseState(paused);
        serverPaused = paused;
        outOfSync = IsPauseStateOutOfSync();
    }
    std::atomic<bool> serverPaused{false};
    std::atomic<bool> outOfSync{false};
    void ReportGameEvent(int player, const std::string& text) override {
        {
            // The inner scope releases m_mutex before the base class is called, so the base's work
            // never runs under this lock.
            std::lock_guard<std::mutex> g(m_mutex);
            m_events.push_back({player, text});
        }
        CQVReportingBase::ReportGameEvent(player, text);
    }
    std::vector<std::pair<int, std::string>> Events() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, std::string>> m_events;
};

// Results are global because the save callback is a plain function without a context argument.
// ControlLoopback::SetUp empties them, so that one test does not count another's.
std::mutex g_saveMutex;
std::vector<std::pair<bool, std::wstring>> g_saves;
void OnSave(bool ok, const wchar_t* reason) {
    std::lock_guard<std::mutex> g(g_saveMutex);
    // The text is copied into a wstring, so the pointer need not stay valid after the call, but it
    // must not be null.
    g_saves.push_back({ok, reason});
}
std::vector<std::pair<bool, std::wstring>> Saves() {
    std::lock_guard<std::mutex> g(g_saveMutex);
    return g_saves;
}

// The client engine, able to hand back the connection its Setup made.
class Client : public CQVEngineClient {
public:
    // After StopThread: an engine that deletes a dropped connection and
    // erases its record does so here; otherwise the test deletes it.
    void ReleaseConnection() {
        tEngineConnectInfo* record = nullptr;
        {
            // The lock covers just the lookup. The pointer is used after it is released, which
            // relies on StopThread having ended the engine's own work on the list.
            CritSectScope scope(&m_connectionsLock);
            if (!m_connections.empty())
                record = &m_connections.front();
        }
        if (!record)
            return;
        // Saved first, because DisconnectConnection may erase the record that holds it.
        CQVConnection* connection = record->m_pConnection;
        DisconnectConnection(record, false);
        // No connections left means the record is gone and must not be touched again.
        if (GetConnectionCount() == 0)
            return;
        record->m_pConnection = nullptr;
        delete connection;
    }
};

// A client engine joined to the test server over loopback, with video, input and reporting
// targets. Member order matters: log comes first, so it is destroyed last and still takes lines
// from the others' destructors, and peer follows the session it refers to.
class ControlLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> g(g_saveMutex);
            g_saves.clear();
        }
        // The peer records and answers a frame before the session sees it. The handler is in place
        // before Start, so the first frame of a connection already goes through both.
        server.SetFrameHandler(peer.Handler(session.Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        client.SetVideoTarget(&display);
        client.SetInputTarget(&input);
        client.SetReportingTarget(&reporting);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
        client.m_pSaveStatusCallback = &OnSave;
        ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
        // The tests begin once the session has a client id, so what they send has a client to go
        // to.
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : log.All())
                std::cerr << l << "\n";
        // The engine thread calls the targets, so it stops before they are detached. Detaching
        // matters for input in particular: it is declared after client and so destroyed before it.
        client.StopThread();
        client.ReleaseConnection();
        client.SetVideoTarget(nullptr);
        client.SetInputTarget(nullptr);
        client.SetReportingTarget(nullptr);
        session.Stop();
        server.Stop();
    }

    Lines log;
    gameserver::GameServer server;
    // A 2.1.0 server takes input over TCP only, without input indexes.
    static gameserver::SessionOptions Options() {
        // Static so that the initialiser of session can call it while the fixture is still being
        // built.
        gameserver::SessionOptions o;
        o.minor = 1;
        o.patch = 0;
        return o;
    }
    gameserver::GameServerSession session{Options()};
    gameserver::ControlPeer peer{session};
    Display display;
    Reporting reporting;
    Client client;
    InputTarget input{&client};
};

} // namespace

TEST_F(ControlLoopback, PauseIsConfirmedAndAContradictionRepeatsTheRequest) {
    client.ClientTakeOverPauseControl();
    client.PauseGame();
    ASSERT_TRUE(peer.WaitForPauseRequests(1, milliseconds(3000)));
    EXPECT_TRUE(peer.PauseRequests()[0].paused);
    EXPECT_EQ(peer.PauseRequests()[0].player, 0);
    ASSERT_TRUE(WaitFor([&] { return reporting.serverPaused.load(); })) << "the echo reached the reporting target";
    EXPECT_FALSE(reporting.outOfSync.load());
    // Gives an unwanted second request time to arrive; without the pause the count could be 1
    // merely because it was read too early.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(peer.PauseRequests().size(), 1u) << "a matching confirmation sends nothing";

    client.PauseGame();
    EXPECT_EQ(log.Count("Game Pause ignored as the server is already paused"), 1);

    // The server says it runs: the client asks for its pause again.
    ASSERT_TRUE(peer.SendPauseConfirm(false));
    // The second request comes from the client itself: the test made no further call after the
    // contradicting confirmation.
    ASSERT_TRUE(peer.WaitForPauseRequests(2, milliseconds(3000)));
    EXPECT_TRUE(peer.PauseRequests()[1].paused);
    ASSERT_TRUE(WaitFor([&] { return reporting.serverPaused.load(); })) << "the repeat was confirmed";

    client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
    ASSERT_TRUE(peer.WaitForPauseRequests(3, milliseconds(3000)));
    EXPECT_FALSE(peer.PauseRequests()[2].paused);
    EXPECT_FALSE(input.lastPause.load());
    ASSERT_TRUE(WaitFor([&] { return !reporting.serverPaused.load(); }));
}

TEST_F(ControlLoopback, SaveRequestsWithEveryAnswer) {
    struct Case {
        const char* what;
        gameserver::SaveAnswer answer;
        bool ok;
        std::wstring reason;
    } cases[] = {
        {"success", {gameserver::SaveAnswer::Success, ""}, true, L""},
        {"failure", {gameserver::SaveAnswer::Failure, "Disk full"}, false, L"Disk full"},
        {"reason past its data", {gameserver::SaveAnswer::ReasonPastData, "cut"}, false, L"Unknown error"},
        {"unknown result", {gameserver::SaveAnswer::Unrecognised, ""}, false, L"Unrecognised response from server"},
    };
    // Counts requests over the whole test and goes into the JSON before it is raised, so the
    // fourth request carries slot 3, as checked below. Requests and callbacks are both compared
    // with it, which shows one callback for each request.
    size_t n = 0;
    for (const Case& c : cases) {
        peer.SetSaveAnswer(c.answer);
        ASSERT_TRUE(client.SendSaveRequest(1, "{\"slot\":" + std::to_string(n) + "}")) << c.what;
        ++n;
        ASSERT_TRUE(peer.WaitForSaveRequests(n, milliseconds(3000))) << c.what;
        ASSERT_TRUE(WaitFor([&] { return Saves().size() == n; })) << c.what;
        EXPECT_EQ(Saves().back().first, c.ok) << c.what;
        EXPECT_TRUE(Saves().back().second == c.reason) << c.what;
        EXPECT_TRUE(client.GetSaveFailureReason() == c.reason) << c.what;
        EXPECT_FALSE(client.IsSavePending()) << c.what;
    }
    std::vector<gameserver::SaveRequest> seen = peer.SaveRequests();
    EXPECT_EQ(seen[0].kind, 1u);
    EXPECT_EQ(seen[0].player, 1);
    EXPECT_EQ(seen[3].json, "{\"slot\":3}");

    // Refused before anything is sent.
    EXPECT_FALSE(client.SendSaveRequest(4, "{}"));
    EXPECT_TRUE(client.GetSaveFailureReason() == L"Invalid player");
    // 1500 spaces go over the client's length limit. The unchanged count of four below shows that
    // neither refused request reached the server.
    EXPECT_FALSE(client.SendSaveRequest(0, std::string(1500, ' ')));
    EXPECT_TRUE(client.GetSaveFailureReason() == L"Save request too long");
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(peer.SaveRequests().size(), 4u);

    // No answer, then the server goes: the save fails with "Connection Lost".
    peer.SetSaveAnswer({gameserver::SaveAnswer::None, ""});
    ASSERT_TRUE(client.SendSaveRequest(0, "{}"));
    ASSERT_TRUE(peer.WaitForSaveRequests(5, milliseconds(3000)));
    EXPECT_TRUE(client.IsSavePending());
    // Drops the connection while the fifth save is still pending, which is what must end it; the
    // wait is longer because the client first has to notice the loss.
    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return Saves().size() == 5; }, 5000));
    EXPECT_FALSE(Saves().back().first);
    EXPECT_TRUE(Saves().back().second == L"Connection Lost");
    EXPECT_FALSE(client.IsSavePending());
}

TEST_F(ControlLoopback, GameEventsInPartsAndHudItems) {
    const std::string text = "{\"event\":\"bonus\",\"points\":1500,\"combo\":12}";
    // The 42 characters go as three parts of 14, with the end flag on the third. Four packets in
    // total must therefore become two events.
    ASSERT_TRUE(peer.SendGameEvent(0, text, 3));
    ASSERT_TRUE(peer.SendGameEvent(2, "short", 1));
    ASSERT_TRUE(WaitFor([&] { return reporting.Events().size() == 2; }));
    EXPECT_EQ(reporting.Events()[0].first, 0);
    EXPECT_EQ(reporting.Events()[0].second, text);
    EXPECT_EQ(reporting.Events()[1].second, "short");
    int player = -1;
    std::string got;
    // Reporting notes an event before the base class stores it. Having seen the second event, the
    // test knows that the base has finished with the first, which is the one retrieved here.
    ASSERT_TRUE(reporting.RetrieveEvent(player, got));
    EXPECT_EQ(got, text);

    ASSERT_TRUE(peer.SendHUDSetup(0, 0, 2, "Time Left"));
    ASSERT_TRUE(peer.SendHUDSetup(0, 1, 0, "Name"));
    ASSERT_TRUE(peer.SendHUDValue(0, 0, 61000));
    ASSERT_TRUE(peer.SendHUDText(0, 1, "Ada"));
    ASSERT_TRUE(peer.SendHUDValue(3, 0, 1)); // unknown player: refused
    // The refused update also serves as a marker: it was sent last on one TCP connection, so once
    // it is logged the four HUD packets before it have been taken.
    ASSERT_TRUE(WaitFor([&] { return log.Count("ProcessReceiveDataDisplayUpdate(): Unknown player 3") == 1; }));
    // The video path copies the items before it draws; no stream here, so
    // the test asks for the copy on the engine thread's behalf.
    client.StopThread();
    client.SyncHUDDataWithDisplay();
    CQVDataDisplay& model = display.GetDataDisplay();
    ASSERT_EQ(model.GetDataDisplayCount(HUDPlayerIndex(0)), 2);
    // The value 61000 is read as milliseconds: 61 seconds, shown as 01:01.
    EXPECT_EQ(CQVDataDisplay::TimeAsString(model.GetDataDisplayItemAsTime(HUDPlayerIndex(0), HUDItemIndex(0)), true),
              "01:01");
    EXPECT_EQ(model.GetDataDisplayItemAsString(HUDPlayerIndex(0), HUDItemIndex(1)), "Ada");
}

TEST_F(ControlLoopback, InputPauseAndEngineThreadsTogether) {
    // Input from one thread and pause from another while the engine thread
    // takes the server's confirmations (run under ThreadSanitizer).
    client.ClientTakeOverPauseControl();
    // Each confirmation now says the opposite of the request, so the engine thread keeps finding a
    // mismatch to react to while the other two threads work.
    peer.SetPauseAnswer(gameserver::PauseAnswer::Contradict);
    std::thread inputThread([&] {
        for (int i = 0; i < 200; ++i) {
            // Even steps press and odd steps release, so each call changes the button state and
            // the 200 calls are expected as 200 packets.
            input.SubmitJoystickInput(0, 0, static_cast<eQVDigitalJoystick>(0x0001), (i % 2) == 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread owner([&] {
        for (int i = 0; i < 20; ++i) {
            client.PauseGame();
            std::this_thread::sleep_for(milliseconds(2));
            client.ResumeGame(CQVEngineClient::RESUME_NORMAL);
        }
    });
    // Both threads are joined before the first ASSERT: a failed one returns from the test, and
    // destroying a thread that is still joinable ends the program.
    inputThread.join();
    owner.join();
    ASSERT_TRUE(peer.WaitForTCPInputs(200, milliseconds(5000))) << peer.TCPInputs().size();
    std::vector<Bytes> inputs = peer.TCPInputs();
    // Press and release differ in the last two bytes, the button bits in little-endian order: 01
    // 00 for 0x0001, then 00 00.
    EXPECT_EQ(inputs[0], (Bytes{0x11, 0x00, 0x01, 0x00}));
    EXPECT_EQ(inputs[1], (Bytes{0x11, 0x00, 0x00, 0x00}));
    // Twenty rounds of pause and resume make 40 requests; repeats caused by the contradictions can
    // add more, hence a lower bound.
    EXPECT_GE(peer.PauseRequests().size(), 40u);
}

namespace {

// A 2.3.0 server naming three players: after the hello handshake the
// client's input travels only as indexed input histories over RTP.
class ControlLoopbackRTP : public ::testing::Test {
protected:
    static gameserver::SessionOptions Options() {
        gameserver::SessionOptions o;
        o.maxPlayers = 3;
        return o;
    }
    void SetUp() override {
        server.SetFrameHandler(peer.Handler(session.Handler()));
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.StartRTP(0, kLocalPortOffset));
        // Only the input target is set: these tests look at neither video nor reports.
        client.SetInputTarget(&input);
        client.SetRTPLocalPortOffset(kLocalPortOffset);
        ASSERT_TRUE(client.Setup(("127.0.0.1:" + server.PortText()).c_str()));
        ASSERT_TRUE(session.WaitForClientId(milliseconds(3000)));
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : log.All())
                std::cerr << l << "\n";
        client.StopThread();
        client.ReleaseConnection();
        client.SetInputTarget(nullptr);
        session.Stop();
        server.Stop();
    }
    // Histories the server received over RTP, newest last.
    std::vector<std::vector<Bytes>> Histories() {
        // Built afresh from the session's whole record at each call, so the result grows as
        // packets arrive and polling it is valid. Packets without a stream frame, of another type,
        // or that the engine's parser rejects are left out.
        std::vector<std::vector<Bytes>> out;
        for (const gameserver::RTPReceived& r : session.RTPPackets()) {
            std::optional<gameserver::Frame> f = r.Stream();
            if (!f || f->type != QV_PACKET_INPUT_HISTORY)
                continue;
            std::vector<tQVInputHistoryEntry> entries;
            if (!QVParseInputHistory(f->payload.data(), f->payload.size(), entries))
                continue;
            std::vector<Bytes> payloads;
            for (auto& e : entries)
                payloads.push_back(e.payload);
            out.push_back(payloads);
        }
        return out;
    }

    Lines log;
    gameserver::GameServer server;
    gameserver::GameServerSession session{Options()};
    gameserver::ControlPeer peer{session};
    Client client;
    InputTarget input{&client};
};

} // namespace

TEST_F(ControlLoopbackRTP, InputTravelsAsIndexedHistoriesAndSlotsAreAnnounced) {
    ASSERT_TRUE(WaitFor([&] { return client.GetMaxPlayers() == 3; })) << "from the 2.2.1+ identification";
    // The input must wait for this line, since it travels as histories only after the handshake.
    ASSERT_TRUE(WaitFor([&] { return log.Count("RTP handshake successful from my side.") > 0; }, 5000));
    // Submits press, release, press, release, which should get input indexes 0 to 3.
    for (int i = 0; i < 4; ++i)
        input.SubmitJoystickInput(1, 0, static_cast<eQVDigitalJoystick>(0x0100), (i % 2) == 0);
    ASSERT_TRUE(WaitFor([&] { return Histories().size() >= 4; }, 3000)) << Histories().size();
    std::vector<std::vector<Bytes>> h = Histories();
    // Each history repeats the earlier entries; the newest is the release
    // with input index 3.
    ASSERT_EQ(h.back().size(), 4u);
    // The button bits 0x0100 appear as 00 01 on a press and 00 00 on a release. The last two bytes
    // are the input index, low byte first: 0, 0 for the oldest entry and 3, 0 for the newest.
    EXPECT_EQ(h.back()[0], (Bytes{0x12, 0x40, 0x00, 0x01, 1, 1, 2, 0, 0}));
    EXPECT_EQ(h.back()[3], (Bytes{0x12, 0x40, 0x00, 0x00, 1, 1, 2, 3, 0}));
    EXPECT_TRUE(peer.TCPInputs().empty()) << "no input packet of its own over TCP";

    // Slot packets still go over TCP to this server, which is why the peer's frame handler sees
    // one here.
    client.SubmitPlayerDisconnected(1);
    ASSERT_TRUE(peer.WaitForPlayerSlots(1, milliseconds(3000)));
    EXPECT_EQ(peer.PlayerSlots()[0].status, 0);
    EXPECT_EQ(peer.PlayerSlots()[0].slot, 1);
}
