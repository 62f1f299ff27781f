// The easing curves bit for bit against a float32 reference table that numpy
// computes at test time (tween_reference.py: one rounding per operation, the
// C library's cosf, sinf, exp2f and powf), over a fine grid of times around
// [0, 1], every segment border and its neighbours, random times, NaN and the
// infinities; tweenTo against the curve each type names; and the Parts'
// landmarks (ends, overshoots, borders).

#include "kite/2d/TweenFunction.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace kite2d;

namespace {

// Copying the bytes gives the float with exactly these bits, 0x3f800000 becoming 1.0, without the
// undefined behaviour of a pointer cast.
float fromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The tests compare bits where == is too lenient: 0.0 and -0.0 are equal as floats but differ in
// the sign bit, 0x00000000 against 0x80000000.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using Curve = std::function<float(float t, const float* p)>;

// Gives every curve one common signature, the time and up to four parameters, under the name the
// reference table uses. The map is built on the first call and shared afterwards, and its size
// tells how many curves the table has to cover.
const std::map<std::string, Curve>& curves() {
    static const std::map<std::string, Curve> table = [] {
        std::map<std::string, Curve> m;
        const std::pair<const char*, float (*)(float)> fixed[] = {
            {"linear", tweenfunc::linear},
            {"sineEaseIn", tweenfunc::sineEaseIn},
            {"sineEaseOut", tweenfunc::sineEaseOut},
            {"sineEaseInOut", tweenfunc::sineEaseInOut},
            {"quadEaseIn", tweenfunc::quadEaseIn},
            {"quadEaseOut", tweenfunc::quadEaseOut},
            {"quadEaseInOut", tweenfunc::quadEaseInOut},
            {"cubicEaseIn", tweenfunc::cubicEaseIn},
            {"cubicEaseOut", tweenfunc::cubicEaseOut},
            {"cubicEaseInOut", tweenfunc::cubicEaseInOut},
            {"quartEaseIn", tweenfunc::quartEaseIn},
            {"quartEaseOut", tweenfunc::quartEaseOut},
            {"quartEaseInOut", tweenfunc::quartEaseInOut},
            {"quintEaseIn", tweenfunc::quintEaseIn},
            {"quintEaseOut", tweenfunc::quintEaseOut},
            {"quintEaseInOut", tweenfunc::quintEaseInOut},
            {"expoEaseIn", tweenfunc::expoEaseIn},
            {"expoEaseOut", tweenfunc::expoEaseOut},
            {"expoEaseInOut", tweenfunc::expoEaseInOut},
            {"circEaseIn", tweenfunc::circEaseIn},
            {"circEaseOut", tweenfunc::circEaseOut},
            {"circEaseInOut", tweenfunc::circEaseInOut},
            {"backEaseIn", tweenfunc::backEaseIn},
            {"backEaseOut", tweenfunc::backEaseOut},
            {"backEaseInOut", tweenfunc::backEaseInOut},
            {"bounceEaseIn", tweenfunc::bounceEaseIn},
            {"bounceEaseOut", tweenfunc::bounceEaseOut},
            {"bounceEaseInOut", tweenfunc::bounceEaseInOut},
        };
        for (const auto& entry : fixed) {
            // Copied into a local so that the lambda holds the function pointer itself; a
            // reference to the array entry would dangle once the map is built.
            float (*f)(float) = entry.second;
            m[entry.first] = [f](float t, const float*) { return f(t); };
        }
        // The elastic curves and the three plain ease curves below take one extra value, read from
        // p[0]; the other three slots are ignored.
        m["elasticEaseIn"] = [](float t, const float* p) { return tweenfunc::elasticEaseIn(t, p[0]); };
        m["elasticEaseOut"] = [](float t, const float* p) { return tweenfunc::elasticEaseOut(t, p[0]); };
        m["elasticEaseInOut"] = [](float t, const float* p) { return tweenfunc::elasticEaseInOut(t, p[0]); };
        m["easeIn"] = [](float t, const float* p) { return tweenfunc::easeIn(t, p[0]); };
        m["easeOut"] = [](float t, const float* p) { return tweenfunc::easeOut(t, p[0]); };
        m["easeInOut"] = [](float t, const float* p) { return tweenfunc::easeInOut(t, p[0]); };
        // The four parameters come before the time in the engine's function, the other way round
        // from Curve.
        m["bezieratFunction"] = [](float t, const float* p) {
            return tweenfunc::bezieratFunction(p[0], p[1], p[2], p[3], t);
        };
        // The x values (even indexes) are set to values that would change the
        // result if they were read.
        m["customEase"] = [](float t, const float* p) {
            // The array holds four x, y pairs, so the parameters go to indexes 1, 3, 5 and 7.
            float controlPoints[8] = {7.0f, p[0], -3.0f, p[1], 11.0f, p[2], 0.5f, p[3]};
            return tweenfunc::customEase(t, controlPoints);
        };
        return m;
    }();
    return table;
}

// Runs the reference script, then evaluates the named curve for each line it printed and compares
// the result bit for bit. Mismatches are collected rather than reported at once, so one run shows
// every curve that is off.
TEST(TweenFunctionTest, EveryCurveMatchesTheNumpyFloat32ReferenceBitForBit) {
    std::string table;
    ASSERT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + VL_TWEEN_REFERENCE_PY, &table))
        << "the reference script failed (needs python3-numpy)";
    std::istringstream lines(table);
    std::string line;
    size_t checked = 0;
    std::map<std::string, size_t> mismatches;
    std::map<std::string, size_t> perCurve;
    std::string firstMismatches;
    while (std::getline(lines, line)) {
        // One byte more than the 31 characters the format admits, for the terminating zero.
        char name[32];
        // Floats travel as the hexadecimal digits of their bits, so no decimal conversion can
        // round the parameters, the time or the expected value.
        unsigned p[4], t, expected;
        // All seven fields must be read; a stray or cut line stops the test instead of being
        // compared with leftover values.
        ASSERT_EQ(sscanf(line.c_str(), "%31s %x %x %x %x %x %x", name, &p[0], &p[1], &p[2], &p[3], &t, &expected), 7)
            << line;
        auto curve = curves().find(name);
        ASSERT_NE(curve, curves().end()) << "unknown curve " << name;
        const float params[4] = {fromBits(p[0]), fromBits(p[1]), fromBits(p[2]), fromBits(p[3])};
        const float actual = curve->second(fromBits(t), params);
        const float want = fromBits(expected);
        ++perCurve[name];
        ++checked;
        // NaN has many bit patterns, so any NaN matches any other. Everything else has to agree in
        // all 32 bits, the sign of zero included.
        const bool same = bitsOf(actual) == expected || (std::isnan(actual) && std::isnan(want));
        if (!same) {
            // The text is limited to three examples a curve, while the counter goes on for every
            // mismatch.
            if (mismatches[name]++ < 3) {
                char text[160];
                snprintf(text, sizeof text, "%s(t=%.9g, p0=%.9g) = %.9g (%08x), expected %.9g (%08x)\n", name,
                         fromBits(t), params[0], actual, bitsOf(actual), want, expected);
                firstMismatches += text;
            }
        }
    }
    // Without a minimum, a script that printed nothing would leave the loop unused and the test
    // would pass.
    EXPECT_GT(checked, 100000u);
    // Each name read was found in curves(), so equal sizes mean that no curve was left out.
    EXPECT_EQ(perCurve.size(), curves().size()) << "every curve has reference values";
    EXPECT_TRUE(mismatches.empty()) << firstMismatches;
}

// Compares tweenTo with a direct call of the expected function, by bits, over a grid of times. The
// parameter array is tried both absent and present, because some types read it and the others must
// not.
TEST(TweenFunctionTest, TweenToGivesTheCurveItsTypeNames) {
    // Differs from the default period of 0.3, so a tweenTo that ignored the array would be
    // noticed.
    float elasticParams[1] = {0.6f};
    float controlPoints[8] = {0.0f, 0.1f, 0.3f, 0.9f, 0.6f, -0.4f, 1.0f, 1.0f};
    const std::vector<std::pair<int, std::function<float(float)>>> named = {
        {tweenfunc::LINEAR, tweenfunc::linear},
        {tweenfunc::SINE_EASE_IN, tweenfunc::sineEaseIn},
        {tweenfunc::SINE_EASE_OUT, tweenfunc::sineEaseOut},
        {tweenfunc::SINE_EASE_IN_OUT, tweenfunc::sineEaseInOut},
        {tweenfunc::QUAD_EASE_IN, tweenfunc::quadEaseIn},
        {tweenfunc::QUAD_EASE_OUT, tweenfunc::quadEaseOut},
        {tweenfunc::QUAD_EASE_IN_OUT, tweenfunc::quadEaseInOut},
        {tweenfunc::CUBIC_EASE_IN, tweenfunc::cubicEaseIn},
        {tweenfunc::CUBIC_EASE_OUT, tweenfunc::cubicEaseOut},
        {tweenfunc::CUBIC_EASE_IN_OUT, tweenfunc::cubicEaseInOut},
        {tweenfunc::QUART_EASE_IN, tweenfunc::quartEaseIn},
        {tweenfunc::QUART_EASE_OUT, tweenfunc::quartEaseOut},
        {tweenfunc::QUART_EASE_IN_OUT, tweenfunc::quartEaseInOut},
        {tweenfunc::QUINT_EASE_IN, tweenfunc::quintEaseIn},
        {tweenfunc::QUINT_EASE_OUT, tweenfunc::quintEaseOut},
        {tweenfunc::QUINT_EASE_IN_OUT, tweenfunc::quintEaseInOut},
        {tweenfunc::EXPO_EASE_IN, tweenfunc::expoEaseIn},
        {tweenfunc::EXPO_EASE_OUT, tweenfunc::expoEaseOut},
        {tweenfunc::EXPO_EASE_IN_OUT, tweenfunc::expoEaseInOut},
        {tweenfunc::CIRC_EASE_IN, tweenfunc::circEaseIn},
        {tweenfunc::CIRC_EASE_OUT, tweenfunc::circEaseOut},
        {tweenfunc::CIRC_EASE_IN_OUT, tweenfunc::circEaseInOut},
        {tweenfunc::BACK_EASE_IN, tweenfunc::backEaseIn},
        {tweenfunc::BACK_EASE_OUT, tweenfunc::backEaseOut},
        {tweenfunc::BACK_EASE_IN_OUT, tweenfunc::backEaseInOut},
        {tweenfunc::BOUNCE_EASE_IN, tweenfunc::bounceEaseIn},
        {tweenfunc::BOUNCE_EASE_OUT, tweenfunc::bounceEaseOut},
        {tweenfunc::BOUNCE_EASE_IN_OUT, tweenfunc::bounceEaseInOut},
    };
    // These 28 together with the three elastic types and the custom one, checked separately below,
    // make 32, the number of values from -1 to 30.
    EXPECT_EQ(named.size(), 28u);
    for (int i = 0; i <= 64; ++i) {
        // Sixty-fourths are exact in binary, so the grid hits 0, 0.5 and 1 precisely.
        const float t = static_cast<float>(i) / 64.0f;
        for (const auto& entry : named) {
            const auto type = static_cast<tweenfunc::TweenType>(entry.first);
            EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, type, nullptr)), bitsOf(entry.second(t))) << entry.first << " " << t;
            EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, type, elasticParams)), bitsOf(entry.second(t)))
                << "the array is ignored: " << entry.first;
        }
        // The elastic curves take their period from the array, else 0.3.
        EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, tweenfunc::ELASTIC_EASE_IN, nullptr)),
                  bitsOf(tweenfunc::elasticEaseIn(t, 0.3f)));
        EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, tweenfunc::ELASTIC_EASE_OUT, elasticParams)),
                  bitsOf(tweenfunc::elasticEaseOut(t, 0.6f)));
        EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, tweenfunc::ELASTIC_EASE_IN_OUT, nullptr)),
                  bitsOf(tweenfunc::elasticEaseInOut(t, 0.3f)));
        EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, tweenfunc::CUSTOM_EASE, controlPoints)),
                  bitsOf(tweenfunc::customEase(t, controlPoints)));
        // Without control points the custom type returns the time unchanged.
        EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, tweenfunc::CUSTOM_EASE, nullptr)), bitsOf(t));
        // Anything outside -1..30 is the sine in-out.
        for (int outside : {31, 32, -2, 1000, -1000})
            EXPECT_EQ(bitsOf(tweenfunc::tweenTo(t, static_cast<tweenfunc::TweenType>(outside), nullptr)),
                      bitsOf(tweenfunc::sineEaseInOut(t)))
                << outside;
    }
}

// Checks single values that can be worked out by hand, so it does not depend on the reference
// script: both ends, the dips and overshoots, and the borders between segments.
TEST(TweenFunctionTest, EndsOvershootsAndBorders) {
    for (const auto& entry : curves()) {
        // Left out are expoEaseIn, which ends at 0.999, and the curves whose result depends on
        // parameters. A result of 0 from find means the name starts with that text: easeIn is
        // skipped, but quadEaseIn is not.
        if (entry.first == "expoEaseIn" || entry.first == "bezieratFunction" || entry.first == "customEase" ||
            entry.first.find("elastic") == 0 || entry.first.find("ease") == 0)
            continue;
        // The curves still in the loop ignore their parameters, so zeros will do.
        const float none[4] = {0, 0, 0, 0};
        EXPECT_NEAR(entry.second(0.0f, none), 0.0f, 1e-6f) << entry.first;
        EXPECT_NEAR(entry.second(1.0f, none), 1.0f, 1e-6f) << entry.first;
    }
    EXPECT_EQ(tweenfunc::expoEaseIn(0.0f), 0.0f);
    EXPECT_EQ(tweenfunc::expoEaseIn(1.0f), 1.0f - 0.001f);
    // Exactly 0 gives 0, but just above it the curve drops below zero: 2 to the power of -10,
    // minus 0.001, is about -0.0000234.
    EXPECT_LT(tweenfunc::expoEaseIn(1e-6f), 0.0f);
    EXPECT_NEAR(tweenfunc::expoEaseIn(1e-6f), -2.34e-5f, 1e-7f);
    // The formula is not evaluated at exactly 0 and 1.
    EXPECT_EQ(tweenfunc::expoEaseOut(1.0f), 1.0f);
    // Compared by bits because the input must come back as it is: -0.0 has to stay -0.0, which ==
    // could not tell from 0.0.
    EXPECT_EQ(bitsOf(tweenfunc::expoEaseInOut(0.0f)), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(tweenfunc::expoEaseInOut(-0.0f)), bitsOf(-0.0f));
    // A period of 0 would mean a division by zero in the sine term, so including it shows that the
    // ends return before that.
    for (float period : {0.3f, 0.0f}) {
        EXPECT_EQ(tweenfunc::elasticEaseInOut(1.0f, period), 1.0f);
        EXPECT_EQ(bitsOf(tweenfunc::elasticEaseInOut(-0.0f, period)), bitsOf(-0.0f));
    }
    EXPECT_EQ(tweenfunc::elasticEaseIn(1.0f, 0.0f), 1.0f) << "no division at the ends";
    EXPECT_EQ(tweenfunc::elasticEaseOut(0.0f, 0.0f), 0.0f);
    // Away from the ends a period of 0 is replaced. The literal is exactly 0.3f * 1.5f in float,
    // one step above 0.45f, so writing 0.45f would use different bits.
    EXPECT_EQ(bitsOf(tweenfunc::elasticEaseInOut(0.3f, 0.0f)), bitsOf(tweenfunc::elasticEaseInOut(0.3f, 0.45000002f)));

    // The back curves leave the range from 0 to 1: easing in first dips below 0, and easing out
    // passes 1 before it settles.
    EXPECT_NEAR(tweenfunc::backEaseIn(0.5f), -0.0877f, 1e-4f);
    EXPECT_GT(tweenfunc::backEaseOut(0.5f), 1.0f);
    EXPECT_EQ(tweenfunc::quadEaseInOut(0.5f), 0.5f) << "u = 1 takes the second branch";
    // 0.36363637 is in the second bounce segment: 7.5625 (x - 0.54545456)^2 + 0.75.
    const float x = 0.36363637f - 0.54545456f;
    // The square is grouped first because float products round at each step, and another order
    // could change the last bit.
    EXPECT_EQ(bitsOf(tweenfunc::bounceEaseOut(0.36363637f)), bitsOf(7.5625f * (x * x) + 0.75f));
    // By the same segment formula: 0.5 - 0.54545456 squared, times 7.5625, is 0.015625, and 0.75
    // is added.
    EXPECT_NEAR(tweenfunc::bounceEaseOut(0.5f), 0.765625f, 1e-6f);
    // At time 0 the result is the first y value, 0.25; the nines stand in the x places. The
    // temporary vector lives until the end of the whole expression, so its data stays valid during
    // the call.
    EXPECT_EQ(tweenfunc::customEase(0.0f, std::vector<float>{9, 0.25f, 9, 0, 9, 0, 9, 0.75f}.data()), 0.25f);
    // At time 1 the two inner points have no weight left, so 5 and -5 must not disturb the last
    // point.
    EXPECT_EQ(tweenfunc::bezieratFunction(0.2f, 5.0f, -5.0f, 0.8f, 1.0f), 0.8f);
    EXPECT_EQ(tweenfunc::customEase(0.42f, nullptr), 0.42f);
    // NaN makes every ordered comparison false, so whichever branch is taken has to carry it
    // through to the result.
    EXPECT_TRUE(std::isnan(tweenfunc::quadEaseInOut(std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
