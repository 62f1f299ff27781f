#pragma once
// A controller back end driven by a test script instead of devices: the
// test queues connections, disconnections and gamepad states, and the next
// ProcessControllerEvents applies them on the thread that scans (as the SDL
// back end handles its event queue), telling the base of every connection
// and change. Each script call tells the scanner (NotifyActivity), as a
// device's event does. GetInputState answers the applied state of a
// connected index, raising the packet number when it changed.
//
// It also watches how it is used: scans, resets, reads, and calls that
// overlap from two threads at once (which the controller layer forbids). A
// test may hold reads (the next GetInputState blocks until released) to
// keep a poll in progress, and run a hook inside each read.
//
// Thread-safe: every entry takes one mutex (released while a read is held
// or the hook runs).

#include "client/controller/PlatformController.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace vltest {

class ScriptedController : public PlatformController {
public:
    ScriptedController() = default;
    ~ScriptedController() override;

    // --- the script (any thread; applied by the next scan) ---
    // form: what GetInputState reports for the index (a TV remote by
    // default for -1, a gamepad otherwise).
    void Connect(int index, CONTROLLER_GAMEPLAY_ROTATION rotation = CONTROLLER_GAMEPLAY_ROTATION_NONE);
    void Connect(int index, INPUT_FORM form, CONTROLLER_GAMEPLAY_ROTATION rotation);
    void Disconnect(int index);
    void SetGamepad(int index, const VLINPUT_GAMEPAD& gamepad);
    // Applies what is queued now, on the calling thread.
    void ApplyNow() { ProcessControllerEvents(); }

    // --- PlatformController ---
    bool ReadControllerBack() override { return false; }
    uint16_t GetInputState(GamepadIndex index, VLINPUT_STATE* state) const override;
    void ScanControllersInternal() override;
    void ResetInternal(CONTROLLER_GROUP group) override;
    void ProcessControllerEvents() override;

    // --- observations ---
    int Scans() const;
    int Resets() const;
    size_t Reads() const;
    int Overlaps() const; // calls that began while another thread was inside
    std::thread::id LastReader() const;

    // While held, a GetInputState call blocks (outside the mutex) until
    // released. WaitForHeldRead: a reader is blocked now.
    void HoldReads(bool hold);
    bool WaitForHeldRead(std::chrono::milliseconds timeout) const;
    // Runs inside every GetInputState, on the reading thread.
    void SetReadHook(std::function<void()> hook);

private:
    struct Event {
        enum Kind { Connect, Disconnect, State } kind;
        int index;
        INPUT_FORM form;
        CONTROLLER_GAMEPLAY_ROTATION rotation;
        VLINPUT_GAMEPAD gamepad;
    };
    struct Pad {
        bool connected = false;
        INPUT_FORM form = INPUT_FORM_GAMEPAD;
        VLINPUT_GAMEPAD gamepad;
    };
    // Counts a call and notes an overlap with another thread's call.
    class Entry {
    public:
        explicit Entry(const ScriptedController& c);
        ~Entry();

    private:
        const ScriptedController& m_c;
    };
    void Forward(GamepadIndex index, const VLINPUT_GAMEPAD& before, const VLINPUT_GAMEPAD& after) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Event> m_queue;
    std::map<int, Pad> m_pads;
    int m_scans = 0;
    int m_resets = 0;
    mutable size_t m_reads = 0;
    mutable int m_overlaps = 0;
    mutable int m_depth = 0;
    mutable std::thread::id m_inside;
    mutable std::thread::id m_lastReader;
    bool m_hold = false;
    mutable bool m_readerHeld = false;
    std::function<void()> m_hook;
};

} // namespace vltest
