// The engine client's own copy of the HUD items the server defined, by player
// and item index, and the dirty flag that says the display's model
// (CQVDataDisplay) needs a new copy. Engine thread only (and the owner's
// thread in a session without a server, before any thread runs): no lock.
#pragma once

#include "engine/QVDataDisplay.h"
#include "engine/QVPackets.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class CQVClientHUDItems {
public:
    struct tItem {
        std::string title;
        int type = 0;
        std::string text;
        uint32_t value = 0;
        uint32_t lastUpdateMs = 0;
    };

    // Defines (or redefines, keeping its last update time) one item. True.
    bool Setup(const tQVPacketDataDisplaySetup& setup);
    // A raw update payload of size bytes; false (logged, nothing changed) for
    // an unknown player or item, or a payload too short for its item's type.
    bool Update(const uint8_t* data, size_t size, uint32_t nowMs);
    // Players ascending, each player's items in ascending index order.
    tDataDisplayItems BuildDisplayItems() const;

    bool IsDirty() const { return m_bDirty; }
    void ClearDirty() { m_bDirty = false; }
    const std::map<int, std::map<int, tItem>>& Items() const { return m_items; }

private:
    std::map<int, std::map<int, tItem>> m_items;
    bool m_bDirty = false;
};

// A setup payload in a zero-filled buffer the caller frees with free():
// player, index, type, title length, title (cut to 255 bytes, logged).
unsigned char* malloctQVPacketDataDisplaySetup(signed char player, signed char index, signed char type,
                                               const std::string& title);
// Its size in bytes: 4 header bytes, the title (at most 255) and one zero byte.
size_t tQVPacketDataDisplaySetupSize(const std::string& title);
