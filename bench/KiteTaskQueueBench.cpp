// The kite-thread task queue beside a bare mutex + deque + condition
// variable, in one run: throughput (one producer thread, the consumer
// draining as an undrawn frame does) and enqueue-to-run latency (the
// consumer woken by the queue's counting event, as the main scene's pacing
// is, against a condition-variable wake). Also the engine log line that no
// destination keeps, beside the 16 KB format it used to cost.

#include "kite/base/KiteThreadTaskQueue.h"
#include "kite/base/Log.h"
#include "osa/OSAEvent.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The reference: what a hand-written hand-over amounts to.
class BareQueue {
public:
    void push(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _tasks.push_back(std::move(task));
        }
        _cv.notify_one();
    }
    // Runs everything queued; waits up to 10 ms when empty.
    void runAll(bool wait) {
        std::deque<std::function<void()>> batch;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            if (wait)
                _cv.wait_for(lock, std::chrono::milliseconds(10), [this] { return !_tasks.empty(); });
            batch.swap(_tasks);
        }
        for (auto& task : batch)
            task();
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<std::function<void()>> _tasks;
};

constexpr int kBatch = 10000;

void BM_Throughput_KiteQueue(benchmark::State& state) {
    kite2d::KiteThreadTaskQueue queue;
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::thread producer([&] {
            for (int i = 0; i < kBatch; ++i)
                queue.enqueue([&] { ran.fetch_add(1, std::memory_order_relaxed); });
        });
        while (ran.load(std::memory_order_relaxed) < kBatch)
            queue.runAll();
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Throughput_KiteQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Throughput_BareMutexDequeCondvar(benchmark::State& state) {
    BareQueue queue;
    for (auto _ : state) {
        std::atomic<int> ran{0};
        std::thread producer([&] {
            for (int i = 0; i < kBatch; ++i)
                queue.push([&] { ran.fetch_add(1, std::memory_order_relaxed); });
        });
        while (ran.load(std::memory_order_relaxed) < kBatch)
            queue.runAll(false);
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Throughput_BareMutexDequeCondvar)->Unit(benchmark::kMillisecond)->UseRealTime();

// Latency: the benchmark thread queues one task and waits until the consumer
// thread, asleep until woken, has run it.
void BM_Latency_KiteQueueWithEvent(benchmark::State& state) {
    kite2d::KiteThreadTaskQueue queue;
    COSAEvent wake;
    queue.setNewTaskEvent(&wake);
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        while (!stop.load()) {
            if (wake.WaitEvent(10))
                while (queue.runOne()) {}
        }
    });
    std::atomic<bool> done{false};
    for (auto _ : state) {
        done.store(false, std::memory_order_relaxed);
        queue.enqueue([&] { done.store(true, std::memory_order_release); });
        while (!done.load(std::memory_order_acquire)) {}
    }
    stop.store(true);
    consumer.join();
    queue.setNewTaskEvent(nullptr);
}
BENCHMARK(BM_Latency_KiteQueueWithEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Latency_BareMutexDequeCondvar(benchmark::State& state) {
    BareQueue queue;
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        while (!stop.load())
            queue.runAll(true);
    });
    std::atomic<bool> done{false};
    for (auto _ : state) {
        done.store(false, std::memory_order_relaxed);
        queue.push([&] { done.store(true, std::memory_order_release); });
        while (!done.load(std::memory_order_acquire)) {}
    }
    stop.store(true);
    consumer.join();
}
BENCHMARK(BM_Latency_BareMutexDequeCondvar)->Unit(benchmark::kMicrosecond)->UseRealTime();

// No destination takes level NONE: the line is dropped before formatting.
void BM_EngineLog_Dropped(benchmark::State& state) {
    for (auto _ : state)
        kite2d::log("controller %d absent: %s", 3, "not a gamepad");
}
BENCHMARK(BM_EngineLog_Dropped);

// What every dropped line used to cost: zero 16 KB, then format into it.
void BM_EngineLog_Format16KBAsBefore(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[16385] = {};
        snprintf(buffer, 16384, "controller %d absent: %s", 3, "not a gamepad");
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_EngineLog_Format16KBAsBefore);

} // namespace

BENCHMARK_MAIN();
