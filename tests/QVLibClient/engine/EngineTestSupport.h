// Fakes at the engine's edges: a log destination that keeps every line, a
// clock the test moves, a connection that records what is sent through it,
// an RTP session that records sends, an engine with the pure virtuals
// filled in, and a client fixture's common teardown.
#pragma once

#include "engine/QVEngine.h"
#include "engine/QVPackets.h"
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "osa/OSAClock.h"
#include "transport/QVConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

using Bytes = std::vector<uint8_t>;

class CaptureLog : public QVLogDestination {
public:
    CaptureLog() : QVLogDestination(NONE, MAXIMUM, 0) { QVLogAddDestination(this); }
    ~CaptureLog() override { QVLogRemoveDestination(this); }
    void FlushLines(std::vector<std::string>& lines) override {
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto& l : lines)
            m_captured.push_back(l);
        lines.clear();
    }
    void LogDestinationDetails() override {}

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_captured;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_captured.clear();
    }
    // Lines whose message contains text; level (e.g. "WARNING") when given
    // must be the line's level name.
    int Count(const std::string& text, const char* level = nullptr) {
        int n = 0;
        for (const std::string& l : Lines()) {
            size_t msg = l.find(": QVLog : ");
            if (msg == std::string::npos || l.find(text, msg) == std::string::npos)
                continue;
            if (level && l.substr(0, msg).find(std::string(" ") + level + " ") == std::string::npos)
                continue;
            ++n;
        }
        return n;
    }
    // Position of the first line containing text, -1 when none.
    int IndexOf(const std::string& text) {
        std::vector<std::string> lines = Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_captured;
};

class FakeClock : public OSATimeProvider {
public:
    uint32_t GetTimeMS() override { return m_now.load(); }
    void OnWait(uint32_t) override {}
    void Advance(uint32_t ms) { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }

private:
    std::atomic<uint32_t> m_now{100000};
};

// One call of TransmitPacket or TransmitPackets: the bytes as queued.
struct SentUnit {
    int queue;
    int frames;
    Bytes bytes;
};

class FakeConnection : public CQVConnection {
public:
    bool TransmitPacket(int queue, const tQVNetHeader* header, const unsigned char* data) override {
        std::list<PacketDetails> one{{header, data}};
        return Record(queue, one);
    }
    bool TransmitPackets(int queue, const std::list<PacketDetails>& frames) override { return Record(queue, frames); }

    std::vector<SentUnit> Sent() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_sent;
    }

private:
    bool Record(int queue, const std::list<PacketDetails>& frames) {
        SentUnit unit{queue, static_cast<int>(frames.size()), {}};
        for (const PacketDetails& f : frames) {
            unsigned char h[6];
            QVNetHeaderEncode(*f.header, h);
            unit.bytes.insert(unit.bytes.end(), h, h + 6);
            if (f.header->dataSize)
                unit.bytes.insert(unit.bytes.end(), f.data, f.data + f.header->dataSize);
        }
        std::lock_guard<std::mutex> g(m_mutex);
        m_sent.push_back(std::move(unit));
        return true;
    }
    std::mutex m_mutex;
    std::vector<SentUnit> m_sent;
};

class FakeRTPSession : public CIRTPSession {
public:
    struct Send {
        Bytes bytes;
        uint8_t payloadType;
        bool marker;
        uint32_t increment;
    };
    int SendSinglePacket(const void* data, size_t length, uint8_t payloadType, bool marker,
                         uint32_t increment) override {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        sends.push_back({Bytes(p, p + length), payloadType, marker, increment});
        return result;
    }
    uint32_t GetLastTimeIncrementCheck() override { return lastCheck; }
    void UpdateLastTimeIncrementCheck(uint32_t now) override { lastCheck = now; }

    int result = 0;
    uint32_t lastCheck = 0;
    std::vector<Send> sends;
};

// An engine with every pure virtual filled; hooks let a test watch the loop.
class TestEngine : public CQVEngine {
public:
    TestEngine() { m_uOwnEntityType = QV_ENTITY_CLIENT; }
    ~TestEngine() override {
        if (!IsTerminating())
            StopThread();
    }

    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return rtpSession; }
    void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
    uint16_t getRTPPort(const CQVConnection*) override { return 0; }
    void processRTPThread() override {
        ++rtpSteps;
        // A command in a pass makes the next pass follow at once.
        if (fastPasses.load() > 0) {
            --fastPasses;
            AppendCommand(new CQVEngineCmd);
        }
        for (int i = 0; i < 400 && holdFirstPass.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void ProcessEngineIdle() override { ++idleSteps; }
    CCoder* createCoder() override { return nullptr; }

    int ProcessVideoStalled() override {
        ++stalledHandled;
        if (onStalled)
            onStalled();
        return 42;
    }
    int ProcessReceivePauseControl(CQVConnection*, const tQVNetHeader*, const tQVPacketPauseControl* p) override {
        ++pauseHandled;
        lastPause = *p;
        if (pauseHandlerCost)
            clock.Advance(pauseHandlerCost);
        return 7;
    }
    bool OnInputSetup(const tQVPacketInputSetup& setup) override {
        ++inputSetups;
        lastInputSetup = setup;
        return true;
    }
    int ProcessReceivePingReply(CQVConnection* c, const tQVNetHeader* h, const tQVPacketPing* p,
                                unsigned receiveTime) override {
        ++pingRepliesHandled;
        return CQVEngine::ProcessReceivePingReply(c, h, p, receiveTime);
    }

    // Test access to protected parts.
    void UseFakeClock() { SetClock(&clock); }
    void MarkTerminating() { m_bTerminating.store(true); }
    void Post(CQVEngineCmd* cmd) { AppendCommand(cmd); }
    std::list<CQVEngineCmd*> TakeQueued() { return m_commandQueue.GetAll(0); }
    bool SendToRoute(eCoderClasses cls, std::list<CQVConnection*> destinations, CDataBuffer* buffer) {
        tCoderOutputRoute route;
        route.coderClass = cls;
        route.destinations = std::move(destinations);
        return SendOutputPacketToRoute(route, buffer);
    }
    void SetMaxPlayers(uint32_t n) { m_uMaxPlayers = n; }

    FakeClock clock;
    CIRTPSession* rtpSession = nullptr;
    std::atomic<int> rtpSteps{0};
    std::atomic<int> idleSteps{0};
    std::atomic<bool> holdFirstPass{false};
    std::atomic<int> fastPasses{0};
    std::atomic<int> stalledHandled{0};
    std::function<void()> onStalled;
    int pauseHandled = 0;
    tQVPacketPauseControl lastPause;
    uint32_t pauseHandlerCost = 0;
    int inputSetups = 0;
    tQVPacketInputSetup lastInputSetup;
    int pingRepliesHandled = 0;
};

// Waits (bounded) until pred holds.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 2000) {
    for (int i = 0; i < ms / 5; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

inline tQVNetHeader Header(uint16_t type, size_t size) {
    tQVNetHeader h;
    h.packetType = type;
    h.dataSize = static_cast<uint32_t>(size);
    return h;
}

// An engine whose threads are stopped when it goes, before the engine ends
// the connections it still lists.
template <class Engine> class ReapingEngine : public Engine {
public:
    ~ReapingEngine() override { this->StopThread(); }
};

// For a client fixture's TearDown: the captured log on standard error when
// the test failed, then the client's threads stopped and the test's targets
// taken back from it before they go.
template <class Client> void EndClient(Client& client, CaptureLog& log) {
    if (::testing::Test::HasFailure())
        for (const std::string& l : log.Lines())
            std::cerr << l << "\n";
    client.StopThread();
    client.SetVideoTarget(nullptr);
    client.SetAudioTarget(nullptr);
    client.SetInputTarget(nullptr);
    client.SetReportingTarget(nullptr);
}

} // namespace enginetest
