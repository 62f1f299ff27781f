#include "transport/rtp/RTCPSDESInfo.h"

#include "transport/rtp/RTPErrors.h"

#include <cstring>

namespace qvrtp {

RTCPSDESInfo::SDESItem::~SDESItem() { RTPDeleteBuffer(GetMemoryManager(), str_); }

int RTCPSDESInfo::SDESItem::SetString(uint8_t** dest, size_t* destlen, const uint8_t* s, size_t len) {
    if (len > MaxItemLength)
        len = MaxItemLength;
    if (len == 0 || !s) {
        RTPDeleteBuffer(GetMemoryManager(), *dest);
        *dest = nullptr;
        *destlen = 0;
        return 0;
    }
    uint8_t* copy = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_SDESITEM, len);
    if (!copy)
        return ERR_RTP_OUTOFMEM;
    std::memcpy(copy, s, len);
    RTPDeleteBuffer(GetMemoryManager(), *dest);
    *dest = copy;
    *destlen = len;
    return 0;
}

RTCPSDESInfo::SDESPrivateItem::~SDESPrivateItem() { RTPDeleteBuffer(GetMemoryManager(), prefix_); }

RTCPSDESInfo::RTCPSDESInfo(RTPMemoryManager* mgr)
    : RTPMemoryObject(mgr), items_{SDESItem(mgr), SDESItem(mgr), SDESItem(mgr), SDESItem(mgr),
                                   SDESItem(mgr), SDESItem(mgr), SDESItem(mgr)} {
    curitem_ = privitems_.end();
}

RTCPSDESInfo::~RTCPSDESInfo() { Clear(); }

void RTCPSDESInfo::Clear() {
    for (SDESPrivateItem* item : privitems_)
        RTPDelete(item, GetMemoryManager());
    privitems_.clear();
    curitem_ = privitems_.end();
}

std::list<RTCPSDESInfo::SDESPrivateItem*>::const_iterator RTCPSDESInfo::FindPrefix(const uint8_t* prefix,
                                                                                   size_t prefixlen) const {
    for (auto it = privitems_.begin(); it != privitems_.end(); ++it) {
        size_t l;
        const uint8_t* p = (*it)->GetPrefix(&l);
        if (l == prefixlen && (l == 0 || std::memcmp(p, prefix, l) == 0))
            return it;
    }
    return privitems_.end();
}

int RTCPSDESInfo::SetPrivateValue(const uint8_t* prefix, size_t prefixlen, const uint8_t* value, size_t valuelen) {
    if (prefixlen > MaxItemLength)
        prefixlen = MaxItemLength;
    auto it = FindPrefix(prefix, prefixlen);
    if (it != privitems_.end())
        return (*it)->SetInfo(value, valuelen);
    if (privitems_.size() >= MaxPrivateItems)
        return ERR_RTP_SDES_MAXPRIVITEMS;
    SDESPrivateItem* item =
        RTPNew<SDESPrivateItem>(GetMemoryManager(), RTPMEM_TYPE_CLASS_SDESPRIVATEITEM, GetMemoryManager());
    if (!item)
        return ERR_RTP_OUTOFMEM;
    int status = item->SetPrefix(prefix, prefixlen);
    if (status == 0)
        status = item->SetInfo(value, valuelen);
    if (status < 0) {
        RTPDelete(item, GetMemoryManager());
        return status;
    }
    privitems_.push_front(item);
    return 0;
}

int RTCPSDESInfo::DeletePrivatePrefix(const uint8_t* prefix, size_t prefixlen) {
    if (prefixlen > MaxItemLength)
        prefixlen = MaxItemLength;
    auto it = FindPrefix(prefix, prefixlen);
    if (it == privitems_.end())
        return ERR_RTP_SDES_PREFIXNOTFOUND;
    SDESPrivateItem* item = *it;
    if (curitem_ != privitems_.end() && *curitem_ == item)
        ++curitem_;
    privitems_.erase(it);
    RTPDelete(item, GetMemoryManager());
    return 0;
}

bool RTCPSDESInfo::GetPrivateValue(const uint8_t* prefix, size_t prefixlen, uint8_t** value, size_t* valuelen) const {
    if (prefixlen > MaxItemLength)
        prefixlen = MaxItemLength;
    auto it = FindPrefix(prefix, prefixlen);
    if (it == privitems_.end())
        return false;
    *value = (*it)->GetInfo(valuelen);
    return true;
}

void RTCPSDESInfo::GotoFirstPrivateValue() { curitem_ = privitems_.begin(); }

bool RTCPSDESInfo::GetNextPrivateValue(uint8_t** prefix, size_t* prefixlen, uint8_t** value, size_t* valuelen) {
    if (curitem_ == privitems_.end())
        return false;
    *prefix = (*curitem_)->GetPrefix(prefixlen);
    *value = (*curitem_)->GetInfo(valuelen);
    ++curitem_;
    return true;
}

} // namespace qvrtp
