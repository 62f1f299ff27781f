// Preparing a label's letters in a TrueType font atlas, beside a bare
// FreeType loop that loads and renders the same glyphs (FT_Load_Char with
// FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT on one face): the 95 printable ASCII
// characters of DejaVu Sans at 24 pixels, and 3,000 ideographs of
// WenQuanYi Zen Hei at 24 pixels (about ten 512 x 512 pages). Ours also
// packs the cells, copies the coverage into the page data, makes the new
// page textures and uploads the rows written (glFinish at the end, so the
// driver's copy counts). Each iteration starts from a fresh atlas of a face
// made outside the timing.
//
// GL is Mesa under the private Xvfb of the test fixture; run by hand:
//   build/bench/bench_kite_font_atlas

#include "RatioReporter.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/platform/GL.h"

#include "support/gl/GLTestContext.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCJKFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr float kPixels = 24;

std::u32string AsciiText() {
    std::u32string text;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        text.push_back(c);
    return text;
}

std::u32string CJKText() {
    std::u32string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c)
        text.push_back(c);
    return text;
}

bool EnsureGL(benchmark::State& state) {
    std::string why;
    if (!vltest::EnsureGLContext(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return false;
    }
    kite2d::Director::getInstance();
    return true;
}

void PrepareInAtlas(benchmark::State& state, const char* fontPath, const std::u32string& text) {
    if (!EnsureGL(state))
        return;
    size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kite2d::FontFreeType* font =
            kite2d::FontFreeType::create(fontPath, kPixels, kite2d::GlyphCollection::DYNAMIC, nullptr);
        kite2d::FontAtlas* atlas = font ? font->createFontAtlas() : nullptr;
        if (!atlas) {
            state.SkipWithError("the atlas cannot be made");
            break;
        }
        state.ResumeTiming();
        atlas->prepareLetterDefinitions(text);
        glFinish();
        state.PauseTiming();
        pages = atlas->getTextures().size();
        atlas->release();
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void LoadAndRender(benchmark::State& state, const char* fontPath, const std::u32string& text) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &face) != 0) {
        state.SkipWithError("FreeType cannot open the font");
        return;
    }
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(kPixels * 64);
    FT_Set_Char_Size(face, size, size, 72, 72);
    unsigned long coverage = 0;
    for (auto _ : state) {
        for (char32_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT) == 0)
                coverage += face->glyph->bitmap.rows;
        }
        benchmark::DoNotOptimize(coverage);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_AtlasAscii(benchmark::State& state) { PrepareInAtlas(state, kLatinFont, AsciiText()); }
void BM_FreeTypeAscii(benchmark::State& state) { LoadAndRender(state, kLatinFont, AsciiText()); }
void BM_AtlasCJK3000(benchmark::State& state) { PrepareInAtlas(state, kCJKFont, CJKText()); }
void BM_FreeTypeCJK3000(benchmark::State& state) { LoadAndRender(state, kCJKFont, CJKText()); }

BENCHMARK(BM_AtlasAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeAscii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtlasCJK3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeCJK3000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vlbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_AtlasAscii", "BM_FreeTypeAscii");
    reporter.PrintRatio("BM_AtlasCJK3000", "BM_FreeTypeCJK3000");
    benchmark::Shutdown();
    // The Director's reset ends FreeType and the caches with GL still current.
    kite2d::Director::ClearAndReset();
    kite2d::PoolManager::destroyInstance();
    return 0;
}
