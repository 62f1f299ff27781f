/*
 * Events pile up per entry in one mutex-guarded map until a flush takes an entry's list and turns
 * it into a single line of differences.
 */
#include "log/QVLogLifetime.h"

#include "log/QVLog.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct LifetimeState {
    std::mutex mutex;
    std::map<uint32_t, std::vector<std::pair<uint32_t, std::string>>> entries;
};

LifetimeState& State() {
    static LifetimeState* state = new LifetimeState; // never destroyed, see QVLog.cpp
    return *state;
}

std::string Padded(uint32_t v, size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}
} // namespace

void QVLogLifetimeEvent(uint32_t entry, const std::string& name, uint32_t value) {
    LifetimeState& s = State();
    std::lock_guard<std::mutex> g(s.mutex);
    s.entries[entry].emplace_back(value, name);
}

void QVLogFlushLifetimeEvents(int level, uint32_t entry) {
    // Below the threshold the events stay stored, so a later flush can still log them.
    if (!QVLogIsWorthLogging(level))
        return;
    // The list is swapped out under the mutex, and formatting and logging happen after it is
    // released. The emptied entry stays in the map, so flushing it again reports no items.
    std::vector<std::pair<uint32_t, std::string>> events;
    {
        LifetimeState& s = State();
        std::lock_guard<std::mutex> g(s.mutex);
        auto it = s.entries.find(entry);
        if (it != s.entries.end())
            events.swap(it->second);
    }
    if (events.empty()) {
        QVLogLine(level, "Lifetime: No items for entry '%u'", entry);
        return;
    }
    // Events (100, a), (130, b), (175, c) give the values 100, b 30, c 45 and Total 75; the first
    // event's name is not printed. Differences are unsigned, so a step from 4294967290 to 5 counts
    // as 11.
    std::string text = "Lifetime : " + Padded(entry, 8) + " : " + std::to_string(events.front().first);
    for (size_t i = 1; i < events.size(); ++i)
        text += " , " + events[i].second + " : " + Padded(events[i].first - events[i - 1].first, 4);
    text += " : Total : " + Padded(events.back().first - events.front().first, 4);
    QVLogLine(level, text);
}

void QVLogClearLifetimeEvents() {
    LifetimeState& s = State();
    std::lock_guard<std::mutex> g(s.mutex);
    s.entries.clear();
}
