#pragma once
// BandwidthMeter: one download-bandwidth measurement. run() starts an HTTP(S)
// GET on the thread "BandwidthMeter" that counts the bytes without keeping
// them, then calls the completion callback with (error, bytes received,
// duration in ms). cancel() ends a running download as a time-out.
//
// The callback runs on the measurement thread (or on run()'s caller when the
// thread cannot be created) and may destroy the meter; otherwise destroy it
// only after the callback has run. Only http and https URLs are fetched; an
// HTTP error status counts as a failed measurement.

#include "osa/CritSect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BandwidthMeter {
public:
    using Completion = std::function<void(bool error, unsigned long bytes, unsigned int durationMs)>;

    BandwidthMeter(const char* url, Completion&& callback);
    // cancel(); does not wait for the measurement thread.
    ~BandwidthMeter();
    BandwidthMeter(const BandwidthMeter&) = delete;
    BandwidthMeter& operator=(const BandwidthMeter&) = delete;

    // Starts the measurement; only the first call does anything. Any thread.
    void run();
    // Ends a running transfer at once as a time-out; otherwise nothing.
    // Any thread.
    void cancel();

private:
    // State the measurement thread shares with the meter; the thread holds
    // its own reference, so it never touches a destroyed meter.
    struct Shared {
        CritSect lock{"BandwidthMeter cURL Mutex"};
        bool running = false; // guarded by lock: a transfer is published
        std::atomic<bool> cancelled{false}; // read by the progress callback
        std::atomic<uint64_t> bytesReceived{0};
    };

    static void ThreadProc(void* start);

    std::atomic<bool> m_started{false};
    std::string m_url;
    Completion m_callback;
    std::shared_ptr<Shared> m_shared;
};
