/*
 * Supplies the fixed version value and formats the numbers held by an instance as dotted text.
 */
#include "transport/rtp/RTPLibraryVersion.h"

#include <cstdio>

namespace qvrtp {

RTPLibraryVersion RTPLibraryVersion::GetVersion() { return RTPLibraryVersion(3, 9, 1); }

std::string RTPLibraryVersion::GetVersionString() const {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d.%d.%d", major_, minor_, debug_);
    return buf;
}

} // namespace qvrtp
