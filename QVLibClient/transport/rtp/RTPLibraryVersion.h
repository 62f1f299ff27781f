/*
 * Holds three version numbers that have no setters; the private constructor leaves GetVersion as
 * the source of new values, and the getters and the string form read the same fields.
 */
#pragma once
// Version record of the RTP library.

#include <string>

namespace qvrtp {

class RTPLibraryVersion {
public:
    static RTPLibraryVersion GetVersion();
    int GetMajorNumber() const { return major_; }
    int GetMinorNumber() const { return minor_; }
    int GetDebugNumber() const { return debug_; }
    // "major.minor.debug", e.g. "3.9.1".
    std::string GetVersionString() const;

private:
    RTPLibraryVersion(int major, int minor, int debug) : major_(major), minor_(minor), debug_(debug) {}
    int major_;
    int minor_;
    int debug_;
};

} // namespace qvrtp
