#pragma once
// InputBounce: one player's frame bouncer. Every transition of a key,
// joystick bit, start or coin passes through it on its way to the engine,
// so that a press and a release of one key that fall into the same poll
// reach the game server in two different polls (a game that samples once
// a frame would otherwise miss the press).
//
// While immediate (the usual case) a transition's callback runs at once.
// A second, different transition of a key already seen in the current poll
// ends immediacy: from then on each poll's transitions form a frame that is
// carried out one frame per poll, and immediacy returns one poll after the
// queue has drained. A repeat of the state a key already has in the current
// poll is dropped.
//
// Threads: BounceByFrame runs on the polling thread or the UI thread,
// ProcessBouncedInputsForOneFrame on the polling thread. Both hold the lock
// "InputBounceStates" while they run callbacks: a callback may submit to
// the engine but must not reach this bouncer again.

#include "osa/CritSect.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

class InputBounce {
public:
    using Callback = std::function<void(bool)>;

    InputBounce();
    InputBounce(const InputBounce&) = delete;
    InputBounce& operator=(const InputBounce&) = delete;

    // `key` names the control ("key_p0_k36", "joy_p0_j0_b16", "start_p0",
    // "coin_p0"); `callback` is called with `state` now or in a later poll.
    void BounceByFrame(bool state, const std::string& key, Callback callback);
    // Once per poll for a player that is not paused.
    void ProcessBouncedInputsForOneFrame();

    bool IsImmediate() const;
    size_t QueuedFrames() const;
    // Whether the next ProcessBouncedInputsForOneFrame has anything to do:
    // frames wait, or a transition of the current poll would meet another.
    bool HasWork() const;

private:
    struct Transition {
        bool state;
        Callback callback;
    };
    using Frame = std::map<std::string, Transition>;

    void RunFrameLocked(const Frame& frame);

    mutable CritSect m_lock; // "InputBounceStates"
    bool m_immediate = true;
    Frame m_current;
    std::deque<Frame> m_queue;
};
