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

// Raised by the completion once it no longer touches the scene.
struct VorteluneScene::MeasurementDone {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};

namespace {
constexpr uint32_t kMetricsIntervalMs = 10000;
// cancel() aborts the transfer at once; this only bounds a stuck resolver.
constexpr auto kMeasurementEndWait = std::chrono::seconds(15);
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
        auto done = std::make_shared<MeasurementDone>();
        bandwidthDone = done;
        meter = new BandwidthMeter(url.c_str(), [this, done](bool error, unsigned long bytes, unsigned ms) {
            // The meter's thread (or run()'s caller when it could not start).
            BandwidthMeter* finished = nullptr;
            {
                CritSectScope hold(&bandwidthLock);
                finished = bandwidthMeter;
                bandwidthMeter = nullptr;
            }
            QVLogLine(INFO, "BandwidthMeasure cancelled=%s bytesDownloaded=%lu duration=%u\n", error ? "true" : "false",
                      bytes, ms);
            const std::wstring message = pagemessages::BandwidthMeasureResultsMessage(bytes, ms, error);
            PerformFunctionInKiteThread([message] {
                if (VorteluneScene* scene = getVorteluneScene())
                    scene->jsonToWebview(message);
            });
            delete finished; // the meter's thread keeps its own copy of this callback
            std::lock_guard<std::mutex> lock(done->lock);
            done->done = true;
            done->changed.notify_all();
        });
        bandwidthMeter = meter;
    }
    // Outside the lock: a meter that cannot start completes inside run().
    meter->run();
}

void VorteluneScene::EndBandwidthMeasurement() {
    std::shared_ptr<MeasurementDone> done;
    {
        CritSectScope hold(&bandwidthLock);
        if (bandwidthMeter == nullptr)
            return;
        bandwidthMeter->cancel();
        done = bandwidthDone;
    }
    if (done == nullptr)
        return;
    std::unique_lock<std::mutex> lock(done->lock);
    if (!done->changed.wait_for(lock, kMeasurementEndWait, [&] { return done->done; }))
        QVLogLine(ERROR, "BandwidthMeasure: the measurement did not end in time");
}
