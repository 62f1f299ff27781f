#pragma once
// KiteController: the controller back end driven by the game engine's own
// controller events. The scene's controller listener forwards the engine's
// connections, disconnections, buttons and axes here on the kite thread;
// each new gamepad gets the lowest free gamepad index 0..3, TV remotes make
// the system player (-1), and every change reaches the base's listener
// forwarding. The once-a-second scan compares the engine's list of
// controllers with what is known, and gives controllers that wait for an
// index the indexes that came free.
//
// Each engine event tells the scanner (NotifyActivity) when it is done.
//
// Threads: engine events on the kite thread, GetInputState and the scans
// on the thread that scans; every use of the maps below and of the base's
// connection sets happens under "ControllerSection", which the thread
// holding it may take again (connection handling runs inside a scan).
//
// Controllers are logged by their pointers (%p).

#include "client/controller/KiteControllerSource.h"
#include "client/controller/PlatformController.h"

#include <map>
#include <memory>
#include <mutex>

class KiteController : public PlatformController {
public:
    // source: the engine's controllers; null takes NoEngineControllers.
    explicit KiteController(std::shared_ptr<KiteControllerSource> source = nullptr);
    ~KiteController() override;

    // Replaces the source (null: none). Kite thread, before scanning starts.
    void SetControllerSource(std::shared_ptr<KiteControllerSource> source);

    // --- PlatformController ---
    bool ReadControllerBack() override { return false; }
    // The states of the controllers assigned to `index` combined, and the
    // bits of their kinds; 0 (state untouched) when none is. The packet
    // number is the last one returned for the index plus one when the
    // gamepad changed, else left as it is.
    uint16_t GetInputState(GamepadIndex index, VLINPUT_STATE* state) const override;
    // ResetInternal(CONTROLLER_GROUP_UNUSED), then the disconnection time-outs.
    void ScanControllersInternal() override;
    // Brings the known controllers in line with the engine's list, zeroes
    // the controllers the group covers (every one for ALL, those without an
    // index for UNUSED) and hands free indexes to waiting controllers.
    void ResetInternal(CONTROLLER_GROUP group) override;

    // --- engine events (kite thread); `event` is not used ---
    void onControllerConnected(kite2d::Controller* controller, kite2d::Event* event);
    void onControllerDisconnected(kite2d::Controller* controller, kite2d::Event* event);
    void onControllerButtonPressed(kite2d::Controller* controller, int keyCode, kite2d::Event* event);
    void onControllerButtonReleased(kite2d::Controller* controller, int keyCode, kite2d::Event* event);
    void onControllerAxis(kite2d::Controller* controller, int axisCode, kite2d::Event* event);

    // The smallest of 0..3 no controller holds; -2 when all four are taken.
    GamepadIndex FindEarliestAvailableGamepad() const;
    // The first known controller (ascending pointer order) without an index
    // that is not a TV remote; unassigned remotes met on the way are put on
    // the system player. Null when there is none.
    kite2d::Controller* FindUnassignedController();
    // Its index, -2 when it has none.
    GamepadIndex GetIndexForController(kite2d::Controller* controller) const;

    // Engine controller keys (1004 A ... 1023) to VLINPUT_GAMEPAD bits and
    // back; 0 for an unknown key or bit.
    static uint16_t ConvertKiteButtonToVLInput(int key);
    static int ConvertVLInputToKiteButton(uint16_t bit);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    void ZeroController(kite2d::Controller* controller);

    mutable std::recursive_mutex m_section; // "ControllerSection"
    std::shared_ptr<KiteControllerSource> m_source;
    std::map<kite2d::Controller*, VLINPUT_GAMEPAD> m_states;
    std::map<kite2d::Controller*, INPUT_FORM> m_kinds; // asked once, at connection
    std::map<kite2d::Controller*, GamepadIndex> m_assignments;
    mutable std::map<GamepadIndex, VLINPUT_STATE> m_lastStates;
};
