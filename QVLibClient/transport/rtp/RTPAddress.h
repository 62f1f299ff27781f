#pragma once
// Abstract network address of the RTP library (the sender of a datagram, a
// destination, an accept/ignore entry).

#include "transport/rtp/RTPMemoryManager.h"

namespace qvrtp {

class RTPAddress {
public:
    enum AddressType { AddressIPv4 = 0, AddressIPv6 = 1 };

    AddressType GetAddressType() const { return addresstype_; }

    // New copy allocated through the manager (may be null); the caller owns
    // it and frees it with RTPDelete and the same manager.
    virtual RTPAddress* CreateCopy(RTPMemoryManager* mgr) const = 0;
    // Same type, same host and same port.
    virtual bool IsSameAddress(const RTPAddress* addr) const = 0;
    // Same type and same host, whatever the port.
    virtual bool IsFromSameHost(const RTPAddress* addr) const = 0;
    virtual ~RTPAddress() = default;

protected:
    explicit RTPAddress(AddressType type) : addresstype_(type) {}

private:
    const AddressType addresstype_;
};

} // namespace qvrtp
