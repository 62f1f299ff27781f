#pragma once
// Presses an overlay keeps from the game: a pointer press that begins on the
// overlay is its own to the release, moves and release included, even when
// the pointer leaves it. Each press is keyed by its touch id and whether it is
// the mouse's: a left click reaches the scene both as touch 0 and as the
// mouse, and each keeps its own press.
//
// Kite thread.

#include <functional>
#include <set>
#include <utility>

class PointerPressOwner {
public:
    // True when the event belongs to a press this overlay owns. type 1 is a
    // press (asks `beginsHere`, which decides), 0 a move, -1 a release (the
    // press ends).
    bool Takes(int id, bool mouse, int type, const std::function<bool()>& beginsHere) {
        const std::pair<bool, int> key(mouse, id);
        if (type == 1) {
            if (beginsHere()) {
                m_presses.insert(key);
                return true;
            }
            m_presses.erase(key);
            return false;
        }
        const bool owned = m_presses.count(key) != 0;
        if (type == -1)
            m_presses.erase(key);
        return owned;
    }
    void Clear() { m_presses.clear(); }

private:
    std::set<std::pair<bool, int>> m_presses;
};
