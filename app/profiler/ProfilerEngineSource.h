#pragma once
// How the queued profiler step reaches the engine client: the scene owns
// the native client behind its "Native" lock, and the step must read the
// engine client's statistics inside a read scope of that lock, since the
// session teardown deletes the native client (and its engine client) under
// the write scope between the frame that queued the step and the step.
//
// Kite thread.

#include <functional>

class CQVEngineClient;
class WORMCritSect;

namespace vortelune::profiler {

class ProfilerEngineSource {
public:
    virtual ~ProfilerEngineSource() = default;
    // Calls use(client) once, with the current engine client or null, while
    // the client cannot go away.
    virtual void WithEngineClient(const std::function<void(CQVEngineClient*)>& use) = 0;
};

// The scene's form: a read scope of `nativeLock` around current() and use.
// current answers the native client's engine client, or null when there is
// no native client; both are borrowed and outlive the source.
class NativeReadScopeEngineSource : public ProfilerEngineSource {
public:
    NativeReadScopeEngineSource(WORMCritSect& nativeLock, std::function<CQVEngineClient*()> current);
    void WithEngineClient(const std::function<void(CQVEngineClient*)>& use) override;

private:
    WORMCritSect& m_lock;
    std::function<CQVEngineClient*()> m_current;
};

} // namespace vortelune::profiler
