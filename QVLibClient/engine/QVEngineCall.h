// Work handed to the engine thread by another thread (CMD_CALL): the
// diagnostics and statistics readers run there, so they never race the
// engine thread changing coder and connection records.
#pragma once

#include "engine/QVEngineCmd.h"
#include "osa/OSAEvent.h"

#include <atomic>
#include <functional>
#include <memory>

// What the poster and the command share: the poster may stop waiting (time
// out) before the engine thread gets to the work, so neither side owns it.
struct tQVEngineCallState {
    COSAEvent finished; // set once: work run, or command destroyed unrun
    std::atomic<bool> ran{false};
};

// The payload of a CMD_CALL. Its destructor signals the state, also when the
// command is destroyed unprocessed while the engine stops.
class CQVEngineCall : public CQVEngineCmdObject {
public:
    CQVEngineCall(std::function<void()> work, std::shared_ptr<tQVEngineCallState> state)
        : m_work(std::move(work)), m_state(std::move(state)) {}
    ~CQVEngineCall() override { m_state->finished.SetEvent(); }
    // Engine thread.
    void Run() {
        if (m_work)
            m_work();
        m_state->ran.store(true);
    }

private:
    std::function<void()> m_work;
    std::shared_ptr<tQVEngineCallState> m_state;
};
