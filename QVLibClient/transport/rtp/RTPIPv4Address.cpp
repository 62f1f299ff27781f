/*
 * Copies and compares IPv4 addresses; copies come from the given manager, and a null or IPv6
 * argument never matches.
 */
#include "transport/rtp/RTPIPv4Address.h"

namespace qvrtp {

RTPAddress* RTPIPv4Address::CreateCopy(RTPMemoryManager* mgr) const {
    return RTPNew<RTPIPv4Address>(mgr, RTPMEM_TYPE_CLASS_RTPADDRESS, ip_, port_);
}

bool RTPIPv4Address::IsSameAddress(const RTPAddress* addr) const {
    // The type test must come before the cast, which would otherwise read an IPv6 object as this
    // class.
    if (!addr || addr->GetAddressType() != AddressIPv4)
        return false;
    const auto* a = static_cast<const RTPIPv4Address*>(addr);
    return a->ip_ == ip_ && a->port_ == port_;
}

bool RTPIPv4Address::IsFromSameHost(const RTPAddress* addr) const {
    if (!addr || addr->GetAddressType() != AddressIPv4)
        return false;
    return static_cast<const RTPIPv4Address*>(addr)->ip_ == ip_;
}

} // namespace qvrtp
