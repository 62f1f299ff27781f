#pragma once
// SDLController: the controller back end on SDL2's game-controller layer.
// Each game controller SDL reports gets the lowest free gamepad index 0..3
// (TV remotes together make the system player, -1), its current state is
// kept per joystick instance, and every button, stick and trigger change is
// passed to the base's listener forwarding. SDL loads the built-in mapping
// list at construction, so controllers are read in the same layout
// whatever their driver.
//
// Threads: no lock. Everything after construction (ProcessControllerEvents,
// GetInputState) runs on the one thread that scans the controllers (the
// input target's polling thread during a session, the kite thread
// otherwise, never both at once).
//
// Failures: an SDL initialisation failure leaves a back end without
// controllers (every GetInputState returns 0); bad mapping rows, failed
// opens, nameless controllers and events of unknown joysticks are logged and
// skipped.

#include "client/controller/PlatformController.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <functional>
#include <unordered_map>
#include <unordered_set>

// Every SDL call the event handling makes, so tests can stand in for SDL.
struct SDLOperations {
    std::function<int(SDL_Event*)> pollEvent; // 1 and an event, or 0 when the queue is empty
    std::function<bool(int deviceIndex)> isGameController;
    std::function<SDL_GameController*(int deviceIndex)> open; // null on failure
    std::function<void(SDL_GameController*)> close;
    std::function<const char*(SDL_GameController*)> name; // null when it has none
    std::function<SDL_JoystickID(SDL_GameController*)> instanceId; // negative on failure
};

// The real SDL functions; one record for the whole program.
const SDLOperations& SDLSystemOperations();

class SDLController : public PlatformController {
public:
    // Initialises SDL's joystick subsystem, adds every row of `mappings`
    // (null-terminated; GetSDLMappings by default), then the game-controller
    // subsystem. `ops` is copied.
    explicit SDLController(const char* const* mappings = nullptr, const SDLOperations& ops = SDLSystemOperations());
    // Closes every controller still open and shuts down what the
    // constructor initialised.
    ~SDLController() override;

    // --- PlatformController ---
    bool ReadControllerBack() override { return false; }
    // Index 0..3 assigned to a joystick: its state (8, the gamepad bit);
    // -1 with remotes present: their states combined (16, the remote bit);
    // anything else, or a null state, 0. The packet number goes up by one
    // whenever the state differs from what `state` holds.
    uint16_t GetInputState(GamepadIndex index, VLINPUT_STATE* state) const override;
    void ScanControllersInternal() override { CheckDisconnectionTimeouts(); }
    // Polls SDL's queue until it is empty, handling each event.
    void ProcessControllerEvents() override;

    // One SDL event (exposed for tests).
    void HandleEvent(const SDL_Event& event);

    // 0..3 assigned to the joystick, -1 for a remote, else -2.
    GamepadIndex FindGamepadIndexForController(SDL_JoystickID instance) const;
    // SDL button 0..14 to its VLINPUT_GAMEPAD bit (the guide, 5, reads as
    // back); 0 for any other.
    static uint16_t ConvertSDLButtonToVLInput(int button);
    // The reverse: the SDL button of a bit, 255 for an unknown bit.
    static uint8_t ConvertVLInputToSDLButton(uint16_t bit);

    bool IsReady() const { return m_ready; }
    // Open controllers, those waiting for a free index included.
    size_t OpenControllerCount() const { return m_handles.size(); }

private:
    // SDL's event watch: an event queued by any thread (a virtual device
    // attached, a device's events) tells the scanner to look.
    static int EventWatch(void* self, SDL_Event* event);
    void DeviceAdded(int deviceIndex);
    void DeviceRemoved(SDL_JoystickID instance);
    void AxisMotion(const SDL_ControllerAxisEvent& event);
    void Button(const SDL_ControllerButtonEvent& event, bool down);

    SDLOperations m_ops;
    uint32_t m_initialised = 0; // SDL subsystems to shut down
    bool m_ready = false; // game controllers can be read
    std::unordered_map<SDL_JoystickID, VLINPUT_GAMEPAD> m_states;
    std::unordered_map<int, SDL_JoystickID> m_assignments; // gamepad index -> joystick
    std::unordered_set<SDL_JoystickID> m_remotes;
    std::unordered_set<SDL_JoystickID> m_waiting; // gamepads that found no free index
    std::unordered_map<SDL_JoystickID, SDL_GameController*> m_handles;
};
