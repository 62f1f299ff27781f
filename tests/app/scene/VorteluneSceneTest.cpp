// The main scene's single instance, its layer tree, the device identity and
// the hand-off of work to the kite thread, on the engine's real window and
// Director (see SceneTestSupport.h).

#include "SceneTestSupport.h"

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Scheduler.h"

#include "app/overlays/ConnectionStrengthIndicator.h"

#include "client/settings/LocalSettings.h"
#include "osa/OSAGuid.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <atomic>
#include <thread>

namespace {

using scenetest::RunFramesFor;
using scenetest::RunFramesUntil;
using scenetest::SceneTest;

// A node that notes, when it is destroyed, whether a scene could still be
// found.
class Probe : public kite2d::Node {
public:
    // The new node belongs to the autorelease pool, so it lasts past the pool's next clearing only
    // if a parent has retained it by then. Both flags must outlive the node, because its
    // destructor writes through the pointers.
    static Probe* make(const std::string& name, bool* destroyed, bool* sawScene) {
        auto* probe = new Probe(destroyed, sawScene);
        probe->init();
        probe->setName(name);
        probe->autorelease();
        return probe;
    }
    // Asks for the scene at the moment of destruction, which shows whether the static instance was
    // already cleared when the scene let its children go.
    ~Probe() override {
        *_destroyed = true;
        *_sawScene = VorteluneScene::getVorteluneScene() != nullptr;
    }

private:
    Probe(bool* destroyed, bool* sawScene) : _destroyed(destroyed), _sawScene(sawScene) {}
    bool* _destroyed;
    bool* _sawScene;
};

// Making a scene logs one "clientRunUuid: " line, so the count of those lines tells a scene that
// was made from one that was merely handed back.
TEST_F(SceneTest, OneSceneAtMostAndNoneAfterDestruction) {
    VorteluneScene* first = makeScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "VorteluneScene");
    EXPECT_TRUE(VorteluneScene::VorteluneSceneIsValid());
    EXPECT_EQ(VorteluneScene::createScene(), first);
    EXPECT_EQ(log.Count("clientRunUuid: "), 1u) << "the second createScene made a scene:\n" << log.Dump();

    kite2d::Node* nativeNode = first->getChildByName("NativeNode");
    ASSERT_NE(nativeNode, nullptr);
    EXPECT_EQ(nativeNode, first->nativeNode);
    EXPECT_EQ(nativeNode->getLocalZOrder(), 0);

    VorteluneScene::DestroyVorteluneScene();
    EXPECT_EQ(VorteluneScene::getVorteluneScene(), nullptr);
    EXPECT_FALSE(VorteluneScene::VorteluneSceneIsValid());
    // Destruction is final for the process: createScene now gives null instead of a new scene, and
    // the log count stays at 1. Tests that need another scene must call AllowNewSceneForTests
    // first.
    EXPECT_EQ(VorteluneScene::createScene(), nullptr);
    EXPECT_EQ(log.Count("clientRunUuid: "), 1u);
}

TEST_F(SceneTest, TheInstanceIsClearedBeforeTheLastReferenceGoes) {
    // Not run by the Director: the scene's own reference is the last one.
    ASSERT_NE(makeScene(false), nullptr);
    // Both flags start at the opposite of what is expected at the end, so a destructor that did
    // not run cannot pass for a good result.
    bool destroyed = false, sawScene = true;
    scene->AddChildLayer(Probe::make("probe", &destroyed, &sawScene), SCREEN_LAYER_HUD, "");
    // Drops the pool's reference to the probe, leaving the parent's hold on it. Without this the
    // probe would outlive the scene through the pool, and its destructor would run too late to
    // tell anything about the order of destruction.
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_FALSE(destroyed);

    VorteluneScene::DestroyVorteluneScene();
    // The fixture's pointer is cleared before any frame runs, since the object it named should be
    // gone.
    scene = nullptr;
    ASSERT_TRUE(destroyed) << "the scene outlived DestroyVorteluneScene";
    EXPECT_FALSE(sawScene) << "a child being destroyed with the scene could still find it";
    // Its queued and delayed work (the web view's first show) finds nothing.
    RunFramesFor(1300);
}

TEST_F(SceneTest, LayersGoUnderTheNativeNode) {
    ASSERT_NE(makeScene(), nullptr);
    kite2d::Node* nativeNode = scene->nativeNode;
    ASSERT_NE(nativeNode, nullptr);

    struct Case {
        const char* label;
        const char* ownName;
        SCREEN_LAYERS layer;
        const char* givenName;
        const char* expectedName;
    };
    const Case cases[] = {
        {"empty name keeps the node's own", "Own", SCREEN_LAYER_TOUCH, "", "Own"},
        {"a given name replaces it", "Own", SCREEN_LAYER_HUD, "Given", "Given"},
        {"the avatar layer", "", SCREEN_LAYER_AVATAR, "Avatar", "Avatar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kite2d::Node* node = kite2d::Node::create(c.ownName);
        scene->AddChildLayer(node, c.layer, c.givenName);
        EXPECT_EQ(node->getParent(), nativeNode);
        EXPECT_EQ(node->getLocalZOrder(), static_cast<int>(c.layer));
        EXPECT_EQ(node->getName(), c.expectedName);
    }

    // Already under the native node: left where and as it is.
    kite2d::Node* placed = kite2d::Node::create("Placed");
    scene->AddChildLayer(placed, SCREEN_LAYER_TOUCH, "");
    // Asks for a different layer and a different name than the first call, so that a change to
    // either would show in the checks below.
    scene->AddChildLayer(placed, SCREEN_LAYER_CHALLENGE_ANIMATION, "Moved");
    EXPECT_EQ(placed->getLocalZOrder(), static_cast<int>(SCREEN_LAYER_TOUCH));
    EXPECT_EQ(placed->getName(), "Placed");

    // The node is still read after its parent lets go of it. The autorelease pool's reference
    // keeps it alive, so no frame may run between its creation and these checks.
    scene->RemoveChildLayer(placed, true);
    EXPECT_EQ(placed->getParent(), nullptr);
    EXPECT_EQ(nativeNode->getChildByName("Placed"), nullptr);

    // Past the layers: accepted, but logged as critical.
    kite2d::Node* direct = kite2d::Node::create("Direct");
    scene->addChild(direct);
    EXPECT_EQ(direct->getParent(), scene);
    std::string warning;
    // Keeps the whole matching line, not just the fact of a match, because the severity is checked
    // on that same line.
    for (const std::string& line : log.Lines())
        if (line.find("Attempt to addChild to main view avoiding the AddChildLayer() function - this may cause "
                      "visual corruption.") != std::string::npos)
            warning = line;
    ASSERT_FALSE(warning.empty()) << log.Dump();
    EXPECT_NE(warning.find(" CRITICAL : "), std::string::npos) << warning;
    direct->removeFromParent();
    EXPECT_EQ(direct->getParent(), nullptr) << "a direct child of the scene could not leave it";
}

// Each case stores a text, makes a scene and looks at the GUID it took. A rejected text such as
// "not a guid" is replaced by a fresh valid GUID that is also written back to the setting; an
// accepted one stays as stored.
TEST_F(SceneTest, TheDeviceGuidSettingIsKeptOnlyWhenItIsAGuid) {
    struct Case {
        const char* stored;
        bool kept;
    };
    const Case cases[] = {
        {"", false},
        {"not a guid", false},
        {"00000000-0000-0000-0000-000000000000", false}, // the zero GUID means none
        {"0123456789abcdef0123456789abcdef01", false}, // 34 digits
        {"6E89B3A7-9A4A-4EDD-BC46-6DCF0533456B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored '") + c.stored + "'");
        // Must come before makeScene, as the scene takes its device GUID from the setting while it
        // is being made.
        LocalSettings::writeSettingUnencrypted("DeviceUuid", c.stored);
        ASSERT_NE(makeScene(false), nullptr);
        const OSAGuid device = scene->deviceGuid;
        EXPECT_TRUE(device.isValid());
        EXPECT_TRUE(scene->clientRunGuid.isValid());
        EXPECT_NE(device, scene->clientRunGuid);
        if (c.kept)
            EXPECT_EQ(device, OSAGuid(std::string(c.stored)));
        else
            EXPECT_NE(device, OSAGuid(std::string(c.stored)));
        // A kept setting is compared with the exact text stored, so rewriting it in another form
        // would fail. For a rejected one the setting must now hold the text of the scene's new
        // GUID.
        EXPECT_EQ(LocalSettings::readSettingUnencrypted("DeviceUuid"), c.kept ? c.stored : device.str());
        EXPECT_TRUE(log.Contains("DeviceUuid: " + device.str())) << log.Dump();

        VorteluneScene::DestroyVorteluneScene();
        // Without this the next case's makeScene would get null, because creation is refused once
        // a scene has been destroyed.
        VorteluneScene::AllowNewSceneForTests();
        scene = nullptr;
        // Lines of this case must not satisfy the next one's search for its "DeviceUuid: " line.
        log.Clear();
    }
}

TEST_F(SceneTest, WorkFromOtherThreadsRunsOnTheKiteThreadAndWakesTheScene) {
    ASSERT_NE(makeScene(), nullptr);
    RunFramesFor(50);
    // A wait of 0 returns at once and uses up a pending signal, so the loop ends when none is
    // left. A signal left over from start-up would otherwise satisfy the check after the producer
    // has finished.
    while (scene->wakeEvent.WaitEvent(0)) {} // what start-up queued

    std::atomic<int> ran{0};
    // A plain variable is enough: it is written before the atomic counter is raised and read after
    // the counter was seen above 0.
    std::thread::id ranOn;
    bool queued = false;
    std::thread producer([&] {
        queued = VorteluneScene::PerformFunctionInKiteThread([&] {
            ranOn = std::this_thread::get_id();
            ++ran;
        });
    });
    // Joining makes the producer's write to the plain bool visible here. No frame has run yet, so
    // the function must still be waiting in the queue.
    producer.join();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(scene->wakeEvent.WaitEvent(0)) << "queueing did not signal the scene's wake event";
    EXPECT_EQ(ran.load(), 0) << "ran before the kite thread ran its queue";
    ASSERT_TRUE(RunFramesUntil([&] { return ran.load() > 0; }, 2000));
    EXPECT_EQ(ran.load(), 1);
    // The test thread runs the frames, which makes it the kite thread; the producer's own id here
    // would mean the function ran where it was queued.
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    EXPECT_FALSE(VorteluneScene::PerformFunctionInKiteThread(nullptr));
    VorteluneScene::NewTaskScheduledCallback(nullptr); // nothing to signal
    // Signals the event by itself, with no function queued.
    VorteluneScene::NewTaskScheduledCallback(scene);
    EXPECT_TRUE(scene->wakeEvent.WaitEvent(0));
}

// A base64 PNG of one colour, w x h, made by Pillow.
std::string solidPng(int w, int h) {
    vltest::TempDir dir("scene-avatar");
    // The script prints with end='' so that the output is the base64 text alone, without a
    // trailing newline.
    const std::string script = dir.WriteFile(
        "make.py",
        "import base64, io\nfrom PIL import Image\nout = io.BytesIO()\nImage.new('RGB', (" + std::to_string(w) + ", " +
            std::to_string(h) +
            "), (200, 30, 40)).save(out, 'PNG')\nprint(base64.b64encode(out.getvalue()).decode(), end='')\n");
    std::string out;
    // A fatal ASSERT cannot be used in a function that returns a value. After a failure the caller
    // gets whatever output there was.
    EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + script, &out));
    return out;
}

TEST_F(SceneTest, TheConnectionIndicatorMovesBesideTheSceneAvatar) {
    ASSERT_NE(makeScene(), nullptr);
    const kite2d::Size ui(1280, 720);
    scene->connectionIndicator = new ConnectionStrengthIndicator(scene->nativeNode, SCREEN_LAYER_HUD, 4, 120);
    scene->connectionIndicator->Recalculate(ui);
    // Taken before any avatar is loaded, as the reference for both the move and the return.
    const kite2d::Vec2 corner = scene->connectionIndicator->GetNode()->getPosition();
    scene->avatarDisplay.Recalculate(ui);

    ASSERT_TRUE(scene->avatarDisplay.UpdateFromBase64(solidPng(100, 100))) << log.Dump();
    const kite2d::Vec2 beside = scene->connectionIndicator->GetNode()->getPosition();
    // The origin is at the bottom left, so smaller values mean the indicator went left and down
    // from its corner.
    EXPECT_LT(beside.x, corner.x);
    EXPECT_LT(beside.y, corner.y);
    EXPECT_EQ(scene->avatarDisplay.GetBase()->getParent(), scene->nativeNode);
    EXPECT_EQ(scene->avatarDisplay.GetBase()->getLocalZOrder(), static_cast<int>(SCREEN_LAYER_AVATAR));

    // Back to the right-hand corner (placed for the window's own size).
    scene->avatarDisplay.ClearImage();
    EXPECT_EQ(scene->connectionIndicator->GetNode()->getPosition().x, corner.x);
    // Without a scene the callback finds nothing to move.
    VorteluneScene::DestroyVorteluneScene();
    VorteluneScene::AvatarResizedCallback(kite2d::Size(100, 100), ui);
}

// Uses plain TEST, without the scene fixture, because it replaces the Director itself.
TEST(SceneHandOff, WithoutADirectorTheFunctionIsDroppedUnrun) {
    // A Director without a window, ended and purged.
    kite2d::Director::ClearAndReset();
    kite2d::Director* director = kite2d::Director::getInstance();
    ASSERT_NE(director, nullptr);
    director->end();
    // end() just asks for the purge; the next pass of the main loop carries it out, and after that
    // getInstance gives null. The old pointer must not be used past this line.
    director->mainLoop();
    ASSERT_EQ(kite2d::Director::getInstance(), nullptr);

    int ran = 0;
    EXPECT_FALSE(VorteluneScene::PerformFunctionInKiteThread([&] { ++ran; }));
    // Starts as true so that the false expected below has to come from the call on the other
    // thread.
    bool queuedElsewhere = true;
    std::thread other([&] { queuedElsewhere = VorteluneScene::PerformFunctionInKiteThread([&] { ++ran; }); });
    other.join();
    EXPECT_FALSE(queuedElsewhere);

    kite2d::Director::ClearAndReset();
    // The new Director gets three passes in which a function held back from before would run, so a
    // count of 0 shows that both were dropped and not merely delayed.
    for (int i = 0; i < 3; ++i)
        kite2d::Director::getInstance()->mainLoop();
    EXPECT_EQ(ran, 0);
    kite2d::Director::ClearAndReset();
}

} // namespace
