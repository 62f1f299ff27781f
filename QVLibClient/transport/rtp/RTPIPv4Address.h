#pragma once
// IPv4 address and port, both in host byte order.

#include "transport/rtp/RTPAddress.h"

#include <cstdint>

namespace qvrtp {

class RTPIPv4Address : public RTPAddress {
public:
    explicit RTPIPv4Address(uint32_t ip = 0, uint16_t port = 0) : RTPAddress(AddressIPv4), ip_(ip), port_(port) {}
    // Four octets as written in dotted form, most significant first.
    RTPIPv4Address(const uint8_t ip[4], uint16_t port)
        : RTPAddress(AddressIPv4),
          ip_((uint32_t(ip[0]) << 24) | (uint32_t(ip[1]) << 16) | (uint32_t(ip[2]) << 8) | uint32_t(ip[3])),
          port_(port) {}

    void SetIP(uint32_t ip) { ip_ = ip; }
    void SetPort(uint16_t port) { port_ = port; }
    uint32_t GetIP() const { return ip_; }
    uint16_t GetPort() const { return port_; }

    RTPAddress* CreateCopy(RTPMemoryManager* mgr) const override;
    bool IsSameAddress(const RTPAddress* addr) const override;
    bool IsFromSameHost(const RTPAddress* addr) const override;

private:
    uint32_t ip_;
    uint16_t port_;
};

} // namespace qvrtp
