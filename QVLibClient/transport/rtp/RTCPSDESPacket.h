#pragma once
// Source description (type 202): chunks of an SSRC and its items. Iterate
// with GotoFirstChunk/GotoNextChunk and, per chunk, GotoFirstItem/GotoNextItem.
// Known only when the chunks walk the packet exactly; only then do the
// iterators move, so reads never leave the packet.

#include "transport/rtp/RTCPPacket.h"

namespace qvrtp {

class RTCPSDESPacket : public RTCPPacket {
public:
    enum ItemType { None = 0, CNAME, NAME, EMAIL, PHONE, LOC, TOOL, NOTE, PRIV, Unknown };

    RTCPSDESPacket(uint8_t* data, size_t datalen);
    ~RTCPSDESPacket() override = default;

    int GetChunkCount() const;
    bool GotoFirstChunk();
    bool GotoNextChunk();
    uint32_t GetChunkSSRC() const;

    bool GotoFirstItem();
    bool GotoNextItem();
    ItemType GetItemType() const;
    size_t GetItemLength() const;
    // Null when the length is 0.
    uint8_t* GetItemData();

    // PRIV items: the first data octet is the prefix length.
    size_t GetPRIVPrefixLength() const;
    uint8_t* GetPRIVPrefixData();
    size_t GetPRIVValueLength() const;
    uint8_t* GetPRIVValueData();

private:
    // Bytes of a chunk from its start through the padding after its zero
    // type octet. Only called on a known-format packet.
    size_t ChunkSize(const uint8_t* chunk) const;
    bool PrivSplit(size_t* prefixlen, size_t* valuelen) const;

    uint8_t* currentchunk_ = nullptr;
    int curchunknum_ = 0;
    size_t itemoffset_ = 0;
};

} // namespace qvrtp
