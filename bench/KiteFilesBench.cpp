// File utilities beside the bare calls they wrap: a cached name beside the
// one stat an uncached lookup needs at best, a whole-file read beside
// fopen/fstat/fread, the checked atomic write beside a plain fwrite (with and
// without the fsync that makes it durable), and a sprite-frame property list
// read beside tinyxml2's parse of the same bytes.
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/FileUtilsLinux.h"
#include "kite/platform/linux/PropertyListXml.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class BenchFileUtils : public kite2d::FileUtilsLinux {
public:
    // Each benchmark constructs its own instance, and running init() here means it is ready before
    // the first setter or lookup.
    BenchFileUtils() { init(); }
};

// A folder with the files every benchmark uses, made once.
const std::string& folder() {
    static const std::string path = [] {
        // This must be a writable array, not a pointer to a literal: mkdtemp replaces the six X's
        // in place and returns the same pointer. The name is copied into dir because the array
        // dies with the lambda.
        char pattern[] = "/tmp/kite-files-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string dir = made != nullptr ? made : "/tmp";
        // 64 << 10 is 65,536 bytes, the same figure the two read benchmarks report per iteration.
        // Change it here and both of their SetBytesProcessed calls must follow.
        std::string blob(64 << 10, 'b');
        FILE* f = std::fopen((dir + "/blob.bin").c_str(), "wb");
        std::fwrite(blob.data(), 1, blob.size(), f);
        std::fclose(f);
        // mkdir makes one level at a time, so res has to exist before res/sprites.
        mkdir((dir + "/res").c_str(), 0700);
        mkdir((dir + "/res/sprites").c_str(), 0700);
        // Opening for writing and closing leaves an empty file, which is enough here: the
        // benchmarks look its path up or stat it but do not read it.
        f = std::fopen((dir + "/res/sprites/frame.png").c_str(), "wb");
        std::fclose(f);
        return dir;
    }();
    return path;
}

void BM_FullPathCached(benchmark::State& state) {
    BenchFileUtils fu;
    fu.setResourceDirectory(folder() + "/res");
    // No hd folder is made under res, so this resolution names a place where the picture does not
    // exist.
    fu.setSearchResolutionsOrder({"hd"});
    // One lookup outside the timing fills the cache. It comes after both setters so that the
    // remembered path belongs to the settings the loop uses.
    benchmark::DoNotOptimize(fu.fullPathForFilename("sprites/frame.png"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fu.fullPathForFilename("sprites/frame.png"));
    }
}
BENCHMARK(BM_FullPathCached);

void BM_FullPathUncached(benchmark::State& state) {
    BenchFileUtils fu;
    fu.setResourceDirectory(folder() + "/res");
    fu.setSearchResolutionsOrder({"hd"});
    for (auto _ : state) {
        // The purge has to be repeated, since each lookup may leave its answer behind for the next
        // one. Its own cost is therefore part of the measured time.
        fu.purgeCachedEntries();
        benchmark::DoNotOptimize(fu.fullPathForFilename("sprites/frame.png"));
    }
}
BENCHMARK(BM_FullPathUncached);

void BM_BareStat(benchmark::State& state) {
    // The path is joined before the loop, so string building does not count against the system
    // call.
    const std::string path = folder() + "/res/sprites/frame.png";
    for (auto _ : state) {
        struct stat st;
        benchmark::DoNotOptimize(stat(path.c_str(), &st));
    }
}
BENCHMARK(BM_BareStat);

void BM_GetDataFromFile(benchmark::State& state) {
    BenchFileUtils fu;
    const std::string path = folder() + "/blob.bin";
    for (auto _ : state) {
        // The Data object ends with each pass, so its destruction is timed, just as the bare
        // version below times its free.
        kite2d::Data data = fu.getDataFromFile(path);
        benchmark::DoNotOptimize(data.getBytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 10));
}
BENCHMARK(BM_GetDataFromFile);

void BM_BareFread(benchmark::State& state) {
    const std::string path = folder() + "/blob.bin";
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        struct stat st;
        // Taking the size from the open descriptor lets the buffer be allocated once at its exact
        // size, with no second path lookup.
        fstat(fileno(f), &st);
        void* bytes = std::malloc(static_cast<size_t>(st.st_size));
        benchmark::DoNotOptimize(std::fread(bytes, 1, static_cast<size_t>(st.st_size), f));
        std::fclose(f);
        std::free(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 10));
}
BENCHMARK(BM_BareFread);

// The three write benchmarks share these 4,096 bytes, so their times differ by how they write and
// not by what.
const std::string& saveBytes() {
    static const std::string bytes(4096, 's');
    return bytes;
}

void BM_WriteStringToFile(benchmark::State& state) {
    BenchFileUtils fu;
    const std::string path = folder() + "/save.dat";
    for (auto _ : state) {
        benchmark::DoNotOptimize(fu.writeStringToFile(saveBytes(), path));
    }
}
// Wall-clock time, because a thread waiting for the disk uses no CPU time and the wait would
// otherwise not show in the result. The two bare writers below use it for the same reason.
BENCHMARK(BM_WriteStringToFile)->UseRealTime();

void BM_BareFwrite(benchmark::State& state) {
    const std::string path = folder() + "/bare.dat";
    for (auto _ : state) {
        // "wb" truncates, so the file stays at 4,096 bytes however many passes run. The write may
        // sit in stdio's buffer until fclose, which is why the close belongs inside the loop.
        FILE* f = std::fopen(path.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(saveBytes().data(), 1, saveBytes().size(), f));
        std::fclose(f);
    }
}
BENCHMARK(BM_BareFwrite)->UseRealTime();

void BM_BareFwriteFsync(benchmark::State& state) {
    const std::string path = folder() + "/bare.dat";
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(saveBytes().data(), 1, saveBytes().size(), f);
        // fsync works on the descriptor and knows nothing of stdio's buffer. Without this flush,
        // bytes still held there would reach the kernel only at fclose, after the sync.
        std::fflush(f);
        benchmark::DoNotOptimize(fsync(fileno(f)));
        std::fclose(f);
    }
}
BENCHMARK(BM_BareFwriteFsync)->UseRealTime();

// A sprite sheet's frame list: 300 frames of five entries each.
const std::string& spriteSheet() {
    static const std::string text = [] {
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n"
            "<dict>\n";
        // The index makes each key unique, frame0.png to frame299.png, so no entry replaces
        // another in the parsed dictionary.
        for (int i = 0; i < 300; ++i) {
            s += "<key>frame" + std::to_string(i) +
                 ".png</key>\n<dict>\n<key>frame</key><string>{{2,2},{64,32}}</string>\n"
                 "<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n"
                 "<key>sourceColorRect</key><string>{{0,0},{64,32}}</string>\n"
                 "<key>sourceSize</key><string>{64,32}</string>\n</dict>\n";
        }
        // Closes the frames dictionary first, so that metadata becomes its sibling under the root
        // dictionary.
        s += "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer></dict>\n</dict>\n</plist>\n";
        return s;
    }();
    return text;
}

void BM_PlistParse(benchmark::State& state) {
    for (auto _ : state) {
        // A new Value per pass means that nothing parsed earlier is reused; building and
        // destroying the tree are part of the time.
        kite2d::Value value;
        benchmark::DoNotOptimize(kite2d::plist::parseXml(spriteSheet().data(), spriteSheet().size(), &value));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * spriteSheet().size()));
}
BENCHMARK(BM_PlistParse);

void BM_BareTinyxml2Parse(benchmark::State& state) {
    for (auto _ : state) {
        // The arguments turn entity processing on and keep whitespace in text as it stands. The
        // document is made anew each pass so that its node allocation and teardown are timed too.
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(spriteSheet().data(), spriteSheet().size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * spriteSheet().size()));
}
BENCHMARK(BM_BareTinyxml2Parse);

} // namespace

// Written out in place of BENCHMARK_MAIN because work remains after the last benchmark has run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error_code the removal reports file system errors through it instead of throwing, so
    // a failed clean-up does not change the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
    return 0;
}
