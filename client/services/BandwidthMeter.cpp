#include "client/services/BandwidthMeter.h"

#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "osa/OSAClock.h"

#include "osa/OSAThread.h"

#include <curl/curl.h>

BandwidthMeter::BandwidthMeter(const char* url, Completion&& callback)
    : m_url(url ? url : ""), m_callback(std::move(callback)), m_shared(std::make_shared<Shared>()) {}

BandwidthMeter::~BandwidthMeter() { cancel(); }

void BandwidthMeter::cancel() {
    CritSectScope lock(&m_shared->lock);
    if (m_shared->running)
        m_shared->cancelled.store(true);
}

struct BandwidthMeterThreadStart {
    std::shared_ptr<void> shared;
    std::string url;
    BandwidthMeter::Completion callback;
};

void BandwidthMeter::run() {
    if (m_started.exchange(true))
        return;
    auto* start = new BandwidthMeterThreadStart{m_shared, m_url, m_callback};
    COSAThread thread;
    if (!thread.CreateThread(&BandwidthMeter::ThreadProc, start, "BandwidthMeter")) {
        delete start;
        Completion callback = m_callback; // the callback may destroy this meter
        callback(true, 0, 0);
        return;
    }
    // Never joined: the thread ends right after the callback, which may
    // destroy the meter on that very thread, and the destructor must not wait
    // for it. Detached, it leaves nothing behind when it ends.
    thread.Detach();
}

namespace {

size_t CountBytes(char*, size_t size, size_t count, void* shared) {
    static_cast<std::atomic<uint64_t>*>(shared)->fetch_add(size * count);
    return size * count;
}

// libcurl's handle may only be used by the thread running the transfer, so
// cancel() raises a flag that this callback turns into an abort.
int CheckCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

} // namespace

void BandwidthMeter::ThreadProc(void* arg) {
    // Runs on "BandwidthMeter".
    std::unique_ptr<BandwidthMeterThreadStart> start(static_cast<BandwidthMeterThreadStart*>(arg));
    std::shared_ptr<Shared> shared = std::static_pointer_cast<Shared>(start->shared);
    Completion callback = std::move(start->callback);
    const std::string url = start->url;
    start.reset();
    QVLogRegisterThread("BandwidthMeter");

    CURL* curl = curl_easy_init();
    if (!curl) {
        callback(true, 0, 0);
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE + 1] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocketCloseOnExec);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CountBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &shared->bytesReceived);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &shared->cancelled);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    {
        CritSectScope lock(&shared->lock);
        shared->running = true;
    }
    const uint32_t t0 = OSA_ReadMillisecondTimer();
    CURLcode rc = curl_easy_perform(curl);
    const uint32_t duration = OSA_ReadMillisecondTimer() - t0;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    bool cancelled = false;
    {
        CritSectScope lock(&shared->lock);
        curl_easy_cleanup(curl);
        shared->running = false;
        cancelled = shared->cancelled.load();
    }

    std::string errorText;
    if (rc == CURLE_ABORTED_BY_CALLBACK && cancelled) {
        // A cancel ends the download as a time-out would.
        rc = CURLE_OPERATION_TIMEDOUT;
        errorText = curl_easy_strerror(rc);
    } else if (rc != CURLE_OK) {
        errorText = errorBuffer;
        while (!errorText.empty() && (errorText.back() == '\n' || errorText.back() == '\r'))
            errorText.pop_back();
        if (errorText.empty())
            errorText = curl_easy_strerror(rc);
    } else if (status < 200 || status > 299) {
        errorText = "HTTP status " + std::to_string(status);
    }
    const bool error = !errorText.empty();
    const unsigned long bytes = static_cast<unsigned long>(shared->bytesReceived.load());
    callback(error, bytes, duration);
    if (error)
        QVLogLine(WARNING, "Error during bandwidth measurement: %s", errorText.c_str());
}
