// OS layer and logging hot paths beside the bare facility each wraps:
// a dropped log line beside an integer compare, a queue hand-over beside a
// mutex-guarded list swap, an event signal-and-poll beside a POSIX
// semaphore, and a formatted line into a destination beside vsnprintf.
#include "log/QVLog.h"
#include "log/QVLogDestination.h"
#include "osa/LockedQueue.h"
#include "osa/OSAEvent.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <mutex>
#include <semaphore.h>

namespace {

struct Item {
    int value;
};

// Throws away the lines it is given, so the benchmark has no output device in its time.
class NullDestination : public QVLogDestination {
public:
    NullDestination() : QVLogDestination(INFO, MAXIMUM, 1000) {}
    // Unregisters the object while it is still whole, so the logger is not left with a pointer to
    // a destroyed one.
    ~NullDestination() override { QVLogRemoveDestination(this); }
    void FlushLines(std::vector<std::string>& lines) override { lines.clear(); }
    void LogDestinationDetails() override {}
};

void BM_LogLineBelowGate(benchmark::State& state) {
    for (auto _ : state)
        QVLogLine(LOG_ENGINE_EVENTS, "dropped %d", 1);
}
BENCHMARK(BM_LogLineBelowGate);

void BM_BareIntegerCompare(benchmark::State& state) {
    // volatile forces both values to be read on each pass; otherwise 0 >= 8 would be worked out at
    // compile time.
    volatile int threshold = 8, level = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(level >= threshold);
}
BENCHMARK(BM_BareIntegerCompare);

void BM_LogLineIntoDestination(benchmark::State& state) {
    NullDestination d;
    QVLogAddDestination(&d);
    for (auto _ : state)
        QVLogLine(INFO, "frame %d decoded in %d ms", 1234, 5);
    // Later benchmarks in the same process must not run with this destination still registered.
    QVLogRemoveDestination(&d);
}
BENCHMARK(BM_LogLineIntoDestination);

void BM_BareSnprintf(benchmark::State& state) {
    char buf[4097];
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "frame %d decoded in %d ms", 1234, 5);
        // Counts as a use of the text, so the formatting cannot be removed as dead work.
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_BareSnprintf);

void BM_LockedQueueAddGetAll(benchmark::State& state) {
    CLockedQueue<Item> q;
    Item item{1};
    for (auto _ : state) {
        // Each pass takes out what it put in, so the queue does not grow and GetAll finds an item
        // waiting.
        q.AddItem(&item);
        auto items = q.GetAll(0);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_LockedQueueAddGetAll);

void BM_BareMutexListSwap(benchmark::State& state) {
    std::mutex m;
    std::list<Item*> ready;
    Item item{1};
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> g(m);
            ready.push_back(&item);
        }
        // A fresh list on each pass leaves ready empty after the swap. It is declared outside the
        // locked block, so its node is freed after the mutex is released.
        std::list<Item*> out;
        {
            std::lock_guard<std::mutex> g(m);
            out.swap(ready);
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareMutexListSwap);

void BM_EventSetPoll(benchmark::State& state) {
    COSAEvent ev;
    for (auto _ : state) {
        // Signalled before the poll, so the wait has nothing to block on.
        ev.SetEvent();
        benchmark::DoNotOptimize(ev.WaitEvent(0));
    }
}
BENCHMARK(BM_EventSetPoll);

void BM_BareSemaphorePostTry(benchmark::State& state) {
    sem_t s;
    // Starts at 0; each pass posts it to 1 and takes it back to 0, so the count cannot build up.
    sem_init(&s, 0, 0);
    for (auto _ : state) {
        sem_post(&s);
        benchmark::DoNotOptimize(sem_trywait(&s));
    }
    sem_destroy(&s);
}
BENCHMARK(BM_BareSemaphorePostTry);

} // namespace

// The library's own main prints no ratios, so each pair is compared from its two rows.
BENCHMARK_MAIN();
