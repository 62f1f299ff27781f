/*
 * Spreads the transitions of one player's controls over several polls, so that a frame holds one
 * state per key. BounceByFrame collects transitions in m_current and either runs their callbacks
 * at once or leaves them for later. ProcessBouncedInputsForOneFrame moves m_current to the back of
 * m_queue and runs one frame from the front. m_immediate chooses between the two paths, and the
 * methods read and change all three under m_lock.
 */
#include "client/input/InputBounce.h"

#include "log/QVLog.h"

namespace {
const char* StateText(bool state) { return state ? "active" : "inactive"; }
} // namespace

InputBounce::InputBounce() : m_lock("InputBounceStates") {}

void InputBounce::BounceByFrame(bool state, const std::string& key, Callback callback) {
    CritSectScope scope(&m_lock);
    auto seen = m_current.find(key);
    if (seen != m_current.end()) {
        if (seen->second.state == state) {
            QVLogLine(LOG_CONTROLS_SENT,
                      "Controllog: Duplicate transition to the current one (%s - %s). Throwing it away (hope that "
                      "callback wasn't important)",
                      key.c_str(), StateText(state));
            return;
        }
        // While immediate the current frame has already been carried out.
        if (!m_immediate)
            m_queue.push_back(std::move(m_current));
        QVLogLine(LOG_CONTROLS_SENT, "Controllog: New transition for existing key (%s - %s). Starting fresh state.",
                  key.c_str(), StateText(state));
        // Press, release and press of one key in an immediate poll: the first press runs now,
        // {release} is queued when the second press arrives, and {press} stays in m_current; the
        // next two polls run one each. The clear also gives the map a definite state after the
        // move.
        m_current.clear();
        m_immediate = false;
    }
    Transition& stored = m_current[key];
    stored.state = state;
    stored.callback = std::move(callback);
    if (m_immediate) {
        QVLogLine(LOG_CONTROLS_SENT, "ControlLog: inserted bounce state '%s' <'%s'> and immediate set",
                  StateText(state), key.c_str());
        if (stored.callback)
            stored.callback(state);
    } else {
        QVLogLine(LOG_CONTROLS_SENT, "ControlLog: inserted different bounce state '%s' <'%s'>", StateText(state),
                  key.c_str());
    }
}

void InputBounce::ProcessBouncedInputsForOneFrame() {
    CritSectScope scope(&m_lock);
    if (m_immediate && m_queue.empty()) {
        m_current.clear();
        return;
    }
    if (!m_current.empty()) {
        m_queue.push_back(std::move(m_current));
        m_current.clear();
    }
    // Tested after m_current has joined the queue: only when nothing is left to run may new
    // transitions run directly without overtaking older ones.
    m_immediate = m_queue.empty();
    if (m_queue.empty())
        return;
    Frame frame = std::move(m_queue.front());
    m_queue.pop_front();
    RunFrameLocked(frame);
}

// The caller holds m_lock. Entries run in the order of their key strings, not of their arrival.
void InputBounce::RunFrameLocked(const Frame& frame) {
    for (const auto& entry : frame) {
        QVLogLine(LOG_CONTROLS_SENT, "ControlLog: Submitting '%s' : %s", entry.first.c_str(),
                  StateText(entry.second.state));
        if (entry.second.callback)
            entry.second.callback(entry.second.state);
    }
}

bool InputBounce::IsImmediate() const {
    CritSectScope scope(&m_lock);
    return m_immediate;
}

size_t InputBounce::QueuedFrames() const {
    CritSectScope scope(&m_lock);
    return m_queue.size();
}

bool InputBounce::HasWork() const {
    CritSectScope scope(&m_lock);
    return !m_immediate || !m_queue.empty() || !m_current.empty();
}
