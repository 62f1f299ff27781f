#pragma once
// Named critical section (a plain, non-recursive mutex) and its scope guard.
//
// Never lock a CritSect that the calling thread already holds: it is not
// re-entrant and misuse is not detected. Lock failures do not throw: they
// are logged at CRITICAL and the call returns as if it had succeeded.
// Any thread. Not copyable; lives as a member of its owner.

#include <cstdint>

// The platform mutex behind a CritSect.
class CritSectImpl {
public:
    virtual ~CritSectImpl() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // A new POSIX mutex with default attributes; owned by the caller.
    static CritSectImpl* CreateWithNew();
};

class CritSect {
public:
    // Stored only; every lock passes the default and it has no effect.
    enum HOLD_TYPE : int32_t { HOLD_DEFAULT = 0 };

    // `name` is borrowed, not copied: pass a string literal (it appears in
    // the unlock failure message).
    explicit CritSect(const char* name, HOLD_TYPE holdType = HOLD_DEFAULT);
    CritSect(const char* name, int holdType);
    ~CritSect();
    CritSect(const CritSect&) = delete;
    CritSect& operator=(const CritSect&) = delete;

    void Lock();
    void Unlock();
    // Debug hook: no check, no effect.
    void assertLockHeldOnThisThread(bool held = true) const { (void)held; }

    const char* GetName() const { return m_name; }
    HOLD_TYPE GetHoldType() const { return m_holdType; }

private:
    friend class CritSectScope;
    CritSectImpl* m_impl;
    const char* m_name;
    HOLD_TYPE m_holdType;
};

// Holds a CritSect from construction to destruction. _Unlock releases early
// (the destructor then does nothing) and _Lock takes it again.
class CritSectScope {
public:
    explicit CritSectScope(CritSect* section);
    ~CritSectScope();
    CritSectScope(const CritSectScope&) = delete;
    CritSectScope& operator=(const CritSectScope&) = delete;

    void _Lock();
    void _Unlock();

private:
    CritSect* m_section;
    bool m_held;
};
