/*
 * Keeps a copy of the engine's controllers in a table that other threads can query. The
 * constructor files a listener and then takes in the controllers already connected. From then on
 * the callbacks run Take, TakeKey and Drop, which keep m_records and m_order holding the same set
 * of pointers, and the getters copy their answers out. m_lock covers the table alone: engine
 * objects are read before it is taken and reset after it is let go.
 */
#include "client/controller/engine/EngineControllerSource.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Scheduler.h"
#include "kite/platform/Controller.h"
#include "kite/platform/EventListenerController.h"
#include "osa/KiteThread.h"

#include <algorithm>

namespace {

// Compares addresses without following the pointer, so it can be asked about a controller that is
// already gone. Kite thread, since it walks the engine's own list.
bool IsListed(kite2d::Controller* controller) {
    const std::vector<kite2d::Controller*>& listed = kite2d::Controller::getAllController();
    return std::find(listed.begin(), listed.end(), controller) != listed.end();
}

} // namespace

std::shared_ptr<EngineControllerSource> EngineControllerSource::Create() {
    kite2d::Director* director = kite2d::Director::getInstance();
    if (director == nullptr || director->getEventDispatcher() == nullptr || director->getScheduler() == nullptr)
        return nullptr;
    // A plain new, because the constructor is private and out of std::make_shared's reach.
    std::shared_ptr<EngineControllerSource> source(
        new EngineControllerSource(director->getEventDispatcher(), director->getScheduler()));
    // The constructor cannot return a failure, so a null listener reports it. Dropping the source
    // here runs the destructor, which then skips the listener and still releases the dispatcher
    // and scheduler.
    if (source->m_listener == nullptr)
        return nullptr;
    return source;
}

EngineControllerSource::EngineControllerSource(kite2d::EventDispatcher* dispatcher, kite2d::Scheduler* scheduler)
    : m_dispatcher(dispatcher), m_scheduler(scheduler) {
    // Both are retained before the early return below, so the destructor's two releases balance on
    // either path.
    m_dispatcher->retain();
    m_scheduler->retain();
    m_listener = kite2d::EventListenerController::create();
    if (m_listener == nullptr)
        return;
    m_listener->retain();
    // The callbacks hold a bare this, so none may stay set once the source is gone; the destructor
    // clears them.
    m_listener->onConnected = [this](kite2d::Controller* c, kite2d::Event*) { Take(c); };
    m_listener->onDisconnected = [this](kite2d::Controller* c, kite2d::Event*) { Drop(c); };
    // Press, release, repeat and axis events share one handler, because TakeKey reads the key's
    // current value and does not depend on the kind of event.
    m_listener->onButtonPressed = [this](kite2d::Controller* c, int code, kite2d::Event*) { TakeKey(c, code); };
    m_listener->onButtonReleased = [this](kite2d::Controller* c, int code, kite2d::Event*) { TakeKey(c, code); };
    m_listener->onButtonRepeat = [this](kite2d::Controller* c, int code, kite2d::Event*) { TakeKey(c, code); };
    m_listener->onAxis = [this](kite2d::Controller* c, int code, kite2d::Event*) { TakeKey(c, code); };
    m_dispatcher->addEventListenerWithFixedPriority(m_listener, kListenerPriority);
    for (kite2d::Controller* controller : kite2d::Controller::getAllController())
        if (controller->isConnected())
            Take(controller);
}

EngineControllerSource::~EngineControllerSource() {
    if (m_listener != nullptr) {
        // The callbacks go first: a dispatch in progress may still hold the
        // listener after its removal.
        m_listener->onConnected = nullptr;
        m_listener->onDisconnected = nullptr;
        m_listener->onButtonPressed = nullptr;
        m_listener->onButtonReleased = nullptr;
        m_listener->onButtonRepeat = nullptr;
        m_listener->onAxis = nullptr;
        m_dispatcher->removeEventListener(m_listener);
        m_listener->release();
    }
    m_scheduler->release();
    m_dispatcher->release();
}

// Builds the whole record before locking, so a query sees either the old record or the complete
// new one. Taking a known controller again replaces its record and keeps its place in m_order.
void EngineControllerSource::Take(kite2d::Controller* controller) {
    if (controller == nullptr)
        return;
    Record record;
    record.name = controller->getDeviceName();
    record.type = static_cast<INPUT_FORM>(controller->getControllerType());
    for (int i = 0; i < kKeyCount; i++)
        record.values[static_cast<size_t>(i)] = controller->getKeyStatus(kite2d::Controller::kFirstKey + i).value;
    std::lock_guard<std::mutex> lock(m_lock);
    // Must come before the assignment below: operator[] inserts the key, after which the count
    // could no longer tell a new controller from a known one.
    if (!m_records.count(controller))
        m_order.push_back(controller);
    m_records[controller] = record;
}

void EngineControllerSource::TakeKey(kite2d::Controller* controller, int keyCode) {
    if (controller == nullptr || keyCode < kite2d::Controller::kFirstKey || keyCode > kite2d::Controller::kLastKey)
        return;
    const float value = controller->getKeyStatus(keyCode).value;
    std::lock_guard<std::mutex> lock(m_lock);
    // An unlisted controller is ignored, since a record started here would have no name or type.
    const auto found = m_records.find(controller);
    if (found != m_records.end())
        found->second.values[static_cast<size_t>(keyCode - kite2d::Controller::kFirstKey)] = value;
}

void EngineControllerSource::Drop(kite2d::Controller* controller) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.erase(controller);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), controller), m_order.end());
}

std::vector<kite2d::Controller*> EngineControllerSource::GetAllControllers() {
    // Returns a copy, so the caller can walk it while the kite thread adds or drops controllers.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_order;
}

std::string EngineControllerSource::GetDeviceName(kite2d::Controller* controller) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_records.find(controller);
    return found != m_records.end() ? found->second.name : std::string();
}

INPUT_FORM EngineControllerSource::GetControllerType(kite2d::Controller* controller) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_records.find(controller);
    return found != m_records.end() ? found->second.type : INPUT_FORM_UNKNOWN;
}

float EngineControllerSource::GetKeyValue(kite2d::Controller* controller, int keyCode) {
    // The array index is not checked by operator[], so the range is tested first: code 1000 reads
    // slot 0 and code 1023 slot 23.
    if (keyCode < kite2d::Controller::kFirstKey || keyCode > kite2d::Controller::kLastKey)
        return 0.0f;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_records.find(controller);
    return found != m_records.end() ? found->second.values[static_cast<size_t>(keyCode - kite2d::Controller::kFirstKey)]
                                    : 0.0f;
}

void EngineControllerSource::ResetAllKeyStatus(kite2d::Controller* controller) {
    {
        // The inner block frees m_lock before the engine is called. If the reset led to a key
        // event on this thread, TakeKey would lock again, and std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_records.find(controller);
        if (found == m_records.end())
            return;
        found->second.values.fill(0.0f);
    }
    if (IsThisKiteThread()) {
        if (IsListed(controller))
            controller->resetAllKeyStatus();
        return;
    }
    // The raw pointer only: the task looks it up in the engine's list before
    // touching it, so a controller gone by then is never reached.
    m_scheduler->performFunctionInKiteThread([controller] {
        if (IsListed(controller))
            controller->resetAllKeyStatus();
    });
}
