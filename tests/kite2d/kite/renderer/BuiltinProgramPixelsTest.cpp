// What the built-in programs draw, read back from Mesa: a full-window quad
// (vertices in clip space, the Director's projection and the model-view the
// identity) per case, with 1 x 1 textures of known texels, and the pixel at
// the centre compared with the colour the program's formula gives,
// computed here in floats. Blending is off, so the pixel is the fragment.

#include "RendererTestEnvironment.h"

#include "kite/base/Director.h"
#include "kite/platform/GL.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderState.h"

#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using kite2d::GLProgram;
using kite2d::GLProgramCache;
using vltest::Rgba;
namespace GL = kite2d::GL;

// Four different values, so a missed pixel or a swapped channel shows up. The tests compare
// against it exactly where nothing may have been drawn, because start() turns each byte into value
// / 255 and the framebuffer stores the same byte again.
const Rgba kBackground{10, 20, 30, 40};

// Colour in floats with 1.0 as full intensity. Expected values stay in this form through a whole
// formula and are rounded once, in toRgba(), much as the GPU rounds once when it writes the
// fragment.
struct Color {
    float r, g, b, a;
};

Color fromBytes(const Rgba& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Clamps before scaling, because a value above 1 would wrap in the cast: 1.2 x 255 = 306 would
// become 50 instead of 255. lround rounds halves up here, so 0.5 gives 127.5 and then 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)); }

Rgba toRgba(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

// Multiplies alpha like the other channels, which is how the textured programs combine the sample
// with the vertex colour or a uniform colour.
Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

// The same curve as GLSL's smoothstep, for the distance field cases. With edges 0.46 and 0.54, x =
// 0.4706 gives t = 0.132 and a result of 0.048. The edges must differ, or the division has a zero
// divisor.
float smoothstep(float edge0, float edge1, float x) {
    const float t = std::min(1.0f, std::max(0.0f, (x - edge0) / (edge1 - edge0)));
    return t * t * (3.0f - 2.0f * t);
}

// The weights add up to 1, so white stays 1 and a grey input keeps its value.
float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Fills the texture bound to `target` on the active unit.
void fillTexture(GLenum target, const std::vector<Rgba>& texels, int width, int height) {
    // Rows are read without padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only level 0 is uploaded below. GL's default minifying filter expects mipmaps, and without
    // this line the texture would be incomplete and would not sample its texels. Nearest also
    // keeps the two rows of the mesh test from blending into each other.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_CUBE_MAP) {
        // The six face constants are consecutive, so the loop reaches each of them. A cube map is
        // complete only when all its faces are square and of one size, so each gets the same
        // texels.
        for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
            glTexImage2D(face, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    } else {
        glTexImage2D(target, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
}

// Fixture for one draw per case. A test calls start() to select a program and clear the window,
// then texture() and the uniform helpers to feed it, then drawQuad() or drawPoint(), and last
// compares centre() or another pixel with the expected colour. start() comes first because the
// uniform helpers write to the program it made current.
class BuiltinProgramPixelsTest : public kitetest::RendererTest {
protected:
    void SetUp() override {
        kitetest::RendererTest::SetUp();
        // The matrices that start() hands to the program come from the Director. They have to be
        // the identity for the quad's corners at -1 and 1 to land on the window's edges.
        kite2d::Director::getInstance()->initMatrixStack();
        cache = GLProgramCache::getInstance();
        glDisable(GL_DEPTH_TEST);
        RenderStateMirrorDepthOff();
        // Source times one plus destination times zero: the fragment replaces the pixel, alpha
        // included, even if blending is enabled.
        GL::blendFunc(GL_ONE, GL_ZERO);
        glViewport(0, 0, vltest::GLTestWidth(), vltest::GLTestHeight());
    }

    void TearDown() override {
        // The arrays drawn from were locals of functions that have returned, so no attribute may
        // stay enabled for a later draw to read through a stale pointer.
        GL::enableVertexAttribs(0);
        // Covers the locations above position, colour and texture coordinate, such as the one the
        // linker picks for a_texcoord in the draw node test.
        for (GLuint i = 3; i < 16; ++i)
            glDisableVertexAttribArray(i);
        // Deleted through the state cache, as they were bound through it. GL may hand out a
        // deleted name again, and a cache that still believed it bound would skip the bind of the
        // new texture.
        for (GLuint t : textures)
            GL::deleteTexture(t);
        kitetest::RendererTest::TearDown();
    }

    static void RenderStateMirrorDepthOff();

    // Returns null after recording a failure, and the tests stop on that with their own ASSERT_NE.
    // The checks in here are EXPECTs because gtest's ASSERT macros work only in functions that
    // return void.
    GLProgram* start(const char* key) {
        GLProgram* program = cache->getGLProgram(key);
        EXPECT_NE(program, nullptr) << key;
        if (!program)
            return nullptr;
        // The program has to be current before the next line, since GL writes uniforms to the
        // program in use.
        EXPECT_TRUE(program->use()) << key;
        program->setUniformsForBuiltins(kite2d::Mat4::IDENTITY);
        // The clear colour stays set after this call. Tests that call glClear again in mid-test
        // rely on that to get the same background back.
        glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, kBackground.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return program;
    }

    // With a single texel, every texture coordinate finds the same colour, so the expected value
    // does not depend on where the sample falls.
    void texture(GLuint unit, const Rgba& texel) { texture(unit, std::vector<Rgba>{texel}, 1, 1); }

    // Made on its unit through the state cache, which then knows what every
    // unit holds.
    void texture(GLuint unit, const std::vector<Rgba>& texels, int width, int height, GLenum target = GL_TEXTURE_2D) {
        GLuint name = 0;
        glGenTextures(1, &name);
        // Recorded before anything else is done with it, so that TearDown() deletes it even when
        // the test stops early.
        textures.push_back(name);
        // fillTexture() writes to whatever is bound on the active unit, so this bind has to come
        // first and leave `unit` active.
        GL::bindTextureN(unit, name, target);
        fillTexture(target, texels, width, height);
    }

    // The full-window quad with one vertex colour; texture coordinates from
    // (0, 0) at the bottom left to (1, 1) at the top right (or -1..1 when
    // `centred`); extra arrays at other locations as given.
    void drawQuad(const Rgba& vertexColor, bool centred = false, float z = 0.0f,
                  const std::function<void()>& moreArrays = nullptr, uint32_t moreFlags = 0,
                  uint32_t arrays = GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX) {
        // Strip order: bottom left, bottom right, top left, top right. The two triangles share the
        // diagonal and cover the whole window.
        const float positions[] = {-1, -1, z, 1, -1, z, -1, 1, z, 1, 1, z};
        const float lo = centred ? -1.0f : 0.0f;
        const float texCoords[] = {lo, lo, 1, lo, lo, 1, 1, 1};
        unsigned char colors[16];
        for (int i = 0; i < 4; ++i) {
            // All four corners get the same colour, so interpolation leaves it unchanged at every
            // pixel.
            colors[i * 4] = vertexColor.r;
            colors[i * 4 + 1] = vertexColor.g;
            colors[i * 4 + 2] = vertexColor.b;
            colors[i * 4 + 3] = vertexColor.a;
        }
        // Bit n of the mask enables the array at location n, which is why a caller with a
        // linker-chosen location passes 1u << location in `moreFlags`.
        GL::enableVertexAttribs(arrays | moreFlags);
        // The pointers lead to arrays in this call's stack frame. That holds because glDrawArrays
        // below reads them before the function returns.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
        // Normalized, so byte 200 reaches the shader as 200 / 255 = 0.784. The pointer is set only
        // when the caller asked for the array, since the linker may have given the location to
        // another attribute, whose value this would disturb.
        if (arrays & GL::VERTEX_ATTRIB_FLAG_COLOR)
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        if (arrays & GL::VERTEX_ATTRIB_FLAG_TEX_COORD)
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        // Runs after the standard arrays and just before the draw, so the pointers it sets are the
        // ones drawn from.
        if (moreArrays)
            moreArrays();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // One point at the window's centre, its a_texCoord.x given.
    void drawPoint(const Rgba& vertexColor, float texCoordX) {
        const float position[] = {0.0f, 0.0f, 0.0f};
        const unsigned char color[] = {vertexColor.r, vertexColor.g, vertexColor.b, vertexColor.a};
        // Only x carries a value. It matters to the program that takes its point size from the
        // texture coordinate; the one that reads u_pointSize is given 0 here.
        const float texCoord[] = {texCoordX, 0.0f};
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, position);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, color);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoord);
        glDrawArrays(GL_POINTS, 0, 1);
    }

    static Rgba centre() { return vltest::ReadPixel(vltest::GLTestWidth() / 2, vltest::GLTestHeight() / 2); }

    // Pixels of the 32 x 32 block around the centre that are not the
    // background.
    static size_t drawnAroundCentre() {
        // The block starts 16 pixels left of and below the centre, so a centred point of up to 32
        // pixels fits inside. Tolerance 0 counts each pixel that differs at all, and a point drawn
        // in the background colour itself would count as nothing.
        const int x = vltest::GLTestWidth() / 2 - 16, y = vltest::GLTestHeight() / 2 - 16;
        return vltest::CountDifferent(vltest::ReadPixels(x, y, 32, 32), kBackground, 0);
    }

    // GL reports -1 for a uniform the linker removed as unused as well as for an unknown name, so
    // this also notices a shader that stops reading it. A failed ASSERT leaves only this helper:
    // the test is marked failed but goes on.
    static void uniform4(GLProgram* p, const char* name, float a, float b, float c, float d) {
        const GLint location = p->getUniformLocation(name);
        ASSERT_NE(location, -1) << name;
        p->setUniformLocationWith4f(location, a, b, c, d);
    }
    static void uniform3(GLProgram* p, const char* name, float a, float b, float c) {
        const GLint location = p->getUniformLocation(name);
        ASSERT_NE(location, -1) << name;
        p->setUniformLocationWith3f(location, a, b, c);
    }
    static void uniform1(GLProgram* p, const char* name, float a) {
        const GLint location = p->getUniformLocation(name);
        ASSERT_NE(location, -1) << name;
        p->setUniformLocationWith1f(location, a);
    }
    // Integer uniforms need their own setter, because GL rejects a float call on an int uniform.
    static void uniform1i(GLProgram* p, const char* name, int a) {
        const GLint location = p->getUniformLocation(name);
        ASSERT_NE(location, -1) << name;
        p->setUniformLocationWith1i(location, a);
    }

    GLProgramCache* cache = nullptr;
    // Every name made by texture(), owned by the fixture until TearDown().
    std::vector<GLuint> textures;
};

// The glDisable in SetUp() goes straight to GL, past the engine's state block. This puts the same
// value into the block, so that the two agree.
void BuiltinProgramPixelsTest::RenderStateMirrorDepthOff() {
    kite2d::RenderState::StateBlock::_defaultState->setDepthTest(false);
}

// Allows a difference of 2 per channel, for rounding in the shader's arithmetic and in the write
// to bytes. It is a macro so that a failure names the test's own line and a test can append a
// message with <<. `actual` is evaluated again for the message, so it must be an expression that
// can be repeated, such as a pixel read.
#define EXPECT_PIXEL(actual, expected)                                                                                 \
    EXPECT_TRUE(vltest::Near((actual), (expected), 2)) << "drawn " << (actual) << ", expected " << (expected)

TEST_F(BuiltinProgramPixelsTest, VertexColourPrograms) {
    const Rgba color{200, 100, 50, 255};
    // With identity matrices, the variant that transforms and the one that doesn't must draw the
    // same.
    for (const char* key : {GLProgram::SHADER_NAME_POSITION_COLOR, GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP}) {
        ASSERT_NE(start(key), nullptr);
        drawQuad(color);
        EXPECT_PIXEL(centre(), color) << key;
    }
    // Faded by u_alpha and premultiplied; the point size comes from a_texCoord.x.
    GLProgram* points = start(GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE);
    ASSERT_NE(points, nullptr);
    uniform1(points, "u_alpha", 0.5f);
    const Rgba faded{200, 100, 50, 200};
    drawQuad(faded);
    const Color f = fromBytes(faded);
    // Worked through: the vertex alpha 200 / 255 = 0.784 halves to 0.392, and the colour is
    // multiplied by that, which gives about (78, 39, 20, 100).
    const float alpha = f.a * 0.5f;
    EXPECT_PIXEL(centre(), toRgba({f.r * alpha, f.g * alpha, f.b * alpha, alpha}));
    // The quad has just covered the window, so the background must come back before the point's
    // pixels can be counted against it.
    glClear(GL_COLOR_BUFFER_BIT);
    drawPoint(faded, 9.0f);
    EXPECT_EQ(drawnAroundCentre(), 81u) << "a 9 x 9 point";

    // Colour and point size from uniforms, position the only attribute.
    GLProgram* uColor = start(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(uColor, nullptr);
    uniform4(uColor, "u_color", 0.2f, 0.4f, 0.6f, 0.8f);
    uniform1(uColor, "u_pointSize", 5.0f);
    // The vertex colour passed here differs from u_color, so a program that read the attribute
    // would fail the next check.
    drawQuad(color);
    EXPECT_PIXEL(centre(), toRgba({0.2f, 0.4f, 0.6f, 0.8f}));
    glClear(GL_COLOR_BUFFER_BIT);
    drawPoint(color, 0.0f);
    EXPECT_EQ(drawnAroundCentre(), 25u) << "a 5 x 5 point";
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(BuiltinProgramPixelsTest, TexturedPrograms) {
    // Full intensity on one side of each product makes the result easy to follow: (255, 128, 64,
    // 255) times (128, 255, 255, 200) gives (128, 128, 64, 200).
    const Rgba texel{255, 128, 64, 255};
    const Rgba color{128, 255, 255, 200};
    for (const char* key :
         {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP}) {
        ASSERT_NE(start(key), nullptr);
        texture(0, texel);
        drawQuad(color);
        EXPECT_PIXEL(centre(), toRgba(fromBytes(texel) * fromBytes(color))) << key;
    }

    ASSERT_NE(start(GLProgram::SHADER_NAME_POSITION_TEXTURE), nullptr);
    // Four different channel values catch a swizzle, and the vertex colour's red of 128 would
    // darken the result if the program used it.
    texture(0, Rgba{12, 34, 56, 78});
    drawQuad(color);
    EXPECT_PIXEL(centre(), (Rgba{12, 34, 56, 78}));

    GLProgram* tinted = start(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    ASSERT_NE(tinted, nullptr);
    // A white texel leaves u_color alone in the product.
    texture(0, Rgba{255, 255, 255, 255});
    uniform4(tinted, "u_color", 0.25f, 0.5f, 0.75f, 1.0f);
    drawQuad(color);
    EXPECT_PIXEL(centre(), toRgba({0.25f, 0.5f, 0.75f, 1.0f}));

    // Alpha-only textures keep the vertex colour.
    ASSERT_NE(start(GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR), nullptr);
    // The texel's colour is black on purpose: a program that multiplied it in would draw black
    // instead of (10, 20, 30).
    texture(0, Rgba{0, 0, 0, 128});
    drawQuad(Rgba{10, 20, 30, 255});
    EXPECT_PIXEL(centre(), (Rgba{10, 20, 30, 128}));

    // Grey by the Rec. 709 weights of vertex colour x sample.
    ASSERT_NE(start(GLProgram::SHADER_NAME_POSITION_GRAYSCALE), nullptr);
    const Rgba grayTexel{10, 200, 30, 100};
    const Rgba grayColor{255, 128, 255, 255};
    texture(0, grayTexel);
    drawQuad(grayColor);
    // The product is about (10, 100, 30, 100) in bytes. Its luminance is 0.2126 x 10 + 0.7152 x
    // 100.4 + 0.0722 x 30 = 76, so the pixel should be (76, 76, 76, 100).
    const Color c = fromBytes(grayTexel) * fromBytes(grayColor);
    EXPECT_PIXEL(centre(), toRgba({luminance(c), luminance(c), luminance(c), c.a}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(BuiltinProgramPixelsTest, AlphaTestDiscardsUpToTheThreshold) {
    const Rgba texel{255, 255, 255, 100}; // alpha 0.39
    for (const char* key : {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST,
                            GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV}) {
        GLProgram* program = start(key);
        ASSERT_NE(program, nullptr);
        texture(0, texel);
        const GLint threshold = program->getUniformLocationForName(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
        ASSERT_NE(threshold, -1);
        // The texel's alpha is below this threshold, so the fragment is dropped and the window
        // keeps its background.
        program->setUniformLocationWith1f(threshold, 0.5f);
        drawQuad(Rgba{255, 0, 255, 255});
        EXPECT_EQ(centre(), kBackground) << key << ": discarded";
        // Needs no new start(): the program is still current, its texture is still bound, and the
        // first quad left nothing in the window. Now 0.39 lies above the threshold and the same
        // quad is drawn.
        program->setUniformLocationWith1f(threshold, 0.2f);
        drawQuad(Rgba{255, 0, 255, 255});
        EXPECT_PIXEL(centre(), (Rgba{255, 0, 255, 100})) << key;
    }
}

TEST_F(BuiltinProgramPixelsTest, DrawNodeProgramCutsOutsideTheUnitCircle) {
    GLProgram* program = start(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    uniform1(program, "u_alpha", 1.0f);
    // No fixed location: the linker chooses (a_texCoord's 2 is free here).
    const GLint texcoord = program->getAttribLocation("a_texcoord");
    ASSERT_NE(texcoord, -1);
    // The coordinates run from -1 to 1 over the quad, so their length is 0 at the window's centre
    // and about 1.41 in a corner.
    const float coords[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const Rgba color{200, 100, 50, 128};
    drawQuad(
        color, false, 0.0f,
        [&] { glVertexAttribPointer(static_cast<GLuint>(texcoord), 2, GL_FLOAT, GL_FALSE, 0, coords); },
        1u << texcoord);
    // Premultiplied by the vertex alpha 128 / 255 = 0.502, so (200, 100, 50, 128) becomes about
    // (100, 50, 25, 128).
    const Color c = fromBytes(color);
    EXPECT_PIXEL(centre(), toRgba({c.r * c.a, c.g * c.a, c.b * c.a, c.a}));
    // The expected value is transparent black, not the background: the program writes fragments
    // outside the circle as zeros, it does not discard them.
    EXPECT_EQ(vltest::ReadPixel(2, 2), (Rgba{0, 0, 0, 0})) << "a corner lies outside the circle";
}

TEST_F(BuiltinProgramPixelsTest, LabelPrograms) {
    const Rgba white{255, 255, 255, 255};
    GLProgram* normal = start(GLProgram::SHADER_NAME_LABEL_NORMAL);
    ASSERT_NE(normal, nullptr);
    // Only alpha carries the glyph's coverage. The texel's colour is black and must not darken the
    // green text.
    texture(0, Rgba{0, 0, 0, 64});
    uniform4(normal, "u_textColor", 0.0f, 1.0f, 0.0f, 1.0f);
    drawQuad(white);
    EXPECT_PIXEL(centre(), (Rgba{0, 255, 0, 64}));

    // Outlines: the font in alpha, the outline in red.
    const Rgba glyph{200, 0, 0, 100};
    // The two coverages the table below works with: 0.392 for the font and 0.784 for the outline.
    // Effect 1 draws the outline only where the font leaves room, 0.784 x (1 - 0.392) = 0.477 or
    // about 122 in bytes, while effect 2 takes the outline's full 200.
    const float font = 100 / 255.0f, outline = 200 / 255.0f;
    const struct {
        int effect;
        Color expected;
    } outlines[] = {
        {0, {1, 1, 0, font}},
        {1, {0, 0, 1, outline * (1 - font)}},
        {2, {0, 0, 1, outline}},
    };
    for (const auto& o : outlines) {
        GLProgram* program = start(GLProgram::SHADER_NAME_LABEL_OUTLINE);
        ASSERT_NE(program, nullptr);
        texture(0, glyph);
        uniform4(program, "u_textColor", 1, 1, 0, 1);
        uniform4(program, "u_effectColor", 0, 0, 1, 1);
        uniform1i(program, "u_effectType", o.effect);
        drawQuad(white);
        EXPECT_PIXEL(centre(), toRgba(o.expected)) << "effect type " << o.effect;
    }

    // Distance fields: the edge at 0.5.
    for (uint8_t distance : {uint8_t(0), uint8_t(120), uint8_t(128), uint8_t(255)}) {
        // The four distances give an alpha of 0 below the edge band, 0.048 and 0.537 inside it,
        // and 1 above it.
        const float d = distance / 255.0f;
        GLProgram* df = start(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL);
        ASSERT_NE(df, nullptr);
        texture(0, Rgba{0, 0, 0, distance});
        uniform4(df, "u_textColor", 1.0f, 0.5f, 0.0f, 0.8f);
        drawQuad(white);
        // Only alpha follows the distance; the text colour is not premultiplied. At distance 120
        // alpha is 0.048 x 0.8 = 0.038, about 10 in bytes.
        EXPECT_PIXEL(centre(), toRgba({1.0f, 0.5f, 0.0f, smoothstep(0.46f, 0.54f, d) * 0.8f}))
            << "distance " << int(distance);

        GLProgram* glow = start(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW);
        ASSERT_NE(glow, nullptr);
        texture(0, Rgba{0, 0, 0, distance});
        uniform4(glow, "u_textColor", 1, 0, 0, 1);
        uniform4(glow, "u_effectColor", 0, 0, 1, 0.5f);
        drawQuad(white);
        const float alpha = smoothstep(0.46f, 0.54f, d);
        const float shine = smoothstep(0.5f, 1.0f, std::sqrt(d));
        // Text and glow colour are mixed by the glyph's alpha, and the larger of alpha and shine
        // scales the mix's own alpha. At distance 120 alpha is 0.048 and shine 0.312, so the mix
        // is about (0.048, 0, 0.952, 0.524) and the pixel about (12, 0, 243, 42).
        const Color mixed{alpha, 0, 1 - alpha, 0.5f * (1 - alpha) + alpha};
        EXPECT_PIXEL(centre(), toRgba({mixed.r, mixed.g, mixed.b, std::max(alpha, shine) * mixed.a}))
            << "glow at distance " << int(distance);
    }
}

TEST_F(BuiltinProgramPixelsTest, SeparateAlphaTexturePrograms) {
    const Rgba rgb{200, 100, 50, 255};
    // The alpha sits in the red channel. The texel's own alpha is 255, so a program that read that
    // channel would draw an opaque pixel and fail.
    const Rgba alphaTexel{128, 0, 0, 255};
    const float a = 128 / 255.0f;
    // The colour is multiplied by the separate alpha before the tint: (200, 100, 50) at 0.502 is
    // about (100, 50, 25). The tint then halves blue to 13, and the grey variants get the
    // luminance of that, about 58.
    const Color premultiplied{200 / 255.0f * a, 100 / 255.0f * a, 50 / 255.0f * a, a};
    const Rgba tint{255, 255, 128, 255};
    const Color colored = premultiplied * fromBytes(tint);
    const float gray = luminance(colored);
    const struct {
        const char* key;
        Color expected;
    } cases[] = {
        {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, colored},
        {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, colored},
        {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, {gray, gray, gray, colored.a}},
        {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, {gray, gray, gray, colored.a}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(start(c.key), nullptr);
        texture(0, rgb);
        texture(1, alphaTexel);
        drawQuad(tint);
        EXPECT_PIXEL(centre(), toRgba(c.expected)) << c.key;
    }
}

TEST_F(BuiltinProgramPixelsTest, MeshProgramsFlipTheTextureVertically) {
    // Row 0 (the first in memory, t near 0) red, row 1 green.
    const std::vector<Rgba> rows{{255, 0, 0, 255}, {0, 255, 0, 255}};
    // Eight pixels in from the bottom and top edges, where t is close to 0 and to 1 and nearest
    // filtering picks one row clearly.
    const int bottom = 8, top = vltest::GLTestHeight() - 8, x = vltest::GLTestWidth() / 2;

    // The 2D program comes first as the reference: the same texture and quad without the flip.
    ASSERT_NE(start(GLProgram::SHADER_NAME_POSITION_TEXTURE), nullptr);
    texture(0, rows, 1, 2);
    drawQuad(Rgba{255, 255, 255, 255});
    EXPECT_EQ(vltest::ReadPixel(x, bottom), rows[0]) << "2D: t = 0 at the bottom";
    EXPECT_EQ(vltest::ReadPixel(x, top), rows[1]);

    GLProgram* mesh = start(GLProgram::SHADER_3D_POSITION_TEXTURE);
    ASSERT_NE(mesh, nullptr);
    texture(0, rows, 1, 2);
    // The alpha of 0.5 shows as 128 in both pixels below, so the test sees u_color applied as well
    // as the flip.
    uniform4(mesh, "u_color", 1.0f, 1.0f, 1.0f, 0.5f);
    drawQuad(Rgba{255, 255, 255, 255});
    EXPECT_PIXEL(vltest::ReadPixel(x, bottom), (Rgba{0, 255, 0, 128})) << "3D: 1 - t";
    EXPECT_PIXEL(vltest::ReadPixel(x, top), (Rgba{255, 0, 0, 128}));

    GLProgram* plain = start(GLProgram::SHADER_3D_POSITION);
    ASSERT_NE(plain, nullptr);
    uniform4(plain, "u_color", 0.1f, 0.2f, 0.3f, 0.4f);
    drawQuad(Rgba{255, 255, 255, 255});
    EXPECT_PIXEL(centre(), toRgba({0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(BuiltinProgramPixelsTest, ParticleCameraClearTerrainAndSkyBoxPrograms) {
    const Rgba color{100, 200, 50, 255};
    GLProgram* particles = start(GLProgram::SHADER_3D_PARTICLE_COLOR);
    ASSERT_NE(particles, nullptr);
    uniform4(particles, "u_color", 1.0f, 0.5f, 1.0f, 1.0f);
    drawQuad(color);
    EXPECT_PIXEL(centre(), toRgba(fromBytes(color) * Color{1.0f, 0.5f, 1.0f, 1.0f}));

    GLProgram* textured = start(GLProgram::SHADER_3D_PARTICLE_TEXTURE);
    ASSERT_NE(textured, nullptr);
    texture(0, Rgba{255, 255, 255, 128});
    uniform4(textured, "u_color", 1.0f, 0.5f, 1.0f, 1.0f);
    drawQuad(color);
    EXPECT_PIXEL(centre(), toRgba(fromBytes(color) * Color{1.0f, 0.5f, 1.0f, 128 / 255.0f}));

    // The camera's clear quad is opaque whatever alpha its colour has.
    GLProgram* clear = start(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(clear, nullptr);
    uniform1(clear, "depth", 0.25f);
    // Alpha 0 is passed in so that the 255 expected below can come only from the program.
    drawQuad(Rgba{40, 80, 120, 0});
    EXPECT_PIXEL(centre(), (Rgba{40, 80, 120, 255}));

    // Terrain without an alpha map or light map: texture 0 x the light
    // factor, here 1 (the light straight down onto the normal).
    GLProgram* terrain = start(GLProgram::SHADER_3D_TERRAIN);
    ASSERT_NE(terrain, nullptr);
    texture(0, Rgba{90, 60, 30, 255});
    uniform1i(terrain, "u_has_alpha", 0);
    uniform1i(terrain, "u_has_light_map", 0);
    uniform3(terrain, "u_lightDir", 0.0f, 0.0f, -1.0f);
    // No normal array is enabled, so GL feeds this constant to every vertex. The normal points to
    // +z and the light travels to -z, which makes the cosine between the normal and the direction
    // to the light 1.
    glVertexAttrib3f(GLProgram::VERTEX_ATTRIB_NORMAL, 0.0f, 0.0f, 1.0f);
    drawQuad(color);
    EXPECT_PIXEL(centre(), (Rgba{90, 60, 30, 255}));

    // The sky box looks the cube map up in the direction of its corner.
    GLProgram* sky = start(GLProgram::SHADER_3D_SKYBOX);
    ASSERT_NE(sky, nullptr);
    // All six faces hold the same texel, so the check doesn't depend on which face the direction
    // selects.
    texture(0, std::vector<Rgba>{{50, 100, 150, 255}}, 1, 1, GL_TEXTURE_CUBE_MAP);
    uniform4(sky, "u_color", 1.0f, 1.0f, 1.0f, 1.0f);
    sky->setUniformLocationWithMatrix4fv(sky->getUniformLocation("u_cameraRot"), kite2d::Mat4::IDENTITY.m, 1);
    // At the window's centre x and y are 0. With z = 0 as well, the lookup direction would be the
    // zero vector, which selects no face; z = 1 gives it a length.
    drawQuad(color, false, 1.0f);
    EXPECT_PIXEL(centre(), (Rgba{50, 100, 150, 255}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

// Ambient plus one directional light straight onto the normal; the point
// and spot lights are black.
TEST_F(BuiltinProgramPixelsTest, LitMeshProgramsAddTheLights) {
    for (const char* key : {GLProgram::SHADER_3D_POSITION_NORMAL, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE}) {
        GLProgram* lit = start(key);
        ASSERT_NE(lit, nullptr);
        // Wrapped in std::string so that the characters are compared and not the two pointers.
        const bool textured = std::string(key) == GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE;
        if (textured)
            texture(0, Rgba{255, 128, 255, 255});
        uniform4(lit, "u_color", 1.0f, 1.0f, 1.0f, 1.0f);
        uniform3(lit, "u_AmbientLightSourceColor", 0.2f, 0.2f, 0.2f);
        uniform3(lit, "u_DirLightSourceColor", 0.5f, 0.5f, 0.5f);
        uniform3(lit, "u_DirLightSourceDirection", 0.0f, 0.0f, -1.0f);
        // Both lamps stand away from the quad, so the vectors from the surface to them have a
        // length and can be normalized. Their colours are not set here; GL starts uniforms at zero
        // when a program links.
        uniform3(lit, "u_PointLightSourcePosition", 0.0f, 0.0f, 10.0f);
        uniform3(lit, "u_SpotLightSourcePosition", 0.0f, 0.0f, 10.0f);
        uniform3(lit, "u_SpotLightSourceDirection", 0.0f, 0.0f, -1.0f);
        uniform1(lit, "u_SpotLightSourceInnerAngleCos", 0.9f);
        uniform1(lit, "u_SpotLightSourceOuterAngleCos", 0.8f);
        glVertexAttrib3f(GLProgram::VERTEX_ATTRIB_NORMAL, 0.0f, 0.0f, 1.0f);
        drawQuad(Rgba{255, 255, 255, 255});
        // Ambient 0.2 plus directional 0.5 at a cosine of 1. For the textured mesh, green becomes
        // 0.7 x 128 = 90; alpha takes no part in the lighting.
        const float light = 0.7f;
        const Color sample = textured ? Color{1.0f, 128 / 255.0f, 1.0f, 1.0f} : Color{1, 1, 1, 1};
        EXPECT_PIXEL(centre(), toRgba(sample * Color{light, light, light, 1.0f})) << key;
    }
}

// Joint 0 alone moves the quad half a window to the right; joint 1 has
// weight 0 and counts for nothing.
TEST_F(BuiltinProgramPixelsTest, SkinnedMeshFollowsItsJoints) {
    GLProgram* skin = start(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(skin, nullptr);
    texture(0, Rgba{255, 200, 100, 255});
    uniform4(skin, "u_color", 1.0f, 1.0f, 1.0f, 1.0f);
    // Each joint takes three vec4 rows of a 3 x 4 matrix, so 180 vectors hold 60 joints. The
    // joints that are not filled in stay zero.
    std::vector<float> palette(180 * 4, 0.0f);
    // The first row computes x' = 1 * x + 1, so the quad's -1..1 becomes 0..2 and only its left
    // half, over clip 0..1, remains in the window.
    const float joint0[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0}; // x + 1
    const float joint1[12] = {0, 0, 0, -9, 0, 0, 0, 0, 0, 0, 0, 0}; // would throw the quad away
    std::copy(joint0, joint0 + 12, palette.begin());
    std::copy(joint1, joint1 + 12, palette.begin() + 12);
    skin->setUniformLocationWith4fv(skin->getUniformLocation("u_matrixPalette"), palette.data(), 180);
    // Constant attributes, the same for all four vertices: weight 1 on the first index and 0 on
    // the others. The index vector (0, 1, 0, 0) makes joint 0 the first influence and joint 1 the
    // second.
    glVertexAttrib4f(static_cast<GLuint>(skin->getAttribLocation("a_blendWeight")), 1.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(static_cast<GLuint>(skin->getAttribLocation("a_blendIndex")), 0.0f, 1.0f, 0.0f, 0.0f);
    // No colour array: the linker may have put a joint attribute at 1.
    drawQuad(Rgba{255, 255, 255, 255}, false, 0.0f, nullptr, 0,
             GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    const int y = vltest::GLTestHeight() / 2;
    // A quarter of the width is x = -0.5 in clip space, left of the moved quad's edge at 0; three
    // quarters is x = 0.5, inside it.
    EXPECT_EQ(vltest::ReadPixel(vltest::GLTestWidth() / 4, y), kBackground) << "the left half is uncovered";
    EXPECT_PIXEL(vltest::ReadPixel(vltest::GLTestWidth() * 3 / 4, y), (Rgba{255, 200, 100, 255}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

} // namespace
