// Connection tests (the script of a test-style session and its end) and the
// bandwidthMeasure command. Kite thread, except the measurement's
// completion, which runs on the meter's thread and only hands its result on.

#include "app/scene/VorteluneScene.h"
#include "app/scene/VorteluneSceneConnectionTestScript.h"
#include "app/scene/VorteluneSceneMessageTexts.h"

#include "kite/platform/Application.h"

#include "client/native/NativeVN.h"
#include "client/services/BandwidthMeter.h"
#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

using VorteluneConnection::NativeVN;

// What a measurement's completion shares with the scene. The completion
// reaches the scene only through `scene`, under `lock`; the scene's end
// clears it there (after a bounded wait for the completion), so a completion
// that comes later, from a stalled transfer, leaves the freed scene alone.
struct VorteluneScene::MeasurementLink {
    std::mutex lock;
    std::condition_variable changed;
    VorteluneScene* scene = nullptr; // under lock
    BandwidthMeter* meter = nullptr; // the completion frees it; under lock
    bool done = false; // under lock: the completion no longer needs the scene
};

namespace {
constexpr uint32_t kMetricsIntervalMs = 10000;
} // namespace

void VorteluneScene::StepConnectionTest(uint32_t now) {
    CQVInputSink* client = nullptr;
    {
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr)
            client = nativeSession->GetEngineClient();
    }
    StepConnectionTestWith(now, client);
}

void VorteluneScene::StepConnectionTestWith(uint32_t now, CQVInputSink* client) {
    if (connectionTest == nullptr) {
        if (client == nullptr)
            return; // no script until the engine client exists
        connectionTest = new vortelune::ConnectionTestExecutor(now, client);
    }
    connectionTest->Update(now);
}

void VorteluneScene::FreeConnectionTest() {
    delete connectionTest;
    connectionTest = nullptr;
}

void VorteluneScene::endConnectionTest() {
    FreeConnectionTest();
    metricsIntervalMs.exchange(kMetricsIntervalMs);
    metricsEvent.SetEvent();
    QVLogLine(IMPORTANT, "Connection test complete");
    std::wstring diagnostics;
    {
        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession != nullptr)
            diagnostics = nativeSession->GetDiagnosticsJSON();
    }
    if (kite2d::Application* application = kite2d::Application::getInstance())
        application->WebviewShowing();
    jsonToWebview(pagemessages::ConnectionTestResultsMessage(diagnostics));
    PerformFunctionInKiteThread([] {
        VorteluneScene* scene = getVorteluneScene();
        if (scene == nullptr)
            return;
        scene->setGameReadyState(CHALLENGE_COMPLETE);
        scene->endGame();
    });
}

void VorteluneScene::BandwidthMeasure(const std::wstring& command) {
    if (decodeURL(NativeVN::GetURLOption(command, L"cancel")) == L"true") {
        CritSectScope hold(&bandwidthLock);
        if (bandwidthMeter != nullptr)
            bandwidthMeter->cancel();
        return;
    }
    const std::string url = toString(decodeURL(NativeVN::GetURLOption(command, L"url")));
    BandwidthMeter* meter = nullptr;
    {
        CritSectScope hold(&bandwidthLock);
        if (bandwidthMeter != nullptr) {
            QVLogLine(WARNING, "BandwidthMeasure: a measurement is running; request ignored");
            return;
        }
        auto link = std::make_shared<MeasurementLink>();
        link->scene = this;
        const std::weak_ptr<void> alive = lifeToken();
        VorteluneScene* const self = this;
        meter = new BandwidthMeter(url.c_str(), [link, alive, self](bool error, unsigned long bytes, unsigned ms) {
            // The meter's thread (or run()'s caller when it could not start).
            // The lock order is the link's, then the scene's meter lock.
            BandwidthMeter* finished = nullptr;
            {
                std::lock_guard<std::mutex> hold(link->lock);
                finished = link->meter;
                link->meter = nullptr;
                if (VorteluneScene* scene = link->scene) {
                    CritSectScope meterHold(&scene->bandwidthLock);
                    scene->bandwidthMeter = nullptr;
                }
                link->done = true;
            }
            link->changed.notify_all();
            QVLogLine(INFO, "BandwidthMeasure cancelled=%s bytesDownloaded=%lu duration=%u\n", error ? "true" : "false",
                      bytes, ms);
            const std::wstring message = pagemessages::BandwidthMeasureResultsMessage(bytes, ms, error);
            // Only the scene that asked is told, and only while it lives.
            PerformFunctionInKiteThread([alive, self, message] {
                if (!alive.expired() && getVorteluneScene() == self)
                    self->jsonToWebview(message);
            });
            delete finished; // the meter's thread keeps its own copy of this callback
        });
        // Before run(): the completion cannot come sooner.
        link->meter = meter;
        bandwidthMeter = meter;
        bandwidthLink = link;
    }
    // Outside the lock: a meter that cannot start completes inside run().
    meter->run();
}

void VorteluneScene::EndBandwidthMeasurement() {
    std::shared_ptr<MeasurementLink> link;
    {
        CritSectScope hold(&bandwidthLock);
        if (bandwidthMeter != nullptr)
            bandwidthMeter->cancel();
        link = std::move(bandwidthLink);
    }
    if (link == nullptr)
        return;
    // The cancel normally ends the transfer within a second; the bound
    // covers a stalled resolver, whose completion then finds no scene.
    std::unique_lock<std::mutex> lock(link->lock);
    if (!link->changed.wait_for(lock, std::chrono::milliseconds(bandwidthEndWaitMs), [&] { return link->done; }))
        QVLogLine(ERROR, "BandwidthMeasure: the measurement did not end in time; its result goes nowhere");
    link->scene = nullptr;
}
