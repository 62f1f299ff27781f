#pragma once
// Recording fakes for everything the Director drives, so its frame loop runs
// headless: every call lands, in order, in one journal shared by the fakes
// and the recording scenes ("view.pollEvents", "event:director_after_draw",
// "scene[1].DoLoopPause", ...). The frame clock moves only when the test
// moves it. Install with FakeDirectorServices::install() before the first
// Director::getInstance(); the destructor restores the built-in services and
// ends any Director still alive. Kite thread (the test's thread) only.

#include "kite/2d/Scene.h"
#include "kite/2d/TransitionScene.h"
#include "kite/base/DirectorServices.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kitetest {

using Journal = std::vector<std::string>;

class FakeView : public kite2d::DirectorView {
public:
    FakeView(Journal& journal, kite2d::Size designSize) : designSize(designSize), _journal(journal) {}
    void pollEvents() override { _journal.push_back("view.pollEvents"); }
    void swapBuffers() override { _journal.push_back("view.swapBuffers"); }
    void end() override { _journal.push_back("view.end"); }
    void renderScene(kite2d::Scene* scene, kite2d::Renderer* renderer) override;
    kite2d::Size getDesignResolutionSize() const override { return designSize; }
    kite2d::Size getVisibleSize() const override { return designSize; }
    kite2d::Vec2 getVisibleOrigin() const override { return kite2d::Vec2::ZERO; }
    void setViewPortInPoints(float x, float y, float width, float height) override;

    kite2d::Size designSize;
    std::vector<std::vector<float>> viewports; // every setViewPortInPoints

private:
    Journal& _journal;
};

// A scene that records its hooks and lifecycle calls as "scene[<id>].<call>".
class RecordingScene : public kite2d::Scene {
public:
    RecordingScene(Journal& journal, int id) : _journal(journal), _id(id) {}
    ~RecordingScene() override { note("destroyed"); }
    void onEnter() override;
    void onEnterTransitionDidFinish() override { note("onEnterTransitionDidFinish"); }
    void onExitTransitionDidStart() override { note("onExitTransitionDidStart"); }
    void onExit() override;
    void cleanup() override { note("cleanup"); }
    void visit(kite2d::Renderer*, const kite2d::Mat4&, uint32_t) override { note("visit"); }
    void DoLoopPause() override;
    void directorDrawBegin() override { note("directorDrawBegin"); }
    void bufferSwapReady() override { note("bufferSwapReady"); }
    void bufferHasSwapped() override { note("bufferHasSwapped"); }

    std::function<void()> onDoLoopPause; // runs inside DoLoopPause

private:
    void note(const char* what);
    Journal& _journal;
    int _id;
};

class RecordingTransition : public kite2d::TransitionScene {
public:
    RecordingTransition(Journal& journal, int id) : _journal(journal), _id(id) {}
    void onEnter() override;
    void onExit() override;
    void onExitTransitionDidStart() override { note("onExitTransitionDidStart"); }
    void onEnterTransitionDidFinish() override { note("onEnterTransitionDidFinish"); }
    void cleanup() override { note("cleanup"); }

private:
    void note(const char* what);
    Journal& _journal;
    int _id;
};

class FakeDirectorServices : public kite2d::DirectorServices {
public:
    FakeDirectorServices();
    ~FakeDirectorServices() override;
    void install();

    kite2d::DirectorConsole* newConsole() override;
    kite2d::DirectorActionManager* newActionManager() override;
    kite2d::DirectorEventDispatcher* newEventDispatcher() override;
    kite2d::DirectorTextureCache* newTextureCache() override;
    kite2d::DirectorRenderer* newRenderer() override;
    kite2d::DirectorConfiguration& configuration() override;
    kite2d::DirectorSubsystems& subsystems() override;
    std::chrono::steady_clock::time_point now() override { return clock; }

    void advance(std::chrono::microseconds step) { clock += step; }

    // Journal lines that start with `prefix`, in order.
    std::vector<std::string> entries(const std::string& prefix) const;
    size_t count(const std::string& line) const;

    Journal journal;
    std::chrono::steady_clock::time_point clock{std::chrono::seconds(1000)};
    std::map<std::string, kite2d::Value> config; // keys the configuration answers
    std::vector<std::pair<float, int>> animationIntervals; // (seconds, reason) handed to the application
    int defaultAlphaPixelFormat = -1;
    int pvrPremultiplied = -1; // -1 never set
    // What Director::getRenderer answers (read at each call): a handle a
    // test recognises in the draws it records; never dereferenced here.
    kite2d::Renderer* renderer = nullptr;
    bool eventsEnabled = false;

private:
    class Config;
    class Subsystems;
    Config* _config;
    Subsystems* _subsystems;
    bool _installed = false;
};

} // namespace kitetest
