// Sprites from base64 text on Mesa under a private Xvfb: PNG and JPEG files
// drawn by Pillow and encoded by Python's base64 module, decoded into
// textures whose pixels are read back with glGetTexImage.
#include "kite/base/SpriteFromBase64.h"

#include "kite/2d/Sprite.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include "kite2d/kite/renderer/RendererTestEnvironment.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kite2d;

namespace {

class SpriteFromBase64Test : public kitetest::RendererTest {
protected:
    // Cached textures and pooled sprites go first, so that whatever GL objects they own are
    // deleted before the base fixture is torn down.
    void TearDown() override {
        Director::getInstance()->getTextureCache()->removeAllTextures();
        PoolManager::getInstance()->getCurrentPool()->clear();
        kitetest::RendererTest::TearDown();
    }

    // The base64 text of an image Pillow draws: `python` runs with `im`.
    std::string encoded(const std::string& name, const std::string& python) {
        // Pillow picks the file format by the extension of `name`, so "grey.jpg" gives a JPEG. The
        // path is pasted between single quotes in the script, so it must contain no quote or
        // backslash.
        const std::string path = dir.File(name);
        const std::string script = "from PIL import Image\nimport base64\n" + python + "\nim.save('" + path +
                                   "')\nprint(base64.b64encode(open('" + path + "', 'rb').read()).decode(), end='')\n";
        std::string text;
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
        // After a failure the caller still gets whatever text was captured.
        EXPECT_TRUE(
            vltest::RunCommand(std::string(vltest::kSystemPython) + " " + dir.WriteFile(name + ".py", script), &text));
        return text;
    }

    // Reads level 0 back as four bytes per pixel, in the row order of the upload, so 3 by 2 pixels
    // give 24 bytes.
    static std::vector<uint8_t> pixels(Texture2D* texture) {
        std::vector<uint8_t> out(size_t(texture->getPixelsWide()) * texture->getPixelsHigh() * 4);
        // Binds through the state cache and not with glBindTexture, so the cache's record still
        // matches what GL has bound.
        GL::bindTexture2D(texture->getName());
        // Rows are packed without padding. At an alignment of 8, the 12-byte rows of a three-pixel
        // image would take 16 bytes each and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    static GLint minFilter(Texture2D* texture) {
        GLint filter = 0;
        GL::bindTexture2D(texture->getName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }

    vltest::TempDir dir{"spritebase64"};
};

// Six different pixels, so swapped rows, columns or channels would show. Each is either fully
// opaque or all zero, so the bytes are the same whether or not colour is premultiplied by alpha.
const char kThreeByTwo[] = "im = Image.new('RGBA', (3, 2))\n"
                           "im.putdata([(255,0,0,255), (0,255,0,255), (0,0,255,255),"
                           " (10,20,30,255), (255,255,255,255), (0,0,0,0)])";

TEST_F(SpriteFromBase64Test, APngBecomesASpriteWithNearestFiltering) {
    const std::string text = encoded("three.png", kThreeByTwo);
    Sprite* sprite = utils::createSpriteFromBase64(text.c_str());
    ASSERT_NE(sprite, nullptr);
    Texture2D* texture = sprite->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(3, 2)));
    // With a count of 1 neither the maker nor the texture cache holds on to the texture, so it
    // goes when the sprite goes.
    EXPECT_EQ(texture->getReferenceCount(), 1u) << "the sprite's reference only";
    EXPECT_EQ(minFilter(texture), GL_NEAREST);
    const std::vector<uint8_t> expected = {255, 0,  0,  255, 0,   255, 0,   255, 0, 0, 255, 255,
                                           10,  20, 30, 255, 255, 255, 255, 255, 0, 0, 0,   0};
    EXPECT_EQ(pixels(texture), expected);
}

// Only the size is compared, since JPEG is lossy and exact pixel values are not guaranteed.
TEST_F(SpriteFromBase64Test, AJpegToo) {
    const std::string text = encoded("grey.jpg", "im = Image.new('RGB', (16, 8), (128, 128, 128))");
    Sprite* sprite = utils::createSpriteFromBase64(text.c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 16);
    EXPECT_EQ(sprite->getTexture()->getPixelsHigh(), 8);
}

TEST_F(SpriteFromBase64Test, TextThatIsNoImageGivesNull) {
    for (const char* text : {"", "QUJD", "not base64 at all!", "=", "iVBORw0KGgo="})
        EXPECT_EQ(utils::createSpriteFromBase64(text), nullptr) << text;
    EXPECT_EQ(utils::createSpriteFromBase64(nullptr), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64Cached("QUJD", "nothing.cached"), nullptr);
    // A failed decode must leave no entry under the key, or later calls with good data would be
    // given that entry.
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("nothing.cached"), nullptr);
}

TEST_F(SpriteFromBase64Test, TheCachedMakerShowsTheFirstImageUnderAKey) {
    const std::string first = encoded("first.png", kThreeByTwo);
    // Differs from the first image in size, so the width alone tells which one a sprite shows: 3
    // for the first, 5 for this one.
    const std::string second = encoded("second.png", "im = Image.new('RGBA', (5, 7), (1, 2, 3, 4))");
    Sprite* a = utils::createSpriteFromBase64Cached(first.c_str(), "builtin/dot");
    ASSERT_NE(a, nullptr);
    Sprite* b = utils::createSpriteFromBase64Cached(second.c_str(), "builtin/dot");
    ASSERT_NE(b, nullptr);
    // The key decides, not the text: the second image is never shown, and both sprites share one
    // texture.
    EXPECT_EQ(b->getTexture(), a->getTexture());
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 3);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("builtin/dot"), a->getTexture());
    EXPECT_NE(minFilter(a->getTexture()), GL_NEAREST) << "the cache's default filtering";
    // Cached, even bad data shows the first image.
    EXPECT_NE(utils::createSpriteFromBase64Cached("QUJD", "builtin/dot"), nullptr);
}

} // namespace
