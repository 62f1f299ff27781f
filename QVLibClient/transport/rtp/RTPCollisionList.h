#pragma once
// Addresses that sent packets carrying the session's own SSRC, with the time each
// was last seen. The session changes its SSRC only the first time an address shows
// up here. Holds at most kMaxEntries addresses (oldest dropped first) so spoofed
// senders cannot grow it without bound. One thread at a time.

#include <cstddef>
#include <list>

#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPAddress;

class RTPCollisionList : public RTPMemoryObject {
public:
    static constexpr size_t kMaxEntries = 256;

    explicit RTPCollisionList(RTPMemoryManager* mgr = nullptr);
    ~RTPCollisionList() override;

    RTPCollisionList(const RTPCollisionList&) = delete;
    RTPCollisionList& operator=(const RTPCollisionList&) = delete;

    void Clear();
    // Refreshes a known address or appends a copy (*created set). -3 for null.
    int UpdateAddress(const RTPAddress* addr, const RTPTime& receiveTime, bool* created);
    bool HasAddress(const RTPAddress* addr) const;
    // Removes the addresses last seen before now - delay.
    void Timeout(const RTPTime& now, const RTPTime& delay);
    size_t GetCount() const { return m_list.size(); }

private:
    struct Entry {
        RTPAddress* addr;
        RTPTime recvtime;
    };
    std::list<Entry> m_list;
};

} // namespace qvrtp
