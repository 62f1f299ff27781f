#pragma once
// EngineControllerSource: the game engine's controllers (kite2d::Controller)
// as the Kite controller back end sees them.
//
// The engine's controllers belong to the kite thread and take no locks, but
// the back end also asks from the input target's polling thread. So this
// source never reads a controller off the kite thread: a controller
// listener it files with the Director's dispatcher copies each controller's
// name, type and key values into a table under a lock of its own, and the
// queries answer from that table. The listener runs at a fixed priority
// below every other one (kListenerPriority), so a listener that forwards the
// same event to the back end finds the table already brought up to date.
// A controller leaves the table with its disconnection event; a pointer the
// table does not hold answers nothing (the pointer is never dereferenced).
//
// ResetAllKeyStatus zeroes the table's values at once and resets the
// controller itself on the kite thread: directly when called there, else
// through the scheduler's kite-thread queue (skipped when the controller
// has left the engine's list by then).
//
// Threads: Create and the destructor on the kite thread (drop the last
// reference there); the KiteControllerSource queries from any thread.

#include "client/controller/KiteControllerSource.h"

#include <array>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kite2d {
class EventDispatcher;
class EventListenerController;
class Scheduler;
} // namespace kite2d

class EngineControllerSource : public KiteControllerSource {
public:
    static constexpr int kListenerPriority = INT_MIN;

    // Files the listener with the running Director's dispatcher and lists
    // the controllers connected now. Null when there is no Director.
    static std::shared_ptr<EngineControllerSource> Create();
    ~EngineControllerSource() override;
    EngineControllerSource(const EngineControllerSource&) = delete;
    EngineControllerSource& operator=(const EngineControllerSource&) = delete;

    // --- KiteControllerSource (any thread) ---
    // In connection order.
    std::vector<kite2d::Controller*> GetAllControllers() override;
    std::string GetDeviceName(kite2d::Controller* controller) override;
    // The engine's getControllerType (the client's classifier when
    // StartEngineControllers installed it); INPUT_FORM_UNKNOWN when unknown.
    INPUT_FORM GetControllerType(kite2d::Controller* controller) override;
    // 0 for an unknown controller or a code outside 1000..1023.
    float GetKeyValue(kite2d::Controller* controller, int keyCode) override;
    void ResetAllKeyStatus(kite2d::Controller* controller) override;

private:
    static constexpr int kKeyCount = 24; // codes 1000..1023

    struct Record {
        std::string name;
        INPUT_FORM type = INPUT_FORM_UNKNOWN;
        std::array<float, kKeyCount> values{};
    };

    EngineControllerSource(kite2d::EventDispatcher* dispatcher, kite2d::Scheduler* scheduler);

    // Kite thread: (re)reads a connected controller into the table.
    void Take(kite2d::Controller* controller);
    // Kite thread: one key's value after its event.
    void TakeKey(kite2d::Controller* controller, int keyCode);
    void Drop(kite2d::Controller* controller);

    kite2d::EventDispatcher* m_dispatcher; // retained
    kite2d::Scheduler* m_scheduler; // retained
    kite2d::EventListenerController* m_listener = nullptr; // retained, filed

    std::mutex m_lock; // guards the two below
    std::vector<kite2d::Controller*> m_order;
    std::map<kite2d::Controller*, Record> m_records;
};
