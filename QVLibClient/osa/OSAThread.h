#pragma once
// Thread handle of the OS layer.
//
// A thread is stopped by making its procedure return (a stop flag plus an
// event that wakes it, a command) and then joining it with StopThread.
// The destructor neither stops nor joins: owners call StopThread first.
// One owner thread starts and stops a given COSAThread; Started may be
// read from any thread. Failures are reported by false results (nothing is
// logged here; callers log).

#include <cstdint>

struct COSAThreadImpl;

class COSAThread {
public:
    // Nice value of each: HIGH -20, NORMAL 0, LOW 0.
    enum PRIORITY : int32_t { PRIORITY_HIGH = 0, PRIORITY_NORMAL = 1, PRIORITY_LOW = 2 };
    using Procedure = void (*)(void*);

    COSAThread();
    ~COSAThread();
    COSAThread(const COSAThread&) = delete;
    COSAThread& operator=(const COSAThread&) = delete;

    // Starts a thread running procedure(argument) with its signals of
    // osa_linux_disable_signals blocked. `name` becomes the OS thread name
    // (first 15 bytes) for debuggers; the thread still registers its log
    // name itself with QVLogRegisterThread. False when the thread could not
    // be created (then Started() is false).
    bool CreateThread(Procedure procedure, void* argument, const char* name);

    // True from a successful CreateThread until the thread is joined.
    bool Started() const;

    // Joins the thread, waiting until its procedure has returned (the limit
    // is not honoured: every caller waits without one). False when no thread
    // was created or the join failed (for example from the thread itself).
    bool WaitTerminate(uint32_t milliseconds);

    // WaitTerminate, then clears both flags; true at once when not created.
    bool TerminateThread();

    // Forgets the thread (clears the created and running flags).
    void CleanUp();

    // For a thread that ends on its own and is never joined: the system
    // frees it when its procedure returns, and this object forgets it (as
    // CleanUp). False when no thread runs or it cannot be detached.
    bool Detach();

    // Stores the priority and applies its nice value to this object's
    // thread (not to the caller): at once when the thread runs, otherwise
    // when the next CreateThread starts it. A refused raise is ignored.
    // Returns the previous priority (PRIORITY_NORMAL at first).
    PRIORITY SetPriority(PRIORITY priority);
    PRIORITY GetPriority() const;

    // Joins a thread whose procedure has been told to return, logging the
    // request and the time it took at IMPORTANT. Returns at once, logging
    // nothing, when the thread is not started.
    static void StopThread(COSAThread& thread);

private:
    COSAThreadImpl* m_impl;
};
