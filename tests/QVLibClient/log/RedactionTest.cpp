// The one rule for outside text in log lines: parameter names without their
// values, URLs without user information, query or fragment, the shared list
// of secret-looking names, and control characters as escapes.
#include "log/QVLogRedaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A word counts at any position in the name: "metricsSAS" is hit by its tail, "x-Authorization"
// behind a dash. The second group guards the other side, since too broad a match would hide
// harmless names. The empty name answers false.
TEST(LogRedaction, SecretLookingNamesMatchAsPartsInAnyCase) {
    struct Case {
        const char* name;
        bool secret;
    };
    const Case cases[] = {
        // Each word, alone and in compounds.
        {"apiKey", true},       {"pwd", true},          {"jwt", true},         {"refreshKey", true},
        {"refresh_token", true}, {"id_token", true},    {"sessionToken", true}, {"code", true},
        {"AUTHcode", true},     {"sig", true},          {"credential", true},  {"userCredentials", true},
        {"pass", true},         {"passcode", true},     {"Password", true},    {"clientSecret", true},
        {"metricsSAS", true},   {"x-Authorization", true},
        // Names without any of them.
        {"noInputTimeout", false}, {"viewMode", false}, {"userId", false},     {"LiveLoggingURL", false},
        {"", false},            {"server", false},      {"region", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVLogIsSecretName(c.name), c.secret) << "name '" << c.name << "'";
}

// Two cuts are tested: everything from the first '?' or '#' on, and the part before '@' inside the
// host section. With two '@' the last one counts, so "a@b@h" leaves "h". An '@' in the path stays,
// as does the one in "mailto:", which has no "//" before it.
TEST(LogRedaction, URLsLoseUserInformationQueryAndFragment) {
    struct Case {
        const char* url;
        const char* logged;
    };
    const Case cases[] = {
        {"https://h/p", "https://h/p"},
        {"https://h/p?db=a&precision=s", "https://h/p"},
        {"http://h:8086/write?u=me&p=pw&db=client_stats", "http://h:8086/write"},
        {"https://h/x?sig=abc&se=1#frag", "https://h/x"},
        {"https://h/x#access_token=abc", "https://h/x"},
        {"https://user:pw@h:8443/x", "https://h:8443/x"},
        {"https://user@h", "https://h"},
        {"https://a@b@h/x", "https://h/x"},
        {"https://h/a@b", "https://h/a@b"},
        {"https://h\\@evil/x", "https://h\\@evil/x"}, // the backslash ends the host
        {"mailto:a@example.com?subject=code", "mailto:a@example.com"},
        {"not a url ? at all", "not a url "},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVLogRedactURL(c.url), c.logged) << "url '" << c.url << "'";
}

TEST(LogRedaction, CommandsAndSessionURLsAreLoggedByTheirNames) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"vortelune://server=1.2.3.4&port=9&sig=s&credential=c&pwd=p&pass=q",
         "vortelune://server?{port, sig, credential, pwd, pass}"},
        {"vortelune://setStoredValue?name=apiKey&value=k3y", "vortelune://setStoredValue?{name, value}"},
        {"noServer&frameRate=30", "noServer?{frameRate}"},
        {"server=1.2.3.4&port=9", "server?{port}"},
        {"vortelune://endgame", "vortelune://endgame"},
        {"vortelune://x?a=1?b=2&c", "vortelune://x?{a, c}"},
        {"vortelune://bad\x01name?x'=1", "vortelune://bad?name?{x?}"},
        // A "://" inside a value is no scheme.
        {"server=1&url=https://h/?t=1", "server?{url}"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVLogParameterNames(c.text), c.logged) << "text '" << c.text << "'";

    // Thirty names plus one of 60 letters make 31. The list stops after 24, p0 to p23, and the
    // other 7 are only counted.
    std::string many = "vortelune://x?";
    for (int i = 0; i < 30; ++i)
        many += "p" + std::to_string(i) + "=v&";
    const std::string logged = QVLogParameterNames(many + std::string(60, 'n') + "=v");
    EXPECT_NE(logged.find("p23, +7}"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("=v"), std::string::npos) << logged;
    // A single name is cut too: of 50 letters the first 40 stay, and three dots mark the cut.
    EXPECT_EQ(QVLogParameterNames("vortelune://x?" + std::string(50, 'n') + "=v"),
              "vortelune://x?{" + std::string(40, 'n') + "...}");
}

TEST(LogRedaction, ControlCharactersBecomeEscapesWithinTheLimit) {
    EXPECT_EQ(QVLogEscapeControls("plain text\t\xc3\xa9", 100), "plain text\t\xc3\xa9");
    // The bytes c2 9b are one control character, U+009B, in UTF-8, so they become a single escape.
    EXPECT_EQ(QVLogEscapeControls("a\nb\rc\x1b[0m\x7f\xc2\x9b", 100), "a\\nb\\rc\\x1b[0m\\x7f\\u009b");
    EXPECT_EQ(QVLogEscapeControls("\xc2\xa0 stays", 100), "\xc2\xa0 stays") << "U+00A0 is no control";
    // The limit counts bytes written: "ab" takes 2 and the escape needs 2 more, 4 against 3. The
    // output ends there, though 'c' alone would still fit.
    EXPECT_EQ(QVLogEscapeControls("ab\ncd", 3), "ab") << "the escape of the line feed would not fit";
    EXPECT_EQ(QVLogEscapeControls("abcdef", 3), "abc");
}

} // namespace
