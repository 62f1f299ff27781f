#pragma once
// ChallengeHUD: the HUD of challenge sessions, showing the session's own
// data display (NativeVN::GetDataDisplay) on "hud_overlay/background.png"
// at the top-left corner, white text.
//
// Kite thread only; the scene calls Update every frame under its "Native"
// read lock, so that the session's data display stays alive.

#include "app/overlays/NativeHUD.h"

class ChallengeHUD : public NativeHUD {
public:
    static const HUDSpacing CHALLENGE_HUD_SPACING;

    ChallengeHUD();

    // Anchor top-left at (b, H - b), b the native UI border.
    void RecalculatePosition(const kite2d::Size& size) override;
    std::string GetValueFontName() const override { return "fonts/AvenirNext-DemiBold.ttf"; }
    std::string GetLabelFontName() const override { return "fonts/SourceSansPro-Regular.ttf"; }
    kite2d::Color3B GetTextColour() const override { return kite2d::Color3B::WHITE; }

    // Draws the session's items; nothing for a null display.
    void Update(CQVDataDisplay* display);
};
