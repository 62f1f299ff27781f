/*
 * Plays a controller back end from a script. Connect, Disconnect and SetGamepad only queue an
 * event and signal activity; ProcessControllerEvents later applies the queue to m_pads and reports
 * each change through the base class. GetInputState reads m_pads, so a scripted change is not seen
 * there until it has been processed. One mutex guards the shared state, and it is released before
 * the base, the listener or the read hook is called.
 */
#include "support/controllers/ScriptedController.h"

namespace vltest {

// Lets go a reader still waiting in GetInputState; it does not wait for that reader to leave.
ScriptedController::~ScriptedController() { HoldReads(false); }

// Marks a thread as inside the controller for the life of the object. If A is inside and B enters,
// m_overlaps rises by one; A entering again while it was the last to enter does not count.
ScriptedController::Entry::Entry(const ScriptedController& c) : m_c(c) {
    std::lock_guard<std::mutex> g(c.m_mutex);
    const std::thread::id me = std::this_thread::get_id();
    if (c.m_depth > 0 && c.m_inside != me)
        ++c.m_overlaps;
    ++c.m_depth;
    c.m_inside = me;
}

ScriptedController::Entry::~Entry() {
    std::lock_guard<std::mutex> g(m_c.m_mutex);
    --m_c.m_depth;
}

void ScriptedController::Connect(int index, CONTROLLER_GAMEPLAY_ROTATION rotation) {
    // Without a stated form, a negative index such as -1 means a TV remote, and 0 or above a
    // gamepad.
    Connect(index, index < 0 ? INPUT_FORM_TV_REMOTE : INPUT_FORM_GAMEPAD, rotation);
}

void ScriptedController::Connect(int index, INPUT_FORM form, CONTROLLER_GAMEPLAY_ROTATION rotation) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_queue.push_back({Event::Connect, index, form, rotation, VLINPUT_GAMEPAD()});
    }
    // Signalled after the lock is released, with the event already in the queue for whoever wakes.
    NotifyActivity();
}

void ScriptedController::Disconnect(int index) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_queue.push_back(
            {Event::Disconnect, index, INPUT_FORM_NONE, CONTROLLER_GAMEPLAY_ROTATION_NONE, VLINPUT_GAMEPAD()});
    }
    NotifyActivity();
}

void ScriptedController::SetGamepad(int index, const VLINPUT_GAMEPAD& gamepad) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_queue.push_back({Event::State, index, INPUT_FORM_NONE, CONTROLLER_GAMEPLAY_ROTATION_NONE, gamepad});
    }
    NotifyActivity();
}

void ScriptedController::Forward(GamepadIndex index, const VLINPUT_GAMEPAD& before,
                                 const VLINPUT_GAMEPAD& after) const {
    // Goes through the 16 button bits from the lowest; shifting 0x8000 gives 0 after the cast and
    // ends the loop. Going from 0x0001 to 0x1000 reports button 1 released, then 4096 pressed.
    for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1)) {
        const bool was = (before.wButtons & bit) != 0;
        const bool is = (after.wButtons & bit) != 0;
        if (is && !was)
            SetControllerButtonPressed(index, bit);
        else if (was && !is)
            SetControllerButtonReleased(index, bit);
    }
    // A stick is reported as a pair, so a change on one axis sends both values.
    if (before.sThumbLX != after.sThumbLX || before.sThumbLY != after.sThumbLY)
        SetControllerLeftStick(index, after.sThumbLX, after.sThumbLY);
    if (before.sThumbRX != after.sThumbRX || before.sThumbRY != after.sThumbRY)
        SetControllerRightStick(index, after.sThumbRX, after.sThumbRY);
    if (before.bLeftTrigger != after.bLeftTrigger)
        SetControllerLeftTrigger(index, after.bLeftTrigger);
    if (before.bRightTrigger != after.bRightTrigger)
        SetControllerRightTrigger(index, after.bRightTrigger);
}

void ScriptedController::ProcessControllerEvents() {
    Entry entry(*this);
    std::deque<Event> events;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Taking the whole queue at once means that events added during the loop, for example by a
        // listener, wait for the next call.
        events.swap(m_queue);
    }
    // The base and its listener are called outside the mutex, as a back end
    // calls them from its event handling.
    for (const Event& e : events) {
        const GamepadIndex index(e.index);
        VLINPUT_GAMEPAD before, after;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // The first mention of an index creates its pad. A State event does not connect it:
            // the values are stored and forwarded, but GetInputState answers 0 until a Connect,
            // which clears them.
            Pad& pad = m_pads[e.index];
            before = pad.gamepad;
            switch (e.kind) {
            case Event::Connect:
                pad.connected = true;
                pad.form = e.form;
                pad.gamepad = VLINPUT_GAMEPAD();
                break;
            case Event::Disconnect:
                pad.connected = false;
                // Buttons held at this moment are cleared without passing through Forward, so no
                // release is sent from here for them.
                pad.gamepad = VLINPUT_GAMEPAD();
                break;
            case Event::State: pad.gamepad = e.gamepad; break;
            }
            after = pad.gamepad;
        }
        if (e.kind == Event::Connect)
            SetControllerIsConnected(index, e.rotation);
        else if (e.kind == Event::Disconnect)
            SetControllerIsDisconnected(index);
        else
            Forward(index, before, after);
    }
}

void ScriptedController::ScanControllersInternal() {
    Entry entry(*this);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        ++m_scans;
    }
    CheckDisconnectionTimeouts();
}

void ScriptedController::ResetInternal(CONTROLLER_GROUP) {
    // Entry's constructor and destructor both lock m_mutex, so entry must be declared before g: g
    // is then destroyed first, and the mutex is free when entry goes.
    Entry entry(*this);
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_resets;
}

uint16_t ScriptedController::GetInputState(GamepadIndex index, VLINPUT_STATE* state) const {
    // Lives through the hold and the hook below, so another thread that enters during either
    // counts as an overlap.
    Entry entry(*this);
    std::function<void()> hook;
    {
        std::unique_lock<std::mutex> g(m_mutex);
        ++m_reads;
        m_lastReader = std::this_thread::get_id();
        if (m_hold) {
            m_readerHeld = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, so the test can go on queueing events or reading
            // counters while this reader is held.
            m_changed.wait(g, [this] { return !m_hold; });
            m_readerHeld = false;
        }
        // Copied under the lock and run without it, so the hook may itself call this controller.
        hook = m_hook;
    }
    if (hook)
        hook();
    // The pad is looked up only now, so changes processed during the hold or the hook are in the
    // answer.
    std::lock_guard<std::mutex> g(m_mutex);
    auto found = m_pads.find(index.get());
    if (found == m_pads.end() || !found->second.connected || !state)
        return 0;
    // The packet number belongs to the caller's state and rises only when the values differ: two
    // reads of an unchanged pad into the same state raise it once at most.
    if (state->Gamepad != found->second.gamepad) {
        state->Gamepad = found->second.gamepad;
        ++state->dwPacketNumber;
    }
    return InputFormBit(found->second.form);
}

int ScriptedController::Scans() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_scans;
}

int ScriptedController::Resets() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_resets;
}

size_t ScriptedController::Reads() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_reads;
}

int ScriptedController::Overlaps() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_overlaps;
}

std::thread::id ScriptedController::LastReader() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_lastReader;
}

void ScriptedController::HoldReads(bool hold) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_hold = hold;
    // Held readers and WaitForHeldRead share this condition variable, so all are woken and each
    // checks its own flag again.
    m_changed.notify_all();
}

bool ScriptedController::WaitForHeldRead(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> g(m_mutex);
    // The flag is checked before sleeping, so a read already held returns true at once; false
    // means the time ran out.
    return m_changed.wait_for(g, timeout, [this] { return m_readerHeld; });
}

void ScriptedController::SetReadHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> g(m_mutex);
    // An empty function removes the hook. A read that has already copied the old one still runs
    // it.
    m_hook = std::move(hook);
}

} // namespace vltest
