/*
 * Copies and compares IPv6 addresses, moving raw octets in and out by memcpy with no byte
 * swapping.
 */
#include "transport/rtp/RTPIPv6Address.h"

#include <cstring>

namespace qvrtp {

RTPIPv6Address::RTPIPv6Address(const uint8_t ip[16], uint16_t port) : RTPAddress(AddressIPv6), ip_(), port_(port) {
    SetIP(ip);
}

// The array size in the parameter is not enforced by the language: the caller must supply 16
// readable bytes.
void RTPIPv6Address::SetIP(const uint8_t ip[16]) { std::memcpy(ip_.s6_addr, ip, 16); }

void RTPIPv6Address::GetIP(uint8_t ip[16]) const { std::memcpy(ip, ip_.s6_addr, 16); }

RTPAddress* RTPIPv6Address::CreateCopy(RTPMemoryManager* mgr) const {
    return RTPNew<RTPIPv6Address>(mgr, RTPMEM_TYPE_CLASS_RTPADDRESS, ip_, port_);
}

bool RTPIPv6Address::IsSameAddress(const RTPAddress* addr) const {
    if (!addr || addr->GetAddressType() != AddressIPv6)
        return false;
    const auto* a = static_cast<const RTPIPv6Address*>(addr);
    // The cheap port test runs first; the octets are compared only when the ports agree.
    return a->port_ == port_ && std::memcmp(a->ip_.s6_addr, ip_.s6_addr, 16) == 0;
}

bool RTPIPv6Address::IsFromSameHost(const RTPAddress* addr) const {
    if (!addr || addr->GetAddressType() != AddressIPv6)
        return false;
    return std::memcmp(static_cast<const RTPIPv6Address*>(addr)->ip_.s6_addr, ip_.s6_addr, 16) == 0;
}

} // namespace qvrtp
