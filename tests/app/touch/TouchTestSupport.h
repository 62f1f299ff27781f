#pragma once
// The touch overlays' window tests: the overlays' window fixture (the
// engine's window on the build's pictures, fixed frame steps) with a host
// that adds overlay nodes to the capture scene, queues kite-thread tasks
// until the test runs them, and holds a session under its own "Native"
// lock; synthetic touches through the Director's event dispatcher.
//
// Test thread only (the kite thread).

#include "OverlayTestSupport.h"

#include "app/overlays/TouchOverlayHost.h"
#include "client/native/NativeVN.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "osa/WORMCritSect.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace touchtest {

class FakeTouchHost : public TouchOverlayHost {
public:
    void AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) override;
    void RemoveChildLayer(kite2d::Node* node, bool cleanup) override;
    void PerformFunctionInKiteThread(std::function<void()> task) override;
    WORMCritSect& NativeLock() override { return lock; }
    VorteluneConnection::NativeVN* NativeSession() override { return native; }

    // Runs the queued tasks in order; answers how many ran.
    size_t RunQueued();
    size_t Queued() const;

    kite2d::Node* parent = nullptr;
    VorteluneConnection::NativeVN* native = nullptr;
    WORMCritSect lock{"Native"};
    std::vector<std::pair<kite2d::Node*, int>> layers; // what was added, with its layer

private:
    mutable std::mutex m_queueLock;
    std::vector<std::function<void()>> m_queue;
};

// A test-card session (connected, no server) with `inputMap`.
std::unique_ptr<VorteluneConnection::NativeVN> TestcardSession(const std::wstring& inputMap);

class TouchWindowTest : public overlaytest::OverlayWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One finger event at (x, y) in window pixels from the bottom left.
    void Touch(kite2d::EventTouch::EventCode code, float x, float y, int id = 0);
    void Tap(float x, float y);

    FakeTouchHost touchHost;
    kite2d::Touch fingers[4];
};

} // namespace touchtest
