// The asynchronous file operations with a real Director (recording fakes for
// its collaborators), the real async task pool and the kite-thread queue:
// results arrive on the kite thread, in submission order, after the call
// returned; the worker never needs the Director or an instance being deleted.
#include "LinuxFileUtils.h"

#include "kite/base/AsyncTaskPool.h"
#include "kite/base/Director.h"
#include "kite/base/Scheduler.h"
#include "support/common/TempDir.h"
#include "support/kitefakes/FakeDirectorServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using kite2d::Data;
using kite2d::Director;
using kite2d::FileUtils;
using kite2d::Value;
using kite2d::ValueMap;
using kite2d::ValueVector;

namespace {

// The stream is a temporary that closes at the end of the statement, so the content has reached
// the file before an operation is queued on it. Binary strings are written by length, NULs
// included.
void put(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A latch that opens once and stays open: waiting after open() returns at once, so the order in
// which the two threads arrive does not matter. The time limit turns a missed open() into a false
// result instead of a hang.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        // Notifying with the mutex held means that a waiter cannot return before the notification
        // is done. The tests rely on this, because a Gate inside GatedFileUtils may be deleted
        // soon after its waiter goes on.
        _cv.notify_all();
    }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _cv.wait_for(lock, limit, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// A FileUtils whose synchronous string write waits for the test.
class GatedFileUtils : public kitetest::LinuxFileUtils {
public:
    using kitetest::LinuxFileUtils::writeStringToFile;
    // Runs on the worker when called through the asynchronous form. Opening `entered` tells the
    // test that the operation has begun, then the worker is held until the test opens `release` or
    // the gate's ten seconds run out.
    bool writeStringToFile(const std::string& text, const std::string& path) override {
        entered.open();
        release.wait();
        const bool written = LinuxFileUtils::writeStringToFile(text, path);
        // Set after the real write has returned, so a true value proves that the whole operation
        // is over and not merely released.
        s_ended.store(true);
        return written;
    }
    Gate entered;
    Gate release;
    // Outlives the instance, so the test can read it after the delete.
    static std::atomic<bool> s_ended;
};
std::atomic<bool> GatedFileUtils::s_ended{false};

class FileUtilsAsync : public ::testing::Test {
protected:
    // The fakes are installed before the Director is first asked for. Any FileUtils left from
    // before is destroyed, so that search paths and cached names of another test cannot affect
    // this one.
    void SetUp() override {
        services.install();
        director = Director::getInstance();
        ASSERT_NE(director, nullptr);
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        static_cast<kite2d::FileUtilsLinux*>(fu)->setResourceDirectory(tmp.File("res"));
        fs::create_directories(tmp.File("res"));
    }
    void TearDown() override {
        // The pool goes before the FileUtils whose operations it runs.
        kite2d::AsyncTaskPool::destroyInstance();
        FileUtils::destroyInstance();
    }

    // Runs the kite-thread queue until `done` or ten seconds pass.
    template <class Done> bool pumpUntil(Done done) {
        // The condition is tested before the deadline, so one that already holds succeeds without
        // pumping. The tests run on the thread that pumps, and the short sleep leaves the worker
        // time to produce the next result.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            director->getScheduler()->doKiteThreadTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A callback that records its value and whether it ran on this thread.
    template <typename T> struct Catch {
        // The returned function points at this Catch, so the object must stay in place until the
        // callback has run. The count goes up last, after the value and the thread have been
        // stored.
        std::function<void(T)> callback(const std::thread::id kite) {
            return [this, kite](T value) {
                got = std::move(value);
                onKite = std::this_thread::get_id() == kite;
                ++calls;
            };
        }
        T got{};
        bool onKite = false;
        int calls = 0;
    };

    kitetest::FakeDirectorServices services;
    Director* director = nullptr;
    FileUtils* fu = nullptr;
    vltest::TempDir tmp{"kite-async"};
    // Initialised when the fixture is built, on the thread that runs the test body and pumps the
    // queue; this is the thread that counts as the kite thread here.
    const std::thread::id kite = std::this_thread::get_id();
};

TEST_F(FileUtilsAsync, ReadersResolveNamesAndDeliverTheSynchronousResults) {
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and hold just "a".
    put(tmp.File("res/text.txt"), std::string("a\0b", 3));
    Catch<std::string> text, missingText;
    Catch<Data> data;
    Catch<long> size, missingSize;
    Catch<bool> exists, missingExists;
    fu->getStringFromFile("text.txt", text.callback(kite));
    fu->getStringFromFile("missing.txt", missingText.callback(kite));
    fu->getDataFromFile("text.txt", data.callback(kite));
    fu->getFileSize("text.txt", size.callback(kite));
    fu->getFileSize("missing.txt", missingSize.callback(kite));
    fu->isFileExist("text.txt", exists.callback(kite));
    fu->isFileExist("missing.txt", missingExists.callback(kite));
    EXPECT_EQ(text.calls, 0) << "a callback ran before the queue was pumped";
    // The expected results for missing names equal the defaults of Catch: an empty string, 0 and
    // false. Other values are planted here, so the checks pass only if a callback has really
    // overwritten them.
    missingText.got = "not delivered";
    missingSize.got = 99;
    missingExists.got = true;

    // Waiting for the request made last is enough, since results arrive in the order of the
    // requests.
    ASSERT_TRUE(pumpUntil([&] { return missingExists.calls == 1; }));
    EXPECT_EQ(text.got, std::string("a\0b", 3));
    EXPECT_EQ(missingText.got, "");
    EXPECT_EQ(data.got.getSize(), 3);
    EXPECT_EQ(size.got, 3);
    EXPECT_EQ(missingSize.got, 0) << "a name that does not resolve has size 0";
    EXPECT_TRUE(exists.got);
    EXPECT_FALSE(missingExists.got);
    for (bool onKite : {text.onKite, missingText.onKite, data.onKite, size.onKite, missingSize.onKite, exists.onKite,
                        missingExists.onKite}) {
        EXPECT_TRUE(onKite) << "a callback ran off the kite thread";
    }
}

TEST_F(FileUtilsAsync, ChangesRunAndReportOnTheKiteThread) {
    put(tmp.File("res/doomed"), "x");
    put(tmp.File("save/a.tmp"), "one");
    put(tmp.File("b.tmp"), "two");
    put(tmp.File("tree/inner/f"), "y");
    // The names without a directory are looked up in two places: "doomed" lies under the resource
    // directory and "levels" under this search path.
    fu->setSearchPaths({tmp.File("pack")});
    fs::create_directories(tmp.File("pack/levels"));

    Catch<bool> removed, renamedInDir, renamed, made, dirFound, dirMissing, treeRemoved, wroteData, wroteList;
    fu->removeFile("doomed", removed.callback(kite));
    // Two forms of rename are covered: a directory with an old and a new name, and two full paths.
    fu->renameFile(tmp.File("save"), "a.tmp", "a.dat", renamedInDir.callback(kite));
    fu->renameFile(tmp.File("b.tmp"), tmp.File("b.dat"), renamed.callback(kite));
    fu->createDirectory(tmp.File("made/x/y"), made.callback(kite));
    fu->isDirectoryExist("levels", dirFound.callback(kite));
    fu->isDirectoryExist("nowhere", dirMissing.callback(kite));
    fu->removeDirectory(tmp.File("tree"), treeRemoved.callback(kite));
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("bytes"), 5);
    fu->writeDataToFile(data, tmp.File("data.bin"), wroteData.callback(kite));
    fu->writeValueVectorToFile(ValueVector{Value(1), Value("two")}, tmp.File("list.plist"), wroteList.callback(kite));
    ASSERT_TRUE(pumpUntil([&] { return wroteList.calls == 1; }));

    // A reported success is checked against the disk as well, so an operation that only claims to
    // have worked fails here.
    EXPECT_TRUE(removed.got);
    EXPECT_FALSE(fs::exists(tmp.File("res/doomed")));
    EXPECT_TRUE(renamedInDir.got);
    EXPECT_EQ(slurp(tmp.File("save/a.dat")), "one");
    EXPECT_TRUE(renamed.got);
    EXPECT_EQ(slurp(tmp.File("b.dat")), "two");
    EXPECT_TRUE(made.got);
    EXPECT_TRUE(fs::is_directory(tmp.File("made/x/y")));
    EXPECT_TRUE(dirFound.got);
    EXPECT_FALSE(dirMissing.got);
    EXPECT_TRUE(treeRemoved.got);
    EXPECT_FALSE(fs::exists(tmp.File("tree")));
    EXPECT_TRUE(wroteData.got);
    EXPECT_EQ(slurp(tmp.File("data.bin")), "bytes");
    EXPECT_TRUE(wroteList.got);
    EXPECT_EQ(fu->getValueVectorFromFile(tmp.File("list.plist")).size(), 2u);
}

TEST_F(FileUtilsAsync, OperationsCompleteInTheOrderTheyWereAsked) {
    const std::string path = tmp.File("same.txt");
    std::vector<int> order;
    std::vector<bool> results;
    constexpr int kWrites = 40;
    for (int i = 0; i < kWrites; ++i) {
        // The index is captured by value, so each callback records the number of its own write;
        // the two vectors are shared by reference and outlive the pumping.
        fu->writeStringToFile("write " + std::to_string(i), path, [&order, &results, i](bool ok) {
            order.push_back(i);
            results.push_back(ok);
        });
    }
    // A read asked after the writes sees the last one.
    std::string readBack;
    fu->getStringFromFile(path, [&](std::string text) { readBack = std::move(text); });
    // Every write puts some text in the file, so a non-empty string shows that the read has been
    // delivered. It was asked last, hence all 40 write callbacks have run by then, and the text
    // must be "write 39".
    ASSERT_TRUE(pumpUntil([&] { return !readBack.empty(); }));
    ASSERT_EQ(order.size(), static_cast<size_t>(kWrites));
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(order[i], i) << "callback " << i << " came out of order";
        EXPECT_TRUE(results[i]);
    }
    EXPECT_EQ(readBack, "write " + std::to_string(kWrites - 1));
    EXPECT_EQ(slurp(path), readBack);
}

TEST_F(FileUtilsAsync, TheWorkerCompactsItsOwnCopyOfTheMap) {
    // The entry with the empty Value has no form in the file. It has to vanish from what is
    // written, leaving one key to read back, while the caller's map keeps both.
    ValueMap map{{"keep", Value(1)}, {"k", Value()}};
    Catch<bool> written;
    fu->writeValueMapToFile(map, tmp.File("map.plist"), written.callback(kite));
    ASSERT_TRUE(pumpUntil([&] { return written.calls == 1; }));
    EXPECT_TRUE(written.got);
    EXPECT_EQ(map.count("k"), 1u) << "the caller's map must keep its NONE entry";
    const ValueMap read = fu->getValueMapFromFile(tmp.File("map.plist"));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(read.count("keep"), 1u);

    Catch<std::string> none;
    // There is no callback to wait for, so the read queued behind it serves as the signal, and its
    // result also shows that the write took place.
    fu->writeStringToFile("x", tmp.File("no-callback.txt"), nullptr);
    fu->getStringFromFile(tmp.File("no-callback.txt"), none.callback(kite));
    ASSERT_TRUE(pumpUntil([&] { return none.calls == 1; })) << "an empty callback must not stop the queue";
    EXPECT_EQ(none.got, "x");
}

// destroyInstance on the kite thread while the worker runs an operation on
// the instance: it waits for the operation instead of deleting the object
// under it (ThreadSanitizer and AddressSanitizer watch this one).
TEST_F(FileUtilsAsync, DestroyInstanceWaitsForTheRunningOperation) {
    // The flag is static and keeps the value an earlier test left in it.
    GatedFileUtils::s_ended.store(false);
    auto* gated = new GatedFileUtils();
    FileUtils::setDelegate(gated);
    Catch<bool> written;
    FileUtils::getInstance()->writeStringToFile("late", tmp.File("late.txt"), written.callback(kite));
    // Without this wait the operation might still be queued when destroyInstance is called, and
    // the test would not cover one that is running.
    ASSERT_TRUE(gated->entered.wait());
    // The kite thread is about to block in destroyInstance, so another thread has to open the
    // gate. The 50 ms give destroyInstance time to begin while the write is still held.
    std::thread opener([gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated->release.open();
    });
    FileUtils::destroyInstance();
    // `gated` must not be used from here on, since destroyInstance has deleted it; this is why the
    // flag is static.
    EXPECT_TRUE(GatedFileUtils::s_ended.load()) << "the instance was deleted while its operation ran";
    opener.join();
    // The result belongs to the Director's queue, not to the deleted instance, so it still arrives
    // when the queue is pumped.
    ASSERT_TRUE(pumpUntil([&] { return written.calls == 1; }));
    EXPECT_TRUE(written.got);
    EXPECT_EQ(slurp(tmp.File("late.txt")), "late");
}

// The Director goes (end, then the next loop purges it) while an operation
// runs: the worker finishes without the Director, and the result, whose
// queue is gone, is dropped.
TEST_F(FileUtilsAsync, AnOperationOutlivingTheDirectorIsDroppedQuietly) {
    GatedFileUtils::s_ended.store(false);
    auto* gated = new GatedFileUtils();
    FileUtils::setDelegate(gated);
    int calls = 0;
    FileUtils::getInstance()->writeStringToFile("after", tmp.File("after.txt"), [&calls](bool) { ++calls; });
    ASSERT_TRUE(gated->entered.wait());
    // Started before the main loop runs, because the purge waits for the held write and this
    // thread would have no chance to open the gate itself.
    std::thread opener([gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated->release.open();
    });
    director->end();
    director->mainLoop(); // purges: destroys FileUtils, then the pool
    opener.join();
    EXPECT_EQ(Director::getInstance(), nullptr);
    EXPECT_TRUE(GatedFileUtils::s_ended.load());
    EXPECT_EQ(slurp(tmp.File("after.txt")), "after") << "the running operation completes";
    EXPECT_EQ(calls, 0);
    // After the purge getInstance gives null, while SetUp of the next test asserts that it does
    // not.
    Director::ClearAndReset();
}

} // namespace
