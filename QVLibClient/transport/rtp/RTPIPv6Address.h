/*
 * Holds an IPv6 host and port as a value that can be changed after construction, with comparison
 * and copying through the RTPAddress interface.
 */
#pragma once
// IPv6 address (16 octets in network order) and port (host byte order).

#include "transport/rtp/RTPAddress.h"

#include <cstdint>
#include <netinet/in.h>

namespace qvrtp {

// in6_addr has no scope id, so equal link-local addresses from two interfaces count as the same
// host.
class RTPIPv6Address : public RTPAddress {
public:
    RTPIPv6Address() : RTPAddress(AddressIPv6), ip_(), port_(0) {}
    RTPIPv6Address(const in6_addr& ip, uint16_t port) : RTPAddress(AddressIPv6), ip_(ip), port_(port) {}
    RTPIPv6Address(const uint8_t ip[16], uint16_t port);

    void SetIP(const in6_addr& ip) { ip_ = ip; }
    void SetIP(const uint8_t ip[16]);
    void SetPort(uint16_t port) { port_ = port; }
    in6_addr GetIP() const { return ip_; }
    // Writes 16 bytes, so the caller's array must have that much room.
    void GetIP(uint8_t ip[16]) const;
    uint16_t GetPort() const { return port_; }

    RTPAddress* CreateCopy(RTPMemoryManager* mgr) const override;
    bool IsSameAddress(const RTPAddress* addr) const override;
    bool IsFromSameHost(const RTPAddress* addr) const override;

private:
    in6_addr ip_;
    uint16_t port_;
};

} // namespace qvrtp
