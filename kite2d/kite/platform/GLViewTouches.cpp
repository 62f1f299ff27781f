/*
 * Turns the platform's touch callbacks into EventTouch events for the Director's dispatcher. A
 * begin maps the platform's id to a small slot number and creates a Touch there; moves look the id
 * up and update that same Touch; an end or cancel frees the slot, dispatches, then releases the
 * Touch. Ids with no slot are skipped, and a call that leaves no touches dispatches nothing. The
 * slot array, bit mask and id map are shared by all views and change together without a lock, so
 * the handlers must not run concurrently.
 */
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/platform/GLView.h"

#include <map>

namespace kite2d {

namespace {

constexpr int kMaxTouches = EventTouch::MAX_TOUCHES;
static_assert(kMaxTouches <= 32, "slot bits are one 32-bit mask");

// Shared by every view, so a touch survives a view being replaced.
Touch* g_touches[kMaxTouches] = {};
uint32_t g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap; // platform id -> slot

// The lowest free slot, now marked used; -1 with all 15 in use.
int takeUnusedIndex() {
    for (int i = 0; i < kMaxTouches; i++) {
        if ((g_indexBitsUsed & (1u << i)) == 0) {
            g_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void dispatchTouchEvent(EventTouch& event) {
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
    if (dispatcher != nullptr)
        dispatcher->dispatchEvent(&event);
}

} // namespace

// Moves a point from the platform's coordinates into the view's: the viewport origin is in
// unscaled units, so it is subtracted before dividing. With origin 50 and scale 2, x = 250 gives
// 100.
Vec2 GLView::touchLocation(float x, float y) const {
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; i++) {
        // A repeated begin keeps the first Touch. Without this check emplace would leave the old
        // map entry in place, and the newly taken slot could not be found again to free it.
        if (g_touchIdReorderMap.count(ids[i]) != 0)
            continue; // already down
        const int slot = takeUnusedIndex();
        // With no map entry made, later moves and the end of this id are skipped as well.
        if (slot < 0)
            continue; // all slots in use: this touch never starts
        Touch* touch = new Touch();
        g_touches[slot] = touch;
        const Vec2 location = touchLocation(xs[i], ys[i]);
        touch->setTouchData(slot, location.x, location.y);
        g_touchIdReorderMap.emplace(ids[i], slot);
        touchEvent.addTouch(touch);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::BEGAN);
    dispatchTouchEvent(touchEvent);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

// Either of fs and ms may be null, in which case 0 is passed for that value.
void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[], const float fs[],
                               const float ms[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; i++) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        if (found == g_touchIdReorderMap.end())
            continue;
        Touch* touch = g_touches[found->second];
        if (touch == nullptr)
            continue;
        const Vec2 location = touchLocation(xs[i], ys[i]);
        touch->setTouchData(found->second, location.x, location.y, fs != nullptr ? fs[i] : 0.0f,
                            ms != nullptr ? ms[i] : 0.0f);
        touchEvent.addTouch(touch);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(EventTouch::EventCode::MOVED);
    dispatchTouchEvent(touchEvent);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(true, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(false, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(bool ended, int num, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; i++) {
        auto found = g_touchIdReorderMap.find(ids[i]);
        if (found == g_touchIdReorderMap.end())
            continue;
        // The slot is copied out because erase invalidates the iterator. All three records are
        // cleared before the dispatch, so a listener calling getAllTouches no longer sees this
        // touch, and a new begin may reuse the slot: mask 0b111 with slot 1 ended becomes 0b101,
        // and slot 1 is handed out next.
        const int slot = found->second;
        Touch* touch = g_touches[slot];
        g_touches[slot] = nullptr;
        g_indexBitsUsed &= ~(1u << slot);
        g_touchIdReorderMap.erase(found);
        if (touch == nullptr)
            continue;
        const Vec2 location = touchLocation(xs[i], ys[i]);
        touch->setTouchData(slot, location.x, location.y);
        touchEvent.addTouch(touch);
    }
    if (touchEvent.getTouches().empty())
        return;
    touchEvent.setEventCode(ended ? EventTouch::EventCode::ENDED : EventTouch::EventCode::CANCELLED);
    dispatchTouchEvent(touchEvent);
    // Gives up the reference held since the Touch was created; it must come after the dispatch,
    // while listeners still use the touches.
    for (Touch* touch : touchEvent.getTouches())
        touch->release();
}

// Touches come in slot order, not in the order they went down. No reference is added, so a pointer
// is good only until its end or cancel has been handled.
std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    for (int i = 0; i < kMaxTouches; i++) {
        if ((g_indexBitsUsed & (1u << i)) != 0 && g_touches[i] != nullptr)
            touches.push_back(g_touches[i]);
    }
    return touches;
}

} // namespace kite2d
