/*
 * Anchors the challenge HUD's background to the screen corner and hands a non-null data display on
 * to UpdateDisplay.
 */
#include "app/overlays/ChallengeHUD.h"

#include "app/scene/NativeUIMetrics.h"

using namespace kite2d;

const HUDSpacing ChallengeHUD::CHALLENGE_HUD_SPACING = {0.02f, 0.4f, 0.4f, 0.1f};

ChallengeHUD::ChallengeHUD() : NativeHUD(CHALLENGE_HUD_SPACING, "ChallengeHUD", "hud_overlay/background.png") {}

void ChallengeHUD::RecalculatePosition(const Size& size) {
    // y grows upwards, so the top edge lies at the full height.
    const float b = static_cast<float>(GetNativeUIBorder(size));
    PositionBackground(Vec2::ANCHOR_TOP_LEFT, Vec2(b, size.height - b));
}

void ChallengeHUD::Update(CQVDataDisplay* display) {
    if (display)
        UpdateDisplay(*display);
}
