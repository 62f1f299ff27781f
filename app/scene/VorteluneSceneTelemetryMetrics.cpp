// The metrics thread: one statistics record of the running session per
// interval, and one empty kite task per cycle (it wakes the main loop's
// pause). Runs on "MetricsThread"; the settings it uses are copied whole
// from the kite thread under metricsSettingsLock.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "log/QVLogTopics.h"
#include "osa/OSAClock.h"
#include "osa/OSAStrings.h"
#include "osa/QVPlatform.h"

namespace {

std::atomic<OSATimeProvider*> s_metricsClock{nullptr};
std::atomic<uint32_t> s_testIntervalMs{0};

constexpr uint32_t kUnreliableAfterPauseMs = 5000;
constexpr uint32_t kClockBackIntervals = 10;
const char* const kClientVersion = "2.1.1025.0";

uint32_t plainNow() {
    OSATimeProvider* clock = s_metricsClock.load();
    return clock != nullptr ? clock->GetTimeMS() : OSA_ReadMillisecondTimer();
}
uint32_t accurateNow() {
    OSATimeProvider* clock = s_metricsClock.load();
    return clock != nullptr ? clock->GetTimeMS() : OSA_ReadAccurateMillisecondTimer();
}

} // namespace

void VorteluneScene::SetMetricsClockForTests(OSATimeProvider* clock) { s_metricsClock.store(clock); }
void VorteluneScene::SetMetricsIntervalForTests(uint32_t ms) { s_testIntervalMs.store(ms); }

void VorteluneScene::PublishMetricsSettings() {
    // Every address the thread sends to, with the token in its header,
    // comes through here (configureMetrics, the session request's
    // metricsURL and diagnosticsURL): one the telemetry rule refuses is
    // logged and the address before it stays, or, with none before, the
    // default of the format when the rule allows that.
    if (!metricsURL.empty() && !IsAllowedTelemetryAddress(metricsURL)) {
        QVLogLine(ERROR, "Metrics address refused: '%s'; the address must be https (or http to this machine)",
                  QVLogRedactURL(metricsURL).c_str());
        metricsURL = CurrentMetricsSettings().url;
        if (metricsURL.empty() && IsAllowedTelemetryAddress(getDefaultMetricsURL(metricsOutputFormat)))
            metricsURL = getDefaultMetricsURL(metricsOutputFormat);
    }
    CritSectScope hold(&metricsSettingsLock);
    publishedMetrics.format = metricsOutputFormat;
    publishedMetrics.url = metricsURL;
    publishedMetrics.sas = metricsSAS;
}

VorteluneScene::MetricsSettings VorteluneScene::CurrentMetricsSettings() {
    CritSectScope hold(&metricsSettingsLock);
    return publishedMetrics;
}

void VorteluneScene::MetricsPauseFlags(StartGameStage state, uint32_t stateTime, uint32_t now, bool* paused,
                                       bool* unreliable) {
    *paused = state == STARTED_PAUSED;
    *unreliable = *paused || static_cast<uint32_t>(now - stateTime) < kUnreliableAfterPauseMs;
}

void VorteluneScene::metricsThreadProcStatic(void* scene) {
    QVLogRegisterThread("MetricsThread");
    static_cast<VorteluneScene*>(scene)->metricsThreadProc();
}

void VorteluneScene::metricsThreadProc() {
    QVLogLine(IMPORTANT, "Starting Log Thread");
    if (const uint32_t testInterval = s_testIntervalMs.load())
        metricsIntervalMs.store(testInterval);
    uint32_t due = plainNow();
    while (metricsStop.load() == 0) {
        PerformFunctionInKiteThread([] {});
        const uint32_t now = plainNow();
        const uint32_t interval = metricsIntervalMs.load();
        const int32_t ahead = static_cast<int32_t>(due - now);
        if (ahead > 0) {
            if (static_cast<uint64_t>(ahead) > uint64_t(kClockBackIntervals) * interval)
                due = now; // the clock went back
        } else {
            const MetricsSettings settings = CurrentMetricsSettings();
            if (settings.format != METRICS_FORMAT_NONE) {
                std::wstring diagnostics;
                std::string server, session, game, user, request;
                StartGameStage stage = NOT_RUNNING;
                uint32_t changed = 0;
                {
                    WORMCritSectScopeRead hold(nativeLock);
                    if (nativeSession != nullptr) {
                        diagnostics = nativeSession->GetDiagnosticsJSON();
                        nativeSession->GetSessionInfo(server, session, game, user, request);
                        stage = state;
                        changed = stateTime;
                    }
                }
                if (!diagnostics.empty()) {
                    bool paused = false, unreliable = false;
                    MetricsPauseFlags(stage, changed, now, &paused, &unreliable);
                    SendMetricsJsonWithParams(settings.url, settings.sas, toString(diagnostics), server, session, game,
                                              user, deviceGuid.str(), clientRunGuid.str(),
                                              QVPlatform::GetPlatformName(), kClientVersion, paused, unreliable,
                                              settings.format);
                }
            }
            due = now + interval;
        }
        const uint32_t accurate = accurateNow();
        const int32_t left = static_cast<int32_t>(due - accurate);
        if (left > 0 && metricsStop.load() == 0) {
            metricsEvent.WaitEvent(static_cast<uint32_t>(left));
            QVLogLine(LOG_CONNECTION_QUALITY, "Connection: Woken up");
        }
    }
    QVLogLine(IMPORTANT, "Ending Log Thread");
}
