/*
 * Turns SDL's event queue into pad states per joystick and calls to the base's listener methods.
 * The constructor brings SDL up in stages and sets m_ready only at the end; until then
 * ProcessControllerEvents polls nothing. HandleEvent sends each polled event on: DeviceAdded and
 * DeviceRemoved keep the handles, states and index tables in step, while AxisMotion and Button
 * find the index, update the stored state and then tell the base. GetInputState later reads those
 * stored states and makes no SDL call. EventWatch can run on another thread, so it leaves the
 * tables alone.
 */
#include "client/controller/SDLController.h"

#include "client/controller/SDLMappings.h"
#include "log/QVLog.h"

#include <SDL2/SDL.h>

#include <string>

namespace {

// SDL's game-controller buttons in SDL_GameControllerButton order; the
// guide (5) reads as back here but is ignored in events.
constexpr uint16_t kSDLButtonBits[] = {
    VLINPUT_GAMEPAD_A,
    VLINPUT_GAMEPAD_B,
    VLINPUT_GAMEPAD_X,
    VLINPUT_GAMEPAD_Y,
    VLINPUT_GAMEPAD_BACK,
    VLINPUT_GAMEPAD_BACK,
    VLINPUT_GAMEPAD_START,
    VLINPUT_GAMEPAD_LEFT_THUMB,
    VLINPUT_GAMEPAD_RIGHT_THUMB,
    VLINPUT_GAMEPAD_LEFT_SHOULDER,
    VLINPUT_GAMEPAD_RIGHT_SHOULDER,
    VLINPUT_GAMEPAD_DPAD_UP,
    VLINPUT_GAMEPAD_DPAD_DOWN,
    VLINPUT_GAMEPAD_DPAD_LEFT,
    VLINPUT_GAMEPAD_DPAD_RIGHT,
};
// The array takes its size from its rows, and lookups index it with 0..14, so a row lost or added
// by mistake has to stop the build here.
static_assert(sizeof kSDLButtonBits / sizeof kSDLButtonBits[0] == 15, "SDL buttons 0..14");
// Position in the table is the button number. These two fixed points, one in the middle and one at
// the end, catch an SDL header whose numbering has shifted against the rows.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14 && SDL_CONTROLLER_BUTTON_GUIDE == 5,
              "SDL's button numbering as the table has it");

// Slot 5 holds back's bit only to keep the later rows in place, so Button and
// ConvertVLInputToSDLButton both have to single this number out.
constexpr int kGuideButton = SDL_CONTROLLER_BUTTON_GUIDE;

// SDL's y axes are down positive, ours up positive. The two ends swap
// (-32768 has no opposite in 16 bits), so a stick held fully one way reads
// fully the other.
int16_t InvertAxis(int16_t v) {
    if (v == -32768)
        return 32767;
    if (v == 32767)
        return -32768;
    // With both ends handled above, v lies in -32767..32766 and its negation fits 16 bits: -2000
    // gives 2000. Negation is done in int, hence the cast.
    return static_cast<int16_t>(-v);
}

// 0..32767 onto 0..255; SDL never should send a negative trigger, but a
// mapping can, and it reads as released.
uint8_t TriggerValue(int16_t v) { return v <= 0 ? 0 : static_cast<uint8_t>(v / 128); }

} // namespace

// The table is built on the first call and shared afterwards, so the constructor's default
// argument can use it at any time without depending on the order in which global objects are set
// up.
const SDLOperations& SDLSystemOperations() {
    // Each lambda adapts one SDL function to the signature SDLOperations declares, such as
    // SDL_bool to bool. Start-up, mapping and event watch calls don't go through this table; the
    // constructor and destructor call SDL directly for those.
    static const SDLOperations ops{
        [](SDL_Event* event) { return SDL_PollEvent(event); },
        [](int deviceIndex) { return SDL_IsGameController(deviceIndex) == SDL_TRUE; },
        [](int deviceIndex) { return SDL_GameControllerOpen(deviceIndex); },
        [](SDL_GameController* controller) { SDL_GameControllerClose(controller); },
        [](SDL_GameController* controller) { return SDL_GameControllerName(controller); },
        [](SDL_GameController* controller) {
            // The instance id belongs to the joystick beneath the controller. If SDL gives no
            // joystick, SDL_JoystickInstanceID answers null with a negative id, which DeviceAdded
            // checks for.
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        },
    };
    // A reference to the static record stays valid after the call; each SDLController takes its
    // own copy of it.
    return ops;
}

// Every early return leaves a usable object: m_ready stays false, so no event is polled, and
// m_initialised tells the destructor which subsystems to shut down.
SDLController::SDLController(const char* const* mappings, const SDLOperations& ops) : m_ops(ops) {
    // Null means the built-in list. A list whose first entry is null is a different case, handled
    // below as having no mappings.
    if (!mappings)
        mappings = GetSDLMappings();
    // Tells SDL that the program supplies its own main. Where SDL normally wraps main,
    // initialising without this call can fail.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
        QVLogLine(ERROR, "SDL: Could not initialise joysticks");
        return;
    }
    // Recorded only after success, because SDL counts subsystem starts and the destructor must
    // give back exactly those that were made.
    m_initialised |= SDL_INIT_JOYSTICK;
    // The joystick subsystem stays up on this path; its bit is already recorded, so the destructor
    // still closes it.
    if (!mappings[0]) {
        QVLogLine(ERROR, "No SDL mappings - so no controllers");
        return;
    }
    // The name SDL gives for the running system, such as "Windows" or "Mac OS X". The rows'
    // platform fields use the same spelling, and the comparison below is exact.
    const std::string platform = SDL_GetPlatform();
    for (const char* const* row = mappings; *row; ++row) {
        // SDL takes any row as it stands: another platform's row for the
        // same GUID would replace this platform's (its file loader skips
        // them for that reason).
        const std::string rowPlatform = SDLMappingPlatform(*row);
        // A row without a platform field counts as meant for every system and is added. On Linux,
        // a row ending in "platform:Android," is skipped.
        if (!rowPlatform.empty() && rowPlatform != platform) {
            QVLogLine(NONE, "SDL: Skipped controller mapping for %s", rowPlatform.c_str());
            continue;
        }
        // SDL answers 1 for a new mapping, 0 for one that replaced an existing entry and -1 on
        // failure. A failed row is logged and the loop goes on, so it costs only its own mapping.
        const int result = SDL_GameControllerAddMapping(*row);
        if (result < 0)
            QVLogLine(ERROR, "SDL: Could not add controller mapping '%s' error %d / '%s'", *row, result,
                      SDL_GetError());
        else if (result == 1)
            QVLogLine(INFO, "SDL: Added controller mapping '%s'", *row);
        else
            QVLogLine(TRACE, "SDL: Updated controller mapping '%s'", *row);
    }
    // The rows go in before this call because SDL announces the joysticks already connected as it
    // starts this subsystem, and it announces only those it has a mapping for. DeviceAdded later
    // receives these announcements from the queue.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0) {
        QVLogLine(ERROR, "SDL: Could not initialise controllers");
        return;
    }
    m_initialised |= SDL_INIT_GAMECONTROLLER;
    // The watch is registered last and only on this path, so m_ready also tells the destructor
    // whether there is a watch to remove. By then the object's fields are set, which matters
    // because SDL may call the watch from another thread.
    m_ready = true;
    SDL_AddEventWatch(&SDLController::EventWatch, this);
}

// SDL calls this as an event is added, on the thread that adds it, while the scanning thread may
// be using the tables. It therefore only signals activity; the event itself is handled later, when
// ProcessControllerEvents takes it from the queue.
int SDLController::EventWatch(void* self, SDL_Event* event) {
    switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    // `self` is the pointer given to SDL_AddEventWatch, so this cast gets the same object back.
    case SDL_CONTROLLERBUTTONUP: static_cast<const SDLController*>(self)->NotifyActivity(); break;
    default: break;
    }
    // SDL ignores a watch's result, unlike that of an event filter; the event stays in the queue
    // whatever is returned here.
    return 0;
}

// Teardown runs opposite to set-up: watch, open controllers, game-controller subsystem, joystick
// subsystem. Listeners get no disconnection calls from here.
SDLController::~SDLController() {
    // The watch carries a pointer to this object, so it goes first; SDL would otherwise keep
    // calling into a destroyed controller. Removal needs the same function and pointer that were
    // registered.
    if (m_ready)
        SDL_DelEventWatch(&SDLController::EventWatch, this);
    // m_handles covers assigned gamepads, remotes and waiting gamepads alike, so this one loop
    // closes them all. It has to run while the subsystem that owns the handles is still up.
    for (auto& handle : m_handles)
        m_ops.close(handle.second);
    m_handles.clear();
    // Each bit stands for one successful start, so a constructor that stopped halfway gives back
    // only what it took.
    if (m_initialised & SDL_INIT_GAMECONTROLLER)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_initialised & SDL_INIT_JOYSTICK)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// The range check comes before the table lookup, which has no bound of its own. Button 6 gives the
// start bit, and 4 and 5 both give back. The 0 for an unknown button changes nothing when it is
// ORed into a button mask.
uint16_t SDLController::ConvertSDLButtonToVLInput(int button) {
    if (button < 0 || button > 14) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Unrecognised SDLButton: %d", button);
        return 0;
    }
    const uint16_t bit = kSDLButtonBits[button];
    QVLogLine(LOG_CONTROLLER_TRACE, "Recognised controller key: %d", bit);
    return bit;
}

// Searches the table for an entry equal to the whole value, so it expects one button's bit, not a
// mask of several. Back gives 4 and dpad right gives 14; 255 can't be mistaken for a button since
// the table ends at 14.
uint8_t SDLController::ConvertVLInputToSDLButton(uint16_t bit) {
    for (int button = 0; button <= 14; ++button) {
        // The guide shares back's bit; back answers for it.
        if (button == kGuideButton || kSDLButtonBits[button] != bit)
            continue;
        QVLogLine(LOG_CONTROLLER_TRACE, "Recognised controller key: %d", button);
        return static_cast<uint8_t>(button);
    }
    QVLogLine(LOG_CONTROLLER_TRACE, "Unrecognised VLinputGamepadBUtton: %d", bit);
    return 255;
}

// Searches by joystick, the opposite direction to the map's key, which is cheap with so few
// indices. A waiting gamepad is in neither table and so gets GAMEPAD_INDEX_NONE; AxisMotion and
// Button drop its events for that reason.
GamepadIndex SDLController::FindGamepadIndexForController(SDL_JoystickID instance) const {
    for (const auto& assignment : m_assignments)
        if (assignment.second == instance)
            return GamepadIndex(assignment.first);
    if (m_remotes.count(instance))
        return GAMEPAD_INDEX_SYSTEM;
    return GAMEPAD_INDEX_NONE;
}

// `state` is both the result and the memory of the caller's last read, so a caller should pass the
// same structure each time. When 0 is returned the structure is left as it was, old buttons
// included.
uint16_t SDLController::GetInputState(GamepadIndex index, VLINPUT_STATE* state) const {
    if (!state)
        return 0;
    const auto assigned = m_assignments.find(index.get());
    if (assigned != m_assignments.end()) {
        const auto found = m_states.find(assigned->second);
        const VLINPUT_GAMEPAD current = found != m_states.end() ? found->second : VLINPUT_GAMEPAD();
        // Only the two snapshots are compared. A button pressed and released between two reads
        // leaves them equal, and the packet number stays; the listener calls still report both
        // changes.
        if (current != state->Gamepad) {
            ++state->dwPacketNumber;
            state->Gamepad = current;
        }
        return InputFormBit(INPUT_FORM_GAMEPAD);
    }
    // The system index is never a key of m_assignments, since DeviceAdded hands out indices from 0
    // up, so remotes are reached only through this branch.
    if (index == GAMEPAD_INDEX_SYSTEM && !m_remotes.empty()) {
        // Built afresh on each read from the state of every remote, so a remote that has left
        // drops out without any undoing. The result is compared as a whole, giving at most one
        // step of the packet number per read.
        VLINPUT_GAMEPAD combined;
        for (SDL_JoystickID remote : m_remotes) {
            const auto found = m_states.find(remote);
            if (found != m_states.end())
                CombineGamepads(combined, found->second);
        }
        if (combined != state->Gamepad) {
            ++state->dwPacketNumber;
            state->Gamepad = combined;
        }
        return InputFormBit(INPUT_FORM_TV_REMOTE);
    }
    return 0;
}

// The count is tested before the poll, so at the limit no event is taken from the queue and lost;
// the rest wait for the next call. An SDL failure during construction makes this do nothing.
void SDLController::ProcessControllerEvents() {
    if (!m_ready)
        return;
    SDL_Event event;
    // SDL_PollEvent pumps the joysticks itself; the queue is finite, but a
    // device flooding events must not hold the scanning thread for ever.
    for (int handled = 0; handled < 4096 && m_ops.pollEvent(&event) == 1; ++handled)
        HandleEvent(event);
}

// `which` changes meaning between the events: for an added device it is a position in SDL's
// current device list, for all the others it is the joystick's instance id. The two must not be
// mixed up, as only the instance id is a key in the tables.
void SDLController::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERAXISMOTION: AxisMotion(event.caxis); break;
    case SDL_CONTROLLERBUTTONDOWN: Button(event.cbutton, true); break;
    case SDL_CONTROLLERBUTTONUP: Button(event.cbutton, false); break;
    case SDL_CONTROLLERDEVICEADDED: DeviceAdded(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: DeviceRemoved(event.cdevice.which); break;
    // A new mapping affects how SDL builds later events; index, handle and stored state stay as
    // they are.
    case SDL_CONTROLLERDEVICEREMAPPED: QVLogLine(IMPORTANT, "Joystick mapping was updated"); break;
    // SDL also queues raw joystick events beside the controller ones. They end here, so one press
    // isn't applied twice.
    default: QVLogLine(NONE, "SDL2: Unhandled event %d", static_cast<int>(event.type)); break;
    }
}

// An event carries one axis, but listeners get a stick as a pair. The other half comes from the
// stored state: with sThumbLX at 1000, a left y event of -2000 reports (1000, 2000).
void SDLController::AxisMotion(const SDL_ControllerAxisEvent& event) {
    const GamepadIndex index = FindGamepadIndexForController(event.which);
    if (index == GAMEPAD_INDEX_NONE) {
        // A joystick we never took (or one waiting for an index): its state
        // would be read by nobody.
        QVLogLine(LOG_CONTROLLER_TRACE, "Axis of unknown controller %d ignored", static_cast<int>(event.which));
        return;
    }
    // The index check above comes first because operator[] would add a state for an unknown
    // joystick. For assigned gamepads and remotes the entry already exists from DeviceAdded.
    VLINPUT_GAMEPAD& state = m_states[event.which];
    switch (event.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        state.sThumbLX = event.value;
        SetControllerLeftStick(index, state.sThumbLX, state.sThumbLY);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        state.sThumbLY = InvertAxis(event.value);
        SetControllerLeftStick(index, state.sThumbLX, state.sThumbLY);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        state.sThumbRX = event.value;
        SetControllerRightStick(index, state.sThumbRX, state.sThumbRY);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        state.sThumbRY = InvertAxis(event.value);
        SetControllerRightStick(index, state.sThumbRX, state.sThumbRY);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        // Integer division scales the trigger: 127 gives 0, 128 gives 1 and 32767 gives 255.
        state.bLeftTrigger = TriggerValue(event.value);
        SetControllerLeftTrigger(index, state.bLeftTrigger);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        state.bRightTrigger = TriggerValue(event.value);
        SetControllerRightTrigger(index, state.bRightTrigger);
        break;
    default: QVLogLine(WARNING, "Unrecognised pad axis/value: %d", static_cast<int>(event.axis)); break;
    }
}

void SDLController::Button(const SDL_ControllerButtonEvent& event, bool down) {
    // The guide has to be dropped before the table lookup, where it would read as back. Buttons
    // above 14, such as the touchpad and misc1 buttons some mappings bind, have no table entry.
    if (event.button == kGuideButton || event.button > 14) {
        QVLogLine(WARNING, "Unrecognised pad button/value: %d", static_cast<int>(event.button));
        return;
    }
    const GamepadIndex index = FindGamepadIndexForController(event.which);
    if (index == GAMEPAD_INDEX_NONE) {
        QVLogLine(LOG_CONTROLLER_TRACE, "Button of unknown controller %d ignored", static_cast<int>(event.which));
        return;
    }
    const uint16_t bit = ConvertSDLButtonToVLInput(event.button);
    VLINPUT_GAMEPAD& state = m_states[event.which];
    // The stored state changes before the listeners are called, so a listener that reads the state
    // already sees this press or release.
    if (down) {
        state.wButtons = static_cast<uint16_t>(state.wButtons | bit);
        SetControllerButtonPressed(index, bit);
    } else {
        // Clears this one bit and keeps the rest: with A and B held, releasing A leaves B. The
        // complement is an int, so the cast brings it back to 16 bits.
        state.wButtons = static_cast<uint16_t>(state.wButtons & ~bit);
        SetControllerButtonReleased(index, bit);
    }
}

// Each joystick accepted here gets an entry in m_handles and in exactly one of m_assignments,
// m_remotes and m_waiting; only the first two kinds also get a state. DeviceRemoved relies on this
// split. Once open has succeeded, each path either stores the handle or closes it.
void SDLController::DeviceAdded(int deviceIndex) {
    if (!m_ops.isGameController(deviceIndex)) {
        QVLogLine(WARNING, "Joystick connected, but it's not a gamepad");
        return;
    }
    SDL_GameController* controller = m_ops.open(deviceIndex);
    if (!controller) {
        QVLogLine(ERROR, "SDL: Could not open controller %d: '%s'", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID instance = m_ops.instanceId(controller);
    // The instance id is the key of all the tables, so a controller without one could not be
    // matched to its later events or its removal.
    if (instance < 0) {
        QVLogLine(ERROR, "SDL: Controller %d has no joystick: '%s'", deviceIndex, SDL_GetError());
        m_ops.close(controller);
        return;
    }
    // Checked before any table is written: carrying on would overwrite the stored handle and reset
    // the state, and could give one joystick a second index.
    if (m_handles.count(instance)) {
        // SDL counts opens: the second one is given back, the first keeps
        // the controller and its index.
        QVLogLine(WARNING, "Joystick %d added again: keeping its place", static_cast<int>(instance));
        m_ops.close(controller);
        return;
    }
    const char* name = m_ops.name(controller);
    if (!name) {
        QVLogLine(ERROR, "SDL: Controller %d has no name: ignored", static_cast<int>(instance));
        m_ops.close(controller);
        return;
    }

    // The name alone decides between remote and gamepad. A remote takes no numbered index, so it
    // never uses up a place a gamepad could have.
    if (GetControllerType(name) == INPUT_FORM_TV_REMOTE) {
        QVLogLine(IMPORTANT, "Allocated joystick %d to remote", static_cast<int>(instance));
        // Inserted before the size test below, so a size of 1 means this is the first remote and
        // the system player appears now. Further remotes join without another connection call.
        m_remotes.insert(instance);
        m_handles[instance] = controller;
        m_states[instance] = VLINPUT_GAMEPAD();
        if (m_remotes.size() == 1)
            SetControllerIsConnected(GAMEPAD_INDEX_SYSTEM, CONTROLLER_GAMEPLAY_ROTATION_NONE);
        return;
    }
    // Counting from 0 finds the lowest free index: with 0 and 2 in use, the new gamepad gets 1.
    for (int index = 0; index < GAMEPAD_INDEX_COUNT; ++index) {
        if (m_assignments.count(index))
            continue;
        QVLogLine(IMPORTANT, "Allocated joystick %d to gamepad %d", static_cast<int>(instance), index);
        // All three tables are filled before the connection is announced, so a listener asking for
        // this index at once finds the joystick and a fresh state.
        m_assignments[index] = instance;
        m_handles[instance] = controller;
        m_states[instance] = VLINPUT_GAMEPAD();
        SetControllerIsConnected(GamepadIndex(index), CONTROLLER_GAMEPLAY_ROTATION_NONE);
        return;
    }
    // Kept open, so its departure can close it.
    QVLogLine(WARNING, "Joystick %d arrived, but I couldn't allocate a controller slot to it",
              static_cast<int>(instance));
    m_handles[instance] = controller;
    // Membership here is what tells DeviceRemoved that no connection was ever announced for this
    // joystick, so none has to be withdrawn.
    m_waiting.insert(instance);
}

// Undoes DeviceAdded for one joystick: closes the handle, drops the table entries and tells
// listeners only if a connection had been announced.
void SDLController::DeviceRemoved(SDL_JoystickID instance) {
    const auto handle = m_handles.find(instance);
    // Erasing doubles as the test, as it returns 1 if the joystick was waiting. This has to
    // precede the index search, which would give GAMEPAD_INDEX_NONE and return with the handle
    // still open. The iterator found above stays valid, since it belongs to another container.
    if (m_waiting.erase(instance)) {
        QVLogLine(IMPORTANT, "Joystick %d departed without a gamepad index", static_cast<int>(instance));
        if (handle != m_handles.end()) {
            m_ops.close(handle->second);
            m_handles.erase(handle);
        }
        return;
    }
    // The index is worked out from the tables, so it must be read before the joystick's entries
    // are erased.
    const GamepadIndex index = FindGamepadIndexForController(instance);
    // This is reached, for example, when DeviceAdded turned the device down because it could not
    // be opened or had no name.
    if (index == GAMEPAD_INDEX_NONE) {
        QVLogLine(WARNING, "Controller %d departed, but I couldn't find any record of it existing",
                  static_cast<int>(instance));
        return;
    }
    if (handle != m_handles.end()) {
        m_ops.close(handle->second);
        m_handles.erase(handle);
    }
    m_states.erase(instance);
    if (index == GAMEPAD_INDEX_SYSTEM) {
        // Erased before the test for emptiness: of two remotes, the first to leave changes nothing
        // for listeners, and the second takes the system player with it.
        m_remotes.erase(instance);
        // The system player stays while any remote remains.
        if (m_remotes.empty())
            SetControllerIsDisconnected(GAMEPAD_INDEX_SYSTEM);
        return;
    }
    // The index is free before listeners hear of the loss, so GetInputState already returns 0 for
    // it during that call. The next gamepad to arrive can take it.
    m_assignments.erase(index.get());
    SetControllerIsDisconnected(index);
}
