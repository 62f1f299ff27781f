/*
 * Keeps the server's HUD items in a map of players, each holding a map of items. Setup creates or
 * resets an entry and Update then changes or removes it, so an update that comes before its setup
 * is refused. Both raise the dirty flag on success; BuildDisplayItems copies the maps into the
 * display's form but leaves the flag alone, so its user has to call ClearDirty. The free functions
 * at the end build a setup payload and give its size.
 */
#include "engine/QVClientHUDItems.h"

#include "engine/QVServerText.h"
#include "log/QVLog.h"

#include <cstdlib>
#include <cstring>

bool CQVClientHUDItems::Setup(const tQVPacketDataDisplaySetup& setup) {
    // Creates the player's map on the first setup; Update looks players up with find and so never
    // adds one.
    std::map<int, tItem>& player = m_items[setup.player];
    auto it = player.find(setup.item);
    if (it != player.end()) {
        // A redefinition keeps the item's place and its last update time.
        it->second.title = setup.title;
        it->second.type = setup.itemType;
        // The old text and value go, as the new type may read them differently.
        it->second.text.clear();
        it->second.value = 0;
    } else {
        tItem item;
        item.title = setup.title;
        item.type = setup.itemType;
        player.emplace(setup.item, std::move(item));
    }
    m_bDirty = true;
    return true;
}

bool CQVClientHUDItems::Update(const uint8_t* data, size_t size, uint32_t nowMs) {
    if (!data || size < tQVPacketDataDisplayUpdate::kHeaderSize) {
        QVLogLine(ERROR, "CQVEngineClient::ProcessReceiveDataDisplayUpdate(): Packet too short (%u bytes)",
                  static_cast<unsigned>(size));
        return false;
    }
    // Player, item and the flags in data[2] are read straight from the payload, which relies on
    // the header size checked above covering them.
    int p = data[0];
    int i = data[1];
    auto player = m_items.find(p);
    if (player == m_items.end()) {
        QVLogLine(ERROR, "CQVEngineClient::ProcessReceiveDataDisplayUpdate(): Unknown player %d", p);
        return false;
    }
    auto item = player->second.find(i);
    if (item == player->second.end()) {
        QVLogLine(ERROR, "CQVEngineClient::ProcessReceiveDataDisplayUpdate(): Unknown item index %d for player %d", i,
                  p);
        return false;
    }
    tItem& target = item->second;
    // A range test, so it depends on the numeric order of the type constants.
    bool timedType = target.type >= QV_DATA_DISPLAY_TIME_UP && target.type <= QV_DATA_DISPLAY_INT;
    tQVPacketDataDisplayUpdate update;
    // Text and timed types are parsed, as is any removal (bit 0 of data[2]); other types need just
    // the header. Parsing comes before any change, so a refused payload leaves the item as it was.
    if ((target.type == QV_DATA_DISPLAY_TEXT || timedType || (data[2] & 1)) &&
        !QVParseDataDisplayUpdate(data, size, target.type == QV_DATA_DISPLAY_TEXT, update)) {
        // The length or value runs past the payload: refuse rather than read on.
        QVLogLine(ERROR,
                  "CQVEngineClient::ProcessReceiveDataDisplayUpdate(): Update for item %d of player %d does not fit "
                  "its %u bytes",
                  i, p, static_cast<unsigned>(size));
        return false;
    }
    // After the erase, target refers to a destroyed item and must not be used.
    if (data[2] & 1) {
        player->second.erase(item); // the player's map stays, even empty
    } else {
        target.lastUpdateMs = nowMs;
        if (target.type == QV_DATA_DISPLAY_TEXT)
            target.text = update.text;
        else if (timedType)
            target.value = update.value;
    }
    m_bDirty = true;
    return true;
}

tDataDisplayItems CQVClientHUDItems::BuildDisplayItems() const {
    tDataDisplayItems out;
    for (const auto& player : m_items) {
        // A player whose items were all removed still gets a list here, an empty one.
        std::vector<tDataDisplayItem>& items = out[HUDPlayerIndex(player.first)];
        items.reserve(player.second.size());
        for (const auto& entry : player.second) {
            tDataDisplayItem item;
            item.title = entry.second.title;
            item.type = entry.second.type;
            item.text = entry.second.text;
            item.value = entry.second.value;
            item.lastUpdateMs = entry.second.lastUpdateMs;
            items.push_back(std::move(item));
        }
    }
    return out;
}

size_t tQVPacketDataDisplaySetupSize(const std::string& title) {
    // Must cut the title exactly as the payload builder does: 300 bytes give 255 + 5 = 260.
    size_t n = title.size() >= 255 ? 255 : title.size();
    return n + 5;
}

unsigned char* malloctQVPacketDataDisplaySetup(signed char player, signed char index, signed char type,
                                               const std::string& title) {
    size_t n = title.size();
    if (n >= 255) {
        n = 255;
        QVLogLine(ERROR, "Title ('%s') is too long for HUD packet (%d characters)", QVServerTextForLog(title).c_str(),
                  255);
    }
    // The zero fill supplies the byte after the title: a title of 2 bytes takes 7, with the length
    // 2 in buffer[3].
    unsigned char* buffer = static_cast<unsigned char*>(std::calloc(n + 5, 1));
    if (!buffer)
        return nullptr;
    buffer[0] = static_cast<unsigned char>(player);
    buffer[1] = static_cast<unsigned char>(index);
    buffer[2] = static_cast<unsigned char>(type);
    buffer[3] = static_cast<unsigned char>(n);
    std::memcpy(buffer + 4, title.data(), n);
    return buffer;
}
