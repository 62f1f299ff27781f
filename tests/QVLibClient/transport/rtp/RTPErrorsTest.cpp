/*
 * Pins the mapping from error codes to message texts, and the numeric values of some named
 * constants. A table of hand-picked codes fixes exact wording, then a sweep over the whole range
 * checks that no code lacks a text, and a last test ties names to numbers. Renumbering a constant
 * or correcting the spelling of a listed text makes these tests fail.
 */
#include "transport/rtp/RTPErrors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using qvrtp::RTPGetErrorString;

namespace {

// One code with the exact text expected for it. The rows include the edges: 0 and a positive code
// both mean no error, -182 is the first code past the known range, and the smallest int is written
// as -2147483647 - 1 because 2147483648 does not fit an int literal.
struct ErrorCase {
    int code;
    const char* text;
};

// Texts copied from the library's published table, misspellings included.
const ErrorCase kErrorCases[] = {
    {0, "No error"},
    {1, "No error"},
    {-1, "Out of memory"},
    {-2, "No thread support was compiled in"},
    {-4, "Element already exists in hash table"},
    {-6, "Function returned an illegal hash index"},
    {-8, "Function returned an illegal hash index"},
    {-22, "Tried to create an RTP packet which whould exceed the specified maximum packet size"},
    {-25, "Invalid RTP packet format"},
    {-30, "Invalid RTCP compound packet format"},
    {-35, "The specified buffer size for the RTCP comound packet is too small"},
    {-49, "Speficied an illegal timestamp unit for the the RTCP packet builder"},
    {-69, "The hostname is larger than the specified buffer size"},
    {-70, "The transmitter was already created"},
    {-71, "The transmitter was already initialize"},
    {-85, "The function called doens't match the current receive mode"},
    {-97, "The maximum packet size is too big for this transmitter"},
    {-98, "The transmitter was already created"},
    {-125, "The maximum packet size is too big for this transmitter"},
    {-126, "An invalid probation type was specified"},
    {-127, "A user-defined transmitter was requested but the supplied transmitter component is NULL"},
    {-128, "The transmitter was already created"},
    {-155, "The maximum packet size is too big for this transmitter"},
    {-159, "The WaitForIncomingData is not implemented in the Gst transmitter"},
    {-160, "Unable to open /dev/urandom for reading"},
    {-161, "The device /dev/urandom was already opened"},
    {-167, "The external transmitter was unable to create it's internal abort descriptors"},
    {-181, "The specified data size exceeds the maximum amount that has been set"},
    {-182, "Unknown error code(-182)"},
    {-200, "Unknown error code(-200)"},
    {-2147483647 - 1, "Unknown error code(-2147483648)"},
};

TEST(RTPErrorStrings, KnownAndUnknownCodes) {
    for (const ErrorCase& c : kErrorCases)
        EXPECT_EQ(RTPGetErrorString(c.code), c.text) << "code " << c.code;
}

TEST(RTPErrorStrings, EveryCodeFromMinusOneToMinus181HasATextAndTheTransmitterBlocksRepeat) {
    // Looks only for the fallback text, so a gap in the numbering shows up even for codes that
    // have no row in the table above.
    for (int code = -1; code >= -181; code--) {
        std::string t = RTPGetErrorString(code);
        EXPECT_EQ(t.find("Unknown error code"), std::string::npos) << "code " << code << " gave " << t;
    }
    // The blocks hold 28 codes each: -70 to -97, -98 to -125 and -128 to -155. The third starts 30
    // after the second and not 28, because -126 and -127 lie between them with texts of their own.
    for (int i = 0; i < 28; i++) {
        EXPECT_EQ(RTPGetErrorString(-98 - i), RTPGetErrorString(-70 - i)) << "IPv6 block offset " << i;
        EXPECT_EQ(RTPGetErrorString(-128 - i), RTPGetErrorString(-70 - i)) << "third block offset " << i;
    }
}

TEST(RTPErrorStrings, NamedConstantsMatchTheirCodes) {
    EXPECT_EQ(qvrtp::ERR_RTP_PACKET_INVALIDPACKET, -25);
    EXPECT_EQ(qvrtp::ERR_RTP_RTCPCOMPOUND_INVALIDPACKET, -30);
    EXPECT_EQ(qvrtp::ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL, -69);
    EXPECT_EQ(qvrtp::ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG, -97);
    EXPECT_EQ(qvrtp::ERR_RTP_UDPV6TRANS_ALREADYCREATED, -98);
    EXPECT_EQ(qvrtp::ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG, -125);
    EXPECT_EQ(qvrtp::ERR_RTP_EXTERNALTRANS_SPECIFIEDSIZETOOBIG, -181);
}

} // namespace
