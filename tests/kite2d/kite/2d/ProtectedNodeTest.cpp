// ProtectedNode on a headless Director with recording children: the merged
// drawing order of ordinary and protected children, the visit's work on
// frames that are not drawn, the life cycle, colour and opacity reaching
// protected children whether or not they cascade, and the list operations.

#include "kite/2d/ProtectedNode.h"

#include "NodeTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kite2d;
using namespace nodetest;

namespace {

// The tests load and read back only this stack to watch what visit pushes and pops.
constexpr MATRIX_STACK_TYPE kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

Mat4 translation(float x, float y) {
    Mat4 m;
    Mat4::createTranslation(x, y, 0.0f, &m);
    return m;
}

::testing::AssertionResult sameMatrix(const Mat4& actual, const Mat4& expected) {
    // An absolute tolerance is enough because the tests compare small translations such as 40 or
    // 3. The first element that differs ends the loop and is named in the message.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(actual.m[i] - expected.m[i]) > 1e-4f)
            return ::testing::AssertionFailure()
                   << "element " << i << ": actual " << actual.m[i] << ", expected " << expected.m[i];
    return ::testing::AssertionSuccess();
}

// Stands in for the node under test. The life cycle overrides call the base class, so children are
// still reached, while draw replaces the base version and only records.
class RecordingProtectedNode : public ProtectedNode {
public:
    // The journal is held by reference and must outlive the node, since onExit may still write to
    // it in TearDown.
    RecordingProtectedNode(Journal& journal, const std::string& name) : _journal(journal) { setName(name); }
    using ProtectedNode::visit;
    void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
        // The flags are part of the entry, so one joined string pins both the drawing order and
        // what visit handed to each node.
        _journal.push_back(getName() + ".draw:" + std::to_string(flags));
        lastTransform = transform;
        // The stack top has to be read here: visit pops its matrix before it returns, so a test
        // could no longer see it afterwards.
        stackDuringDraw = Director::getInstance()->getMatrix(kModelView);
    }
    void onEnter() override {
        // Written before the base call, which passes the event on to the children. That is why
        // "w.onEnter" precedes "o.onEnter" in the expected strings.
        _journal.push_back(getName() + ".onEnter");
        ProtectedNode::onEnter();
    }
    void onExit() override {
        _journal.push_back(getName() + ".onExit");
        ProtectedNode::onExit();
    }
    // Opens the protected flag to the tests: set by a change to the protected list, cleared once
    // visit has sorted.
    bool protectedDirty() const { return _reorderProtectedChildDirty; }

    Mat4 lastTransform;
    Mat4 stackDuringDraw;

private:
    Journal& _journal;
};

class ProtectedNodeTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // The fixture owns the reference that new gives, and TearDown releases it. A test that
        // releases w itself must put another node in its place.
        w = new RecordingProtectedNode(journal, "w");
    }
    void TearDown() override {
        // Tests may leave w running. It has to exit before its last reference goes, and a second
        // onExit on a node that already left is avoided.
        if (w->isRunning())
            w->onExit();
        w->release();
        DirectorTest::TearDown();
    }
    // Gives up the creation reference, so w is the only owner and the returned pointer is good
    // only while w keeps the child.
    RecordingNode* ordinary(const std::string& name, int z) {
        RecordingNode* child = newNode(name);
        w->addChild(child, z);
        child->release();
        return child;
    }
    // The same ownership as ordinary(), but through the protected list.
    RecordingNode* guarded(const std::string& name, int z) {
        RecordingNode* child = newNode(name);
        w->addProtectedChild(child, z);
        child->release();
        return child;
    }
    // Not a real object, just an address to pass through visit. Nothing on that path may
    // dereference it, so the draws here must not queue commands.
    Renderer* const renderer = reinterpret_cast<Renderer*>(0x5eed);
    RecordingProtectedNode* w = nullptr;
};

// The z order picks the side of w and the place within a child's own list, not a place among all
// children: p-9 draws after o-5, and p2 draws before o0.
TEST_F(ProtectedNodeTest, ChildrenMergeByZOrderOrdinaryFirstBehindProtectedFirstInFront) {
    // Both lists are filled out of order, o1 before o0 and p-1 before p-9, so the expected string
    // holds only if visit sorts them.
    ordinary("o1", 1);
    ordinary("o0", 0);
    guarded("p2", 2);
    RecordingNode* p0 = guarded("p0", 0);
    ordinary("o-5", -5);
    guarded("p-1", -1);
    guarded("p-9", -9);

    setDrawing(true);
    w->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal),
              "o-5.draw:3, p-9.draw:3, p-1.draw:3, w.draw:3, p0.draw:3, p2.draw:3, o0.draw:3, o1.draw:3");

    // Equal z orders keep their arrival; a reorder sends one behind the other.
    guarded("p0b", 0);
    // The z order stays 0, but the call counts as a new arrival, so p0 now follows p0b. Only the
    // new p0b draws with flags 3; the others were settled by the first visit.
    w->reorderProtectedChild(p0, 0);
    journal.clear();
    w->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal),
              "o-5.draw:0, p-9.draw:0, p-1.draw:0, w.draw:0, p0b.draw:3, p0.draw:0, p2.draw:0, o0.draw:0, o1.draw:0");
    // The sort happens inside visit, which also clears the flag.
    EXPECT_FALSE(w->protectedDirty());
}

TEST_F(ProtectedNodeTest, AnUndrawnFrameStillRecomputesAndPushesWhileOrdinaryChildrenDoNot) {
    RecordingNode* child = ordinary("o", 0);
    RecordingNode* guard = guarded("p", 0);
    setDrawing(true);
    // A drawn visit first gives w and its children settled matrices, which the undrawn visit below
    // can then be compared with.
    w->visit(renderer, Mat4::IDENTITY, 0);
    const Mat4 childBefore = child->getModelViewTransform();

    setDrawing(false);
    // Makes the transform of w stale, so a recomputed matrix shows x = 40 and a skipped one would
    // not.
    w->setPosition(40, 0);
    // A marker that is neither the identity nor the matrix of w: reading (40, 0) during draw
    // proves the push, and (3, 3) afterwards proves the pop.
    director->loadMatrix(kModelView, translation(3, 3));
    journal.clear();
    w->visit(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(joined(journal), "w.draw:1, p.draw:0, o.draw:0") << "children of an undrawn frame get flags 0";
    EXPECT_TRUE(sameMatrix(w->getModelViewTransform(), translation(40, 0)));
    EXPECT_TRUE(sameMatrix(w->stackDuringDraw, translation(40, 0))) << "pushed and loaded";
    EXPECT_TRUE(sameMatrix(director->getMatrix(kModelView), translation(3, 3))) << "popped";
    EXPECT_TRUE(sameMatrix(child->getModelViewTransform(), childBefore)) << "the plain child keeps the old one";
    // Both children had the same matrix under w, so the one saved from the ordinary child serves
    // for the protected one too.
    EXPECT_TRUE(sameMatrix(guard->getModelViewTransform(), childBefore));
}

TEST_F(ProtectedNodeTest, AddingTakesTheOrderTagGlobalOrderAndParentAndEntersARunningNode) {
    // Set before the child is added, so the 7 it shows later can only have been taken over during
    // the add.
    w->setGlobalZOrder(7.0f);
    w->onEnter();
    // Both entry steps are done before the add, so the child has to catch up on both at once.
    w->onEnterTransitionDidFinish();
    RecordingNode* child = newNode("c");
    child->setTag(11);
    journal.clear();
    w->addProtectedChild(child);
    EXPECT_EQ(joined(journal), "c.onEnter, c.onEnterTransitionDidFinish");
    EXPECT_EQ(child->getParent(), w);
    EXPECT_EQ(child->getTag(), 11);
    EXPECT_EQ(child->getGlobalZOrder(), 7.0f);
    // One reference belongs to the test and one to the protected list. Removal takes the second
    // away, which leaves 1 below.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    EXPECT_EQ(w->getChildrenCount(), 0) << "not an ordinary child";
    EXPECT_EQ(w->getChildByTag(11), nullptr);
    EXPECT_EQ(w->getProtectedChildByTag(11), child);
    EXPECT_EQ(w->getProtectedChildByTag(12), nullptr);

    RecordingNode* tagged = newNode("t");
    w->addProtectedChild(tagged, -3, 12);
    EXPECT_EQ(tagged->getLocalZOrder(), -3);
    EXPECT_EQ(w->getProtectedChildByTag(12), tagged);
    tagged->release();

    w->setGlobalZOrder(2.0f);
    EXPECT_EQ(child->getGlobalZOrder(), 2.0f) << "handed to protected children";
    // The second argument decides whether children follow: with false the child keeps mask 1, with
    // true it gets 4.
    w->setCameraMask(4, false);
    EXPECT_EQ(child->getCameraMask(), 1);
    w->setCameraMask(4, true);
    EXPECT_EQ(child->getCameraMask(), 4);

    journal.clear();
    w->removeProtectedChild(child, true);
    EXPECT_EQ(joined(journal), "c.onExitTransitionDidStart, c.onExit, c.cleanup");
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

TEST_F(ProtectedNodeTest, NullChildrenAndChildrenWithAParentAreRefused) {
    vltest::LogCapture log(NONE);
    RecordingNode* owned = ordinary("o", 0);
    w->addProtectedChild(nullptr);
    w->addProtectedChild(nullptr, 1, 2);
    w->addProtectedChild(owned);
    EXPECT_TRUE(w->getProtectedChildren().empty());
    // Still only the reference of the ordinary list; a refused child must not be retained.
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    EXPECT_EQ(log.Count("Kite: ProtectedNode::addProtectedChild: the child is null"), 2u) << log.Dump();
    EXPECT_EQ(log.Count("Kite: ProtectedNode::addProtectedChild: the child already has a parent"), 1u) << log.Dump();
}

TEST_F(ProtectedNodeTest, RemovingANodeThatIsNotProtectedChangesNothing) {
    RecordingNode* child = ordinary("o", 0);
    RecordingNode* guard = guarded("p", 0);
    RecordingNode* stranger = newNode("s");
    // On a running node a wrong removal would leave exit lines in the journal, so an empty journal
    // means something.
    w->onEnter();
    journal.clear();
    // This child does have w as its parent, so a parent check alone would not be enough: only
    // membership in the protected list counts.
    w->removeProtectedChild(child, true);
    w->removeProtectedChild(stranger, true);
    w->removeProtectedChildByTag(99, true);
    EXPECT_EQ(joined(journal), "");
    EXPECT_EQ(child->getParent(), w);
    EXPECT_EQ(w->getProtectedChildren().size(), 1);
    EXPECT_EQ(guard->getReferenceCount(), 1u);
    stranger->release();
}

TEST_F(ProtectedNodeTest, LifeCycleReachesProtectedChildrenAfterTheOrdinaryOnes) {
    ordinary("o", 0);
    guarded("p", 0);
    w->onEnter();
    EXPECT_EQ(joined(journal), "w.onEnter, o.onEnter, p.onEnter");
    EXPECT_TRUE(w->getProtectedChildren().at(0)->isRunning());
    journal.clear();
    w->onExitTransitionDidStart();
    w->onExit();
    // w has no line of its own here or for onExitTransitionDidStart, because
    // RecordingProtectedNode does not override those two.
    w->cleanup();
    EXPECT_EQ(joined(journal),
              "o.onExitTransitionDidStart, p.onExitTransitionDidStart, w.onExit, o.onExit, p.onExit, o.cleanup, "
              "p.cleanup");
}

TEST_F(ProtectedNodeTest, RemoveAllAndTheDestructorExitCleanUpAndRelease) {
    guarded("a", 0);
    // b keeps its creation reference so that it can be examined after removal; a is owned by w
    // alone and must not be touched then.
    RecordingNode* b = newNode("b");
    w->addProtectedChild(b, 1);
    w->onEnter();
    journal.clear();
    // Passing false leaves out the cleanup lines, but a running child still goes through both exit
    // steps.
    w->removeAllProtectedChildrenWithCleanup(false);
    EXPECT_EQ(joined(journal), "a.onExitTransitionDidStart, a.onExit, b.onExitTransitionDidStart, b.onExit");
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(b->getParent(), nullptr);

    // With w stopped, adding b again enters nothing, and the destructor then has only the cleanup
    // left to do.
    w->onExit();
    w->addProtectedChild(b);
    b->release();
    journal.clear();
    // Taken so that b survives w: the count goes from 2 to 1 when the destructor lets go.
    b->retain();
    w->release();
    // TearDown uses w, so the destroyed node is replaced at once.
    w = new RecordingProtectedNode(journal, "w2");
    EXPECT_EQ(joined(journal), "b.cleanup") << "the destructor cleans up the protected children";
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(b->getParent(), nullptr);
    b->release();
}

TEST_F(ProtectedNodeTest, ProtectedChildrenTakeTheDisplayedOpacityAndColourEvenWithoutCascading) {
    RecordingNode* child = ordinary("o", 0);
    RecordingNode* guard = guarded("p", 0);
    // The premise of the checks that follow: without cascading, only the protected child follows
    // w.
    ASSERT_FALSE(w->isCascadeOpacityEnabled());
    w->setOpacity(100);
    EXPECT_EQ(guard->getDisplayedOpacity(), 100);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "an ordinary child without cascading";
    w->setColor(Color3B(255, 0, 51));
    EXPECT_TRUE(guard->getDisplayedColor() == Color3B(255, 0, 51));
    EXPECT_TRUE(child->getDisplayedColor() == Color3B::WHITE);

    w->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
    w->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    // The value 100 that the protected child had without cascading is therefore lost once
    // cascading is switched on and off again.
    EXPECT_EQ(guard->getDisplayedOpacity(), 255) << "disabling cascading resets protected children too";
    w->setCascadeColorEnabled(true);
    w->setCascadeColorEnabled(false);
    EXPECT_TRUE(guard->getDisplayedColor() == Color3B::WHITE);

    // A child added to a cascading node takes its values at once.
    w->setCascadeOpacityEnabled(true);
    // The opacity of w is still 100 from above, and no setter runs after this add.
    RecordingNode* late = guarded("late", 0);
    EXPECT_EQ(late->getDisplayedOpacity(), 100);
}

TEST_F(ProtectedNodeTest, InsertAppendsWithoutParentOrLifeCycle) {
    // w is running, so the missing onEnter comes from insertProtectedChild itself;
    // addProtectedChild would enter the child here.
    w->onEnter();
    RecordingNode* child = newNode("i");
    journal.clear();
    w->insertProtectedChild(child, 4);
    EXPECT_EQ(joined(journal), "");
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getLocalZOrder(), 4);
    // The list retains the child even though it sets no parent.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    // The child was only appended, so the next visit has to sort.
    EXPECT_TRUE(w->protectedDirty());
    child->release();
}

} // namespace
