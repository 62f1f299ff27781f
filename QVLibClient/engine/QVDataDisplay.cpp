/*
 * Keeps two copies of the HUD item map: the live one, which the getters read, and a pending one,
 * which takes the updates while the display is frozen. Freeze starts the pending copy from the
 * live one; Unfreeze copies the latest pending state back and restamps the timers. The item
 * getters find their item through one validating lookup and fall back to a not-valid value when it
 * fails or the type does not fit. The formatting helpers at the end use no object state.
 */
#include "engine/QVDataDisplay.h"

#include "engine/QVServerText.h"
#include "log/QVLog.h"
#include "osa/OSAClock.h"

#include <cstdio>

CQVDataDisplay::CQVDataDisplay() : m_lock("DataDisplay") {}

// Runs with m_lock held, from the unfrozen path of UpdateDataDisplayItems. Title and text pass
// through QVServerTextForLog before they reach a log line.
void CQVDataDisplay::LogItems(const tDataDisplayItems& items) {
    for (const auto& player : items) {
        QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems: Player %d", player.first.get());
        for (const tDataDisplayItem& item : player.second) {
            std::string title = QVServerTextForLog(item.title);
            switch (item.type) {
            case QV_DATA_DISPLAY_TEXT:
                QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems:   %s (string) = \"%s\"", title.c_str(),
                          QVServerTextForLog(item.text).c_str());
                break;
            case QV_DATA_DISPLAY_TIME_UP:
                QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems:   %s (time ascending) = %u ms", title.c_str(),
                          item.value);
                break;
            case QV_DATA_DISPLAY_TIME_DOWN:
                QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems:   %s (time descending) = %u ms", title.c_str(),
                          item.value);
                break;
            case QV_DATA_DISPLAY_INT:
                QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems:   %s (int) = %u", title.c_str(), item.value);
                break;
            default: QVLogLine(LOG_DATA_DISPLAY, "UpdateDataDisplayItems:   %s (UNKNOWN TYPE)", title.c_str()); break;
            }
        }
    }
}

void CQVDataDisplay::UpdateDataDisplayItems(const tDataDisplayItems& items) {
    CritSectScope scope(&m_lock);
    // While frozen each update replaces the whole pending map, so the newest one is what Unfreeze
    // applies, and nothing is logged.
    if (m_bFrozen) {
        m_pendingItems = items;
        return;
    }
    m_liveItems = items;
    // Asks for the log level first, so the walk over the items and its string building is skipped
    // when nobody wants the output.
    if (QVLogIsWorthLogging(LOG_DATA_DISPLAY))
        LogItems(items);
}

// The result points into m_liveItems, so it may be used just while the caller holds m_lock; the
// next update can destroy the item. find is used because operator[] would add an empty entry for
// an unknown player.
const tDataDisplayItem* CQVDataDisplay::ValidateDataDisplayPlayerAndIndex(HUDPlayerIndex player, HUDItemIndex index) {
    auto it = m_liveItems.find(player);
    if (it == m_liveItems.end()) {
        QVLogLine(ERROR, "CQVOverlayData::ValidateDataDisplayPlayerAndIndex(): Unknown player %d", player.get());
        return nullptr;
    }
    // Valid indexes run from 0 to size - 1: with three items, 3 is refused, and an empty list
    // refuses every index.
    if (index.get() < 0 || static_cast<size_t>(index.get()) >= it->second.size()) {
        QVLogLine(ERROR, "CQVOverlayData::ValidateDataDisplayPlayerAndIndex(): Unknown item index %d for player %d",
                  index.get(), player.get());
        return nullptr;
    }
    return &it->second[static_cast<size_t>(index.get())];
}

// An unknown player gives 0 without an error line, unlike the item getters.
int CQVDataDisplay::GetDataDisplayCount(HUDPlayerIndex player) {
    CritSectScope scope(&m_lock);
    auto it = m_liveItems.find(player);
    return it == m_liveItems.end() ? 0 : static_cast<int>(it->second.size());
}

int CQVDataDisplay::GetDataDisplayItemType(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    return item ? item->type : -1;
}

std::string CQVDataDisplay::GetDataDisplayItemTitle(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    return item ? item->title : std::string();
}

uint32_t CQVDataDisplay::GetDataDisplayItemAsTime(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    if (!item)
        return kInvalid;
    // Frozen skips the type test: an INT item holding 7 gives 7 here, but kInvalid and an error
    // line when not frozen.
    if (m_bFrozen)
        return item->value;
    if (item->type == QV_DATA_DISPLAY_TIME_UP || item->type == QV_DATA_DISPLAY_TIME_DOWN)
        return item->value;
    QVLogLine(ERROR, "CQVOverlayData::GetDataDisplayItemAsTime(): Item is not a time type");
    return kInvalid;
}

uint32_t CQVDataDisplay::GetDataDisplayItemAsUInt(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    if (!item)
        return kInvalid;
    if (item->type == QV_DATA_DISPLAY_INT || item->type == QV_DATA_DISPLAY_IMAGE)
        return item->value;
    QVLogLine(ERROR, "CQVOverlayData::GetDataDisplayItemAsUInt(): Item is not an integer or image type");
    return kInvalid;
}

std::string CQVDataDisplay::GetDataDisplayItemAsString(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    if (!item)
        return std::string();
    if (item->type == QV_DATA_DISPLAY_TEXT)
        return item->text;
    QVLogLine(ERROR, "CQVOverlayData::GetDataDisplayItemAsString(): Item is not a string type");
    return std::string();
}

// There is no type test, so texts and integers give their stamp too.
uint32_t CQVDataDisplay::GetDataDisplayItemLastUpdateTime(HUDPlayerIndex player, HUDItemIndex index) {
    CritSectScope scope(&m_lock);
    const tDataDisplayItem* item = ValidateDataDisplayPlayerAndIndex(player, index);
    return item ? item->lastUpdateMs : kInvalid;
}

void CQVDataDisplay::Freeze() {
    CritSectScope scope(&m_lock);
    // A second Freeze must leave the pending map alone; copying again would lose the updates
    // collected since the first.
    if (m_bFrozen)
        return;
    m_bFrozen = true;
    // Seeds the pending map, so an Unfreeze with no update in between puts the same items back.
    m_pendingItems = m_liveItems;
}

void CQVDataDisplay::Unfreeze() {
    CritSectScope scope(&m_lock);
    // Without this test, Unfreeze on a display that is not frozen would bring back an old pending
    // map.
    if (!m_bFrozen)
        return;
    m_bFrozen = false;
    m_liveItems = m_pendingItems;
    // Must follow the copy, since it stamps the items now live.
    BeginTimersLocked();
}

bool CQVDataDisplay::IsFrozen() {
    CritSectScope scope(&m_lock);
    return m_bFrozen;
}

void CQVDataDisplay::BeginTimers() {
    CritSectScope scope(&m_lock);
    BeginTimersLocked();
}

// Split from BeginTimers so that Unfreeze can call it under the lock it already holds. One clock
// reading serves all timers, so they restart in step.
void CQVDataDisplay::BeginTimersLocked() {
    uint32_t now = OSA_ReadMillisecondTimer();
    for (auto& player : m_liveItems)
        for (tDataDisplayItem& item : player.second)
            if (item.type == QV_DATA_DISPLAY_TIME_UP || item.type == QV_DATA_DISPLAY_TIME_DOWN)
                item.lastUpdateMs = now;
}

// The offset is added before the division drops the remainder. Counting down, 59250 becomes 59999
// and gives "00:59", while 59251 becomes 60000 and gives "01:00"; counting up, that step comes at
// 59750. Minutes are not folded into hours: 3600000 gives "60:00".
std::string CQVDataDisplay::TimeAsString(unsigned ms, bool countingDown) {
    // Unsigned arithmetic: values near 2^32 wrap like the original counters.
    unsigned t = ms + (countingDown ? 749u : 250u);
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u", t / 60000u, (t / 1000u) % 60u);
    return text;
}

std::string CQVDataDisplay::UintAsString(unsigned value) { return std::to_string(value); }
