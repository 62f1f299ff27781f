// OSAGuid: text form, tolerant parser, ordering and new GUIDs, cross-checked
// with Python's uuid module (Debian's /usr/bin/python3).

#include "osa/OSAGuid.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string RunPython(const std::string& script) {
    std::string out;
    vltest::RunCommand(std::string(vltest::kSystemPython) + " -c '" + script + "'", &out);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

const std::string kSample = "00112233-4455-6677-8899-aabbccddeeff";

} // namespace

TEST(OSAGuid, ZeroGuidHasZeroTextAndIsInvalid) {
    OSAGuid g;
    EXPECT_FALSE(g.isValid());
    EXPECT_EQ(g.str(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(OSAGuid(std::string()), g);
}

TEST(OSAGuid, TextFormFollowsByteOrder) {
    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i * 0x11);
    OSAGuid g(bytes);
    EXPECT_EQ(g.str(), kSample);
    EXPECT_EQ(static_cast<std::string>(g), kSample);
    EXPECT_EQ(OSAGuid(bytes.data()), g);

    std::ostringstream out;
    out << std::hex << std::uppercase << std::showbase << g << ' ' << 255;
    EXPECT_EQ(out.str(), kSample + " 0XFF") << "stream flags must be kept";
}

TEST(OSAGuid, ParserCases) {
    const OSAGuid sample(kSample);
    ASSERT_TRUE(sample.isValid());
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"00112233-4455-6677-8899-aabbccddeeff", true},
        {"00112233-4455-6677-8899-AABBCCDDEEFF", true},
        {"00112233445566778899aabbccddeeff", true},
        {"--0011-2233445566778899aabbccddeeff--", true},
        {"0-0-1-1-2-2-3-3-4-4-5-5-6-6-7-7-8-8-9-9-a-a-b-b-c-c-d-d-e-e-f-f", true},
        {"00112233-4455-6677-8899-aabbccddeef", false}, // 31 digits
        {"00112233-4455-6677-8899-aabbccddeeff0", false}, // 33 digits
        {"{00112233-4455-6677-8899-aabbccddeeff}", false},
        {"00112233-4455-6677-8899-aabbccddeeff ", false},
        {" 00112233-4455-6677-8899-aabbccddeeff", false},
        {"00112233-4455-6677-8899-aabbccddeefg", false},
        {"g0112233-4455-6677-8899-aabbccddeeff", false},
        {"-", false},
    };
    for (const Case& c : cases) {
        OSAGuid g{std::string(c.text)};
        if (c.valid)
            EXPECT_EQ(g.str(), sample.str()) << "text: " << c.text;
        else
            EXPECT_EQ(g.str(), OSAGuid().str()) << "text: " << c.text;
    }
}

TEST(OSAGuid, OrderingCopyAndSwap) {
    OSAGuid low("00000000-0000-0000-0000-000000000001");
    OSAGuid high("ff000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < OSAGuid(low));
    // Unsigned bytes: 0x80 sorts after 0x7f.
    EXPECT_TRUE(OSAGuid("7f000000000000000000000000000000") < OSAGuid("80000000000000000000000000000000"));

    OSAGuid a = low, b = high;
    a.swap(b);
    EXPECT_EQ(a, high);
    EXPECT_EQ(b, low);
    a.zeroify();
    EXPECT_FALSE(a.isValid());
    EXPECT_NE(a, b);
}

TEST(OSAGuid, HexHelpers) {
    EXPECT_EQ(hexDigitToChar('7'), 7);
    EXPECT_EQ(hexDigitToChar('b'), 11);
    EXPECT_EQ(hexDigitToChar('B'), 11);
    EXPECT_EQ(hexDigitToChar('g'), 0);
    EXPECT_TRUE(isValidHexChar('F'));
    EXPECT_FALSE(isValidHexChar('-'));
    EXPECT_EQ(hexPairToChar('a', 'F'), 0xaf);
}

TEST(OSAGuid, NewGuidsAreValidDistinctRandomUuids) {
    std::set<OSAGuid> seen;
    for (int i = 0; i < 200; ++i) {
        OSAGuid g = newGuid();
        ASSERT_TRUE(g.isValid());
        EXPECT_EQ(g.bytes()[6] >> 4, 4) << g.str();
        EXPECT_EQ(g.bytes()[8] & 0xc0, 0x80) << g.str();
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(OSAGuid, AgreesWithPythonUuid) {
    // Python makes UUIDs and prints them in three forms with their bytes;
    // each form must parse to exactly those bytes.
    const std::string out = RunPython("import uuid\n"
                                      "for i in range(20):\n"
                                      "    u = uuid.uuid4()\n"
                                      "    print(str(u), u.hex, str(u).upper(), u.bytes.hex())\n");
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 20u) << "python3 output: " << out;
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string text, hex, upper, bytesHex;
        in >> text >> hex >> upper >> bytesHex;
        OSAGuid fromText(text), fromHex(hex), fromUpper(upper);
        std::string ours;
        for (int i = 0; i < 16; ++i) {
            char b[3];
            std::snprintf(b, sizeof(b), "%02x", fromText.bytes()[i]);
            ours += b;
        }
        EXPECT_EQ(ours, bytesHex) << "parsing " << text;
        EXPECT_EQ(fromText.str(), text);
        EXPECT_EQ(fromHex, fromText) << hex;
        EXPECT_EQ(fromUpper, fromText) << upper;
    }

    // And the other way: Python reads our new GUIDs as the same version 4 UUIDs.
    std::string script = "import uuid\nfor s in [";
    std::vector<OSAGuid> ours;
    for (int i = 0; i < 10; ++i) {
        ours.push_back(newGuid());
        script += "\"" + ours.back().str() + "\",";
    }
    script += "]:\n    u = uuid.UUID(s)\n    print(str(u), u.version, u.variant == uuid.RFC_4122)\n";
    const auto back = Lines(RunPython(script));
    ASSERT_EQ(back.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(back[i], ours[i].str() + " 4 True");
}
