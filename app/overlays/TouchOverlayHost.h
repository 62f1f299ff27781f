#pragma once
// What the touch buttons, the virtual joystick and the virtual keyboard need
// of the scene that hosts them, beyond its layers: its kite-thread queue and
// the session under its "Native" lock. The main scene implements it; tests
// give a small one of their own.

#include "app/overlays/OverlayLayerHost.h"

#include <functional>

class WORMCritSect;

namespace VorteluneConnection {
class NativeVN;
}

class TouchOverlayHost : public OverlayLayerHost {
public:
    // Any thread: runs `task` on the kite thread later.
    virtual void PerformFunctionInKiteThread(std::function<void()> task) = 0;
    // The scene's "Native" lock; the session pointer may only be read and
    // used while holding it (its read side for every input call).
    virtual WORMCritSect& NativeLock() = 0;
    // The current session, or null; caller holds NativeLock().
    virtual VorteluneConnection::NativeVN* NativeSession() = 0;

protected:
    ~TouchOverlayHost() = default;
};
