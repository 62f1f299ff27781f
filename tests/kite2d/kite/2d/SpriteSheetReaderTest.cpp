// Sprite-sheet property lists, written by plistlib, read into frame records:
// the four formats, sheets without metadata, aliases, anchors and polygon
// meshes, meshes that do not fit their vertices, entries that are not
// dictionaries, and the integer lists of the meshes.

#include "kite/2d/SpriteSheetReader.h"
#include "kite/platform/FileUtils.h"

#include "SheetFixtures.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Each test gets its own fixture object and so its own directory. Every call of read() writes the
// same file name there, so a second sheet in one test replaces the first on disk, while the
// SpriteSheet already returned is a value and stays valid.
class SpriteSheetReaderTest : public ::testing::Test {
protected:
    // The sheet `literal` written by plistlib and read back by the engine's
    // property-list reader.
    SpriteSheet read(const std::string& literal, bool expectRead = true) {
        // The literal uses Python spelling, which is why the sheets below say True and False and
        // quote their keys with single quotes.
        const std::string path = kitetest::writePlist(dir, "sheet.plist", literal);
        const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(path);
        SpriteSheet sheet;
        // The result is compared with EXPECT and not ASSERT, because the ASSERT macros return
        // without a value and cannot stand in a function that returns a sheet. A caller that
        // passes false checks the refusal here and can ignore what comes back.
        EXPECT_EQ(readSpriteSheet(dictionary, &sheet), expectRead);
        // Sorting by name lets the tests index the frames without relying on the order in which
        // the reader delivers them: "hero.png" is frames[0] and "plain.png" is frames[1].
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [](const SpriteSheetFrame& a, const SpriteSheetFrame& b) { return a.name < b.name; });
        return sheet;
    }

    vltest::TempDir dir{"kite-sheet"};
};

::testing::AssertionResult frameIs(const SpriteSheetFrame& frame, const Rect& rect, bool rotated, const Vec2& offset,
                                   const Size& sourceSize) {
    // All four properties are compared at once, and the failure text prints both full sets, so one
    // failed check shows which of them differs.
    if (frame.rect.equals(rect) && frame.rotated == rotated && frame.offset == offset &&
        frame.sourceSize.equals(sourceSize))
        return ::testing::AssertionSuccess();
    auto r = [](const Rect& v) {
        return "{" + std::to_string(v.origin.x) + "," + std::to_string(v.origin.y) + "," +
               std::to_string(v.size.width) + "," + std::to_string(v.size.height) + "}";
    };
    return ::testing::AssertionFailure() << frame.name << ": rect " << r(frame.rect) << " rotated " << frame.rotated
                                         << " offset (" << frame.offset.x << "," << frame.offset.y << ") size ("
                                         << frame.sourceSize.width << "," << frame.sourceSize.height
                                         << "); expected rect " << r(rect) << " rotated " << rotated << " offset ("
                                         << offset.x << "," << offset.y << ") size (" << sourceSize.width << ","
                                         << sourceSize.height << ")";
}

TEST_F(SpriteSheetReaderTest, FormatZeroIsReadAlsoWithoutMetadata) {
    // Format 0 keeps every number under its own key. The sheet has no metadata, so the format has
    // to come out as 0 by default. The original width of -32 must be read as 32, while the offset
    // of -1.5 keeps its sign.
    const SpriteSheet sheet = read(R"({'frames': {
        'a.png': {'x': 1.0, 'y': 2.0, 'width': 30.0, 'height': 40.0, 'offsetX': -1.5, 'offsetY': 2.5,
                  'originalWidth': -32, 'originalHeight': 44}}})");
    EXPECT_EQ(sheet.format, 0);
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_TRUE(frameIs(sheet.frames[0], Rect(1, 2, 30, 40), false, Vec2(-1.5f, 2.5f), Size(32, 44)));
    EXPECT_TRUE(sheet.textureFileName.empty());
    EXPECT_TRUE(sheet.pixelFormat.empty());
}

TEST_F(SpriteSheetReaderTest, FormatsOneAndTwoUseBraceTexts) {
    // Both formats get the same entry with 'rotated': True. Only format 2 may report the rotation;
    // everything else must come out equal, so the loop shares one set of expectations.
    for (int format : {1, 2}) {
        SCOPED_TRACE("format " + std::to_string(format));
        // The raw string is closed and reopened around the number, since nothing can be
        // substituted inside it.
        const SpriteSheet sheet = read(R"({'metadata': {'format': )" + std::to_string(format) + R"(,
              'textureFileName': 'atlas.png', 'pixelFormat': 'RGBA4444', 'size': '{256,128}'},
            'frames': {
              'b.png': {'frame': '{{10,20},{30,40}}', 'offset': '{1,-2}', 'rotated': True,
                        'sourceSize': '{32,44}'}}})");
        EXPECT_EQ(sheet.format, format);
        EXPECT_EQ(sheet.textureFileName, "atlas.png");
        EXPECT_EQ(sheet.pixelFormat, "RGBA4444");
        EXPECT_TRUE(sheet.textureSize.equals(Size(256, 128)));
        ASSERT_EQ(sheet.frames.size(), 1u);
        EXPECT_TRUE(frameIs(sheet.frames[0], Rect(10, 20, 30, 40), format == 2, Vec2(1, -2), Size(32, 44)))
            << "format 1 knows no rotation";
    }
}

TEST_F(SpriteSheetReaderTest, FormatThreeHasAliasesAnchorsAndPolygons) {
    // The textureRect of "hero.png" gives a size of 99 x 99 that disagrees with its spriteSize of
    // 20 x 30. The frame has to take its origin (5, 6) from the first and its size from the
    // second.
    const SpriteSheet sheet = read(R"({'metadata': {'format': 3, 'size': '{64,64}'}, 'frames': {
        'hero.png': {'spriteSize': '{20,30}', 'spriteOffset': '{2,3}', 'spriteSourceSize': '{24,36}',
                     'textureRect': '{{5,6},{99,99}}', 'textureRotated': False,
                     'aliases': ['player', 'hero-alias'], 'anchor': '{0.25,0.75}',
                     'vertices': '0 0 20 0 20 30 0 30', 'verticesUV': '5 6 25 6 25 36 5 36',
                     'triangles': '0 1 2 0 2 3'},
        'plain.png': {'spriteSize': '{8,8}', 'spriteOffset': '{0,0}', 'spriteSourceSize': '{8,8}',
                      'textureRect': '{{40,40},{8,8}}', 'textureRotated': True, 'aliases': []}}})");
    ASSERT_EQ(sheet.frames.size(), 2u);
    const SpriteSheetFrame& hero = sheet.frames[0];
    EXPECT_TRUE(frameIs(hero, Rect(5, 6, 20, 30), false, Vec2(2, 3), Size(24, 36))) << "the sprite size wins";
    EXPECT_EQ(hero.aliases, (std::vector<std::string>{"player", "hero-alias"}));
    EXPECT_TRUE(hero.hasAnchor);
    EXPECT_EQ(hero.anchor, Vec2(0.25f, 0.75f));
    ASSERT_TRUE(hero.hasPolygon);
    // Vertices are a flat list of x and y, so eight numbers make four corners, and the triangles
    // index corners, not numbers: 0 1 2 and 0 2 3 split the rectangle along one diagonal.
    EXPECT_EQ(hero.vertices, (std::vector<int>{0, 0, 20, 0, 20, 30, 0, 30}));
    EXPECT_EQ(hero.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    // This entry has no anchor and no mesh keys, so both flags must stay false; its empty alias
    // list is no obstacle.
    const SpriteSheetFrame& plain = sheet.frames[1];
    EXPECT_TRUE(frameIs(plain, Rect(40, 40, 8, 8), true, Vec2(0, 0), Size(8, 8)));
    EXPECT_FALSE(plain.hasPolygon);
    EXPECT_FALSE(plain.hasAnchor);
}

TEST_F(SpriteSheetReaderTest, MeshesThatDoNotFitTheirVerticesDropTheirFrames) {
    // One broken mesh. Its name is both the frame's key and what the log is searched for, so names
    // must be unique; a null uv leaves out the texture-coordinate and triangle keys altogether.
    struct Case {
        const char* name;
        const char* vertices;
        const char* uv;
        const char* triangles;
    };
    // Three vertices allow the indices 0 to 2, so 3 and -1 are both out of range. The uv list must
    // have as many numbers as the vertex list: six here, against four in "short-uv" and eight in
    // "long-uv". Four indices leave a triangle unfinished.
    const Case cases[] = {
        {"index-past-the-end", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 1 3"},
        {"negative-index", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 -1 2"},
        {"short-uv", "0 0 10 0 10 10", "0 0 10 0", "0 1 2"},
        {"long-uv", "0 0 10 0 10 10", "0 0 10 0 10 10 5 5", "0 1 2"},
        {"partial-triangle", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 1 2 0"},
        {"no-vertices", "", "", "0 0 0"},
        {"missing-lists", "0 0 10 0 10 10", nullptr, nullptr},
    };
    std::string frames;
    for (const Case& c : cases) {
        frames += std::string("'") + c.name +
                  "': {'spriteSize': '{10,10}', 'spriteSourceSize': '{10,10}', 'textureRect': '{{0,0},{10,10}}', "
                  "'aliases': ['alias-" +
                  c.name + "'], 'vertices': '" + c.vertices + "'";
        // Both lists are added or left out together, so c.triangles is read only when c.uv is set,
        // and the null pointers of "missing-lists" never reach the string.
        if (c.uv != nullptr)
            frames += std::string(", 'verticesUV': '") + c.uv + "', 'triangles': '" + c.triangles + "'";
        frames += "},\n";
    }
    // The control entry proves that the sheet survives its broken neighbours. Its triangle runs 2
    // 1 0, so the order of the corners is no reason to drop a frame.
    frames += "'good': {'spriteSize': '{10,10}', 'spriteSourceSize': '{10,10}', 'textureRect': '{{0,0},{10,10}}', "
              "'vertices': '0 0 10 0 10 10', 'verticesUV': '0 0 10 0 10 10', 'triangles': '2 1 0'}";
    // The capture has to exist before the sheet is read, because the messages are logged during
    // the reading.
    vltest::LogCapture capture(NONE);
    const SpriteSheet sheet = read("{'metadata': {'format': 3}, 'frames': {" + frames + "}}");
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].name, "good");
    // Exactly one message for each dropped frame: a frame that fails is reported once, not once
    // per list.
    for (const Case& c : cases)
        EXPECT_EQ(capture.Count(std::string("frame '") + c.name + "' dropped"), 1u) << capture.Dump();
}

TEST_F(SpriteSheetReaderTest, SheetsAndEntriesOfTheWrongShapeAreRefusedOrSkipped) {
    // One capture spans all the sheets of this test, so the later checks search the messages of
    // every read up to that point.
    vltest::LogCapture capture(NONE);
    // Three reasons to refuse a whole sheet: frames that are a list, no frames at all, and an
    // unknown format.
    read("{'frames': ['a', 'b']}", false);
    read("{'metadata': {'format': 3}}", false);
    read("{'metadata': {'format': 7}, 'frames': {'a': {}}}", false);
    EXPECT_TRUE(capture.Contains("sprite sheet format 7 is not supported")) << capture.Dump();

    // Metadata of the wrong type counts as missing and does not refuse the sheet. The text and the
    // list among the frames are skipped one by one, and only the empty dictionary becomes a frame.
    const SpriteSheet sheet = read(R"({'metadata': 'not a dictionary', 'frames': {
        'odd': 'text', 'list': [1, 2], 'empty': {}}})");
    ASSERT_EQ(sheet.frames.size(), 1u) << "format 0 from the missing metadata; an empty entry is a zero frame";
    EXPECT_EQ(sheet.frames[0].name, "empty");
    EXPECT_TRUE(capture.Contains("frame 'odd' is not a dictionary")) << capture.Dump();

    // Format 3 without aliases, or with aliases that are not a list.
    const SpriteSheet loose = read(R"({'metadata': {'format': 3}, 'frames': {
        'a': {'textureRect': '{{1,1},{2,2}}'}, 'b': {'aliases': 'b-alias'}}})");
    // Both frames survive with few or none of their keys. The text 'b-alias' must not turn into a
    // one-element list.
    ASSERT_EQ(loose.frames.size(), 2u);
    EXPECT_TRUE(loose.frames[0].aliases.empty());
    EXPECT_TRUE(loose.frames[1].aliases.empty());
}

TEST(IntegerListTest, PiecesBetweenSingleSpacesReadWithAtoi) {
    struct Case {
        const char* text;
        std::vector<int> expected;
    };
    // A piece is whatever lies between two single spaces, even nothing. "1 2  3" splits into 1, 2,
    // an empty piece and 3, and atoi turns the empty piece into 0. In the last text "x9" has no
    // leading digits and gives 0, while "12abc" stops at the letter and gives 12.
    const Case cases[] = {
        {"1 2  3", {1, 2, 0, 3}}, {"", {0}}, {"7", {7}}, {" 4", {0, 4}}, {"5 ", {5, 0}}, {"-3 x9 12abc", {-3, 0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // The 99 is there to be lost: the parser must replace the contents of the vector, not
        // append to them.
        std::vector<int> out{99};
        parseIntegerList(c.text, out);
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace
