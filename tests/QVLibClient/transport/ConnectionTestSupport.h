/*
 * Records the calls a connection makes into its sinks, so that a test thread can check what
 * happened on the network thread. Each callback stores its event under one mutex and signals one
 * condition variable, and WaitFor sleeps on that variable until a predicate over the records
 * holds. Connections handed over by a listener belong to the recorder, which closes and deletes
 * them in its destructor.
 */
#pragma once
// Fakes at the edges of a CQVConnection: an owner that records every sink
// call.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "transport/QVConnection.h"

namespace transport_test {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

class RecordingOwner : public CIReceiver, public CIConnStatus, public CINewConnection {
public:
    struct Received {
        uint16_t type;
        Bytes payload;
        // Tells a null pointer from an empty buffer, as both are stored as an empty payload.
        bool nullData;
    };
    struct Result {
        bool connected;
        Clock::time_point when;
    };

    // Runs inside OnReceivePacket on the network thread, after recording.
    std::function<void(CQVConnection*, tQVNetHeader*, unsigned char*)> onFrame;
    // What OnConnectionResult answers.
    bool answer = true;

    ~RecordingOwner() {
        // The destructor body runs before the members go, so the mutex and the vectors still exist
        // if a connection calls in while it closes.
        for (CQVConnection* c : accepted) {
            c->Close();
            delete c;
        }
    }

    int OnReceivePacket(CQVConnection* connection, tQVNetHeader* header, unsigned char* data) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            frames.push_back(
                {header->packetType, data ? Bytes(data, data + header->dataSize) : Bytes(), data == nullptr});
            changed.notify_all();
        }
        // The hook runs after the lock is released, since std::mutex is not recursive and a hook
        // that calls FrameCount() would lock it again.
        if (onFrame)
            onFrame(connection, header, data);
        return 1;
    }

    bool OnConnectionResult(CQVConnection*, bool connected) override {
        std::lock_guard<std::mutex> hold(lock);
        results.push_back({connected, Clock::now()});
        changed.notify_all();
        return answer;
    }

    int OnEndConnection(CQVConnection*) override {
        std::lock_guard<std::mutex> hold(lock);
        endTimes.push_back(Clock::now());
        changed.notify_all();
        return 0;
    }

    int OnNewConnection(CQVConnection* connection) override {
        std::lock_guard<std::mutex> hold(lock);
        accepted.push_back(connection);
        changed.notify_all();
        return 0;
    }

    // Waits (bounded) until pred() holds; pred runs under the lock.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> hold(lock);
        // On a timeout this returns the predicate's last value. The predicate must read the
        // vectors directly: FrameCount() and EndCount() would take the lock already held here.
        return changed.wait_for(hold, timeout, pred);
    }

    size_t FrameCount() {
        std::lock_guard<std::mutex> hold(lock);
        return frames.size();
    }
    size_t EndCount() {
        std::lock_guard<std::mutex> hold(lock);
        return endTimes.size();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Received> frames;
    std::vector<Result> results;
    std::vector<Clock::time_point> endTimes;
    std::vector<CQVConnection*> accepted;
};

} // namespace transport_test
