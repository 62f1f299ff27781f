// Ease actions: every class hands its inner action the value of its curve
// (bit for bit), takes the inner action's duration, starts and stops it,
// clones it, and reverses into the class the table says with the reversed
// inner action and the reversed parameters.

#include "kite/2d/ActionEase.h"
#include "kite/2d/TweenFunction.h"

#include "ActionTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kite2d;
using kitetest::joined;
using kitetest::RecordingAction;
using kitetest::TestNode;

namespace {

using Journal = std::vector<std::string>;

// Comparing bit patterns is stricter than ==: 0.0f and −0.0f count as different, and a NaN equals
// one with the same bits. memcpy reads the bits without breaking the aliasing rules.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One row of the table: how to wrap an inner action, the curve it should follow, and the dynamic
// types expected of the ease and of its reverse. Holding type_info by reference is fine because
// typeid objects live until the program ends.
struct EaseCase {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> make;
    std::function<float(float)> curve;
    const std::type_info& type;
    const std::type_info& reverseType;
};

// Builds a row from three names. The class name is also turned into a string for failure traces,
// and the lambda gives each class's create the one signature the table needs.
#define FIXED(Class, curveName, Reverse)                                                                               \
    EaseCase {                                                                                                         \
#Class, [](ActionInterval * a) -> ActionEase* { return Class::create(a); }, tweenfunc::curveName,              \
                                                                                 typeid(Class), typeid(Reverse)        \
    }

// The list is built on the first call and kept, so the returned reference and the rows seen in
// loops stay valid. The exponential, sine, bounce and back families swap In and Out when reversed;
// the quadratic, quartic, quintic, circle and cubic ones reverse into their own class. Each InOut
// class is its own partner, whatever the family.
const std::vector<EaseCase>& fixedCases() {
    static const std::vector<EaseCase> cases = {
        FIXED(EaseExponentialIn, expoEaseIn, EaseExponentialOut),
        FIXED(EaseExponentialOut, expoEaseOut, EaseExponentialIn),
        FIXED(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut),
        FIXED(EaseSineIn, sineEaseIn, EaseSineOut),
        FIXED(EaseSineOut, sineEaseOut, EaseSineIn),
        FIXED(EaseSineInOut, sineEaseInOut, EaseSineInOut),
        FIXED(EaseBounceIn, bounceEaseIn, EaseBounceOut),
        FIXED(EaseBounceOut, bounceEaseOut, EaseBounceIn),
        FIXED(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut),
        FIXED(EaseBackIn, backEaseIn, EaseBackOut),
        FIXED(EaseBackOut, backEaseOut, EaseBackIn),
        FIXED(EaseBackInOut, backEaseInOut, EaseBackInOut),
        FIXED(EaseQuadraticActionIn, quadraticIn, EaseQuadraticActionIn),
        FIXED(EaseQuadraticActionOut, quadraticOut, EaseQuadraticActionOut),
        FIXED(EaseQuadraticActionInOut, quadraticInOut, EaseQuadraticActionInOut),
        FIXED(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn),
        FIXED(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut),
        FIXED(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut),
        FIXED(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn),
        FIXED(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut),
        FIXED(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut),
        FIXED(EaseCircleActionIn, circEaseIn, EaseCircleActionIn),
        FIXED(EaseCircleActionOut, circEaseOut, EaseCircleActionOut),
        FIXED(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut),
        FIXED(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn),
        FIXED(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut),
        FIXED(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut),
    };
    return cases;
}

#undef FIXED

class EaseTest : public kitetest::ActionUnitTest {
protected:
    // Gives the action the fixture's journal, where its events appear under its name, such as
    // "inner.start".
    RecordingAction* rec(float duration, const std::string& name) {
        return RecordingAction::create(duration, &journal, name);
    }
    // The progress values the ease hands its inner action for `times`.
    std::vector<float> drive(ActionEase* ease, const std::vector<float>& times) {
        // The cast is unchecked, so the ease must wrap an action made by rec(), or a copy or
        // reverse of one.
        auto* inner = static_cast<RecordingAction*>(ease->getInnerAction());
        // Drops values from earlier runs, so the result has one entry per requested time and can
        // be compared by index.
        inner->updates.clear();
        for (float t : times)
            ease->update(t);
        return inner->updates;
    }

    // Shared by all recording actions of a test; a test that looks at the first or last entry for
    // one case must clear it beforehand.
    Journal journal;
    // Both ends and the midpoint are included, along with values inside each half, so a curve made
    // of two halves is tried on both.
    const std::vector<float> times = {0.0f, 0.1f, 0.25f, 0.36363637f, 0.5f, 0.7f, 0.9f, 1.0f};
};

// A fatal assertion returns from this helper only, not from the calling test. Here it keeps the
// loop from indexing past the end of `expected` when the sizes differ.
void expectSameBits(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(bitsOf(actual[i]), bitsOf(expected[i]))
            << "value " << i << ": " << actual[i] << " expected " << expected[i];
}

TEST_F(EaseTest, EveryFixedCurveClassFeedsItsCurveAndReversesIntoItsPartner) {
    for (const EaseCase& c : fixedCases()) {
        SCOPED_TRACE(c.name);
        // Without this, front() below would still be the first case's start entry and would prove
        // nothing about the current one.
        journal.clear();
        ActionEase* ease = c.make(rec(0.75f, "inner"));
        ASSERT_NE(ease, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so a create that returned
        // some base or sibling class would fail here.
        EXPECT_TRUE(typeid(*ease) == c.type);
        EXPECT_EQ(ease->getDuration(), 0.75f);
        ease->startWithTarget(target);
        std::vector<float> expected;
        // The expected values come from calling the curve directly with the same floats, so the
        // ease may neither clamp nor round what it passes on.
        for (float t : times)
            expected.push_back(c.curve(t));
        expectSameBits(drive(ease, times), expected);
        ease->stop();
        // Only the two ends of the journal are checked: the inner action must be started before
        // anything else happens to it and stopped last.
        EXPECT_EQ(journal.front(), "inner.start");
        EXPECT_EQ(journal.back(), "inner.stop");

        ActionEase* reversed = static_cast<ActionEase*>(ease->reverse());
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(typeid(*reversed) == c.reverseType) << typeid(*reversed).name();
        // A recording action marks its reverse with "~". The name shows that the ease reversed its
        // inner action as well, and did not just put the same one into the partner class.
        EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "inner~");

        ActionEase* copy = static_cast<ActionEase*>(ease->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(typeid(*copy) == c.type);
        EXPECT_NE(copy->getInnerAction(), ease->getInnerAction()) << "the copy has its own inner action";
        copy->startWithTarget(target);
        // The copy is driven after the original has stopped and must give the same values from its
        // own inner action.
        expectSameBits(drive(copy, times), expected);
    }
}

TEST_F(EaseTest, RateClassesUseTheRateAndReverseWithItsInverse) {
    struct Case {
        const char* name;
        // The returned type is EaseRateAction, not ActionEase, because the checks below need
        // getRate and the typed reverse and clone.
        std::function<EaseRateAction*(ActionInterval*, float)> make;
        std::function<float(float, float)> curve;
    };
    const Case cases[] = {
        {"EaseIn", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseIn::create(a, r); },
         tweenfunc::easeIn},
        {"EaseOut", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseOut::create(a, r); },
         tweenfunc::easeOut},
        {"EaseInOut", [](ActionInterval* a, float r) -> EaseRateAction* { return EaseInOut::create(a, r); },
         tweenfunc::easeInOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EaseRateAction* ease = c.make(rec(1.0f, "inner"), 2.0f);
        ASSERT_NE(ease, nullptr);
        ease->startWithTarget(target);
        std::vector<float> expected;
        for (float t : times)
            expected.push_back(c.curve(t, 2.0f));
        expectSameBits(drive(ease, times), expected);

        EaseRateAction* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(typeid(*reversed) == typeid(*ease));
        // The inverse of 2 is 0.5, which a float holds exactly, so plain equality is enough. The
        // class stays the same: EaseIn reverses into EaseIn, with only the rate changed.
        EXPECT_EQ(reversed->getRate(), 0.5f);
        EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "inner~");
        EXPECT_EQ(ease->clone()->getRate(), 2.0f);
    }
    // The plain rate action passes time through and is not copied.
    EaseRateAction* plain = EaseRateAction::create(rec(1.0f, "inner"), 3.0f);
    plain->startWithTarget(target);
    expectSameBits(drive(plain, times), times);
    EXPECT_EQ(plain->clone(), nullptr);
    EXPECT_EQ(plain->reverse(), nullptr);
}

TEST_F(EaseTest, ElasticClassesKeepThePeriodAndSwapInAndOut) {
    struct Case {
        const char* name;
        std::function<EaseElastic*(ActionInterval*, float)> make;
        std::function<float(float, float)> curve;
        // Unlike the rate classes, an elastic In becomes an Out and the reverse, so each row names
        // its partner.
        const std::type_info& reverseType;
    };
    const Case cases[] = {
        {"EaseElasticIn", [](ActionInterval* a, float p) -> EaseElastic* { return EaseElasticIn::create(a, p); },
         tweenfunc::elasticEaseIn, typeid(EaseElasticOut)},
        {"EaseElasticOut", [](ActionInterval* a, float p) -> EaseElastic* { return EaseElasticOut::create(a, p); },
         tweenfunc::elasticEaseOut, typeid(EaseElasticIn)},
        {"EaseElasticInOut", [](ActionInterval* a, float p) -> EaseElastic* { return EaseElasticInOut::create(a, p); },
         tweenfunc::elasticEaseInOut, typeid(EaseElasticInOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EaseElastic* ease = c.make(rec(1.0f, "inner"), 0.45f);
        ease->startWithTarget(target);
        std::vector<float> expected;
        for (float t : times)
            expected.push_back(c.curve(t, 0.45f));
        expectSameBits(drive(ease, times), expected);
        auto* reversed = static_cast<EaseElastic*>(ease->reverse());
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(typeid(*reversed) == c.reverseType);
        // The period is handed over unchanged and not inverted, so exact equality with the same
        // literal holds for the reverse and for the clone.
        EXPECT_EQ(reversed->getPeriod(), 0.45f);
        EXPECT_EQ(static_cast<EaseElastic*>(ease->clone())->getPeriod(), 0.45f);
    }
}

TEST_F(EaseTest, BezierEaseKeepsItsValuesOnCloneAndReversesThem) {
    EaseBezierAction* ease = EaseBezierAction::create(rec(1.0f, "inner"));
    // create takes only the inner action; the four curve values are set separately, before the
    // ease is driven.
    ease->setBezierParamer(0.0f, 0.9f, 0.2f, 1.0f);
    ease->startWithTarget(target);
    std::vector<float> expected;
    for (float t : times)
        expected.push_back(tweenfunc::bezieratFunction(0.0f, 0.9f, 0.2f, 1.0f, t));
    expectSameBits(drive(ease, times), expected);

    EaseBezierAction* copy = ease->clone();
    copy->startWithTarget(target);
    expectSameBits(drive(copy, times), expected);

    // Reversing turns the order of the four values round: (0, 0.9, 0.2, 1) becomes (1, 0.2, 0.9,
    // 0). The curve then runs from 1 to 0, while the inner action is reversed too.
    EaseBezierAction* reversed = ease->reverse();
    reversed->startWithTarget(target);
    // The vector is used again for the reversed curve, so the forward values have to go first.
    expected.clear();
    for (float t : times)
        expected.push_back(tweenfunc::bezieratFunction(1.0f, 0.2f, 0.9f, 0.0f, t));
    expectSameBits(drive(reversed, times), expected);
    EXPECT_EQ(static_cast<RecordingAction*>(reversed->getInnerAction())->name(), "inner~");
}

TEST_F(EaseTest, BounceOutAroundThreeQuartersOfASecond) {
    EaseBounceOut* ease = EaseBounceOut::create(rec(0.75f, "move"));
    EXPECT_EQ(ease->getDuration(), 0.75f);
    ease->startWithTarget(target);
    // This goes through step, so elapsed time is turned into progress first: 0 / 0.75 = 0, 0.375 /
    // 0.75 = 0.5 and 0.75 / 0.75 = 1. The curve maps 0.5 to 0.765625. These numbers are exact in
    // binary, so the vectors can be compared with ==.
    ease->step(0.0f);
    ease->step(0.375f);
    ease->step(0.375f);
    auto* inner = static_cast<RecordingAction*>(ease->getInnerAction());
    EXPECT_EQ(inner->updates, (std::vector<float>{0.0f, 0.765625f, 1.0f}));
    EXPECT_TRUE(ease->isDone());
}

TEST_F(EaseTest, RefusalsAndStartErrors) {
    // Must exist before the first create, so that anything logged by the refusals is caught.
    vltest::LogCapture capture(NONE);
    for (const EaseCase& c : fixedCases())
        EXPECT_EQ(c.make(nullptr), nullptr) << c.name;
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr, 0.3f), nullptr);
    EXPECT_EQ(EaseBezierAction::create(nullptr), nullptr);
    // Refusing a null inner action is silent: the null result is the only sign. This check has to
    // come before the start with a null target, which does log.
    EXPECT_TRUE(capture.Messages().empty()) << capture.Dump();

    EaseSineIn* ease = EaseSineIn::create(rec(1.0f, "inner"));
    // With no target the ease logs one line and leaves the inner action alone, as the empty
    // journal shows.
    ease->startWithTarget(nullptr);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Kite: ActionEase::startWithTarget error: target or _inner is nullptr!"});
    EXPECT_TRUE(journal.empty()) << joined(journal);
}

} // namespace
