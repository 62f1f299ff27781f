/*
 * Turns engine controller events into gamepad states and listener calls, and answers polls from
 * those states. One map holds the state of a known controller, a second its kind and a third the
 * gamepad index it holds; a controller found in the first but not the third is waiting for an
 * index. The event handlers update the maps under one recursive lock and pass changes to the base
 * class, while GetInputState merges the states that share an index. A scan compares the maps with
 * the source's list, runs the same connect and disconnect handlers for the differences, then hands
 * out free indexes.
 */
#include "client/controller/KiteController.h"

#include "log/QVLog.h"

#include <algorithm>
#include <vector>

namespace {

// One pairing of an engine key with a button bit. The table is searched from the top in both
// directions, so where two keys share a bit the order of rows matters: 1014 becomes A, but A
// becomes 1004.
struct KeyBit {
    int key;
    uint16_t bit;
};
// The engine's controller keys; the first row of a bit answers the reverse.
constexpr KeyBit kKeyBits[] = {
    {1004, VLINPUT_GAMEPAD_A},
    {1005, VLINPUT_GAMEPAD_B},
    {1007, VLINPUT_GAMEPAD_X},
    {1008, VLINPUT_GAMEPAD_Y},
    {1022, VLINPUT_GAMEPAD_BACK},
    {1023, VLINPUT_GAMEPAD_BACK},
    {1021, VLINPUT_GAMEPAD_START},
    {1019, VLINPUT_GAMEPAD_LEFT_THUMB},
    {1020, VLINPUT_GAMEPAD_RIGHT_THUMB},
    {1015, VLINPUT_GAMEPAD_LEFT_SHOULDER},
    {1016, VLINPUT_GAMEPAD_RIGHT_SHOULDER},
    {1010, VLINPUT_GAMEPAD_DPAD_UP},
    {1011, VLINPUT_GAMEPAD_DPAD_DOWN},
    {1012, VLINPUT_GAMEPAD_DPAD_LEFT},
    {1013, VLINPUT_GAMEPAD_DPAD_RIGHT},
    {1014, VLINPUT_GAMEPAD_A},
};
static_assert(sizeof kKeyBits / sizeof kKeyBits[0] == 16, "one row per engine controller key");

// Tells the scanner once the handler has let go of its lock: an engine
// event came in on the kite thread.
class NotifyOnReturn {
public:
    // Must be declared before the handler's Lock: locals are destroyed in reverse order, so the
    // handler's own lock goes first and the notification follows. It runs on early returns too.
    explicit NotifyOnReturn(const PlatformController& controller) : m_controller(controller) {}
    ~NotifyOnReturn() { m_controller.NotifyActivity(); }
    NotifyOnReturn(const NotifyOnReturn&) = delete;
    NotifyOnReturn& operator=(const NotifyOnReturn&) = delete;

private:
    const PlatformController& m_controller;
};

// Axis codes share the engine's number range with the buttons but are absent from kKeyBits, so
// ConvertKiteButtonToVLInput answers 0 for them.
constexpr int kAxisLeftX = 1000;
constexpr int kAxisLeftY = 1001;
constexpr int kAxisRightX = 1002;
constexpr int kAxisRightY = 1003;
constexpr int kAxisLeftTrigger = 1017;
constexpr int kAxisRightTrigger = 1018;

const char kRotatedRemote[] = "Amazon Fire TV Remote";

void* P(const void* p) { return const_cast<void*>(p); }

} // namespace

// Goes through the setter so that a null source is replaced and the methods below can use m_source
// without a null check.
KiteController::KiteController(std::shared_ptr<KiteControllerSource> source) { SetControllerSource(std::move(source)); }

KiteController::~KiteController() = default;

void KiteController::SetControllerSource(std::shared_ptr<KiteControllerSource> source) {
    Lock lock(m_section);
    m_source = source ? std::move(source) : std::make_shared<NoEngineControllers>();
}

uint16_t KiteController::ConvertKiteButtonToVLInput(int key) {
    for (const KeyBit& row : kKeyBits) {
        if (row.key != key)
            continue;
        QVLogLine(LOG_CONTROLLER_TRACE, "Recognised controller key: %d", row.bit);
        return row.bit;
    }
    QVLogLine(LOG_CONTROLLER_TRACE, "Unrecognised controller key: %d", key);
    // 0 changes nothing in the callers' masks: was | 0 and was & ~0 both leave the button map as
    // it was.
    return 0;
}

int KiteController::ConvertVLInputToKiteButton(uint16_t bit) {
    for (const KeyBit& row : kKeyBits) {
        if (row.bit != bit)
            continue;
        QVLogLine(LOG_CONTROLLER_TRACE, "Recognised controller key: %d", row.key);
        return row.key;
    }
    QVLogLine(LOG_CONTROLLER_TRACE, "Unrecognised controller key: %d", bit);
    return 0;
}

// Tries 0 to 3 in turn against the assignments: with 0 and 2 held it answers 1. Remotes hold -1,
// which matches none of these, so they never use up a gamepad index. The callers here already hold
// the lock and take it again, which only a recursive mutex allows.
GamepadIndex KiteController::FindEarliestAvailableGamepad() const {
    Lock lock(m_section);
    for (int index = 0; index < GAMEPAD_INDEX_COUNT; ++index) {
        bool taken = false;
        for (const auto& assignment : m_assignments)
            taken = taken || assignment.second.get() == index;
        if (!taken)
            return GamepadIndex(index);
    }
    return GAMEPAD_INDEX_NONE;
}

GamepadIndex KiteController::GetIndexForController(kite2d::Controller* controller) const {
    Lock lock(m_section);
    const auto found = m_assignments.find(controller);
    return found != m_assignments.end() ? found->second : GAMEPAD_INDEX_NONE;
}

kite2d::Controller* KiteController::FindUnassignedController() {
    Lock lock(m_section);
    // A copy of the keys: putting a remote on the system player changes
    // the maps while we walk.
    std::vector<kite2d::Controller*> known;
    for (const auto& state : m_states)
        known.push_back(state.first);
    for (kite2d::Controller* controller : known) {
        if (m_assignments.count(controller))
            continue;
        // The connect handler puts the remote on the system player, so the next call skips it as
        // assigned. It also resets the remote's state.
        if (m_kinds[controller] == INPUT_FORM_TV_REMOTE) {
            onControllerConnected(controller, nullptr);
            continue;
        }
        return controller;
    }
    return nullptr;
}

// Runs for engine events and from scans. A repeated connection of a controller that has an index
// clears its state and asks its kind again, but keeps the index and announces nothing.
void KiteController::onControllerConnected(kite2d::Controller* controller, kite2d::Event*) {
    NotifyOnReturn notify(*this);
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p): Connected", P(controller));
    Lock lock(m_section);
    // The state is stored before an index is looked for, so a controller that finds all four taken
    // stays known and can be picked up later by FindUnassignedController.
    m_states[controller] = VLINPUT_GAMEPAD();
    m_kinds[controller] = m_source->GetControllerType(controller);
    const auto assigned = m_assignments.find(controller);
    if (assigned != m_assignments.end()) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p) already assigned to player %d", P(controller),
                  assigned->second.get());
        return;
    }
    const CONTROLLER_GAMEPLAY_ROTATION rotation = m_source->GetDeviceName(controller) == kRotatedRemote
                                                      ? CONTROLLER_GAMEPLAY_ROTATION_ROTATED
                                                      : CONTROLLER_GAMEPLAY_ROTATION_NONE;
    if (m_kinds[controller] == INPUT_FORM_TV_REMOTE) {
        // Several remotes may share index -1; the base announces it only when it is not already
        // connected.
        m_assignments[controller] = GAMEPAD_INDEX_SYSTEM;
        SetControllerIsConnected(GAMEPAD_INDEX_SYSTEM, rotation);
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p) is a remote: assigned to system player", P(controller));
        return;
    }
    const GamepadIndex index = FindEarliestAvailableGamepad();
    if (index == GAMEPAD_INDEX_NONE) {
        QVLogLine(ERROR, "Could not assign controller (%p) to a gamepad index", P(controller));
        return;
    }
    SetControllerIsConnected(index, rotation);
    m_assignments[controller] = index;
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p) assigned to gamepad index %d", P(controller), index.get());
}

void KiteController::onControllerDisconnected(kite2d::Controller* controller, kite2d::Event*) {
    NotifyOnReturn notify(*this);
    Lock lock(m_section);
    // Read before the maps are erased below. A waiting controller gives GAMEPAD_INDEX_NONE, which
    // this class never marks as connected, so SetControllerIsDisconnected returns without effect.
    const GamepadIndex index = GetIndexForController(controller);
    bool otherRemote = false;
    if (index == GAMEPAD_INDEX_SYSTEM)
        for (const auto& assignment : m_assignments)
            otherRemote = otherRemote || (assignment.first != controller && assignment.second == GAMEPAD_INDEX_SYSTEM);
    // The system player stays while another remote holds it.
    if (!otherRemote)
        SetControllerIsDisconnected(index);
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p): disconnected", P(controller));
    m_states.erase(controller);
    m_kinds.erase(controller);
    const auto assigned = m_assignments.find(controller);
    if (assigned != m_assignments.end()) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p) unlinked from player %d", P(controller),
                  assigned->second.get());
        m_assignments.erase(assigned);
    }
}

// Clears both sides: the state kept here and the source's key values, from which a later axis
// event would otherwise read old input. Called with the lock held.
void KiteController::ZeroController(kite2d::Controller* controller) {
    m_states[controller] = VLINPUT_GAMEPAD();
    m_source->ResetAllKeyStatus(controller);
}

void KiteController::ResetInternal(CONTROLLER_GROUP group) {
    Lock lock(m_section);
    std::vector<kite2d::Controller*> listed = m_source->GetAllControllers();
    // Sorted and without duplicates for the binary search below. std::less gives pointers a total
    // order, which a plain < does not promise.
    std::sort(listed.begin(), listed.end(), std::less<kite2d::Controller*>());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());

    // Collected first because onControllerDisconnected erases from m_states, which would
    // invalidate the iterator of a loop over it.
    std::vector<kite2d::Controller*> gone;
    for (const auto& state : m_states)
        if (!std::binary_search(listed.begin(), listed.end(), state.first, std::less<kite2d::Controller*>()))
            gone.push_back(state.first);
    for (kite2d::Controller* controller : gone)
        onControllerDisconnected(controller, nullptr);
    for (kite2d::Controller* controller : listed)
        if (controller && !m_states.count(controller))
            onControllerConnected(controller, nullptr);

    QVLogLine(LOG_CONTROLLER_TRACE, "Controllers reset");
    for (auto it = m_assignments.begin(); it != m_assignments.end();) {
        if (m_states.count(it->first))
            ++it;
        else
            it = m_assignments.erase(it);
    }
    for (auto& state : m_states) {
        // For UNUSED, controllers with an index keep their input, while a waiting one is zeroed at
        // every scan. Any other group zeroes them all. ZeroController writes to an existing key,
        // so this loop's iterator stays valid.
        const bool retained = group == CONTROLLER_GROUP_UNUSED && m_assignments.count(state.first);
        if (retained)
            continue;
        ZeroController(state.first);
        QVLogLine(IMPORTANT, "ScanControllers: Controller %p is not being used. Unassigning", P(state.first));
    }

    // Each turn fills the index in hand, so the next free one must differ, for example 1 and then
    // 3 while 0 and 2 are held. The comparison with next ends the loop should that ever fail.
    GamepadIndex index = FindEarliestAvailableGamepad();
    while (index != GAMEPAD_INDEX_NONE) {
        kite2d::Controller* controller = FindUnassignedController();
        if (!controller) {
            QVLogLine(LOG_CONTROLLER_TRACE, "ScanControllers: Could not assign controller to index %d", index.get());
            break;
        }
        m_assignments[controller] = index;
        m_states[controller] = VLINPUT_GAMEPAD();
        const GamepadIndex next = FindEarliestAvailableGamepad();
        if (next == index) {
            QVLogLine(ERROR, "Controller Reset: stuck in infinite loop looking for controller for %d", index.get());
            break;
        }
        index = next;
    }
}

void KiteController::ScanControllersInternal() {
    Lock lock(m_section);
    // The lock spans both steps. The time-outs come second so that an index taken again by a newly
    // listed controller has already left the missing set when they are judged.
    ResetInternal(CONTROLLER_GROUP_UNUSED);
    CheckDisconnectionTimeouts();
}

uint16_t KiteController::GetInputState(GamepadIndex index, VLINPUT_STATE* out) const {
    if (!out)
        return 0;
    Lock lock(m_section);
    std::vector<kite2d::Controller*> assigned;
    for (const auto& assignment : m_assignments)
        if (assignment.second == index)
            assigned.push_back(assignment.first);
    if (assigned.empty()) {
        // Forgetting the record makes the packet number start again at 1 when the index is next
        // polled with a controller.
        m_lastStates.erase(index);
        return 0;
    }
    uint16_t result = 0;
    bool first = true;
    for (kite2d::Controller* controller : assigned) {
        const auto state = m_states.find(controller);
        if (state == m_states.end()) {
            QVLogLine(LOG_CONTROLLER_TRACE, "Controller %p (%d => %p): getInputState: State NOT FOUND", P(controller),
                      index.get(), P(out));
            continue;
        }
        // The first state is copied, not combined, so nothing left in the caller's record from an
        // earlier poll leaks into the result.
        if (first)
            out->Gamepad = state->second;
        else
            CombineGamepads(out->Gamepad, state->second);
        first = false;
        const auto kind = m_kinds.find(controller);
        const INPUT_FORM form = kind != m_kinds.end() ? kind->second : INPUT_FORM_GAMEPAD;
        result = static_cast<uint16_t>(result | InputFormBit(form));
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller %p (%d => %p): getInputState: Returning oX%x (oX%x)", P(controller),
                  index.get(), P(out), state->second.wButtons, out->Gamepad.wButtons);
    }
    // Compares with the last record kept for this index. If that had packet 7 and a button has
    // gone down since, the caller gets 8; polling again without a change leaves the caller's
    // number alone.
    const auto last = m_lastStates.find(index);
    if (last != m_lastStates.end() && last->second.Gamepad == out->Gamepad)
        return result;
    out->dwPacketNumber = (last != m_lastStates.end() ? last->second.dwPacketNumber : 0) + 1;
    m_lastStates[index] = *out;
    return result;
}

// Only looks the controller up: a press from one with no state is dropped, not used to create an
// entry. A repeated press leaves the button map unchanged but is still passed to the listener.
void KiteController::onControllerButtonPressed(kite2d::Controller* controller, int keyCode, kite2d::Event* event) {
    NotifyOnReturn notify(*this);
    Lock lock(m_section);
    const auto state = m_states.find(controller);
    if (state == m_states.end()) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p / %p): Button pressed but NOT FOUND", P(controller),
                  static_cast<void*>(event));
        return;
    }
    const uint16_t bit = ConvertKiteButtonToVLInput(keyCode);
    const uint16_t was = state->second.wButtons;
    state->second.wButtons = static_cast<uint16_t>(was | bit);
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p / %p): Button Pressed : %d. Button map was 0x%x, now 0x%x",
              P(controller), static_cast<void*>(event), keyCode, was, state->second.wButtons);
    const GamepadIndex index = GetIndexForController(controller);
    // A controller waiting for an index has nobody to tell.
    if (index != GAMEPAD_INDEX_NONE)
        SetControllerButtonPressed(index, bit);
}

void KiteController::onControllerButtonReleased(kite2d::Controller* controller, int keyCode, kite2d::Event* event) {
    NotifyOnReturn notify(*this);
    Lock lock(m_section);
    const auto state = m_states.find(controller);
    if (state == m_states.end()) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p / %p): Button released but NOT FOUND", P(controller),
                  static_cast<void*>(event));
        return;
    }
    const uint16_t bit = ConvertKiteButtonToVLInput(keyCode);
    const uint16_t was = state->second.wButtons;
    state->second.wButtons = static_cast<uint16_t>(was & ~bit);
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p / %p): Button Released : %d. Button map was 0x%x, now 0x%x",
              P(controller), static_cast<void*>(event), keyCode, was, state->second.wButtons);
    const GamepadIndex index = GetIndexForController(controller);
    if (index != GAMEPAD_INDEX_NONE)
        SetControllerButtonReleased(index, bit);
}

void KiteController::onControllerAxis(kite2d::Controller* controller, int axisCode, kite2d::Event*) {
    NotifyOnReturn notify(*this);
    Lock lock(m_section);
    const auto found = m_states.find(controller);
    if (found == m_states.end()) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p): Controller axis but NOT FOUND", P(controller));
        return;
    }
    VLINPUT_GAMEPAD& state = found->second;
    // The handler is told which axis moved, not how far, so the value is asked of the source.
    const float v = m_source->GetKeyValue(controller, axisCode);
    QVLogLine(LOG_CONTROLLER_TRACE, "Controller (%p): Controller Axis : %d - %g", P(controller), axisCode,
              static_cast<double>(v));
    const GamepadIndex index = GetIndexForController(controller);
    const bool tell = index != GAMEPAD_INDEX_NONE;
    bool negative, positive;
    switch (axisCode) {
    case kAxisLeftX:
        ConvertFloat32ToVLInput(v, negative, positive, state.sThumbLX, false);
        QVLogLine(LOG_CONTROLLER_TRACE, "LX Result %f scaled to %d", static_cast<double>(v), state.sThumbLX);
        // The stick is reported as a pair, so the axis that did not move comes from the stored
        // state.
        if (tell)
            SetControllerLeftStick(index, state.sThumbLX, state.sThumbLY);
        break;
    case kAxisLeftY:
        // Y is inverted: 0.5 from the engine is stored as -16383, and -1 as 32767.
        ConvertFloat32ToVLInput(v, negative, positive, state.sThumbLY, true);
        QVLogLine(LOG_CONTROLLER_TRACE, "LY Result %f scaled to %d", static_cast<double>(v), state.sThumbLY);
        if (tell)
            SetControllerLeftStick(index, state.sThumbLX, state.sThumbLY);
        break;
    case kAxisRightX:
        ConvertFloat32ToVLInput(v, negative, positive, state.sThumbRX, false);
        QVLogLine(LOG_CONTROLLER_TRACE, "RX Result %f scaled to %d", static_cast<double>(v), state.sThumbRX);
        if (tell)
            SetControllerRightStick(index, state.sThumbRX, state.sThumbRY);
        break;
    case kAxisRightY:
        ConvertFloat32ToVLInput(v, negative, positive, state.sThumbRY, true);
        QVLogLine(LOG_CONTROLLER_TRACE, "RY Result %f scaled to %d", static_cast<double>(v), state.sThumbRY);
        if (tell)
            SetControllerRightStick(index, state.sThumbRX, state.sThumbRY);
        break;
    case kAxisLeftTrigger:
        ConvertFloat32ToVLInputTrigger(v, state.bLeftTrigger);
        QVLogLine(LOG_CONTROLLER_TRACE, "Left Trigger %f scaled to %hd", static_cast<double>(v),
                  static_cast<short>(state.bLeftTrigger));
        if (tell)
            SetControllerLeftTrigger(index, state.bLeftTrigger);
        break;
    case kAxisRightTrigger:
        ConvertFloat32ToVLInputTrigger(v, state.bRightTrigger);
        QVLogLine(LOG_CONTROLLER_TRACE, "Right Trigger %f scaled to %hd", static_cast<double>(v),
                  static_cast<short>(state.bRightTrigger));
        if (tell)
            SetControllerRightTrigger(index, state.bRightTrigger);
        break;
    default: break;
    }
}
