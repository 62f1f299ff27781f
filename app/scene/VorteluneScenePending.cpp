// Bodies of scene operations that belong to other areas (input, metrics),
// kept as the least that start-up and the front end need until those areas
// land. Each area deletes its operations here when it brings their real
// bodies.

#include "app/scene/VorteluneScene.h"

#include "log/QVLog.h"

// Metrics thread: sleeps until told to stop. Runs on "MetricsThread".
void VorteluneScene::metricsThreadProcStatic(void* argument) {
    QVLogRegisterThread("MetricsThread");
    auto* scene = static_cast<VorteluneScene*>(argument);
    while (scene->metricsStop.load() == 0)
        scene->metricsEvent.WaitEvent(scene->metricsIntervalMs);
}
