/*
 * Draws the live state of five controllers as pictures with markers on top. Setup builds the nodes
 * once, Update first reads all the states and then redraws the panels from them, and Destroy takes
 * the nodes away. Buttons and triggers are switched by visibility, sticks by opacity and position.
 * Each node is retained here as well as by its parent, so the stored pointers stay valid until
 * ClearPanels releases them.
 */
#include "app/overlays/ControllerDebugManager.h"

#include "app/overlays/ControllerReadGate.h"
#include "client/controller/PlatformController.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "log/QVLog.h"

#include <algorithm>
#include <cstdlib>

using namespace kite2d;

namespace {

const char kBackingImage[] = "debugControllerBacking.png";
const char kMarkerImage[] = "debugController.png";
const char kTitleFont[] = "fonts/Quantify.ttf";
const char* const kTitles[ControllerDebugManager::kPanels] = {"REMOTE", "GAMEPAD 1", "GAMEPAD 2", "GAMEPAD 3",
                                                              "GAMEPAD 4"};

struct MarkerPlace {
    float x, y; // in the picture, from its top-left corner
    uint16_t button; // 0: a trigger or a stick
};
// The order is fixed by the marker constants in the header: 0 to 13 are buttons, 14 and 15 the
// triggers, 16 and 17 the sticks. A stick's marker rests on the same spot as its thumb button's
// marker.
const MarkerPlace kMarkerPlaces[ControllerDebugManager::kMarkers] = {
    {110, 94, VLINPUT_GAMEPAD_DPAD_UP},
    {110, 127, VLINPUT_GAMEPAD_DPAD_DOWN},
    {94, 110, VLINPUT_GAMEPAD_DPAD_LEFT},
    {127, 110, VLINPUT_GAMEPAD_DPAD_RIGHT},
    {235, 83, VLINPUT_GAMEPAD_A},
    {257, 60, VLINPUT_GAMEPAD_B},
    {213, 60, VLINPUT_GAMEPAD_X},
    {235, 38, VLINPUT_GAMEPAD_Y},
    {67, 64, VLINPUT_GAMEPAD_LEFT_THUMB},
    {191, 112, VLINPUT_GAMEPAD_RIGHT_THUMB},
    {68, 6, VLINPUT_GAMEPAD_LEFT_SHOULDER},
    {231, 6, VLINPUT_GAMEPAD_RIGHT_SHOULDER},
    {181, 61, VLINPUT_GAMEPAD_START},
    {120, 61, VLINPUT_GAMEPAD_BACK},
    {28, 11, 0},
    {276, 11, 0},
    {67, 64, 0},
    {191, 112, 0},
};

constexpr float kPictureWidth = 300, kPictureHeight = 200;
constexpr float kStickTravel = 15; // px at full deflection
constexpr uint8_t kTriggerThreshold = 30;

// A stick axis as a fraction -1..1. The positive side ends at 32767, so a
// full push either way reads 1 (dividing by 32768 left a full push right
// at 254 opacity and short of the full travel).
float StickFraction(int16_t v) { return std::max(-1.0f, std::min(1.0f, static_cast<float>(v) / 32767.0f)); }

// Drops one reference and nulls the pointer passed in, so a second call on it does nothing.
void Release(Node*& node) {
    if (node) {
        node->release();
        node = nullptr;
    }
}

} // namespace

// Returns 0 for the triggers, the sticks and any marker out of range.
uint16_t ControllerDebugManager::MarkerButton(int marker) {
    return marker >= 0 && marker < kMarkers ? kMarkerPlaces[marker].button : 0;
}

// While the view is shown, the node given to Setup must still exist here, as the panels are
// removed from it.
ControllerDebugManager::~ControllerDebugManager() {
    if (m_shown)
        Destroy(m_scene);
}

void ControllerDebugManager::Setup(Node* scene) {
    if (m_shown || scene == nullptr)
        return;
    m_shown = true;
    m_scene = scene;
    for (int p = 0; p < kPanels; ++p)
        BuildPanel(scene, p);
}

void ControllerDebugManager::BuildPanel(Node* scene, int p) {
    Panel& panel = m_panels[p];
    panel = Panel();
    // Two panels to a row, with rows going upwards: p = 3 gives column 1 and row 1, so the centre
    // is (450, 500).
    const float cx = 150 + kPictureWidth * static_cast<float>(p % 2);
    const float cy = 300 + kPictureHeight * static_cast<float>(p / 2);

    panel.backing = Sprite::create(kBackingImage);
    if (panel.backing) {
        panel.backing->retain();
        // Lets the title dim together with the picture when the controller is absent.
        panel.backing->setCascadeOpacityEnabled(true);
        panel.backing->setPosition(cx, cy);
        panel.backing->setOpacity(kAbsentOpacity);
        scene->addChild(panel.backing, 10);
        panel.title = Label::createWithTTF(kTitles[p], kTitleFont, 48);
        if (panel.title) {
            panel.title->retain();
            panel.title->setPosition(panel.backing->getContentSize().width / 2, panel.title->getContentSize().height);
            panel.backing->addChild(panel.title, 10);
        } else {
            QVLogLine(ERROR, "Controller debug view: cannot make the title label from '%s'", kTitleFont);
        }
    } else {
        QVLogLine(ERROR, "Controller debug view: cannot load '%s'", kBackingImage);
    }

    for (int m = 0; m < kMarkers; ++m) {
        Sprite* marker = Sprite::create(kMarkerImage);
        if (marker == nullptr) {
            // Every marker uses the same picture, so one message per panel is enough.
            if (m == 0)
                QVLogLine(ERROR, "Controller debug view: cannot load '%s'", kMarkerImage);
            continue;
        }
        marker->retain();
        // The table measures y down from the picture's top while the parent's y goes up, hence the
        // subtraction. Marker 0 of panel 0, at (110, 94), lands on (110, 306).
        marker->setPosition(cx + kMarkerPlaces[m].x - kPictureWidth / 2, cy + kPictureHeight / 2 - kMarkerPlaces[m].y);
        // Sticks are hidden through opacity because ShowPanel never changes their visibility; made
        // invisible here, they would never appear.
        if (m == kLeftStickMarker || m == kRightStickMarker)
            marker->setOpacity(0);
        else
            marker->setVisible(false);
        scene->addChild(marker, 100);
        panel.markers[m] = marker;
    }
    // ShowPanel adds the deflection to this rest position on each update; adding it to the current
    // position would make the marker drift.
    if (Sprite* left = panel.markers[kLeftStickMarker]) {
        panel.leftRestX = left->getPosition().x;
        panel.leftRestY = left->getPosition().y;
    }
    if (Sprite* right = panel.markers[kRightStickMarker]) {
        panel.rightRestX = right->getPosition().x;
        panel.rightRestY = right->getPosition().y;
    }
}

void ControllerDebugManager::Update(const PlatformController* controller, ControllerReadGate* gate) {
    if (!m_shown)
        return;
    VLINPUT_GAMEPAD pads[kPanels];
    bool present[kPanels] = {};
    // Without a controller these stay false and all five panels are dimmed.
    if (controller) {
        if (gate)
            gate->BeginControllerRead();
        for (int p = 0; p < kPanels; ++p) {
            // Panel 0 reads index -1 and panel 4 reads index 3. The state is passed from the panel
            // itself so that it carries over from one update to the next.
            present[p] = controller->GetInputState(GamepadIndex(p - 1), &m_panels[p].state) != 0;
            if (present[p])
                pads[p] = m_panels[p].state.Gamepad;
        }
        if (gate)
            gate->EndControllerRead();
    }
    // Drawing waits until the gate is released, so the other thread is held up only for the reads.
    for (int p = 0; p < kPanels; ++p)
        ShowPanel(m_panels[p], present[p], pads[p]);
}

void ControllerDebugManager::ShowPanel(Panel& panel, bool present, const VLINPUT_GAMEPAD& pad) {
    if (panel.backing)
        panel.backing->setOpacity(present ? 255 : kAbsentOpacity);
    for (int m = 0; m < kLeftTriggerMarker; ++m)
        if (Sprite* marker = panel.markers[m])
            marker->setVisible((pad.wButtons & kMarkerPlaces[m].button) != 0);
    const uint8_t triggers[2] = {pad.bLeftTrigger, pad.bRightTrigger};
    for (int t = 0; t < 2; ++t)
        if (Sprite* marker = panel.markers[kLeftTriggerMarker + t]) {
            // The comparison is strict: a value of 30 stays hidden, while 31 shows at opacity 31
            // of 255.
            marker->setVisible(triggers[t] > kTriggerThreshold);
            marker->setOpacity(triggers[t]);
        }
    struct Stick {
        Sprite* marker;
        float restX, restY;
        int16_t x, y;
    };
    const Stick sticks[2] = {
        {panel.markers[kLeftStickMarker], panel.leftRestX, panel.leftRestY, pad.sThumbLX, pad.sThumbLY},
        {panel.markers[kRightStickMarker], panel.rightRestX, panel.rightRestY, pad.sThumbRX, pad.sThumbRY},
    };
    for (const Stick& s : sticks) {
        if (s.marker == nullptr)
            continue;
        const float fx = StickFraction(s.x), fy = StickFraction(s.y);
        // The larger axis sets the opacity, so a push along one axis alone can reach full opacity.
        // For x = 16384 and y = 0 the fraction is about 0.5, giving opacity 127 and a shift of 7.5
        // px to the right.
        const float deflection = std::max(std::abs(fx), std::abs(fy));
        s.marker->setOpacity(static_cast<uint8_t>(deflection * 255.0f));
        // Stick y is up positive, as the parent's y.
        s.marker->setPosition(s.restX + kStickTravel * fx, s.restY + kStickTravel * fy);
    }
}

void ControllerDebugManager::Destroy(Node* scene) {
    if (!m_shown)
        return;
    m_shown = false;
    // A null scene falls back to the one given to Setup.
    ClearPanels(scene ? scene : m_scene);
    m_scene = nullptr;
}

void ControllerDebugManager::ClearPanels(Node* scene) {
    for (Panel& panel : m_panels) {
        // Room for all the markers and the backing. The title is not listed, since it leaves the
        // scene with the backing, its parent.
        Node* nodes[kMarkers + 1];
        int count = 0;
        if (panel.backing)
            nodes[count++] = panel.backing;
        for (Sprite* marker : panel.markers)
            if (marker)
                nodes[count++] = marker;
        for (int i = 0; i < count; ++i) {
            // A node that has meanwhile been moved to another parent, or has none, is detached
            // through itself instead.
            if (scene && nodes[i]->getParent() == scene)
                scene->removeChild(nodes[i], true);
            else
                nodes[i]->removeFromParentAndCleanup(true);
        }
        // References are released only after all the panel's nodes are detached, so the loop above
        // never touches a freed node.
        Node* title = panel.title;
        Release(title);
        Node* backing = panel.backing;
        Release(backing);
        for (Sprite* marker : panel.markers) {
            Node* n = marker;
            Release(n);
        }
        // Also clears the rest positions and the stored controller state, so the next Setup starts
        // afresh.
        panel = Panel();
    }
}
