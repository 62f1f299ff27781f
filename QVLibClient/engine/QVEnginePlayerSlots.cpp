// Player slots of the engine base: the local slots a peer's players hold.
#include "engine/QVEngine.h"

namespace {

// Clears the slot's side only. The owner's m_aiPlayerIndexes entry that points here is left alone,
// so ReleasePlayer clears it first.
void ResetSlot(tEnginePlayerSlot& slot) {
    slot.inUse = false;
    slot.inputIndexes.Clear();
    slot.peerPlayerIndex = -1;
    slot.owner = nullptr;
}

} // namespace

// Replaces all slots with free ones; a negative count is treated as 0.
void CQVEngine::SetupPlayerSlots(int count) {
    CritSectScope scope(&m_inputStructuresLock);
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    m_uMaxPlayers = static_cast<uint32_t>(n);
    m_playerSlots.clear();
    m_playerSlots.resize(n);
    for (tEnginePlayerSlot& slot : m_playerSlots)
        ResetSlot(slot);
}

void CQVEngine::ResetPlayerSlot(int slot) {
    CritSectScope scope(&m_inputStructuresLock);
    if (slot >= 0 && static_cast<size_t>(slot) < m_playerSlots.size())
        ResetSlot(m_playerSlots[slot]);
}

// Picks in this order: the slot this owner and peer index already hold, the preferred slot if
// free, then the lowest free slot. With four slots and only 0 in use, a preference of 2 gives 2;
// with 2 in use as well it gives 1. Returns -1 when refused or full.
int CQVEngine::AllocatePlayer(tEngineConnectInfo* owner, int peerIndex, int preferredSlot) {
    // The owner's entry is written below: refuse an index it does not have
    // rather than write past its vector.
    if (!owner || peerIndex < 0 || static_cast<size_t>(peerIndex) >= owner->m_aiPlayerIndexes.size())
        return -1;
    CritSectScope scope(&m_inputStructuresLock);
    const int count = static_cast<int>(m_playerSlots.size());
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (m_playerSlots[i].inUse && m_playerSlots[i].owner == owner && m_playerSlots[i].peerPlayerIndex == peerIndex)
            chosen = i;
    // Slot 0 is never taken as a preference.
    if (chosen < 0 && preferredSlot > 0 && preferredSlot < count && !m_playerSlots[preferredSlot].inUse)
        chosen = preferredSlot;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (!m_playerSlots[i].inUse)
            chosen = i;
    if (chosen < 0)
        return -1;
    // The link is written on both sides under one lock, so ReleasePlayer can follow it back from
    // the slot.
    owner->m_aiPlayerIndexes[peerIndex] = chosen;
    m_playerSlots[chosen].owner = owner;
    m_playerSlots[chosen].peerPlayerIndex = peerIndex;
    m_playerSlots[chosen].inUse = true;
    return chosen;
}

void CQVEngine::ReleasePlayer(int slot) {
    CritSectScope scope(&m_inputStructuresLock);
    if (slot < 0 || static_cast<size_t>(slot) >= m_playerSlots.size())
        return;
    tEnginePlayerSlot& s = m_playerSlots[slot];
    // Must come before ResetSlot, which wipes the owner and index needed here. The owner is
    // written through, so slots have to be released before their record is erased.
    if (s.owner && s.peerPlayerIndex >= 0 && static_cast<size_t>(s.peerPlayerIndex) < s.owner->m_aiPlayerIndexes.size())
        s.owner->m_aiPlayerIndexes[s.peerPlayerIndex] = -1;
    ResetSlot(s);
}

size_t CQVEngine::GetPlayerSlotCount() {
    CritSectScope scope(&m_inputStructuresLock);
    return m_playerSlots.size();
}

// Returns a copy, which does not follow later changes to the slot; its owner pointer is not
// protected once the lock is released. An index out of range gives a default slot.
tEnginePlayerSlot CQVEngine::GetPlayerSlot(int slot) {
    CritSectScope scope(&m_inputStructuresLock);
    if (slot < 0 || static_cast<size_t>(slot) >= m_playerSlots.size())
        return tEnginePlayerSlot();
    return m_playerSlots[slot];
}
