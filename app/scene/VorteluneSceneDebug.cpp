// The scene's debug tools: the input-map and swap-interval edit boxes of a
// "controlEdit" session, the profiler's per-frame feed, and the scene graph
// written to the log. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "app/profiler/ProfilerEngineSource.h"
#include "app/profiler/ProfilerStepVectors.h"
#include "app/scene/NativeUIMetrics.h"

#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerTouch.h"
#include "kite/base/StringUtils.h"
#include "kite/base/Touch.h"
#include "kite/platform/GLFWAdditions.h"
#include "kite/platform/GLFWViewImpl.h"
#include "kite/ui/EditBox.h"
#include "kite/ui/Text.h"

#include "client/native/NativeVN.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"
#include "osa/TimingTracker.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kDebugFont = "fonts/RobotoMono-Regular.ttf";
constexpr const char* kDebugBoxBackground = "vrt.png";

// The boxes hold UTF-8; the input map is wide. Text that is not UTF-8 is
// widened byte by byte rather than dropped.
std::wstring WideFromBoxText(const std::string& text) {
    std::u32string wide;
    if (!kite2d::StringUtils::UTF8ToUTF32(text, wide))
        return toWstring(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string BoxTextFromWide(const std::wstring& text) {
    std::string narrow;
    if (!kite2d::StringUtils::UTF32ToUTF8(std::u32string(text.begin(), text.end()), narrow))
        return toString(text);
    return narrow;
}

GLFWwindow* GameWindow() {
    kite2d::Director* director = kite2d::Director::getInstance();
    auto* view = director != nullptr ? dynamic_cast<kite2d::GLFWViewImpl*>(director->getOpenGLView()) : nullptr;
    return view != nullptr ? view->getWindow() : nullptr;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string VorteluneScene::NormaliseLineEnds(const std::string& text) {
    std::string result = text;
    ReplaceAll(result, "\r", "\r\n");
    ReplaceAll(result, "\r\n\n", "\r\n");
    return result;
}

void VorteluneScene::editBoxReturn(kite2d::ui::EditBox* editBox) {
    if (editBox == nullptr)
        return;
    if (editBox == inputMapEditBox) {
        const std::string typed = editBox->getText();
        QVLogLine(IMPORTANT, "Edit Box: Updating input string to '%s'", typed.c_str());
        const std::string text = NormaliseLineEnds(typed);
        editBox->setText(text.c_str());

        WORMCritSectScopeRead hold(nativeLock);
        if (nativeSession == nullptr || inputMapResultText == nullptr)
            return;
        const std::wstring error = nativeSession->ResetInputMapper(WideFromBoxText(text));
        inputMapResultText->setString(error.empty() ? std::string("Parsed OK") : BoxTextFromWide(error));
        const kite2d::Size textSize = inputMapResultText->getContentSize();
        const kite2d::Size boxSize = editBox->getContentSize();
        inputMapResultText->setPosition(
            kite2d::Vec2(textSize.width / 2 + 20, editBox->getPositionY() - boxSize.height / 2 - textSize.height));
        return;
    }
    if (editBox == swapIntervalEditBox) {
        const int interval = vortelune::profiler::ParseSwapIntervalText(editBox->getText());
        QVLogLine(IMPORTANT, "Edit Box: Updating vsync to '%d'", interval);
        SetSwapInterval(interval);
    }
}

void VorteluneScene::CreateDebugEditBoxes(const std::wstring& inputMap, int fontSize) {
    if (inputMapEditBox != nullptr || inputMapResultText != nullptr || swapIntervalEditBox != nullptr)
        return;
    // Held by "NativeNode", like the scene's other overlay nodes, until
    // RemoveDebugEditBoxes.
    inputMapEditBox = kite2d::ui::EditBox::create(kite2d::Size(1000, 100), kDebugBoxBackground);
    if (inputMapEditBox != nullptr) {
        inputMapEditBox->setFont(kDebugFont, fontSize);
        inputMapEditBox->setInputMode(kite2d::ui::EditBox::InputMode::ANY);
        inputMapEditBox->setDelegate(this);
        AddChildLayer(inputMapEditBox, SCREEN_LAYER_DEBUG, "InputStringEditBox");
        inputMapEditBox->setText(BoxTextFromWide(inputMap).c_str());
    }
    inputMapResultText = kite2d::ui::Text::create("Loaded Control String", kDebugFont, static_cast<float>(fontSize));
    if (inputMapResultText != nullptr) {
        AddChildLayer(inputMapResultText, SCREEN_LAYER_DEBUG, "InputStringValidationText");
    }
    swapIntervalEditBox = kite2d::ui::EditBox::create(kite2d::Size(1000, 50), kDebugBoxBackground);
    if (swapIntervalEditBox != nullptr) {
        swapIntervalEditBox->setFont(kDebugFont, fontSize);
        swapIntervalEditBox->setInputMode(kite2d::ui::EditBox::InputMode::NUMERIC);
        swapIntervalEditBox->setDelegate(this);
        AddChildLayer(swapIntervalEditBox, SCREEN_LAYER_DEBUG, "SwapIntervalEditBox");
        swapIntervalEditBox->setPosition(kite2d::Vec2(0, -200));
        swapIntervalEditBox->setText(std::to_string(swapInterval).c_str());
    }
    InstallDebugBoxTapListener();
}

void VorteluneScene::RemoveDebugEditBoxes() {
    RemoveDebugBoxTapListener();
    if (inputMapEditBox != nullptr) {
        inputMapEditBox->setDelegate(nullptr);
        RemoveChildLayer(inputMapEditBox, true);
        inputMapEditBox = nullptr;
    }
    if (inputMapResultText != nullptr) {
        RemoveChildLayer(inputMapResultText, true);
        inputMapResultText = nullptr;
    }
    if (swapIntervalEditBox != nullptr) {
        swapIntervalEditBox->setDelegate(nullptr);
        RemoveChildLayer(swapIntervalEditBox, true);
        swapIntervalEditBox = nullptr;
    }
}

bool VorteluneScene::PointIsOnDebugBox(float x, float y) const {
    for (kite2d::ui::EditBox* box : {inputMapEditBox, swapIntervalEditBox}) {
        if (box == nullptr || !box->isVisible())
            continue;
        const kite2d::Vec2 local = box->convertToNodeSpace(kite2d::Vec2(x, y));
        const kite2d::Size size = box->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height)
            return true;
    }
    return false;
}

bool VorteluneScene::DebugToolsTakePointerEvent(int id, bool mouse, float x, float y, int type) {
    return debugBoxPresses.Takes(id, mouse, type,
                                 [&] { return PointIsOnDebugBox(x, y) || profiler.CoversPoint(x, y); });
}

void VorteluneScene::InstallDebugBoxTapListener() {
    kite2d::Director* director = kite2d::Director::getInstance();
    kite2d::EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
    if (debugBoxTapListener != nullptr || dispatcher == nullptr)
        return;
    auto* listener = kite2d::EventListenerTouchOneByOne::create();
    if (listener == nullptr)
        return;
    // It only watches: the boxes' own listeners still get the touch.
    listener->setSwallowTouches(false);
    const std::weak_ptr<void> alive = lifeToken();
    listener->onTouchBegan = [this, alive](kite2d::Touch* touch, kite2d::Event*) {
        if (!isStillTheScene(alive) || touch == nullptr)
            return false;
        const kite2d::Vec2 at = touch->getLocation();
        if (!PointIsOnDebugBox(at.x, at.y))
            return false;
        GLFWwindow* window = GameWindow();
        if (window != nullptr && vlglfwIsFirstResponderLocked() == GLFW_TRUE) {
            vlglfwUnlockFirstResponder(window);
            debugBoxLiftedLock = true;
        }
        return true;
    };
    auto tapEnded = [this, alive](kite2d::Touch*, kite2d::Event*) {
        if (!isStillTheScene(alive) || !debugBoxLiftedLock)
            return;
        // Queued: the box opens its field when this same touch end reaches
        // its own listener, after this one.
        PerformFunctionInKiteThread([this, alive] {
            if (!isStillTheScene(alive) || !debugBoxLiftedLock)
                return;
            debugBoxLiftedLock = false;
            GLFWwindow* window = GameWindow();
            if (window != nullptr && focusMode == FOCUS_MODE_GAME)
                vlglfwLockFirstResponder(window);
        });
    };
    listener->onTouchEnded = tapEnded;
    listener->onTouchCancelled = tapEnded;
    // Below zero: before every listener of the scene graph, the boxes' too.
    dispatcher->addEventListenerWithFixedPriority(listener, -1);
    listener->retain();
    debugBoxTapListener = listener;
}

void VorteluneScene::RemoveDebugBoxTapListener() {
    debugBoxPresses.Clear();
    if (debugBoxTapListener == nullptr)
        return;
    kite2d::Director* director = kite2d::Director::getInstance();
    if (kite2d::EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr)
        dispatcher->removeEventListener(debugBoxTapListener);
    debugBoxTapListener->release();
    debugBoxTapListener = nullptr;
    if (debugBoxLiftedLock) {
        debugBoxLiftedLock = false;
        GLFWwindow* window = GameWindow();
        if (window != nullptr && focusMode == FOCUS_MODE_GAME)
            vlglfwLockFirstResponder(window);
    }
}

void VorteluneScene::recalculateDebugItemPosition(const kite2d::Size& ui) {
    if (inputMapEditBox == nullptr || inputMapResultText == nullptr)
        return;
    const kite2d::Size box = inputMapEditBox->getContentSize();
    const float boxY = ui.height - box.height / 2;
    inputMapEditBox->setPosition(kite2d::Vec2(box.width / 2, boxY));

    inputMapResultText->setContentSize(kite2d::Size(1000, 100));
    const kite2d::Size text = inputMapResultText->getContentSize();
    const float textY = boxY - box.height / 2 - text.height / 2;
    inputMapResultText->setPosition(kite2d::Vec2(text.width / 2 + 20, textY));

    if (swapIntervalEditBox != nullptr) {
        const kite2d::Size swap = swapIntervalEditBox->getContentSize();
        swapIntervalEditBox->setPosition(kite2d::Vec2(swap.width / 2 + 20, textY - text.height / 2 - swap.height / 2));
    }
}

void VorteluneScene::SetupLagGraphStuff() {
    if (!showLagGraph)
        return;
    profiler.Setup(this, GetNativeUISize());
    visibleSizeCache.width = -1;
}

void VorteluneScene::UpdateLagBarTexture() {
    // The caller holds the read scope and has just used the client; the
    // check only keeps a misplaced call from crashing.
    if (nativeSession == nullptr)
        return;
    uint32_t inputLags[vortelune::profiler::kInputSteps];
    uint32_t frameLags[vortelune::profiler::kFrameSteps];
    for (int i = 0; i < vortelune::profiler::kInputSteps; ++i)
        inputLags[i] = nativeSession->getLastInputStepLag(static_cast<INPUT_EVENT_STEP>(i + 1));
    for (int i = 0; i < vortelune::profiler::kFrameSteps; ++i)
        frameLags[i] = nativeSession->getDisplayedFrameStepLag(static_cast<VIDEO_DECODE_EVENT_STEP>(i + 1));
    const vortelune::profiler::ProfilerStepVectors vectors =
        vortelune::profiler::MakeProfilerStepVectors(inputLags, frameLags);

    // The step runs later, when the session may have gone: it reads the
    // engine client under its own read scope.
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, vectors] {
        if (!isStillTheScene(alive))
            return;
        vortelune::profiler::NativeReadScopeEngineSource source(nativeLock, [this]() -> CQVEngineClient* {
            return nativeSession != nullptr ? nativeSession->GetEngineClient() : nullptr;
        });
        profiler.Update(vectors.legacy, vectors.steps, source);
    });
}

void VorteluneScene::LogNodeHierarchy(QVLogLevel level) {
    if (!QVLogIsWorthLogging(level))
        return;
    QVLogLine(level, "Kite Node Hierarchy");
    LogNode(level, this, 0);
}

void VorteluneScene::LogNode(QVLogLevel level, kite2d::Node* node, unsigned depth) {
    if (node == nullptr)
        return;
    const std::string tabs(depth, '\t');
    const kite2d::Size size = node->getContentSize();
    QVLogLine(level, "%s%s - %s - (%4g,%4g) %4g x %4g scale %1.2g x %1.2g opacity %3d (%s)", tabs.c_str(),
              node->getName().c_str(), node->getDescription().c_str(), static_cast<double>(node->getPositionX()),
              static_cast<double>(node->getPositionY()), static_cast<double>(size.width),
              static_cast<double>(size.height), static_cast<double>(node->getScaleX()),
              static_cast<double>(node->getScaleY()), static_cast<int>(node->getOpacity()),
              node->isVisible() ? "Visible" : "Hidden");
    for (kite2d::Node* child : node->getChildren())
        LogNode(level, child, depth + 1);
}
