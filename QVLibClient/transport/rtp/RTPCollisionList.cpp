/*
 * Keeps a list of privately owned address copies, each freed through the same memory manager that
 * made it, on eviction, time-out or Clear.
 */
#include "transport/rtp/RTPCollisionList.h"

#include "transport/rtp/RTPAddress.h"
#include "transport/rtp/RTPErrors.h"

namespace qvrtp {

RTPCollisionList::RTPCollisionList(RTPMemoryManager* mgr) : RTPMemoryObject(mgr) {}

RTPCollisionList::~RTPCollisionList() { Clear(); }

void RTPCollisionList::Clear() {
    for (Entry& e : m_list)
        RTPDelete(e.addr, GetMemoryManager());
    m_list.clear();
}

int RTPCollisionList::UpdateAddress(const RTPAddress* addr, const RTPTime& receiveTime, bool* created) {
    if (addr == nullptr)
        return ERR_RTP_COLLISIONLIST_BADADDRESS;
    for (Entry& e : m_list) {
        if (e.addr->IsSameAddress(addr)) {
            // A refreshed entry keeps its place, so the front is the earliest added, not the
            // longest unseen.
            e.recvtime = receiveTime;
            *created = false;
            return 0;
        }
    }
    // Copying before the eviction below means a failed allocation leaves the list unchanged.
    RTPAddress* copy = addr->CreateCopy(GetMemoryManager());
    if (copy == nullptr)
        return ERR_RTP_OUTOFMEM;
    if (m_list.size() >= kMaxEntries) {
        RTPDelete(m_list.front().addr, GetMemoryManager());
        m_list.pop_front();
    }
    m_list.push_back(Entry{copy, receiveTime});
    *created = true;
    return 0;
}

bool RTPCollisionList::HasAddress(const RTPAddress* addr) const {
    for (const Entry& e : m_list) {
        if (e.addr->IsSameAddress(addr))
            return true;
    }
    return false;
}

void RTPCollisionList::Timeout(const RTPTime& now, const RTPTime& delay) {
    // The comparison is strict: with now 100 s and delay 30 s, an entry seen at 69 s goes and one
    // at 70 s stays.
    const RTPTime limit = now - delay;
    for (auto it = m_list.begin(); it != m_list.end();) {
        if (it->recvtime < limit) {
            RTPDelete(it->addr, GetMemoryManager());
            it = m_list.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace qvrtp
