// The texture-support seam: by default the readers follow the GL
// configuration's probe (here of Mesa, which takes S3TC), and an override
// puts the software decoders back in place for a test.

#include "kite/platform/TextureSupport.h"

#include "kite/base/Configuration.h"
#include "kite/platform/Image.h"

#include "ImageTestTools.h"
#include "support/xserver/PrivateXServer.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

using namespace imagetest;
using kite2d::Image;
using kite2d::TexturePixelFormat;

TEST(TextureSupport, FollowsMesaUnlessOverridden) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureXServer(&why)) << why;
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    GLFWwindow* window = glfwCreateWindow(64, 64, "probe", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    kite2d::Configuration::getInstance()->gatherGPUInfo();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window);
    // GLFW stays up until the process exits: glfwTerminate unloads Mesa's
    // driver, and LeakSanitizer then reports a block the driver keeps.

    const kite2d::TextureSupport probed = kite2d::currentTextureSupport();
    EXPECT_TRUE(probed.s3tc) << "Mesa lists GL_EXT_texture_compression_s3tc";
    EXPECT_TRUE(probed.npot);
    EXPECT_FALSE(probed.etc) << "never on this platform";

    const Bytes dds = MakeDds("DXT1", 8, 8, 1, RandomBytes(32, 1));
    Image compressed;
    ASSERT_TRUE(compressed.initWithImageData(dds.data(), ssize_t(dds.size())));
    EXPECT_EQ(compressed.getRenderFormat(), TexturePixelFormat::S3TC_DXT1);
    {
        kite2d::ScopedTextureSupport software{kite2d::TextureSupport()};
        EXPECT_FALSE(kite2d::currentTextureSupport().s3tc);
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageData(dds.data(), ssize_t(dds.size())));
        EXPECT_EQ(decoded.getRenderFormat(), TexturePixelFormat::RGBA8888);
        EXPECT_EQ(decoded.getDataLen(), 8 * 8 * 4);
    }
    EXPECT_TRUE(kite2d::currentTextureSupport().s3tc) << "the probe's flags are back";
    kite2d::Configuration::destroyInstance();
}
