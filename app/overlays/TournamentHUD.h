#pragma once
// TournamentHUD: the HUD of tournament sessions, showing the player's rank
// with an up or down arrow at the top-right corner from a data display of
// its own, which UpdateRank fills: item 0 the rank (an integer, or an empty
// text without a rank; "- - -" until the first rank), item 1 the arrow
// picture. Background "hud_overlay/tournament_hud/tournamentHUDBackground.png",
// text (28, 152, 234).
//
// Kite thread only.

#include "app/overlays/NativeHUD.h"

struct TournamentRankTypedef {};
using TournamentRank = StrongIntTypedef<unsigned int, TournamentRankTypedef>;

class TournamentHUD : public NativeHUD {
public:
    static HUDSpacing TOURNAMENT_HUD_SPACING;
    static const int RANK_INDEX = 0;
    static const int ARROW_INDEX = 1;
    static const tDataDisplayItems INITIAL_HUD_TEMPLATE;

    // Arrow directions.
    enum Direction { kDown = 0, kNone = 1, kUp = 2 };

    TournamentHUD();

    // Anchor top-right at (W - 2b, H - b), b the native UI border.
    void RecalculatePosition(const kite2d::Size& size) override;
    // The base's, then the template items, rank 0 and the two arrow
    // pictures loaded.
    void Setup(const kite2d::Size& size) override;
    std::string GetValueFontName() const override { return "fonts/Quantify.ttf"; }
    std::string GetLabelFontName() const override { return "fonts/SourceSansPro-Regular.ttf"; }
    kite2d::Color3B GetTextColour() const override { return kite2d::Color3B(28, 152, 234); }

    // Draws its own data display.
    void Update();
    // The page's tournament position: the arrow compares it with the last
    // rank (a smaller number is a better place); 0 clears the rank text.
    void UpdateRank(TournamentRank rank);

    unsigned GetRank() const { return m_rank; }
    // The direction UpdateRank last chose (kNone before any).
    Direction GetLastDirection() const { return m_lastDirection; }
    int GetArrowImage(Direction direction) const { return m_arrowIndex[direction]; }

private:
    CQVDataDisplay m_dataDisplay;
    tDataDisplayItems m_items;
    int m_arrowIndex[3] = {-1, -1, -1};
    unsigned m_rank = 0;
    Direction m_lastDirection = kNone;
};
