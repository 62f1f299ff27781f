/*
 * Prepares and cleans up the engine around each font test, and obtains reference data by running a
 * Python FreeType script as a separate process. The glyph, kerning and border helpers parse the
 * script's printed text, while the two line helpers have it write a picture file that is then read
 * back. Failed script runs are recorded as test failures and yield an empty result, so the calling
 * test carries on. The remaining helpers run arbitrary Python, read textures back and format code
 * points for messages.
 */
#include "FontTestSupport.h"

#include "kite/2d/FontAtlasCache.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Configuration.h"
#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/GL.h"
#include "kite/platform/linux/FileUtilsLinux.h"
#include "kite/renderer/GLStateCache.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gl/GLTestContext.h"

#include <cstdio>
#include <sstream>

namespace fonttest {
namespace {

// Registered as a global environment, so its TearDown runs once, after the last test of the whole
// program, and not between tests.
class Teardown : public ::testing::Environment {
public:
    void TearDown() override {
        // The Director's reset purges the font caches and ends FreeType
        // (GL still current for the textures).
        if (vltest::EnsureGLContext())
            kite2d::Director::ClearAndReset();
        // Comes after the Director's reset, so that objects autoreleased during it still find a
        // pool manager.
        kite2d::PoolManager::destroyInstance();
        kite2d::FileUtils::destroyInstance();
    }
};

::testing::Environment* const g_teardown = ::testing::AddGlobalTestEnvironment(new Teardown);

// Makes one shell word of the string. Nothing can be escaped inside single quotes, so an embedded
// quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Builds the part shared by all script calls: mode, font, then size; callers append their own
// arguments after it. The mode goes in unquoted and must be a plain word. %g prints 24.0f as 24
// and 12.5f as 12.5.
std::string OracleCommand(const std::string& what, const std::string& fontPath, float pixelSize) {
    char size[32];
    std::snprintf(size, sizeof size, "%g", static_cast<double>(pixelSize));
    return std::string(vltest::kSystemPython) + " " + Quote(VL_FONT_ORACLE_PY) + " " + what + " " + Quote(fontPath) +
           " " + size;
}

// Turns two hex digits into each byte, so 00ff80 gives 0, 255, 128. A lone dash means no bytes:
// the field is read with >>, which needs a visible token even for an empty bitmap. An odd last
// digit is dropped, and std::stoi throws on text that is not hex.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    if (hex == "-")
        return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace

std::string ResourcesDir() { return VL_RESOURCES_DIR; }

void FontTest::SetUp() {
    std::string why;
    ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
    ASSERT_NE(kite2d::Director::getInstance(), nullptr);
    kite2d::Configuration::getInstance()->gatherGPUInfo();
    // The resource directory is set through the Linux class, so any other FileUtils implementation
    // fails the test here.
    auto* files = dynamic_cast<kite2d::FileUtilsLinux*>(kite2d::FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    files->setResourceDirectory(ResourcesDir());
    kite2d::GL::invalidateStateCache();
    // Drains errors left from earlier work, so that the check in TearDown reports only what this
    // test raised.
    vltest::TakeGLErrors();
}

void FontTest::TearDown() {
    // The pool goes first because autoreleased objects may still hold atlases, which would
    // otherwise be counted as left over.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    if (_expectEmptyCache) {
        EXPECT_EQ(kite2d::FontAtlasCache::getCachedAtlasCount(), 0u) << "atlases left in the cache";
    }
    // The Director is shared by all tests, so a scale factor changed by one must not reach the
    // next. The cache check above is non-fatal, so this runs even when it fails.
    kite2d::Director::getInstance()->setContentScaleFactor(1.0f);
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

OracleFace RenderWithPython(const std::string& fontPath, float pixelSize, const std::vector<uint32_t>& codes) {
    std::string command = OracleCommand("glyphs", fontPath, pixelSize);
    for (uint32_t code : codes)
        command += " " + std::to_string(code);
    std::string output;
    OracleFace face;
    if (!vltest::RunCommand(command, &output)) {
        ADD_FAILURE() << "the FreeType oracle failed (needs python3-freetype): " << command << "\n" << output;
        return face;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Each line gets its own stream, so a malformed field cannot shift the reading of later
        // lines. Lines of another kind are ignored.
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "face") {
            int kerning = 0;
            in >> face.ascender >> face.descender >> kerning;
            face.hasKerning = kerning != 0;
        } else if (kind == "glyph") {
            OracleGlyph g;
            std::string hex;
            in >> g.code >> g.width >> g.rows >> g.bearingX >> g.bearingY >> g.metricWidth >> g.metricHeight >>
                g.advance >> hex;
            g.coverage = FromHex(hex);
            face.glyphs[g.code] = g;
        }
    }
    return face;
}

// Passes each pair as decimal left:right, for example 65:86, and returns the values in the order
// printed. Reading stops at the first line that does not parse, so the result can be shorter than
// the list of pairs.
std::vector<int> KerningWithPython(const std::string& fontPath, float pixelSize,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    std::string command = OracleCommand("kern", fontPath, pixelSize);
    for (const auto& p : pairs)
        command += " " + std::to_string(p.first) + ":" + std::to_string(p.second);
    std::string output;
    std::vector<int> kernings;
    if (!vltest::RunCommand(command, &output)) {
        ADD_FAILURE() << "the FreeType oracle failed: " << command << "\n" << output;
        return kernings;
    }
    std::istringstream lines(output);
    std::string kind;
    uint32_t a = 0, b = 0;
    int x = 0;
    while (lines >> kind >> a >> b >> x)
        kernings.push_back(x);
    return kernings;
}

std::map<uint32_t, OracleBorder> BordersWithPython(const std::string& fontPath, float pixelSize, float outline,
                                                   const std::vector<uint32_t>& codes) {
    char width[32];
    std::snprintf(width, sizeof width, "%g", static_cast<double>(outline));
    std::string command = OracleCommand("stroke", fontPath, pixelSize) + " " + width;
    for (uint32_t code : codes)
        command += " " + std::to_string(code);
    std::string output;
    std::map<uint32_t, OracleBorder> borders;
    // Folding stderr into the output puts Python's error text into the failure message.
    if (!vltest::RunCommand(command + " 2>&1", &output)) {
        ADD_FAILURE() << "the FreeType oracle failed (needs python3-freetype): " << command << "\n" << output;
        return borders;
    }
    std::istringstream lines(output);
    std::string word;
    while (lines >> word) {
        // Skips stray words, such as warnings that arrive through the merged stderr, until the
        // next record starts.
        if (word != "border")
            continue;
        uint32_t code = 0;
        OracleBorder b;
        std::string hex;
        lines >> code >> b.width >> b.rows >> b.left >> b.top >> hex;
        b.coverage = FromHex(hex);
        borders[code] = b;
    }
    return borders;
}

namespace {

// Runs the command, then reads the file it wrote: width and height as text, one newline, then raw
// pixels. A 3 x 2 picture at 3 bytes a pixel needs 18 bytes. Callers should test the result for
// emptiness, since width and height may already be set when the pixels turn out short.
std::vector<uint8_t> ReadOraclePicture(const std::string& command, const std::string& out, size_t bytesPerPixel,
                                       int& width, int& height) {
    std::string output;
    width = height = 0;
    if (!vltest::RunCommand(command + " 2>&1", &output)) {
        ADD_FAILURE() << "the FreeType oracle failed (needs python3-freetype): " << command << "\n" << output;
        return {};
    }
    FILE* file = std::fopen(out.c_str(), "rb");
    if (!file) {
        ADD_FAILURE() << "no oracle picture at " << out;
        return {};
    }
    std::vector<uint8_t> bytes;
    // fgetc takes exactly one newline. Whitespace in the fscanf format would also swallow leading
    // pixel bytes that happen to equal a space or newline.
    if (std::fscanf(file, "%d %d", &width, &height) == 2 && width > 0 && height > 0 && std::fgetc(file) == '\n') {
        bytes.resize(static_cast<size_t>(width) * height * bytesPerPixel);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            bytes.clear();
    }
    std::fclose(file);
    if (bytes.empty())
        ADD_FAILURE() << "the oracle picture at " << out << " is short";
    return bytes;
}

// Puts a space before every code, so the list can be appended straight to a command: U"AB" gives "
// 65 66".
std::string CodeList(const std::u32string& codes) {
    std::string list;
    for (char32_t code : codes)
        list += " " + std::to_string(static_cast<uint32_t>(code));
    return list;
}

} // namespace

std::vector<uint8_t> LineWithPython(const std::string& fontPath, float pixelSize, const std::u32string& codes,
                                    int& width, int& height, int extraKerning) {
    // The directory object must outlive the read below, as the picture lies inside it.
    vltest::TempDir dir("fontline");
    const std::string out = dir.File("line.bin");
    const std::string command = OracleCommand("line", fontPath, pixelSize) + " " + Quote(out) +
                                " extra=" + std::to_string(extraKerning) + CodeList(codes);
    return ReadOraclePicture(command, out, 1, width, height);
}

std::vector<uint8_t> OutlinedLineWithPython(const std::string& fontPath, float pixelSize, float outline,
                                            const std::string& textRgba, const std::string& effectRgba,
                                            const std::u32string& codes, int& width, int& height) {
    vltest::TempDir dir("fontline");
    const std::string out = dir.File("outlined.bin");
    char o[32];
    std::snprintf(o, sizeof o, "%g", static_cast<double>(outline));
    std::string command = OracleCommand("outlined", fontPath, pixelSize);
    // The colours are pasted unquoted, so each must be a single plain shell word.
    command += std::string(" ") + o + " " + Quote(out) + " " + textRgba + " " + effectRgba + CodeList(codes);
    return ReadOraclePicture(command, out, 3, width, height);
}

// Writing the program to a file spares its text from shell quoting; each argument is quoted on its
// own, so spaces and quotes in it survive.
bool RunPython(const std::string& program, const std::vector<std::string>& args, std::string* output) {
    vltest::TempDir dir("fontpy");
    const std::string script = dir.WriteFile("program.py", program);
    std::string command = std::string(vltest::kSystemPython) + " " + Quote(script);
    for (const auto& a : args)
        command += " " + Quote(a);
    return vltest::RunCommand(command + " 2>&1", output);
}

std::vector<uint8_t> ReadTexture(unsigned textureName, int width, int height, int bytesPerPixel) {
    // glGetTexImage writes the whole of level 0, so width and height must be the texture's real
    // size or the buffer does not fit.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * bytesPerPixel);
    kite2d::GL::bindTexture2D(textureName);
    // The default alignment of 4 would pad rows: a 5-pixel alpha row would take 8 bytes and run
    // past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, bytesPerPixel == 1 ? GL_ALPHA : GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                  pixels.data());
    return pixels;
}

std::string Codes(const std::u32string& text) {
    std::string out;
    char buffer[16];
    for (char32_t c : text) {
        // %04X is a minimum width, so U+1F600 keeps its five digits.
        std::snprintf(buffer, sizeof buffer, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

} // namespace fonttest
