// Work run on the engine thread for other threads (CMD_CALL).
#include "engine/QVEngine.h"

#include "engine/QVEngineCall.h"
#include "log/QVLog.h"

bool CQVEngine::EngineThreadRunsElsewhere() {
    return m_thread.Started() && !m_bTerminating.load() && !IsEngineThread();
}

bool CQVEngine::RunOnEngineThread(std::function<void()> work, uint32_t timeoutMs) {
    if (!EngineThreadRunsElsewhere()) {
        // The engine thread itself, or no engine thread to race with.
        if (work)
            work();
        return true;
    }
    auto state = std::make_shared<tQVEngineCallState>();
    CQVEngineCmd* command = new CQVEngineCmd;
    command->type = CMD_CALL;
    command->object = new CQVEngineCall(std::move(work), state);
    AppendCommand(command);
    if (!state->finished.WaitEvent(timeoutMs)) {
        // The work keeps only shared state, so it may still run later.
        QVLogLine(WARNING, "RunOnEngineThread: engine thread did not answer within %u ms", timeoutMs);
        return false;
    }
    return state->ran.load();
}

int CQVEngine::RunEngineCall(CQVEngineCmdObject* object) {
    CQVEngineCall* call = dynamic_cast<CQVEngineCall*>(object);
    if (!call)
        return 0;
    call->Run();
    return 1;
}
