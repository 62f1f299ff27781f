#pragma once
// ControllerDebugManager: the controller debug view, a diagnostic overlay
// that shows the live state of the system controller (-1, "REMOTE") and of
// gamepads 0..3 ("GAMEPAD 1".."GAMEPAD 4"): one 300 x 200 controller
// picture per index, dimmed (opacity 64) while the index reports nothing, a
// marker over every pressed button, the triggers' markers shown above 30
// at the trigger's value as opacity, and each stick's marker moved up to
// 15 px and faded in by the stick's deflection.
//
// Panel p (0..4, for index p - 1) is centred at (150 + 300 (p mod 2),
// 300 + 200 (p div 2)) in the parent's coordinates; the pictures and
// markers are children of the parent (z-order 10 and 100), the titles of
// the pictures. A missing picture or font leaves that node out.
//
// Kite thread only. The nodes are retained while shown.

#include "client/controller/GamepadState.h"

#include <array>
#include <cstdint>

namespace kite2d {
class Label;
class Node;
class Sprite;
} // namespace kite2d

class ControllerReadGate;
class PlatformController;

class ControllerDebugManager {
public:
    static constexpr int kPanels = 5;
    static constexpr int kMarkers = 18;
    static constexpr int kLeftTriggerMarker = 14;
    static constexpr int kRightTriggerMarker = 15;
    static constexpr int kLeftStickMarker = 16;
    static constexpr int kRightStickMarker = 17;
    static constexpr uint8_t kAbsentOpacity = 64;

    ControllerDebugManager() = default;
    ~ControllerDebugManager();
    ControllerDebugManager(const ControllerDebugManager&) = delete;
    ControllerDebugManager& operator=(const ControllerDebugManager&) = delete;

    // Builds the five panels on `scene` (the scene's addChild) unless shown.
    void Setup(kite2d::Node* scene);
    // While shown: reads every index's state (controller may be null: all
    // absent). `gate` (may be null) is held around the reads when another
    // thread may be scanning the controller (a session's polling thread).
    void Update(const PlatformController* controller, ControllerReadGate* gate = nullptr);
    // Removes every panel's nodes from `scene` (with clean-up) when shown.
    void Destroy(kite2d::Node* scene);

    bool IsShown() const { return m_shown; }

    // --- for tests and diagnostics (null when missing or not shown) ---
    kite2d::Sprite* GetBacking(int panel) const { return m_panels[panel].backing; }
    kite2d::Label* GetTitle(int panel) const { return m_panels[panel].title; }
    kite2d::Sprite* GetMarker(int panel, int marker) const { return m_panels[panel].markers[marker]; }

    // The button bit that lights marker 0..13.
    static uint16_t MarkerButton(int marker);

private:
    struct Panel {
        kite2d::Sprite* backing = nullptr;
        kite2d::Label* title = nullptr;
        std::array<kite2d::Sprite*, kMarkers> markers{};
        float leftRestX = 0, leftRestY = 0, rightRestX = 0, rightRestY = 0;
        VLINPUT_STATE state; // kept per index: the back ends count packets against it
    };

    void BuildPanel(kite2d::Node* scene, int p);
    void ShowPanel(Panel& panel, bool present, const VLINPUT_GAMEPAD& pad);
    void ClearPanels(kite2d::Node* scene);

    bool m_shown = false;
    kite2d::Node* m_scene = nullptr;
    std::array<Panel, kPanels> m_panels;
};
