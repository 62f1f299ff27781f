// XML property lists, read from and written for python3's plistlib, and the
// conversions the engine relies on (what survives a round trip, what is
// refused).
#include "LinuxFileUtils.h"

#include "kite/platform/linux/PropertyListXml.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace fs = std::filesystem;
using kite2d::FileUtils;
using kite2d::Value;
using kite2d::ValueMap;
using kite2d::ValueMapIntKey;
using kite2d::ValueVector;
using kitetest::LinuxFileUtils;
using Type = kite2d::Value::Type;

namespace {

// Runs the plistlib script as a child process and returns what it printed. Because of 2>&1 the
// text also holds error output, so a comparison with "ok\n" fails on a stray warning too. The
// arguments go to the shell unquoted, so a path with a space would split in two. The check is
// EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; after a failure the caller goes on with whatever was printed.
std::string oracle(const std::string& mode, const std::string& fixture, const std::string& path) {
    std::string out;
    const std::string command =
        std::string(vltest::kSystemPython) + " " VL_PLIST_ORACLE " " + mode + " " + fixture + " " + path + " 2>&1";
    EXPECT_TRUE(vltest::RunCommand(command, &out)) << command << "\n" << out;
    return out;
}

// Reads in binary so that carriage returns and other bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses from memory with a fresh instance for each call, so no state passes between documents.
// Refused input comes back as an empty map, the same result as an empty dictionary, so tests need
// a good document as a control.
ValueMap parseMap(const std::string& xml) {
    LinuxFileUtils fu;
    return fu.getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
}

// The first line, with its newline, is exactly 39 characters long.
// DocumentTypeDeclarationsExpandNothing cuts it off with substr(39), so a change to this
// declaration must change that number too.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Kind and value together, so a failure names both.
::testing::AssertionResult holds(const ValueMap& map, const std::string& key, const Value& expected) {
    auto it = map.find(key);
    if (it == map.end()) {
        return ::testing::AssertionFailure() << "no key \"" << key << "\"";
    }
    // The comparison covers the type as well as the value, so an INTEGER 7 does not pass for a
    // BYTE 7. The round-trip tests depend on this to notice a changed number kind.
    if (it->second != expected) {
        return ::testing::AssertionFailure()
               << "\"" << key << "\" is type " << static_cast<int>(it->second.getType()) << " "
               << it->second.getDescription() << ", expected type " << static_cast<int>(expected.getType()) << " "
               << expected.getDescription();
    }
    return ::testing::AssertionSuccess();
}

// Drops the process-wide FileUtils before and after each test, so that neither an instance left by
// an earlier test nor one created here is carried over. Each test also gets its own temporary
// folder.
class PropertyList : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::destroyInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }
    vltest::TempDir tmp{"kite-plist"};
};

TEST_F(PropertyList, ReadsWhatPlistlibWrites) {
    const std::string path = tmp.File("rich.plist");
    oracle("write", "rich", path);
    LinuxFileUtils fu;
    const ValueMap map = fu.getValueMapFromFile(path);
    // One key for each of the 18 checks below. The count catches extra keys, which the single
    // look-ups would not notice, and it includes the date and data entries, which keep their key
    // but hold an empty Value.
    ASSERT_EQ(map.size(), 18u) << "keys read: " << Value(map).getDescription();

    // The escapes are UTF-8 for an accented e and two Japanese characters; the angle brackets and
    // ampersand can only arrive if the parser decodes XML escapes.
    EXPECT_TRUE(holds(map, "text", Value("h\xc3\xa9llo <&> \xe6\x97\xa5\xe6\x9c\xac")));
    EXPECT_TRUE(holds(map, "spaces", Value("   "))) << "white space alone is text too";
    EXPECT_TRUE(holds(map, "newline", Value("a\nb")));
    EXPECT_TRUE(holds(map, "empty", Value("")));
    EXPECT_TRUE(holds(map, "int", Value(42)));
    EXPECT_TRUE(holds(map, "negative", Value(-7)));
    EXPECT_TRUE(holds(map, "big", Value(5))) << "2^40 + 5 keeps its low 32 bits, as intValue does";
    // With the same cut to 32 bits, -1 means that the low bits are all ones, and the 0 expected
    // for "lowest" that they are all zero.
    EXPECT_TRUE(holds(map, "huge", Value(-1)));
    EXPECT_TRUE(holds(map, "lowest", Value(0)));
    EXPECT_TRUE(holds(map, "half", Value(0.5)));
    // This is the smallest positive double; a detour through float or a parser that flushes tiny
    // values would turn it into 0.
    EXPECT_TRUE(holds(map, "tiny", Value(5e-324)));
    EXPECT_TRUE(holds(map, "yes", Value(true)));
    EXPECT_TRUE(holds(map, "no", Value(false)));
    EXPECT_TRUE(holds(map, "date", Value())) << "dates have no Value kind";
    EXPECT_TRUE(holds(map, "blob", Value())) << "data blocks have no Value kind";
    EXPECT_TRUE(holds(map, "emptylist", Value(ValueVector{})));
    EXPECT_TRUE(holds(map, "nested", Value(ValueMap{{"inner", Value(ValueMap{})}})));
    const ValueVector list{Value(1), Value("two"), Value(ValueMap{{"k", Value(ValueVector{Value(3.25)})}})};
    EXPECT_TRUE(holds(map, "list", Value(list))) << "MAP inside VECTOR inside MAP";
}

TEST_F(PropertyList, TopLevelArrayIsAListNotAMap) {
    const std::string path = tmp.File("array.plist");
    oracle("write", "array", path);
    // The folder becomes the resource directory, so the bare file names below resolve inside it;
    // the first read still uses the absolute path.
    LinuxFileUtils fu(tmp.Path());
    // A root of the wrong kind gives an empty container rather than a partial result, and so does
    // a file that does not exist.
    EXPECT_TRUE(fu.getValueMapFromFile(path).empty());
    const ValueVector list = fu.getValueVectorFromFile("array.plist");
    const ValueVector expected{Value(1), Value("two"), Value(ValueVector{Value(3.5)})};
    EXPECT_EQ(Value(list), Value(expected)) << Value(list).getDescription();

    // And a dictionary is not a list.
    oracle("write", "rich", tmp.File("rich.plist"));
    EXPECT_TRUE(fu.getValueVectorFromFile("rich.plist").empty());
    EXPECT_TRUE(fu.getValueVectorFromFile("missing.plist").empty());
    EXPECT_TRUE(fu.getValueMapFromFile("missing.plist").empty());
}

TEST_F(PropertyList, WhatWeWritePlistlibReadsBack) {
    // The values are picked for what XML or number formatting could spoil: markup characters,
    // carriage returns that parsers normalise to line feeds, blank strings, a four-byte UTF-8
    // character, an unsigned value above the int range, infinity and an empty key.
    ValueMap map{
        {"string", Value("a <b> & c")},
        {"cr", Value("a\rb\r\n")},
        {"spaces", Value("  ")},
        {"unicode", Value("\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80")},
        {"int", Value(-5)},
        {"byte", Value(static_cast<unsigned char>(7))},
        {"unsigned", Value(4000000000u)},
        {"float", Value(0.1f)},
        {"double", Value(0.1)},
        {"inf", Value(std::numeric_limits<double>::infinity())},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"vector", Value(ValueVector{Value(1), Value(ValueMap{{"deep", Value(ValueVector{Value(true), Value("x")})}}),
                                     Value(ValueVector{})})},
        {"map", Value(ValueMap{{"", Value("empty key")}, {"k", Value(ValueMap{})}})},
    };
    LinuxFileUtils fu;
    const std::string path = tmp.File("written.plist");
    ASSERT_TRUE(fu.writeValueMapToFile(map, path));
    EXPECT_EQ(oracle("check", "written", path), "ok\n") << slurp(path);

    const ValueVector list{Value("first"), Value(2), Value(2.5f), Value(ValueMap{{"m", Value(false)}})};
    const std::string listPath = tmp.File("list.plist");
    ASSERT_TRUE(fu.writeValueVectorToFile(list, listPath));
    EXPECT_EQ(oracle("check", "written_vector", listPath), "ok\n") << slurp(listPath);

    // The file is laid out as the platform's own: declaration, doctype.
    const std::string text = slurp(listPath);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; a declaration further down would give npos.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u) << text;
}

TEST_F(PropertyList, RoundTripChangesOnlyTheNumberKinds) {
    const ValueMap written{
        {"float", Value(0.5f)},
        {"byte", Value(static_cast<unsigned char>(7))},
        {"bool", Value(true)},
        {"unsigned", Value(4000000000u)},
        {"cr", Value("x\ry")},
        {"nan", Value(std::nan(""))},
        {"text", Value(" lead and trail ")},
        {"deep", Value(ValueMap{{"v", Value(ValueVector{Value(ValueMap{{"w", Value(-1)}})})}})},
    };
    LinuxFileUtils fu;
    const std::string path = tmp.File("round.plist");
    ASSERT_TRUE(fu.writeToFile(written, path));
    const ValueMap read = fu.getValueMapFromFile(path);
    EXPECT_TRUE(holds(read, "float", Value(0.5))) << "FLOAT comes back as DOUBLE";
    EXPECT_TRUE(holds(read, "byte", Value(7))) << "BYTE comes back as INTEGER";
    EXPECT_TRUE(holds(read, "bool", Value(true)));
    // The number returns as an INTEGER with the same 32 bits: 4000000000 - 4294967296 =
    // -294967296.
    EXPECT_TRUE(holds(read, "unsigned", Value(static_cast<int>(4000000000u))));
    EXPECT_TRUE(holds(read, "cr", Value("x\ry"))) << "a carriage return survives";
    EXPECT_TRUE(holds(read, "text", Value(" lead and trail ")));
    EXPECT_TRUE(holds(read, "deep", written.at("deep")));
    // NaN compares unequal even to itself, so holds() cannot check it. The count is asserted first
    // because at() throws on an absent key.
    ASSERT_EQ(read.count("nan"), 1u);
    EXPECT_TRUE(std::isnan(read.at("nan").asDouble()));
}

TEST_F(PropertyList, NoneEntriesAreDroppedFromTheCallersMap) {
    ValueMap map{
        {"keep", Value(1)},
        {"k", Value()},
        {"inner", Value(ValueMap{{"gone", Value()}, {"stays", Value("s")}})},
        {"list", Value(ValueVector{Value(), Value(2), Value()})},
    };
    LinuxFileUtils fu;
    const std::string path = tmp.File("compact.plist");
    ASSERT_TRUE(fu.writeValueMapToFile(map, path));
    EXPECT_EQ(map.count("k"), 0u) << "the caller's map loses its NONE entries";
    EXPECT_EQ(map.at("inner").asValueMap().count("gone"), 0u);
    // Compaction reaches into nested lists as well: of three elements two are NONE, and only the 2
    // stays. Indexes into such a list therefore shift.
    EXPECT_EQ(map.at("list").asValueVector().size(), 1u);
    const ValueMap read = fu.getValueMapFromFile(path);
    EXPECT_EQ(read.count("k"), 0u);
    EXPECT_TRUE(holds(read, "inner", Value(ValueMap{{"stays", Value("s")}})));
    EXPECT_TRUE(holds(read, "list", Value(ValueVector{Value(2)})));
}

TEST_F(PropertyList, UnstorableTreesAreRefusedAndTheOldFileStays) {
    struct Case {
        const char* what;
        ValueMap map;
    };
    // A property list dictionary has string keys only, so a map keyed by integers has no form in
    // the file.
    ValueMapIntKey intKeys{{1, Value(1)}};
    const Case cases[] = {
        {"an INT_KEY_MAP value", {{"a", Value(1)}, {"ik", Value(intKeys)}}},
        {"an INT_KEY_MAP deep down", {{"v", Value(ValueVector{Value(ValueMap{{"ik", Value(intKeys)}})})}}},
        {"a string that is not UTF-8", {{"s", Value("\xff\xfe")}}},
        {"a key that is not UTF-8", {{"\xc3", Value(1)}}},
        {"a control character", {{"s", Value("bell\x07")}}},
        {"U+FFFF", {{"s", Value("\xef\xbf\xbf")}}},
    };
    LinuxFileUtils fu;
    const std::string path = tmp.File("old.plist");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the write is tried. Refilling it for each case keeps one case from
        // hiding damage done by another.
        std::ofstream(path) << "old";
        // The case is const while the writer may remove entries from the map it is given, so it
        // works on a copy.
        ValueMap map = c.map;
        EXPECT_FALSE(fu.writeValueMapToFile(map, path));
        EXPECT_EQ(slurp(path), "old");
    }
    // A NONE directly in a top-level list makes the write fail, whereas the same element in a list
    // inside a map is removed and the write succeeds.
    EXPECT_FALSE(fu.writeValueVectorToFile(ValueVector{Value(1), Value()}, path)) << "lists are not compacted";
    EXPECT_FALSE(fu.writeValueVectorToFile(ValueVector{Value(intKeys)}, path));
    EXPECT_EQ(slurp(path), "old");
    // The parent folders do not exist, and the writer reports failure instead of creating them.
    EXPECT_FALSE(fu.writeValueMapToFile(ValueMap{{"a", Value(1)}}, tmp.File("no/dir/x.plist")));
}

TEST_F(PropertyList, BytesThatAreNotAPropertyListGiveAnEmptyMap) {
    const std::string good = wrap("<dict><key>a</key><integer>1</integer></dict>");
    // This control shows that parseMap can return entries; without it, the empty results below
    // would prove nothing.
    ASSERT_EQ(parseMap(good).size(), 1u);
    const char* cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><integer>1</integer></dict>", // unclosed
        "<plist><dict><key>a</key></dict></plist>", // a key without a value
        "<plist><dict><integer>1</integer></dict></plist>", // a value without a key
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>", // not a number
        "<plist><dict><key>a</key><integer>18446744073709551616</integer></dict></plist>", // above 2^64 - 1
        "<plist><dict><key>a</key><real>1.5.2</real></dict></plist>",
        "<plist><dict><key>a</key><widget/></dict></plist>",
        "<plist><dict><key>a</key><string>x<b/>y</string></dict></plist>",
        "<plist></plist>",
        "<plist><dict/><dict/></plist>",
    };
    for (const char* text : cases) {
        EXPECT_TRUE(parseMap(text).empty()) << "bytes: " << text;
    }
    LinuxFileUtils fu;
    // Binary property lists are not read.
    oracle("write-binary", "rich", tmp.File("binary.plist"));
    EXPECT_TRUE(fu.getValueMapFromFile(tmp.File("binary.plist")).empty());
    // A null pointer with a positive length and a valid pointer with a negative length must both
    // be turned away before any byte is read.
    EXPECT_TRUE(fu.getValueMapFromData(nullptr, 10).empty());
    EXPECT_TRUE(fu.getValueMapFromData(good.data(), -1).empty());
    // Hex, signs and white space around numbers are accepted.
    const ValueMap numbers = parseMap(wrap("<dict><key>h</key><integer> 0x10 </integer><key>p</key>"
                                           "<integer>+3</integer><key>r</key><real>\n-2.5e1\n</real>"
                                           "<key>i</key><real>-infinity</real></dict>"));
    // The blanks around the text are ignored and the prefix selects base 16, so 0x10 gives 16.
    EXPECT_TRUE(holds(numbers, "h", Value(16)));
    EXPECT_TRUE(holds(numbers, "p", Value(3)));
    EXPECT_TRUE(holds(numbers, "r", Value(-25.0)));
    ASSERT_EQ(numbers.count("i"), 1u);
    EXPECT_EQ(numbers.at("i").getType(), Type::DOUBLE);
    EXPECT_EQ(numbers.at("i").asDouble(), -std::numeric_limits<double>::infinity());
}

// No DTD is read and no entity declared in one expands: a "billion laughs"
// document is refused at once instead of growing.
TEST_F(PropertyList, DocumentTypeDeclarationsExpandNothing) {
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY l0 \"ha\">\n";
    // Each entity refers ten times to the one before it. Starting from the two letters of l0, l9
    // would expand to 10^9 copies, about 2 GB of text.
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + "&l" + std::to_string(i - 1) + ";&l" +
                  std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" +
                  std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" +
                  std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">\n";
    }
    laughs += "]>\n<plist><dict><key>k</key><string>&l9;</string></dict></plist>\n";
    const auto start = std::chrono::steady_clock::now();
    const ValueMap map = parseMap(laughs);
    const auto took = std::chrono::steady_clock::now() - start;
    // The limit is generous for a slow machine, yet far below what a full expansion would need.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 5);
    // Two outcomes are accepted: the document is refused, or the reference survives as literal
    // text.
    if (!map.empty()) {
        EXPECT_NE(map.at("k").asString().find("&l9;"), std::string::npos) << "the entity must stay unexpanded";
    }

    // An XML declaration may stand only at the very start of a document, so the one from wrap() is
    // cut off before its body is placed after this doctype. The entry must still be read: a
    // doctype alone is no reason to refuse.
    const ValueMap external = parseMap("<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"file:///etc/passwd\">\n" +
                                       wrap("<dict><key>k</key><string>plain</string></dict>").substr(39));
    EXPECT_TRUE(holds(external, "k", Value("plain")));
}

TEST_F(PropertyList, NestingIsBounded) {
    std::string deep = "<dict><key>k</key>";
    for (int i = 0; i < 5000; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 5000; ++i) {
        deep += "</array>";
    }
    // The markup is well formed, so the depth alone is the reason for the empty result.
    EXPECT_TRUE(parseMap(wrap(deep + "</dict>")).empty());

    ValueMap map;
    Value nested(ValueVector{});
    // Each turn wraps the previous value in one more list, which puts the tree past kMaxDepth
    // whether or not the outer map and the innermost list are counted. The limit thus holds for
    // writing as well as for parsing.
    for (int i = 0; i < kite2d::plist::kMaxDepth + 5; ++i) {
        nested = Value(ValueVector{nested});
    }
    map["deep"] = nested;
    std::string out;
    EXPECT_FALSE(kite2d::plist::writeXml(map, &out));

    // A shallow tree of the same shape passes through both functions unchanged, which shows that
    // the refusal above comes from depth and not from nested lists as such.
    ValueMap shallow{{"d", Value(ValueVector{Value(ValueVector{Value(1)})})}};
    ASSERT_TRUE(kite2d::plist::writeXml(shallow, &out));
    Value back;
    ASSERT_TRUE(kite2d::plist::parseXml(out.data(), out.size(), &back));
    EXPECT_EQ(back, Value(shallow));
}

TEST_F(PropertyList, WhiteSpaceOnlyTextOutsideStringsIsLeftAlone) {
    // The white-space guard must not touch comments, CDATA or other elements.
    const ValueMap map = parseMap(wrap("<dict><!-- <string> </string> --><key>a</key><string><![CDATA[<key> </key>]]>"
                                       "</string><key> </key><string>\t\r\n</string></dict>"));
    // The CDATA content looks like a blank key element but is plain text, so it must arrive
    // character for character.
    EXPECT_TRUE(holds(map, "a", Value("<key> </key>")));
    EXPECT_TRUE(holds(map, " ", Value("\t\n"))) << "CR LF reads as LF, as in any XML parser";
}

} // namespace
