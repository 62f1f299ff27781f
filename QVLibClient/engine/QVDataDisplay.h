// CQVDataDisplay: the HUD data items of each player (scores, timers, texts)
// as the on-screen overlays read them. The engine client copies its items in
// with UpdateDataDisplayItems on the engine thread; the overlays call the
// getters on their own thread. Every operation holds the lock "DataDisplay"
// for its whole run, so two getter calls may see two different updates.
//
// Getters answer the "not valid" values (-1 type, 0xFFFFFFFF, empty text)
// for an unknown player, an index out of range or the wrong type, with the
// error lines of the model; they never throw.
#pragma once

#include "osa/CritSect.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An int that cannot be passed where an int of another tag is wanted.
template <class T, class Tag> class StrongIntTypedef {
public:
    constexpr StrongIntTypedef() : m_value() {}
    constexpr explicit StrongIntTypedef(T value) : m_value(value) {}
    constexpr T get() const { return m_value; }
    friend constexpr bool operator<(StrongIntTypedef a, StrongIntTypedef b) { return a.m_value < b.m_value; }
    friend constexpr bool operator==(StrongIntTypedef a, StrongIntTypedef b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(StrongIntTypedef a, StrongIntTypedef b) { return a.m_value != b.m_value; }

private:
    T m_value;
};
struct HUDPlayerIndexTypedef {};
struct HUDItemIndexTypedef {};
using HUDPlayerIndex = StrongIntTypedef<int, HUDPlayerIndexTypedef>;
using HUDItemIndex = StrongIntTypedef<int, HUDItemIndexTypedef>;

// Item types; the server's packets use 0..3, the overlays add images.
enum eQVDataDisplayType : int {
    QV_DATA_DISPLAY_TEXT = 0,
    QV_DATA_DISPLAY_TIME_UP = 1,
    QV_DATA_DISPLAY_TIME_DOWN = 2,
    QV_DATA_DISPLAY_INT = 3,
    QV_DATA_DISPLAY_IMAGE = 128,
};

struct tDataDisplayItem {
    std::string title;
    int type = QV_DATA_DISPLAY_TEXT;
    std::string text; // type 0
    uint32_t value = 0; // types 1, 2 (ms), 3 and 128
    uint32_t lastUpdateMs = 0; // OSA_ReadMillisecondTimer of the last value or timer restart
};

using tDataDisplayItems = std::map<HUDPlayerIndex, std::vector<tDataDisplayItem>>;

class CQVDataDisplay {
public:
    static constexpr uint32_t kInvalid = 0xFFFFFFFFu;

    CQVDataDisplay();
    CQVDataDisplay(const CQVDataDisplay&) = delete;
    CQVDataDisplay& operator=(const CQVDataDisplay&) = delete;

    // Engine thread: replaces the live items (the pending ones while frozen).
    void UpdateDataDisplayItems(const tDataDisplayItems& items);

    int GetDataDisplayCount(HUDPlayerIndex player);
    int GetDataDisplayItemType(HUDPlayerIndex player, HUDItemIndex index);
    std::string GetDataDisplayItemTitle(HUDPlayerIndex player, HUDItemIndex index);
    // While frozen: the value of any type; otherwise only of a time type.
    uint32_t GetDataDisplayItemAsTime(HUDPlayerIndex player, HUDItemIndex index);
    uint32_t GetDataDisplayItemAsUInt(HUDPlayerIndex player, HUDItemIndex index);
    std::string GetDataDisplayItemAsString(HUDPlayerIndex player, HUDItemIndex index);
    // Not a getter of the model's contract: lets an overlay run a timer from
    // the item's last update; 0xFFFFFFFF when not valid.
    uint32_t GetDataDisplayItemLastUpdateTime(HUDPlayerIndex player, HUDItemIndex index);

    // Freeze keeps the getters on the items as they are while updates collect;
    // Unfreeze applies the latest collected state and restarts the timers.
    void Freeze();
    void Unfreeze();
    bool IsFrozen();
    // Sets the last update time of every live timer item to now. Takes the
    // lock (an update on the engine thread may run at the same time).
    void BeginTimers();

    // "MM:SS" of a timer value; counting down rounds up (+749 ms), counting
    // up rounds to nearest (+250 ms). Minutes have at least two digits.
    static std::string TimeAsString(unsigned ms, bool countingDown);
    static std::string UintAsString(unsigned value);

private:
    // Caller holds m_lock.
    const tDataDisplayItem* ValidateDataDisplayPlayerAndIndex(HUDPlayerIndex player, HUDItemIndex index);
    void BeginTimersLocked();
    void LogItems(const tDataDisplayItems& items);

    bool m_bFrozen = false;
    tDataDisplayItems m_liveItems;
    tDataDisplayItems m_pendingItems;
    CritSect m_lock; // "DataDisplay"
};
