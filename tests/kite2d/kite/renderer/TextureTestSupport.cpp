/*
 * Makes input files for the texture tests and reads results back from GL as plain byte vectors, so
 * that a test can compare what it wrote with what was stored or drawn. Pictures go through a raw
 * file and an external Python run, with the shell's output reported as a test failure; the ATC
 * container is built by hand in memory. The functions that call GL need a current context, and
 * SetPixelProjection changes matrices, viewport, depth test and blending without restoring them.
 */
#include "TextureTestSupport.h"

#include "kite/base/Director.h"
#include "kite/math/Mat4.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Texture2D.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace texturetest {

namespace {
// A single quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
// added and the string reopened: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}
} // namespace

Bytes RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(count);
    for (auto& v : b)
        v = uint8_t(rng());
    return b;
}

Bytes ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not a failure.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool RunTool(const std::string& command) {
    std::string output;
    const bool ok = vltest::RunCommand(command + " 2>&1", &output);
    // A non-fatal check, so the result is returned as well and the caller can stop on it.
    EXPECT_TRUE(ok) << "command failed: " << command << "\n" << output;
    return ok;
}

bool WritePng(const std::string& path, const std::string& mode, int width, int height, const Bytes& pixels) {
    const std::string raw = path + ".raw";
    WriteFile(raw, pixels);
    const std::string program =
        "import sys\nfrom PIL import Image\n"
        "w, h = int(sys.argv[3]), int(sys.argv[4])\n"
        "Image.frombytes(sys.argv[2], (w, h), open(sys.argv[1], 'rb').read()).save(sys.argv[5])\n";
    // With -c, sys.argv[0] is "-c" itself, so the raw file is argument 1 and the target 5.
    return RunTool(std::string(kPython) + " -c " + Quote(program) + " " + Quote(raw) + " " + mode + " " +
                   std::to_string(width) + " " + std::to_string(height) + " " + Quote(path));
}

Bytes MakeAtcKtx(uint32_t width, uint32_t height) {
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    static const uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    // The header is the 12-byte identifier and 13 words, 64 bytes; fields not set below stay 0.
    Bytes b(64, 0);
    std::copy(kIdentifier, kIdentifier + 12, b.begin());
    put32(b, 12, 0x04030201);
    put32(b, 28, 0x8C92); // GL_ATC_RGB_AMD
    put32(b, 32, 0x1907); // GL_RGB
    put32(b, 36, width);
    put32(b, 40, height);
    put32(b, 52, 1); // faces
    put32(b, 56, 1); // levels
    // Partial blocks round up: 8 x 8 pixels are 2 * 2 * 8 = 32 bytes, 5 x 4 are 2 * 1 * 8 = 16.
    const uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4) * 8;
    Bytes size(4);
    put32(size, 0, blocks);
    b.insert(b.end(), size.begin(), size.end());
    b.insert(b.end(), blocks, 0);
    return b;
}

Bytes TexImage(const kite2d::Texture2D& texture, GLenum format, GLenum type, int bytesPerPixel) {
    Bytes out(size_t(texture.getPixelsWide()) * texture.getPixelsHigh() * bytesPerPixel);
    kite2d::GL::bindTexture2D(texture.getName());
    // At GL's default alignment of 4, a row of three RGB pixels would take 12 bytes instead of 9
    // and run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
    return out;
}

Bytes ReadRgba(int x, int y, int width, int height) {
    Bytes out(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void SetPixelProjection(int width, int height) {
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::Mat4 ortho;
    kite2d::Mat4::createOrthographicOffCenter(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f, &ortho);
    director->loadMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, ortho);
    director->loadIdentityMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    kite2d::GL::blendFunc(GL_ONE, GL_ZERO);
}

} // namespace texturetest
