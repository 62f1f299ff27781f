#pragma once
// Many-readers-one-writer lock with read and write scope guards.
//
// A reader waits only for a writer that holds the lock, not for waiting
// writers: read scopes may nest on one thread, and a stream of readers can
// keep a writer waiting. Never open a write scope while the calling thread
// has any scope open on the same lock, nor a read scope while it holds the
// write scope (deadlock; not detected). Any thread. Not copyable.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <string>

class WORMCritSect {
public:
    // The name is copied (for example "QVLogDestinations", "Native").
    explicit WORMCritSect(const char* name);
    ~WORMCritSect() = default;
    WORMCritSect(const WORMCritSect&) = delete;
    WORMCritSect& operator=(const WORMCritSect&) = delete;

    const std::string& GetName() const { return m_name; }

private:
    friend class WORMCritSectScopeRead;
    friend class WORMCritSectScopeWrite;
    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int32_t m_readers = 0; // open read scopes
    bool m_hasWriter = false; // m_writer is valid
    pthread_t m_writer{}; // thread holding the write scope
};

// Holds the lock for reading for the scope's life.
class WORMCritSectScopeRead {
public:
    explicit WORMCritSectScopeRead(WORMCritSect& lock);
    ~WORMCritSectScopeRead();
    WORMCritSectScopeRead(const WORMCritSectScopeRead&) = delete;
    WORMCritSectScopeRead& operator=(const WORMCritSectScopeRead&) = delete;

private:
    WORMCritSect* m_lock;
};

// Holds the lock for writing (alone) for the scope's life.
class WORMCritSectScopeWrite {
public:
    explicit WORMCritSectScopeWrite(WORMCritSect& lock);
    ~WORMCritSectScopeWrite();
    WORMCritSectScopeWrite(const WORMCritSectScopeWrite&) = delete;
    WORMCritSectScopeWrite& operator=(const WORMCritSectScopeWrite&) = delete;

private:
    WORMCritSect* m_lock;
};
