#pragma once
// SDES items of one source (own or remote): the seven standard items and the
// private (PRIV) items keyed by prefix. Each string holds at most 255 octets,
// the limit of an SDES item on the wire. One thread at a time.

#include "transport/rtp/RTPMemoryObject.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace qvrtp {

class RTCPSDESInfo : public RTPMemoryObject {
public:
    class SDESItem : public RTPMemoryObject {
    public:
        explicit SDESItem(RTPMemoryManager* mgr = nullptr) : RTPMemoryObject(mgr) {}
        ~SDESItem() override;
        SDESItem(const SDESItem&) = delete;
        SDESItem& operator=(const SDESItem&) = delete;

        // Copies at most the first 255 octets; length 0 leaves no string.
        int SetInfo(const uint8_t* s, size_t len) { return SetString(&str_, &length_, s, len); }
        // Null with length 0 when unset.
        uint8_t* GetInfo(size_t* len) const {
            *len = length_;
            return str_;
        }

    protected:
        int SetString(uint8_t** dest, size_t* destlen, const uint8_t* s, size_t len);

    private:
        uint8_t* str_ = nullptr;
        size_t length_ = 0;
    };

    // The item's own string is the value; the prefix is held beside it.
    class SDESPrivateItem : public SDESItem {
    public:
        explicit SDESPrivateItem(RTPMemoryManager* mgr = nullptr) : SDESItem(mgr) {}
        ~SDESPrivateItem() override;

        int SetPrefix(const uint8_t* s, size_t len) { return SetString(&prefix_, &prefixlen_, s, len); }
        uint8_t* GetPrefix(size_t* len) const {
            *len = prefixlen_;
            return prefix_;
        }

    private:
        uint8_t* prefix_ = nullptr;
        size_t prefixlen_ = 0;
    };

    static constexpr size_t MaxItemLength = 255;
    static constexpr size_t MaxPrivateItems = 256;

    explicit RTCPSDESInfo(RTPMemoryManager* mgr = nullptr);
    ~RTCPSDESInfo() override;
    RTCPSDESInfo(const RTCPSDESInfo&) = delete;
    RTCPSDESInfo& operator=(const RTCPSDESInfo&) = delete;

    // Deletes the private items; the seven standard items stay.
    void Clear();

    // Setters copy at most 255 octets (0 or ERR_RTP_OUTOFMEM); getters give
    // the held string (null when unset) and its length.
    int SetCNAME(const uint8_t* s, size_t l) { return items_[CNAME].SetInfo(s, l); }
    int SetName(const uint8_t* s, size_t l) { return items_[NAME].SetInfo(s, l); }
    int SetEMail(const uint8_t* s, size_t l) { return items_[EMAIL].SetInfo(s, l); }
    int SetPhone(const uint8_t* s, size_t l) { return items_[PHONE].SetInfo(s, l); }
    int SetLocation(const uint8_t* s, size_t l) { return items_[LOC].SetInfo(s, l); }
    int SetTool(const uint8_t* s, size_t l) { return items_[TOOL].SetInfo(s, l); }
    int SetNote(const uint8_t* s, size_t l) { return items_[NOTE].SetInfo(s, l); }
    uint8_t* GetCNAME(size_t* len) const { return items_[CNAME].GetInfo(len); }
    uint8_t* GetName(size_t* len) const { return items_[NAME].GetInfo(len); }
    uint8_t* GetEMail(size_t* len) const { return items_[EMAIL].GetInfo(len); }
    uint8_t* GetPhone(size_t* len) const { return items_[PHONE].GetInfo(len); }
    uint8_t* GetLocation(size_t* len) const { return items_[LOC].GetInfo(len); }
    uint8_t* GetTool(size_t* len) const { return items_[TOOL].GetInfo(len); }
    uint8_t* GetNote(size_t* len) const { return items_[NOTE].GetInfo(len); }

    // A held prefix gets the new value; else a new item goes to the front of
    // the list, or -56 when 256 prefixes are held. Prefix and value are cut
    // to 255 octets before anything is compared or stored.
    int SetPrivateValue(const uint8_t* prefix, size_t prefixlen, const uint8_t* value, size_t valuelen);
    // -57 when the prefix is not held.
    int DeletePrivatePrefix(const uint8_t* prefix, size_t prefixlen);
    bool GetPrivateValue(const uint8_t* prefix, size_t prefixlen, uint8_t** value, size_t* valuelen) const;
    // Walks the private items newest first.
    void GotoFirstPrivateValue();
    bool GetNextPrivateValue(uint8_t** prefix, size_t* prefixlen, uint8_t** value, size_t* valuelen);

private:
    enum ItemIndex { CNAME = 0, NAME, EMAIL, PHONE, LOC, TOOL, NOTE, NumItems };

    std::list<SDESPrivateItem*>::const_iterator FindPrefix(const uint8_t* prefix, size_t prefixlen) const;

    SDESItem items_[NumItems];
    std::list<SDESPrivateItem*> privitems_;
    std::list<SDESPrivateItem*>::iterator curitem_;
};

} // namespace qvrtp
