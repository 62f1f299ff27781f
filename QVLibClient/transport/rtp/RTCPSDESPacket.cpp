#include "transport/rtp/RTCPSDESPacket.h"

#include "transport/rtp/RTPByteOrder.h"

namespace qvrtp {

RTCPSDESPacket::RTCPSDESPacket(uint8_t* data, size_t datalen) : RTCPPacket(SDES, data, datalen) {
    size_t len;
    if (!LengthWithoutPadding(&len))
        return;
    const int count = Count();
    if (count == 0) {
        knownformat_ = len == 4;
        return;
    }
    size_t off = 4;
    int chunks = 0;
    while (chunks < count) {
        const size_t chunkstart = off;
        if (len - off < 8)
            return;
        off += 4;
        // Items until the zero type octet; each header and its data must fit.
        for (;;) {
            if (off >= len)
                return;
            if (data_[off] == 0) {
                off++;
                break;
            }
            if (len - off < 2)
                return;
            size_t itemlen = data_[off + 1];
            if (len - off - 2 < itemlen)
                return;
            off += 2 + itemlen;
        }
        const size_t used = off - chunkstart;
        const size_t pad = (4 - (used & 3)) & 3;
        if (len - off < pad)
            return;
        off += pad;
        chunks++;
        if (off == len)
            break;
    }
    knownformat_ = chunks == count && off == len;
}

int RTCPSDESPacket::GetChunkCount() const { return knownformat_ ? Count() : 0; }

size_t RTCPSDESPacket::ChunkSize(const uint8_t* chunk) const {
    size_t off = 4;
    while (chunk[off] != 0)
        off += 2 + chunk[off + 1];
    off++;
    return (off + 3) & ~size_t(3);
}

bool RTCPSDESPacket::GotoFirstChunk() {
    if (!knownformat_ || Count() == 0) {
        currentchunk_ = nullptr;
        return false;
    }
    currentchunk_ = data_ + 4;
    curchunknum_ = 1;
    itemoffset_ = 4;
    return true;
}

bool RTCPSDESPacket::GotoNextChunk() {
    if (!knownformat_ || !currentchunk_ || curchunknum_ == Count())
        return false;
    currentchunk_ += ChunkSize(currentchunk_);
    curchunknum_++;
    itemoffset_ = 4;
    return true;
}

uint32_t RTCPSDESPacket::GetChunkSSRC() const {
    if (!knownformat_ || !currentchunk_)
        return 0;
    return RTPRead32(currentchunk_);
}

bool RTCPSDESPacket::GotoFirstItem() {
    if (!knownformat_ || !currentchunk_)
        return false;
    itemoffset_ = 4;
    return currentchunk_[itemoffset_] != 0;
}

bool RTCPSDESPacket::GotoNextItem() {
    if (!knownformat_ || !currentchunk_ || currentchunk_[itemoffset_] == 0)
        return false;
    size_t next = itemoffset_ + 2 + currentchunk_[itemoffset_ + 1];
    if (currentchunk_[next] == 0)
        return false;
    itemoffset_ = next;
    return true;
}

RTCPSDESPacket::ItemType RTCPSDESPacket::GetItemType() const {
    if (!knownformat_ || !currentchunk_)
        return None;
    uint8_t t = currentchunk_[itemoffset_];
    if (t == 0)
        return None;
    if (t <= 8)
        return static_cast<ItemType>(t);
    return Unknown;
}

size_t RTCPSDESPacket::GetItemLength() const {
    if (!knownformat_ || !currentchunk_ || currentchunk_[itemoffset_] == 0)
        return 0;
    return currentchunk_[itemoffset_ + 1];
}

uint8_t* RTCPSDESPacket::GetItemData() {
    if (GetItemLength() == 0)
        return nullptr;
    return currentchunk_ + itemoffset_ + 2;
}

bool RTCPSDESPacket::PrivSplit(size_t* prefixlen, size_t* valuelen) const {
    *prefixlen = 0;
    *valuelen = 0;
    if (GetItemType() != PRIV)
        return false;
    size_t l = GetItemLength();
    if (l == 0)
        return false;
    size_t p = currentchunk_[itemoffset_ + 2];
    if (p > l - 1)
        return false;
    *prefixlen = p;
    *valuelen = l - 1 - p;
    return true;
}

size_t RTCPSDESPacket::GetPRIVPrefixLength() const {
    size_t p, v;
    PrivSplit(&p, &v);
    return p;
}

uint8_t* RTCPSDESPacket::GetPRIVPrefixData() {
    size_t p, v;
    if (!PrivSplit(&p, &v) || p == 0)
        return nullptr;
    return currentchunk_ + itemoffset_ + 3;
}

size_t RTCPSDESPacket::GetPRIVValueLength() const {
    size_t p, v;
    PrivSplit(&p, &v);
    return v;
}

uint8_t* RTCPSDESPacket::GetPRIVValueData() {
    size_t p, v;
    if (!PrivSplit(&p, &v) || v == 0)
        return nullptr;
    return currentchunk_ + itemoffset_ + 3 + p;
}

} // namespace qvrtp
