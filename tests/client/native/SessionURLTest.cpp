// Session URL options: whole names of '&'-separated pairs after the scheme and
// command, raw values, the client's own decoding, and the strict port and
// frame-rate forms.
#include "client/native/NativeVN.h"
#include "client/native/SessionURL.h"

#include <gtest/gtest.h>

namespace {

using VorteluneConnection::NativeVN;
namespace su = VorteluneConnection::sessionurl;

struct OptionCase {
    const wchar_t* url;
    const wchar_t* name;
    const wchar_t* value;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    for (const wchar_t* w = c.url; *w; ++w)
        *os << static_cast<char>(*w < 128 ? *w : '?');
}

class URLOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(URLOption, ReadsTheWholeNamedPair) {
    const OptionCase& c = GetParam();
    EXPECT_EQ(NativeVN::GetURLOption(c.url, c.name), std::wstring(c.value))
        << "url '" << std::string(c.url, c.url + wcslen(c.url)) << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, URLOption,
                         ::testing::Values(
                             // The command is itself the first pair.
                             OptionCase{L"vortelune://server=1.2.3.4&port=7000", L"server", L"1.2.3.4"},
                             OptionCase{L"vortelune://server=1.2.3.4&port=7000", L"port", L"7000"},
                             // A bare command before "&" or "?" is no pair.
                             OptionCase{L"vortelune://noServer&frameRate=30", L"frameRate", L"30"},
                             OptionCase{L"vortelune://noServer&frameRate=30", L"noServer", L""},
                             OptionCase{L"vortelune://startGame?server=5.6.7.8&port=1", L"server", L"5.6.7.8"},
                             OptionCase{L"noServer&frameRate=12.5", L"frameRate", L"12.5"},
                             // Whole names only: a longer name ending in the same letters is
                             // another option, also when it comes first.
                             OptionCase{L"vortelune://xserver=evil&server=good", L"server", L"good"},
                             OptionCase{L"vortelune://xserver=evil&port=1", L"server", L""},
                             OptionCase{L"vortelune://payment?skuid=5&id=7", L"id", L"7"},
                             // "server=" inside another option's value is part of that value.
                             OptionCase{L"vortelune://noServer&json=a&server=1.1.1.1", L"server", L"1.1.1.1"},
                             OptionCase{L"vortelune://noServer&note=server=evil", L"server", L""},
                             OptionCase{L"vortelune://noServer&note=server=evil", L"note", L"server=evil"},
                             // Case-sensitive; the first of two wins; empty at the end is absent.
                             OptionCase{L"vortelune://server=a&Server=b", L"Server", L"b"},
                             OptionCase{L"vortelune://server=a&server=b", L"server", L"a"},
                             OptionCase{L"vortelune://port=1&server=", L"server", L""},
                             // Values stay percent-encoded; a "?" inside the first pair's value
                             // stays in it.
                             OptionCase{L"vortelune://server=a%20b&port=1", L"server", L"a%20b"},
                             OptionCase{L"vortelune://server=a?b&port=1", L"server", L"a?b"},
                             OptionCase{L"", L"server", L""}),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             std::string n;
                             for (const wchar_t* c = info.param.name; *c; ++c)
                                 n.push_back(isalnum(*c) ? static_cast<char>(*c) : '_');
                             return n + "_" + std::to_string(info.index);
                         });

TEST(URLOption, LongOptionIsDecimalOrZero) {
    EXPECT_EQ(NativeVN::GetLongURLOption(L"vortelune://resize?width=1280&height=720", L"height"), 720);
    EXPECT_EQ(NativeVN::GetLongURLOption(L"vortelune://resize?width=-3", L"width"), -3);
    EXPECT_EQ(NativeVN::GetLongURLOption(L"vortelune://resize?width=abc", L"width"), 0);
    EXPECT_EQ(NativeVN::GetLongURLOption(L"vortelune://resize?width=", L"width"), 0);
    EXPECT_EQ(NativeVN::GetLongURLOption(L"vortelune://resize?xwidth=5", L"width"), 0);
}

TEST(URLOption, PercentDecodingOnce) {
    EXPECT_EQ(su::PercentDecode(L"a%20b%2fc%2Fd"), L"a b/c/d");
    // Decoded once: an encoded percent stays an escape.
    EXPECT_EQ(su::PercentDecode(L"%2541"), L"%41");
    // Malformed escapes and '+' stay as they are.
    EXPECT_EQ(su::PercentDecode(L"100%"), L"100%");
    EXPECT_EQ(su::PercentDecode(L"%zz%4"), L"%zz%4");
    EXPECT_EQ(su::PercentDecode(L"a+b"), L"a+b");
    EXPECT_EQ(su::PercentDecode(L"%00").size(), 1u);
}

TEST(URLOption, PortIsDecimalOneTo65535WithNothingAfter) {
    struct Case {
        const wchar_t* text;
        bool ok;
        uint16_t port;
    };
    const Case cases[] = {{L"1", true, 1},       {L"65535", true, 65535}, {L"7000", true, 7000}, {L"0", false, 0},
                          {L"65536", false, 0},  {L"", false, 0},         {L"three", false, 0},  {L"80x", false, 0},
                          {L" 80", false, 0},    {L"+80", false, 0},      {L"-1", false, 0},     {L"0x50", false, 0},
                          {L"123456", false, 0}, {L"80 ", false, 0}};
    for (const Case& c : cases) {
        uint16_t port = 0;
        EXPECT_EQ(su::ParsePort(c.text, port), c.ok)
            << "port text '" << std::string(c.text, c.text + wcslen(c.text)) << "'";
        if (c.ok) {
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(URLOption, FrameRateIsAFiniteNumberFromZeroTo1000) {
    struct Case {
        const wchar_t* text;
        bool ok;
        float rate;
    };
    const Case cases[] = {{L"30", true, 30.0f},     {L"0", true, 0.0f},     {L"1000", true, 1000.0f},
                          {L"29.97", true, 29.97f}, {L"1e2", true, 100.0f}, {L"-0", true, 0.0f},
                          {L"1000.5", false, 0},    {L"-1", false, 0},      {L"abc", false, 0},
                          {L"inf", false, 0},       {L"nan", false, 0},     {L"1e39", false, 0},
                          {L"30fps", false, 0},     {L"0x10", false, 0},    {L"", false, 0},
                          {L"+30", false, 0},       {L".", false, 0},       {L"3,5", false, 0}};
    for (const Case& c : cases) {
        float rate = -7.0f;
        EXPECT_EQ(su::ParseFrameRate(c.text, rate), c.ok)
            << "frame rate '" << std::string(c.text, c.text + wcslen(c.text)) << "'";
        if (c.ok) {
            EXPECT_FLOAT_EQ(rate, c.rate);
        }
    }
}

} // namespace
