/*
 * Turns the player's tournament rank into two display items, a rank and an arrow picture, and
 * pushes them to a data display of its own. Setup has to run before UpdateRank can show anything:
 * it fills the items from the template and loads the pictures whose indices UpdateRank picks from.
 * UpdateRank edits the stored items and hands over the whole set, and Update draws that display.
 */
#include "app/overlays/TournamentHUD.h"

#include "app/scene/NativeUIMetrics.h"
#include "log/QVLog.h"

using namespace kite2d;

namespace {

tDataDisplayItems InitialTemplate() {
    tDataDisplayItem rank;
    rank.type = QV_DATA_DISPLAY_TEXT;
    rank.text = "- - -";
    rank.lastUpdateMs = 0xFFFFFFFFu;
    tDataDisplayItem arrow;
    arrow.type = QV_DATA_DISPLAY_IMAGE;
    arrow.lastUpdateMs = 0xFFFFFFFFu;
    tDataDisplayItems items;
    items[HUDPlayerIndex(0)] = {rank, arrow};
    return items;
}

} // namespace

HUDSpacing TournamentHUD::TOURNAMENT_HUD_SPACING = {0.275f, 0.15f, 0.1f, 0.4f};
const tDataDisplayItems TournamentHUD::INITIAL_HUD_TEMPLATE = InitialTemplate();

TournamentHUD::TournamentHUD()
    : NativeHUD(TOURNAMENT_HUD_SPACING, "TournamentHUD", "hud_overlay/tournament_hud/tournamentHUDBackground.png") {}

void TournamentHUD::RecalculatePosition(const Size& size) {
    const float b = static_cast<float>(GetNativeUIBorder(size));
    PositionBackground(Vec2::ANCHOR_TOP_RIGHT, Vec2(size.width - 2 * b, size.height - b));
}

void TournamentHUD::Setup(const Size& size) {
    NativeHUD::Setup(size);
    m_items = INITIAL_HUD_TEMPLATE;
    m_rank = 0;
    m_lastDirection = kNone;
    // The kNone slot keeps -1, since only the down and up pictures are loaded; the unsigned arrow
    // value then holds 0xFFFFFFFF.
    m_arrowIndex[kDown] = m_arrowIndex[kNone] = m_arrowIndex[kUp] = -1;
    m_arrowIndex[kDown] = AddImage("hud_overlay/tournament_hud/GoingDown.png");
    m_arrowIndex[kUp] = AddImage("hud_overlay/tournament_hud/GoingUp.png");
    m_items[HUDPlayerIndex(m_hudPlayer)][ARROW_INDEX].value = static_cast<uint32_t>(m_arrowIndex[kNone]);
    m_dataDisplay.UpdateDataDisplayItems(m_items);
}

void TournamentHUD::Update() { UpdateDisplay(m_dataDisplay); }

// Picks the arrow from the old and new rank: 5 to 3 gives up, 3 to 5 down, 3 to 3 none. A first
// rank, from 0 to any other number, counts as up.
void TournamentHUD::UpdateRank(TournamentRank rank) {
    const unsigned old = m_rank;
    const unsigned now = rank.get();
    Direction direction;
    if (now == 0)
        direction = kNone;
    else if (old == 0)
        direction = kUp;
    else if (now == old)
        direction = kNone;
    else if (now < old)
        direction = kUp;
    else
        direction = kDown;
    QVLogLine(IMPORTANT, "Changing rank: From %d to %d, direction %d", static_cast<int>(old), static_cast<int>(now),
              static_cast<int>(direction));
    m_rank = now;
    m_lastDirection = direction;

    // The new rank and direction are already stored here, even when there are no items to fill.
    auto found = m_items.find(HUDPlayerIndex(m_hudPlayer));
    if (found == m_items.end() || found->second.size() <= static_cast<size_t>(ARROW_INDEX))
        return; // never set up
    std::vector<tDataDisplayItem>& items = found->second;
    items[ARROW_INDEX].value = static_cast<uint32_t>(m_arrowIndex[direction]);
    tDataDisplayItem& rankItem = items[RANK_INDEX];
    // The item can switch between text and integer at each call, so both branches set the type
    // again.
    if (now == 0) {
        rankItem.type = QV_DATA_DISPLAY_TEXT;
        rankItem.text.clear();
    } else {
        rankItem.type = QV_DATA_DISPLAY_INT;
        rankItem.value = now;
    }
    m_dataDisplay.UpdateDataDisplayItems(m_items);
}
