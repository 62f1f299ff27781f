// Nine-patch cap insets read from PNG files that Pillow draws at test time
// (decoded by the engine's own PNG loader), at content scales 1 and 2, for
// whole images, sprite-sheet frames (rotated or not), and images or frames
// the parser must refuse to read.
#include "kite/base/NinePatchImageParser.h"

#include "kite/base/Director.h"
#include "kite/platform/Image.h"
#include "kite/renderer/NinePatchCapInsetReader.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <string>

using kite2d::Image;
using kite2d::NinePatchImageParser;
using kite2d::Rect;

namespace {

std::string show(const Rect& r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + ")";
}

class NinePatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        services.install();
        ASSERT_NE(kite2d::Director::getInstance(), nullptr);
    }
    void TearDown() override {
        for (Image* image : images)
            image->release();
        kite2d::Director::ClearAndReset();
    }

    // A transparent `mode` image of w x h drawn by Pillow; `python` is the
    // drawing code, with `im` the image and `px` its pixel access.
    Image* draw(const std::string& name, int w, int h, const std::string& python, const char* mode = "RGBA") {
        const std::string path = dir.File(name);
        const std::string script = "from PIL import Image\n"
                                   "im = Image.new('" +
                                   std::string(mode) + "', (" + std::to_string(w) + ", " + std::to_string(h) +
                                   "))\npx = im.load()\n" + python + "\nim.save('" + path + "')\n";
        const std::string scriptPath = dir.WriteFile(name + ".py", script);
        EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + scriptPath, nullptr)) << script;
        auto* image = new Image();
        images.push_back(image);
        EXPECT_TRUE(image->initWithImageFile(path)) << path;
        return image;
    }

    kitetest::FakeDirectorServices services;
    vltest::TempDir dir{"ninepatch"};
    std::vector<Image*> images;
};

// The 10 x 10 image of marks in columns 3 to 5 and rows 2 to 6.
const char kMarks[] = "for x in range(3, 6): px[x, 0] = (0, 0, 0, 255)\n"
                      "for y in range(2, 7): px[0, y] = (0, 0, 0, 255)";

TEST_F(NinePatchTest, NamesEndingInTheSuffix) {
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("button.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(""));
}

TEST_F(NinePatchTest, WholeImagesAtContentScalesOneAndTwo) {
    struct Case {
        const char* name;
        int w, h;
        std::string python;
        Rect atOne;
    };
    const Case cases[] = {
        {"marks", 10, 10, kMarks, Rect(3, 2, 3, 5)},
        {"none", 10, 10, "pass", Rect(0, 0, 0, 0)},
        // A run to the last pixel never falls to zero: end 0.
        {"toTheEnd", 10, 10, "for x in range(4, 10): px[x, 0] = (0, 0, 0, 255)\npx[0, 1] = (0, 0, 0, 255)",
         Rect(4, 1, -4, 1)},
        // Alpha stepping 255 -> 128 before falling: the start moves to 128.
        {"steps", 10, 10,
         "px[2, 0] = (0, 0, 0, 255)\npx[3, 0] = (0, 0, 0, 128)\npx[4, 0] = (0, 0, 0, 128)\n"
         "for y in range(1, 4): px[0, y] = (0, 0, 0, 255)",
         Rect(3, 1, 2, 3)},
        // Not square: the vertical scan walks rows of the full width.
        {"wide", 17, 5, "for x in range(5, 12): px[x, 0] = (0, 0, 0, 255)\npx[0, 2] = (9, 9, 9, 200)",
         Rect(5, 2, 7, 1)},
    };
    for (const Case& c : cases) {
        Image* image = draw(std::string(c.name) + ".9.png", c.w, c.h, c.python);
        ASSERT_EQ(image->getRenderFormat(), kite2d::TexturePixelFormat::RGBA8888) << c.name;
        kite2d::Director::getInstance()->setContentScaleFactor(1.0f);
        const Rect one = NinePatchImageParser(image).parseCapInset();
        EXPECT_TRUE(one.equals(c.atOne)) << c.name << ": " << show(one) << " expected " << show(c.atOne);
        kite2d::Director::getInstance()->setContentScaleFactor(2.0f);
        const Rect two = NinePatchImageParser(image).parseCapInset();
        const Rect half(c.atOne.origin.x / 2, c.atOne.origin.y / 2, c.atOne.size.width / 2, c.atOne.size.height / 2);
        EXPECT_TRUE(two.equals(half)) << c.name << ": " << show(two) << " expected " << show(half);
    }
}

TEST_F(NinePatchTest, FramesInsideASheet) {
    // A 32 x 24 sheet. Frame A at (4, 3), 10 x 10, its marks like kMarks.
    // Frame B is a 8 wide, 6 high frame stored rotated at (18, 2): it
    // covers 6 columns and 8 rows; its top row is the rotated frame's
    // column 18 + 6 - 1 = 23 read downwards, its left column row 2.
    Image* sheet = draw("sheet.png", 32, 24,
                        "for x in range(7, 10): px[x, 3] = (0, 0, 0, 255)\n"
                        "for y in range(5, 10): px[4, y] = (0, 0, 0, 255)\n"
                        "for x in range(19, 22): px[x, 2] = (0, 0, 0, 255)\n"
                        "for y in range(3, 7): px[23, y] = (0, 0, 0, 255)");
    const Rect a = NinePatchImageParser(sheet, Rect(4, 3, 10, 10), false).parseCapInset();
    EXPECT_TRUE(a.equals(Rect(3, 2, 3, 5))) << show(a);

    // h (along row 2 from column 18, 6 pixels): start 1, end 4.
    // v (along column 23 from row 2, 8 pixels): start 1, end 5.
    // Rotated: origin (v.end, height - h.end), size (v.end - v.start, h.end - h.start).
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(sheet, Rect(18, 2, 8, 6), true);
    const Rect b = parser.parseCapInset();
    EXPECT_TRUE(b.equals(Rect(5, 2, 4, 3))) << show(b);
}

TEST_F(NinePatchTest, FramesPastTheImageAndOtherPixelFormatsAreNotRead) {
    Image* image = draw("small.9.png", 10, 10, kMarks);
    const Rect outside[] = {Rect(1, 0, 10, 10), Rect(0, 1, 10, 10), Rect(-1, 0, 5, 5),
                            Rect(0, 0, 11, 4),  Rect(20, 20, 2, 2), Rect(2, 0, 3, 10)};
    for (const Rect& frame : outside) {
        const Rect got = NinePatchImageParser(image, frame, false).parseCapInset();
        if (frame.origin.x == 2) {
            // Inside: columns 2 to 4 of the top row (marks from 1 to the
            // frame's end: end 0), and column 2, which has no marks.
            EXPECT_TRUE(got.equals(Rect(1, 0, -1, 0))) << show(frame) << " gave " << show(got);
        } else {
            EXPECT_TRUE(got.equals(Rect::ZERO)) << show(frame) << " gave " << show(got);
        }
    }
    // Rotated, the frame's height is its width in the image.
    EXPECT_TRUE(NinePatchImageParser(image, Rect(0, 0, 4, 11), true).parseCapInset().equals(Rect::ZERO));

    Image* rgb = draw("rgb.9.png", 10, 10, "px[3, 0] = (255, 255, 255)", "RGB");
    ASSERT_NE(rgb->getRenderFormat(), kite2d::TexturePixelFormat::RGBA8888);
    EXPECT_TRUE(NinePatchImageParser(rgb).parseCapInset().equals(Rect::ZERO));
    EXPECT_TRUE(NinePatchImageParser().parseCapInset().equals(Rect::ZERO));
}

TEST_F(NinePatchTest, TheTextureCachesReaderIsTheParserByDefault) {
    Image* image = draw("button.9.png", 10, 10, kMarks);
    kite2d::NinePatchCapInsetReader& reader = kite2d::ninePatchCapInsetReader();
    EXPECT_TRUE(reader.isNinePatchImage("button.9.png"));
    EXPECT_FALSE(reader.isNinePatchImage("button.png"));
    EXPECT_TRUE(reader.parseCapInset(image).equals(Rect(3, 2, 3, 5)));
}

} // namespace
