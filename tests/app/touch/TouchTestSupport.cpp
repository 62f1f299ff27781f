/*
 * Puts overlay nodes into the capture scene and turns finger positions into engine touch events.
 * SetUp makes the scene the host's parent; until then added nodes are only recorded. Tasks handed
 * to the host wait in a locked queue until RunQueued, and TearDown drains it once more before the
 * window fixture ends.
 */
#include "TouchTestSupport.h"

#include "kite/2d/Node.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventTouch.h"
#include "kite/platform/GLView.h"

namespace touchtest {

using namespace kite2d;

void FakeTouchHost::AddChildLayer(Node* node, SCREEN_LAYERS layer, const std::string& name) {
    // Recorded before the early return, so a test sees the request even for a null node, a host
    // without a parent or a node already in the scene.
    layers.emplace_back(node, layer);
    if (node == nullptr || parent == nullptr || node->getParent() == parent)
        return;
    if (name.empty())
        parent->addChild(node, layer);
    else
        parent->addChild(node, layer, name);
}

void FakeTouchHost::RemoveChildLayer(Node* node, bool cleanup) {
    for (auto it = layers.begin(); it != layers.end(); ++it)
        if (it->first == node) {
            layers.erase(it);
            break;
        }
    if (node && node->getParent())
        node->getParent()->removeChild(node, cleanup);
}

void FakeTouchHost::PerformFunctionInKiteThread(std::function<void()> task) {
    std::lock_guard<std::mutex> g(m_queueLock);
    m_queue.push_back(std::move(task));
}

size_t FakeTouchHost::RunQueued() {
    // The queue is emptied under the lock but run after its release, so a task may queue another
    // without deadlock; that one waits for the next call and is not counted.
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        tasks.swap(m_queue);
    }
    for (auto& t : tasks)
        t();
    return tasks.size();
}

size_t FakeTouchHost::Queued() const {
    std::lock_guard<std::mutex> g(m_queueLock);
    return m_queue.size();
}

std::unique_ptr<VorteluneConnection::NativeVN> TestcardSession(const std::wstring& inputMap) {
    auto native = std::make_unique<VorteluneConnection::NativeVN>(
        L"vortelune://noServer&frameRate=0", inputMap, GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr);
    if (native->HaveError() || !native->IsConnected())
        return nullptr;
    return native;
}

void TouchWindowTest::SetUp() {
    overlaytest::OverlayWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    touchHost.parent = scene;
}

void TouchWindowTest::TearDown() {
    touchHost.RunQueued();
    overlaytest::OverlayWindowTest::TearDown();
}

void TouchWindowTest::Touch(EventTouch::EventCode code, float x, float y, int id) {
    // The same Touch object serves a finger from BEGAN to ENDED; id must be 0 to 3, the size of
    // the array.
    kite2d::Touch& finger = fingers[id];
    // View coordinates count from the top of the frame.
    finger.setTouchData(id, x, Director::getInstance()->getOpenGLView()->getFrameSize().height - y);
    EventTouch event;
    event.setEventCode(code);
    event.addTouch(&finger);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void TouchWindowTest::Tap(float x, float y) {
    Touch(EventTouch::EventCode::BEGAN, x, y);
    Touch(EventTouch::EventCode::ENDED, x, y);
}

} // namespace touchtest
