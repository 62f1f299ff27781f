// Layers on a headless Director with the engine's event dispatcher and action
// manager: the listeners a layer makes reach its virtual handlers through
// real dispatches (touches camera by camera through the running scene), and
// the multiplex shows one layer at a time, refusing indexes that hold none;
// colour layers' corners and gradient weights against the formulas in double.

#include "kite/2d/ActionInterval.h"
#include "kite/2d/Layer.h"
#include "kite/2d/LayerColor.h"
#include "kite/2d/LayerGradient.h"
#include "kite/2d/LayerMultiplex.h"
#include "kite/2d/LayerRGBA.h"
#include "kite/base/EventAcceleration.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventKeyboard.h"
#include "kite/base/EventTouch.h"
#include "kite/base/Touch.h"
#include "kite/platform/GL.h"
#include "kite/renderer/Renderer.h"

#include "SceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite2d;
using namespace scenetest;

namespace {

// Notes "<name>.<handler>[:count]" for the events that reach it.
class RecordingLayer : public Layer {
public:
    // Runs init() itself because the tests make this layer with new and not through a create
    // function. The journal is only referenced, so it has to outlive the layer.
    RecordingLayer(std::vector<std::string>& journal, std::string name, bool* destroyed = nullptr)
        : _journal(journal), _name(std::move(name)), _destroyed(destroyed) {
        init();
    }
    // Raises the caller's flag, so a test can see that a layer is gone without touching a pointer
    // that may no longer be valid.
    ~RecordingLayer() override {
        if (_destroyed)
            *_destroyed = true;
    }

    // While claim is set the answer comes from Layer itself, so the tests see whether the engine's
    // default claims the touch. Cleared, the touch is turned down and stays open to the layers
    // behind.
    bool onTouchBegan(Touch* touch, Event* event) override {
        note("onTouchBegan");
        return claim ? Layer::onTouchBegan(touch, event) : false;
    }
    void onTouchEnded(Touch*, Event*) override { note("onTouchEnded"); }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        note("onTouchesBegan:" + std::to_string(touches.size()));
    }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override {
        note("onKeyPressed:" + std::to_string(static_cast<int>(key)));
    }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override {
        note("onKeyReleased:" + std::to_string(static_cast<int>(key)));
    }
    // Only x is noted, cut to a whole number, so tests send whole values.
    void onAcceleration(Acceleration* acceleration, Event*) override {
        note("onAcceleration:" + std::to_string(static_cast<int>(acceleration->x)));
    }
    // Notes the call before the base does its work. The journal thus shows which layers a switch
    // or a destructor cleaned up, and in what order.
    void cleanup() override {
        note("cleanup");
        Layer::cleanup();
    }

    bool claim = true;

private:
    void note(const std::string& what) { _journal.push_back(_name + "." + what); }
    std::vector<std::string>& _journal;
    std::string _name;
    bool* _destroyed;
};

// Gives each test a running scene to hang layers in and a journal that they all write to. A test
// dispatches an event and then compares take() with the handlers it expects, in the order they
// were called.
class LayerTest : public DirectorFixture<> {
protected:
    // The base fixture has to be set up first, since the Director comes from it. The frame at the
    // end matters too: until the scene has entered, a layer added to it does not run and its
    // listeners stay paused.
    void SetUp() override {
        DirectorFixture::SetUp();
        scene = retained(Scene::create());
        director->runWithScene(scene);
        frame(); // the scene enters
    }
    void TearDown() override {
        // The Director still runs the scene: its children write to the
        // journal, which goes with the fixture.
        scene->removeAllChildren();
        // Gives back the references that layer() kept. This comes after the children have been
        // removed, so a layer that nothing else holds is destroyed here, while the journal still
        // exists.
        for (Layer* layer : layers)
            layer->release();
        layers.clear();
        scene->release();
        DirectorFixture::TearDown();
    }

    // A layer in the running scene (z order: later ones in front).
    RecordingLayer* layer(const std::string& name, bool addToScene = true) {
        // The reference from new is kept in layers until TearDown, so the returned pointer stays
        // valid even if the test takes the layer out of the scene or never adds it.
        auto* made = new RecordingLayer(journal, name);
        layers.push_back(made);
        if (addToScene)
            scene->addChild(made);
        return made;
    }

    // Every event carries the same finger, so an ENDED belongs to the touch that an earlier BEGAN
    // may have claimed. The event lives on the stack and is finished with when the dispatch
    // returns.
    void touch(EventTouch::EventCode code) {
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void key(EventKeyboard::KeyCode code, bool pressed) {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void accelerate(double x) {
        Acceleration acceleration;
        acceleration.x = x;
        EventAcceleration event(acceleration);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    // What reached the layers since the last call.
    std::string take() {
        // Entries are joined by a comma and a space, and the journal is emptied, so each check
        // sees only what happened since the one before.
        std::string text = joined(journal);
        journal.clear();
        return text;
    }

    Scene* scene = nullptr;
    std::vector<Layer*> layers;
    std::vector<std::string> journal;
    Touch finger;
};

TEST_F(LayerTest, ALayerIsWindowSizedAndPlacedByItsCorner) {
    Owned<Layer> layer(retained(Layer::create()));
    EXPECT_TRUE(SizeIs(layer->getContentSize(), 480, 320));
    // The anchor point is the centre, yet it is left out of positioning, so setPosition places the
    // bottom left corner.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(Vec2Is(layer->getAnchorPoint(), 0.5f, 0.5f));
    layer->setTag(7);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 7>");
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getTouchMode(), Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_FALSE(layer->ktTouchBegan(nullptr, nullptr)) << "the old handler claims nothing";
    EXPECT_EQ(layer->executeScriptTouchHandler(0, nullptr, nullptr), 0);

    Owned<__LayerRGBA> rgba(retained(__LayerRGBA::create()));
    // The calls go through the protocol's pointer on purpose: that is the path which has to end at
    // the node's own colour and opacity, read back below through the layer.
    __RGBAProtocol* protocol = rgba.get();
    protocol->setColor(Color3B(1, 2, 3));
    protocol->setOpacity(40);
    EXPECT_EQ(rgba->getColor(), Color3B(1, 2, 3)) << "the protocol forwards to the node";
    EXPECT_EQ(rgba->getOpacity(), 40);
}

TEST_F(LayerTest, TouchesReachTheHandlersOfTheListenerKindTheModePicks) {
    // Both layers have the same z order, so the one added later is in front and is offered the
    // touch first. The order of the names in the expected strings depends on it.
    RecordingLayer* back = layer("back");
    RecordingLayer* front = layer("front");
    back->setTouchEnabled(true);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(take(), "back.onTouchesBegan:1") << "all at once by default";

    front->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    front->setSwallowsTouches(false);
    EXPECT_FALSE(front->isTouchEnabled()) << "mode and swallowing are only stored while touch is off";
    front->setSwallowsTouches(true);
    front->setTouchEnabled(true);
    // The back layer is still enabled here, and its absence from the journal is what shows the
    // swallowing. The front layer claimed the touch, so the ENDED that follows goes to it alone.
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(take(), "front.onTouchBegan") << "the base claims the touch and swallows it";
    touch(EventTouch::EventCode::ENDED);
    EXPECT_EQ(take(), "front.onTouchEnded");

    front->setSwallowsTouches(false);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(take(), "front.onTouchBegan, back.onTouchesBegan:1") << "the listener was rebuilt without swallowing";
    // Ends the touch that the front layer claimed and throws the notes away, so the next BEGAN
    // starts from a clean state and an empty journal.
    touch(EventTouch::EventCode::ENDED);
    take();

    back->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    // A layer that turns a touch down neither owns nor swallows it, so the layer behind is asked
    // next. Both names in the journal show that the back layer now goes through onTouchBegan as
    // well.
    front->claim = false;
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(take(), "front.onTouchBegan, back.onTouchBegan") << "the back layer's listener became one by one";

    front->setTouchEnabled(false);
    back->setTouchEnabled(false);
    touch(EventTouch::EventCode::BEGAN);
    EXPECT_EQ(take(), "") << "switched off, the listeners are gone";
}

TEST_F(LayerTest, ListenersOfALayerThatDoesNotRunArePaused) {
    // Kept out of the scene but owned by the fixture. Its listeners are made while it does not
    // run, and adding it to the scene later is enough to wake them: nothing is enabled a second
    // time.
    RecordingLayer* loose = layer("loose", false);
    loose->setTouchEnabled(true);
    loose->setKeyboardEnabled(true);
    touch(EventTouch::EventCode::BEGAN);
    key(EventKeyboard::KeyCode::KEY_A, true);
    EXPECT_EQ(take(), "");
    scene->addChild(loose);
    touch(EventTouch::EventCode::BEGAN);
    key(EventKeyboard::KeyCode::KEY_A, true);
    EXPECT_EQ(take(), "loose.onTouchesBegan:1, loose.onKeyPressed:124");
}

TEST_F(LayerTest, KeyboardAndAccelerometerListenersComeAndGoWithTheirFlags) {
    RecordingLayer* keys = layer("keys");
    // The keypad flag and the keyboard flag act as one: setting the first turns on both getters,
    // and clearing the second below silences the listener.
    keys->setKeypadEnabled(true);
    EXPECT_TRUE(keys->isKeyboardEnabled());
    EXPECT_TRUE(keys->isKeypadEnabled());
    key(EventKeyboard::KeyCode::KEY_SPACE, true);
    key(EventKeyboard::KeyCode::KEY_SPACE, false);
    EXPECT_EQ(take(), "keys.onKeyPressed:59, keys.onKeyReleased:59");
    keys->setKeyboardEnabled(false);
    key(EventKeyboard::KeyCode::KEY_SPACE, true);
    EXPECT_EQ(take(), "");

    keys->setAccelerometerEnabled(true);
    // Changing the interval while the accelerometer is on must leave the listener in place, which
    // the event sent next confirms.
    keys->setAccelerometerInterval(0.5);
    accelerate(3);
    EXPECT_EQ(take(), "keys.onAcceleration:3");
    keys->setAccelerometerEnabled(false);
    accelerate(4);
    EXPECT_EQ(take(), "");
}

// ---- LayerMultiplex

class LayerMultiplexTest : public LayerTest {
protected:
    // A layer only the multiplex will hold, running a long action.
    RecordingLayer* held(const std::string& name, bool* destroyed) {
        // Unlike layer(), this keeps no reference for the test: the one from new goes to the
        // autorelease pool. Once a test clears the pool, the multiplex is the only holder, and the
        // destroyed flag shows when it lets go.
        auto* made = new RecordingLayer(journal, name, destroyed);
        made->autorelease();
        // The action lasts far longer than any test, so it can only disappear through a cleanup. A
        // count of 1 means that the layer was left alone, and 0 that it was cleaned up.
        made->runAction(DelayTime::create(100));
        return made;
    }
    // One flag for each held layer, in the order in which the tests pass them to held().
    bool destroyed[3] = {false, false, false};
};

TEST_F(LayerMultiplexTest, ShowsOneHeldLayerAtATimeAndCleansUpTheOneItHides) {
    RecordingLayer* a = held("a", &destroyed[0]);
    RecordingLayer* b = held("b", &destroyed[1]);
    RecordingLayer* c = held("c", &destroyed[2]);
    // The argument list ends with a null pointer, which tells create where to stop. The first
    // layer is shown at once, and the other two are held without being children.
    Owned<LayerMultiplex> multiplex(retained(LayerMultiplex::create(a, b, c, nullptr)));
    ASSERT_EQ(multiplex->getLayers().size(), 3u);
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{a});
    EXPECT_TRUE(SizeIs(multiplex->getContentSize(), 480, 320));
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = -1, Layers = 1")
        << "the count is of children, not of held layers";
    // Inside a running scene the shown layer runs as well, which the isRunning check after the
    // switch relies on.
    scene->addChild(multiplex.get());

    EXPECT_TRUE(multiplex->switchTo(2));
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{c});
    EXPECT_EQ(multiplex->getEnabledLayer(), 2u);
    EXPECT_EQ(take(), "a.cleanup");
    EXPECT_EQ(a->getNumberOfRunningActions(), 0) << "the hidden layer's actions stopped";
    EXPECT_EQ(c->getNumberOfRunningActions(), 1);
    EXPECT_TRUE(c->isRunning());

    // Asking for the index already shown is not skipped: the layer is taken out with a cleanup and
    // put back, so its running actions are lost although nothing changes on screen.
    EXPECT_TRUE(multiplex->switchTo(2)) << "the shown index again";
    EXPECT_EQ(take(), "c.cleanup");
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{c});

    // Only c is a child at this point, so only c is noted. The layers held but not shown are
    // cleaned up later, when the multiplex is destroyed.
    scene->removeChild(multiplex.get());
    EXPECT_EQ(take(), "c.cleanup") << "the multiplex's own cleanup reaches its child";
}

TEST_F(LayerMultiplexTest, IndexesThatHoldNoLayerAreRefusedAndChangeNothing) {
    RecordingLayer* a = held("a", &destroyed[0]);
    RecordingLayer* b = held("b", &destroyed[1]);
    Vector<Layer*> list;
    list.pushBack(a);
    list.pushBack(b);
    Owned<LayerMultiplex> multiplex(retained(LayerMultiplex::createWithArray(list)));
    // The list and the pool both hold references on the layers. With both emptied only the
    // multiplex keeps a and b alive, which is what lets the destroyed flag below prove that it
    // gave one up. The multiplex itself survives because it was retained first.
    list.clear();
    kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
    scene->addChild(multiplex.get());

    vltest::LogCapture capture(NONE);
    EXPECT_FALSE(multiplex->switchTo(2));
    EXPECT_FALSE(multiplex->switchTo(-1));
    // Layer 0 is the one shown, so it cannot be released in favour of itself. The message differs
    // from the one for indexes without a layer, hence the two separate counts.
    EXPECT_FALSE(multiplex->switchToAndReleaseMe(0)) << "giving up the layer it would show";
    EXPECT_EQ(capture.Count("no layer at index"), 2u) << capture.Dump();
    EXPECT_EQ(capture.Count("is the one shown"), 1u) << capture.Dump();
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{a});
    EXPECT_EQ(take(), "");

    // Shows b and drops a, after which the pointer a must not be used. Its place stays in the list
    // as a null, so b keeps index 1 and a later request for index 0 is refused.
    EXPECT_TRUE(multiplex->switchToAndReleaseMe(1));
    EXPECT_TRUE(destroyed[0]) << "the multiplex held the only reference on the layer it gave up";
    EXPECT_EQ(multiplex->getLayers()[0], nullptr);
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{b});
    EXPECT_FALSE(multiplex->switchTo(0)) << "an emptied place";
    EXPECT_FALSE(multiplex->switchToAndReleaseMe(0));
    EXPECT_EQ(multiplex->getChildren(), std::vector<Node*>{b});
    EXPECT_EQ(b->getNumberOfRunningActions(), 1) << "refused switches do not touch the shown layer";

    // Takes the scene's reference away, so the multiplex is destroyed when its Owned goes out of
    // scope at the end of the test.
    scene->removeChild(multiplex.get());
}

TEST_F(LayerMultiplexTest, AnEmptyMultiplexShowsNothingAndTheDestructorGivesEveryLayerBack) {
    Owned<LayerMultiplex> empty(retained(LayerMultiplex::createWithArray(Vector<Layer*>())));
    EXPECT_TRUE(empty->getChildren().empty());
    vltest::LogCapture capture(NONE);
    EXPECT_FALSE(empty->switchTo(0));
    empty->addLayer(nullptr);
    EXPECT_EQ(capture.Count("null layer"), 1u) << capture.Dump();

    {
        // The inner block ends the multiplex's life before the test does, so the flags and the
        // journal can be checked after its destructor has run.
        Owned<LayerMultiplex> multiplex(retained(LayerMultiplex::createWithLayer(held("a", &destroyed[0]))));
        // Adding a layer only puts it in the list: there are two layers held afterwards, but still
        // one child.
        multiplex->addLayer(held("b", &destroyed[1]));
        EXPECT_EQ(multiplex->getLayers().size(), 2u);
        EXPECT_EQ(multiplex->getChildrenCount(), 1);
        // From here the multiplex holds the last references, so both layers being alive on the
        // next line is its doing, and both being gone after the block is its destructor's.
        kite2d::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_FALSE(destroyed[0] || destroyed[1]);
    }
    EXPECT_TRUE(destroyed[0] && destroyed[1]);
    EXPECT_EQ(take(), "a.cleanup, b.cleanup") << "every held layer is cleaned up first";
}

} // namespace

// ---- LayerColor and LayerGradient

namespace {

using kite2d::Color4F;

::testing::AssertionResult ColorNear(const Color4F& actual, const Color4F& expected, float tolerance = 1e-6f) {
    // Each channel is compared by its absolute difference. A channel that is not a number fails
    // the comparison, so it can never pass as near.
    if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance && std::fabs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ", " << expected.a << ")";
}

// A blend of a (weight w) and b, in double.
Color4F mix(const Color4F& a, const Color4F& b, double w) {
    // A weight of 1 gives a and 0 gives b. Half of opaque red and half of opaque blue come to
    // (0.5, 0, 0.5, 1).
    auto one = [w](float x, float y) { return static_cast<float>(y + (static_cast<double>(x) - y) * w); };
    return Color4F(one(a.r, b.r), one(a.g, b.g), one(a.b, b.b), one(a.a, b.a));
}

// Made with plain new and never initialised, so the test can see what the constructor alone leaves
// in the blend function.
class UninitialisedLayerColor : public LayerColor {};

class LayerColorTest : public DirectorFixture<> {};

TEST_F(LayerColorTest, AColourLayerStartsAsWindowSizedTransparentBlack) {
    Owned<LayerColor> layer(retained(LayerColor::create()));
    EXPECT_TRUE(SizeIs(layer->getContentSize(), 480, 320));
    EXPECT_EQ(layer->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->getBlendFunc().src, static_cast<uint32_t>(GL_SRC_ALPHA));
    EXPECT_EQ(layer->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");

    Owned<UninitialisedLayerColor> fresh(new UninitialisedLayerColor());
    EXPECT_EQ(fresh->getBlendFunc().src, static_cast<uint32_t>(GL_ONE)) << "premultiplied until initialised";
    EXPECT_EQ(fresh->getBlendFunc().dst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));

    Owned<LayerColor> sized(retained(LayerColor::create(Color4B(10, 20, 30, 40), 7, 9)));
    EXPECT_TRUE(SizeIs(sized->getContentSize(), 7, 9));
    EXPECT_EQ(sized->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(sized->getDisplayedOpacity(), 40);
    EXPECT_TRUE(ColorNear(sized->getSquareColors()[3], Color4F(10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f)));

    sized->setContentSize(Size(100, 50));
    // Fetched once and read again after each change of size, so the layer has to update its
    // corners in place. They run bottom left, bottom right, top left, top right.
    const Vec2* corners = sized->getSquareVertices();
    EXPECT_TRUE(Vec2Is(corners[0], 0, 0));
    EXPECT_TRUE(Vec2Is(corners[1], 100, 0));
    EXPECT_TRUE(Vec2Is(corners[2], 0, 50));
    EXPECT_TRUE(Vec2Is(corners[3], 100, 50));
    // Changes one side and keeps the other: the far corner goes from (100, 50) to (3, 50), and
    // with changeHeight to (3, 4).
    sized->changeWidth(3);
    EXPECT_TRUE(Vec2Is(corners[3], 3, 50));
    sized->changeHeight(4);
    EXPECT_TRUE(Vec2Is(corners[3], 3, 4));

    sized->setColor(Color3B(255, 0, 0));
    sized->setOpacity(255);
    EXPECT_TRUE(ColorNear(sized->getSquareColors()[0], Color4F(1, 0, 0, 1))) << "the node's setters reach the corners";
}

TEST_F(LayerColorTest, DrawQueuesOneCustomCommandAndPutsTheCornersInEyeSpace) {
    // A renderer of the test's own, so its queue holds nothing but what visiting this layer puts
    // there.
    Renderer renderer;
    Owned<LayerColor> layer(retained(LayerColor::create(Color4B(255, 255, 255, 255), 10, 20)));
    layer->setPosition(5, 6);
    layer->setPositionZ(2);
    frame(true);
    // The parent moves everything by 100 along x. With the layer at (5, 6) and 10 x 20 in size, x
    // runs from 105 to 115 and y from 6 to 26. These whole numbers are exact in float, so the
    // corners are compared with ==.
    Mat4 parent;
    Mat4::createTranslation(100, 0, 0, &parent);
    layer->visit(&renderer, parent, Node::FLAGS_TRANSFORM_DIRTY);
    ASSERT_EQ(renderer.getRenderQueue(0)->size(), 1);
    EXPECT_EQ((*renderer.getRenderQueue(0))[0]->getType(), RenderCommand::Type::CUSTOM_COMMAND);
    const Vec3* eye = layer->getNoMVPVertices();
    const float expected[4][3] = {{105, 6, 4}, {115, 6, 4}, {105, 26, 4}, {115, 26, 4}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(eye[i].x == expected[i][0] && eye[i].y == expected[i][1] && eye[i].z == expected[i][2])
            << "corner " << i << ": (" << eye[i].x << ", " << eye[i].y << ", " << eye[i].z << ")";
    // Locals are destroyed in reverse order, so the layer goes before the renderer. Emptying the
    // queue here means that no command is left in it when the layer disappears.
    renderer.clean();
}

// A weight of 1 means the corner has the start colour, 0 the end colour, and anything between is a
// blend that mix() works out.
struct GradientCase {
    const char* name;
    Vec2 vector;
    bool compressed;
    // Weights of the start colour at corners 0..3 (bottom left, bottom
    // right, top left, top right).
    double weights[4];
};

TEST_F(LayerColorTest, GradientCornersBlendTheEndsAlongTheVector) {
    // Uncompressed, a corner's weight is (c + d) / (2c), where c is the square root of 2 and d is
    // 1 at the top edge and -1 at the bottom for a vector pointing down. That gives 0.854 above
    // and 0.146 below. Compression stretches d to c, so the edges reach 1 and 0.
    const double up = (std::sqrt(2.0) + 1) / (2 * std::sqrt(2.0)); // 0.854
    const GradientCase cases[] = {
        {"down, compressed: the top edge is the start colour", Vec2(0, -1), true, {0, 0, 1, 1}},
        {"down, uncompressed", Vec2(0, -1), false, {1 - up, 1 - up, up, up}},
        {"diagonal: compression changes nothing", Vec2(1, 1), true, {1, 0.5, 0.5, 0}},
        {"diagonal, uncompressed", Vec2(1, 1), false, {1, 0.5, 0.5, 0}},
        {"right, compressed, any length", Vec2(-7, 0), true, {0, 1, 0, 1}},
    };
    const Color4F red(1, 0, 0, 1), blue(0, 0, 1, 1);
    for (const GradientCase& c : cases) {
        Owned<LayerGradient> layer(
            retained(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector)));
        // Set after creation, so the corners have to be worked out again by the setter and not
        // only when the layer is initialised.
        layer->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(ColorNear(layer->getSquareColors()[i], mix(red, blue, c.weights[i]), 2e-6f))
                << c.name << ", corner " << i;
    }
}

TEST_F(LayerColorTest, GradientOpacitiesScaleWithTheNodesAndAZeroVectorIsFlat) {
    // Created without a vector, so the gradient points down and is compressed. The top corners, 2
    // and 3, are then purely the start colour and the bottom ones, 0 and 1, purely the end colour.
    Owned<LayerGradient> layer(retained(LayerGradient::create(Color4B(255, 0, 0, 128), Color4B(0, 0, 255, 64))));
    EXPECT_EQ(layer->getOpacity(), 255) << "the node's opacity starts opaque";
    EXPECT_EQ(layer->getStartColor(), Color3B(255, 0, 0));
    EXPECT_EQ(layer->getEndColor(), Color3B(0, 0, 255));
    EXPECT_EQ(layer->getStartOpacity(), 128);
    EXPECT_EQ(layer->getEndOpacity(), 64);
    EXPECT_TRUE(Vec2Is(layer->getVector(), 0, -1));
    EXPECT_TRUE(layer->isCompressedInterpolation());
    EXPECT_TRUE(ColorNear(layer->getSquareColors()[2], Color4F(1, 0, 0, 128 / 255.f)));
    EXPECT_TRUE(ColorNear(layer->getSquareColors()[0], Color4F(0, 0, 1, 64 / 255.f)));

    // 51 of 255 is 0.2, and it multiplies the start colour's own opacity: 128 x 0.2 / 255 is about
    // 0.1.
    layer->setOpacity(51);
    EXPECT_TRUE(ColorNear(layer->getSquareColors()[2], Color4F(1, 0, 0, 128 * (51 / 255.f) / 255.f)));

    // Only the colour changes. The start opacity of 128 and the node's 0.2 still apply at the top
    // right corner.
    layer->setStartColor(Color3B(0, 255, 0));
    EXPECT_EQ(layer->getColor(), Color3B(0, 255, 0)) << "the start colour is the node's colour";
    EXPECT_TRUE(ColorNear(layer->getSquareColors()[3], Color4F(0, 1, 0, 128 * (51 / 255.f) / 255.f)));

    // A zero vector has no direction to blend along. All four corners take the node's colour,
    // which is the start colour, green, at the node's opacity of 0.2 alone: the start opacity of
    // 128 no longer counts.
    layer->setVector(Vec2(0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ColorNear(layer->getSquareColors()[i], Color4F(0, 1, 0, 51 / 255.f)))
            << "corner " << i << ": the node's colour at its displayed opacity";
    // With the vector still zero, even two fully transparent ends leave the corners at 0.2.
    layer->setEndOpacity(0);
    layer->setStartOpacity(0);
    EXPECT_TRUE(ColorNear(layer->getSquareColors()[1], Color4F(0, 1, 0, 51 / 255.f))) << "no effect without a vector";

    // Without arguments both ends are black and the layer is opaque, unlike a plain LayerColor,
    // which starts transparent.
    Owned<LayerGradient> plain(retained(LayerGradient::create()));
    EXPECT_TRUE(ColorNear(plain->getSquareColors()[0], Color4F(0, 0, 0, 1)));
    EXPECT_EQ(plain->getDescription(), "<LayerGradient | Tag = -1>");
}

} // namespace
