#pragma once
// ChallengeAnimation: the countdown that starts a challenge ("3", "2", "1",
// "GO" dropping in over a greyed-out game picture) and the "CHALLENGE\nOVER"
// that ends it, each one chain of engine actions on a text label. The
// scene is told through callbacks when play may resume (3.75 s into the
// intro, as GO settles) and when an animation has finished (6.0 s and
// 5.0 s); the create calls return the chain's length (6000 and 7500 ms).
//
// Nodes: "AnimBase" at the screen's centre on the scene's layer
// SCREEN_LAYER_CHALLENGE_ANIMATION, holding "AnimTarget" (cascading colour
// and opacity; every action runs on it), holding the label; the grey-out
// "GreyOutOverlay" over the whole screen on SCREEN_LAYER_CHALLENGE_INTRO,
// made by the first intro and hidden when GO settles. They are
// made on first use, reused by later animations and torn down by Cleanup.
// Font textures stay at most 196 points; larger text is scaled.
//
// Without the font the animation is a no-op whose callbacks run at once, so
// the session still resumes and ends; without the grey-out picture the
// intro runs without it.
//
// Kite thread only; the callbacks run on the kite thread as the actions
// reach them, and never after Cleanup or destruction (which stop them).

#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <functional>
#include <string>
#include <vector>

namespace kite2d {
class Label;
class Node;
class Sprite;
} // namespace kite2d

class OverlayLayerHost;

class ChallengeAnimation {
public:
    static kite2d::Vec2 sm_positionScreenCenter;
    static constexpr int kMaxFontSize = 196;

    ChallengeAnimation() = default;
    ~ChallengeAnimation();
    ChallengeAnimation(const ChallengeAnimation&) = delete;
    ChallengeAnimation& operator=(const ChallengeAnimation&) = delete;

    // Builds and runs the intro; its length in ms (6000), or 0 when no
    // label could be made (the callbacks have then run).
    int CreateIntroAnim(OverlayLayerHost& scene, std::function<void()> resume, std::function<void()> finished);
    // Builds and runs the outro; 7500, or 0 without a label.
    int CreateOutroAnim(OverlayLayerHost& scene, std::function<void()> finished);
    // A new native UI size: re-centres, recomputes the start above the top
    // edge and stretches the grey-out.
    void Recalculate(const kite2d::Size& size);
    void HideGreyoutOverlay();
    // Stops everything and takes every node off the scene.
    void Cleanup(OverlayLayerHost& scene);

    // The font size becomes whole(pixelHeight / content height x font size)
    // when below 197; otherwise 196 with the label scaled by n / 196.
    static void AdjustLabelPixelHeight(kite2d::Label* label, int pixelHeight);

    // --- state, for tests ---
    kite2d::Node* GetBase() const { return m_base; }
    kite2d::Node* GetTarget() const { return m_target; }
    kite2d::Label* GetLabel() const { return m_label; }
    kite2d::Sprite* GetGreyout() const { return m_greyout; }
    const kite2d::Vec2& GetOffscreenPosition() const { return m_offscreen; }

private:
    // The size the animations are laid out for; 0 x 0 without a view.
    static kite2d::Size UISize();
    void ResetTarget(OverlayLayerHost& scene, const kite2d::Size& size);
    bool ResetAnimText(const std::string& text, int pixelHeight);
    static kite2d::Label* CreateOverlayLabel(const std::string& text);
    void AdvanceAnimStep();
    void ComputeOffscreen(const kite2d::Size& size);

    kite2d::Node* m_base = nullptr;
    kite2d::Node* m_target = nullptr;
    kite2d::Label* m_label = nullptr;
    kite2d::Sprite* m_greyout = nullptr;
    std::vector<std::string> m_steps; // taken from the back
    int m_pixelHeight = 0;
    kite2d::Vec2 m_offscreen;
};
