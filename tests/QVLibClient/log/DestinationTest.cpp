// Buffered and threaded destinations: when they flush, and that a threaded
// destination drains on shutdown.
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "log/QVLogStdoutDestination.h"
#include "log/QVLogThreadedDestination.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Records every batch it is given, as given.
class BatchRecorder : public QVLogDestination {
public:
    BatchRecorder(QVLogLevel lowest, QVLogLevel immediate, uint64_t flushSize)
        : QVLogDestination(lowest, immediate, flushSize) {
        // Registering here lets a test log to the recorder as soon as it exists, with no separate
        // call.
        QVLogAddDestination(this);
    }
    // A destructor's body runs before the members are destroyed, so the recorder leaves the
    // registry while its mutex and batches still exist.
    ~BatchRecorder() override { QVLogRemoveDestination(this); }
    void FlushLines(std::vector<std::string>& lines) override {
        std::lock_guard<std::mutex> g(m);
        // Empty flushes are not recorded, so the batch counts in the tests stand for flushes that
        // really delivered lines.
        if (!lines.empty())
            batches.push_back(lines);
        // The vector belongs to the caller and was copied above; lines left in it could turn up
        // again in the next batch.
        lines.clear();
    }
    void LogDestinationDetails() override { SelfLog("BatchRecorder details"); }
    std::vector<std::vector<std::string>> Batches() {
        std::lock_guard<std::mutex> g(m);
        return batches;
    }

private:
    std::mutex m;
    std::vector<std::vector<std::string>> batches;
};

TEST(DestinationTest, FlushesWhenTheBufferFillsOrALineIsImmediate) {
    // With a flush size of 3, "a" and "b" wait in the buffer and "c" sends all three as one batch.
    BatchRecorder d(INFO, ERROR, 3);
    QVLogLine(INFO, "a");
    QVLogLine(INFO, "b");
    EXPECT_TRUE(d.Batches().empty()) << "flushed before the flush size";
    QVLogLine(INFO, "c");
    ASSERT_EQ(d.Batches().size(), 1u);
    EXPECT_EQ(d.Batches()[0].size(), 3u);

    // WARNING is accepted but lies below the immediate level ERROR, so "d" waits until "e" forces
    // the flush: two lines, although the size limit is three.
    QVLogLine(WARNING, "d");
    QVLogLine(ERROR, "e"); // immediate: takes "d" with it
    ASSERT_EQ(d.Batches().size(), 2u);
    EXPECT_EQ(d.Batches()[1].size(), 2u);

    QVLogLine(TRACE, "dropped");
    QVLogLine(INFO, "f");
    // One buffered INFO line neither fills the buffer nor is immediate, so only this explicit
    // flush delivers "f". Had the TRACE line been kept, the batch would hold two lines.
    QVLog::Flush();
    ASSERT_EQ(d.Batches().size(), 3u);
    ASSERT_EQ(d.Batches()[2].size(), 1u) << "the TRACE line must have been dropped";
    EXPECT_EQ(vltest::LogCapture::MessageOf(d.Batches()[2][0]), "f");
}

TEST(DestinationTest, FlushSizeZeroFlushesEveryLine) {
    // MAXIMUM as the immediate level rules out the other reason to flush, so the two batches can
    // only come from the size of 0.
    BatchRecorder d(INFO, MAXIMUM, 0);
    QVLogLine(INFO, "one");
    QVLogLine(INFO, "two");
    EXPECT_EQ(d.Batches().size(), 2u);
}

TEST(DestinationTest, DetailsGoOnlyToTheirOwnDestination) {
    // The flush size of 100 is far above what is logged here, so the lines stay together until the
    // explicit flush.
    BatchRecorder d(WARNING, MAXIMUM, 100);
    vltest::LogCapture other;
    QVLogLine(WARNING, "buffered");
    QVLogDestinationDetails();
    QVLog::Flush();
    std::vector<std::string> messages;
    for (const auto& b : d.Batches())
        for (const auto& l : b)
            messages.push_back(vltest::LogCapture::MessageOf(l));
    // The count of 3 is taken while the details are being logged: "buffered" and the two detail
    // lines before it are already in the buffer.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "buffered",
                            "QVLogDestination Debug Details",
                            "QVLogDestination: Lowest Log Level: WARNING Immediate Log Level: MAXIMUM",
                            "QVLogDestination: Buffer Flush Size: 100 Lines in Buffer (not including this): 3",
                            "BatchRecorder details",
                        }));
    EXPECT_FALSE(other.Contains("BatchRecorder details")) << "self-logged line reached another destination";
    // Index 1 is the first self-logged line. The six spaces are one from the separator and five
    // that pad the 7-letter WARNING to 12 columns.
    EXPECT_NE(d.Batches()[0][1].find("      WARNING : QVLog : QVLogDestination Debug"), std::string::npos)
        << "self-logged lines carry the destination's lowest level: " << d.Batches()[0][1];
}

// A threaded destination that records the batches its writer thread gets,
// and the thread they were written on.
class ThreadedRecorder : public QVLogThreadedDestination {
public:
    ThreadedRecorder(QVLogLevel lowest, QVLogLevel immediate, uint64_t flushSize)
        : QVLogThreadedDestination("RecorderDest", lowest, immediate, flushSize) {}
    // The writer thread calls the override below and uses this class's members, so it must be
    // stopped here: by the time the base destructor runs, they are gone.
    ~ThreadedRecorder() override { Shutdown(); }
    void ThreadedFlushLines(std::vector<std::string>& lines) override {
        // The sleep comes before the lock, so a slow writer does not hold up a test that calls
        // Written().
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> g(m);
        for (auto& l : lines)
            written.push_back(vltest::LogCapture::MessageOf(l));
        // One entry for each flush, not for each line, so entry 0 is the thread that wrote the
        // first batch.
        writerThreads.push_back(pthread_self());
        lines.clear();
    }
    void LogDestinationDetails() override {}
    std::vector<std::string> Written() {
        std::lock_guard<std::mutex> g(m);
        return written;
    }
    std::vector<pthread_t> WriterThreads() {
        std::lock_guard<std::mutex> g(m);
        return writerThreads;
    }
    // Atomic because the test sets it while the writer thread may be reading it.
    std::atomic<bool> slow{false};

private:
    std::mutex m;
    std::vector<std::string> written;
    std::vector<pthread_t> writerThreads;
};

TEST(ThreadedDestinationTest, WritesImmediateLinesOnItsOwnThread) {
    // Declared before the recorder so that it is already listening when the writer logs its start
    // line.
    vltest::LogCapture capture(IMPORTANT);
    ThreadedRecorder d(INFO, ERROR, 1000);
    QVLogAddDestination(&d);
    QVLogLine(ERROR, "urgent");
    bool written = false;
    // The write happens on another thread, so the test polls, for at least two seconds in all, and
    // stops as soon as the line shows up.
    for (int i = 0; i < 2000 && !written; ++i) {
        for (const auto& w : d.Written())
            written = written || w == "urgent";
        if (!written)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(written) << "immediate line never reached the writer";
    EXPECT_FALSE(pthread_equal(d.WriterThreads().at(0), pthread_self())) << "written on the logging thread";
    // The End line is looked for right after this call without polling, so Shutdown must not
    // return before the writer has logged it.
    d.Shutdown();
    EXPECT_TRUE(capture.Contains("RecorderDest thread proc: Start"));
    EXPECT_TRUE(capture.Contains("RecorderDest thread proc: End"));
}

TEST(ThreadedDestinationTest, ShutdownDrainsEveryBufferedAndPendingLine) {
    // 200 lines in batches of 7 make 28 full batches and 4 lines over, so Shutdown finds a partly
    // filled buffer as well as queued batches.
    ThreadedRecorder d(INFO, MAXIMUM, 7);
    d.slow = true; // batches pile up in the pending list while one is written
    QVLogAddDestination(&d);
    constexpr int kLines = 200;
    std::vector<std::thread> loggers;
    for (int t = 0; t < 2; ++t)
        loggers.emplace_back([t] {
            for (int i = 0; i < kLines / 2; ++i)
                QVLogLine(INFO, "t%d line %d", t, i);
        });
    // Both loggers must be done before Shutdown, or lines logged after it would be missing from
    // the count.
    for (auto& l : loggers)
        l.join();
    d.Shutdown(); // buffered lines (below the flush size) and pending batches
    auto countLines = [&d] {
        size_t n = 0;
        for (const auto& w : d.Written())
            n += w.find(" line ") != std::string::npos; // not the writer's own start line
        return n;
    };
    EXPECT_EQ(countLines(), static_cast<size_t>(kLines)) << "lines lost at shutdown";
    d.Shutdown(); // a second call is harmless
    QVLogLine(INFO, "after shutdown line");
    EXPECT_EQ(countLines(), static_cast<size_t>(kLines)) << "unregistered destination still receives";
}

TEST(ThreadedDestinationTest, PendingBatchAtShutdownIsWrittenBeforeTheThreadEnds) {
    // Neither the size of 1000 nor the level MAXIMUM can trigger a flush for one INFO line, which
    // leaves Shutdown as the only thing that can deliver it.
    ThreadedRecorder d(INFO, MAXIMUM, 1000);
    QVLogAddDestination(&d);
    // The writer's own start line may land before or after ours: only ours count.
    auto ours = [&d] {
        std::vector<std::string> lines;
        for (const auto& w : d.Written())
            if (w.find("thread proc") == std::string::npos)
                lines.push_back(w);
        return lines;
    };
    QVLogLine(INFO, "only line");
    EXPECT_TRUE(ours().empty()) << "written before any flush";
    d.Shutdown();
    EXPECT_EQ(ours(), std::vector<std::string>{"only line"});
}

TEST(StdoutDestinationTest, WritesEachLineWithANewline) {
    // Flush size 0 writes the line at once, so it is out before the captured text is fetched.
    QVLogStdoutDestination d(INFO, INFO, 0);
    QVLogAddDestination(&d);
    testing::internal::CaptureStdout();
    QVLogLine(INFO, "to stdout");
    d.LogDestinationDetails();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(": QVLog : to stdout\n"), std::string::npos) << out;
    EXPECT_NE(out.find("writes to standard output"), std::string::npos) << out;
}

} // namespace
