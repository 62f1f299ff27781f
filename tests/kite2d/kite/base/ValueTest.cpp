/*
 * Covers a variant type that holds a scalar, text, a vector or one of two maps: conversion between
 * kinds, equality, copying and moving, and the printed description. Conversions and equality run
 * from tables, with the row's name added to each failure. The lifecycle tests look at ownership,
 * above all assignments whose source lies inside the target. Reading a container from a value of
 * another kind gives an empty one.
 */
#include "kite/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>

using kite2d::Value;
using kite2d::ValueMap;
using kite2d::ValueMapIntKey;
using kite2d::ValueVector;
using Type = kite2d::Value::Type;

namespace {

// One input with the result expected from each conversion. asFloat has no field, as the test
// derives it by narrowing asDouble.
struct ScalarCase {
    const char* name;
    Value value;
    // The low eight bits of the integer reading: 300 is 0x12C, which leaves 0x2C, or 44.
    unsigned char asByte;
    int asInt;
    // Negative numbers keep their bit pattern: -3.9 is cut to -3, which is 0xFFFFFFFD here and 253
    // as a byte.
    unsigned int asUnsigned;
    double asDouble;
    // A number is false only when it equals zero, so -0.0 is false and NaN is true. Text is false
    // only for exactly "0" or "false"; "", "00" and "FALSE" are all true.
    bool asBool;
    // Floats print with 7 decimals and doubles with 16, so 3.9f shows its rounding as 3.9000001.
    // Being a C string, this field can't expect text with a NUL inside, so the zero byte has a
    // test of its own.
    const char* asString;
};

// One row per conversion rule: kinds, truncation toward zero, low bits, the
// text rules of atoi/strtoul/atof and the two false texts.
std::vector<ScalarCase> scalarCases() {
    // Text is read as far as it makes a number. " 2.5e1" gives 2 as an integer, because reading
    // stops at the point, but 25 as a double, where the exponent counts. Containers convert to
    // zero, false or empty text, even when they hold elements.
    return {
        {"none", Value(), 0, 0, 0, 0.0, false, ""},
        {"byte65", Value(static_cast<unsigned char>(65)), 65, 65, 65, 65.0, true, "A"},
        {"int300", Value(300), 44, 300, 300, 300.0, true, "300"},
        {"intMinus1", Value(-1), 255, -1, 0xFFFFFFFFu, -1.0, true, "-1"},
        {"unsignedMax", Value(0xFFFFFFFFu), 255, -1, 0xFFFFFFFFu, 4294967295.0, true, "4294967295"},
        {"float3.9", Value(3.9f), 3, 3, 3, static_cast<double>(3.9f), true, "3.9000001"},
        {"floatMinus3.9", Value(-3.9f), 253, -3, 0xFFFFFFFDu, static_cast<double>(-3.9f), true, "-3.9000001"},
        {"float1.5", Value(1.5f), 1, 1, 1, 1.5, true, "1.5000000"},
        {"floatNaN", Value(std::numeric_limits<float>::quiet_NaN()), 0, 0, 0, NAN, true, "nan"},
        {"double0.25", Value(0.25), 0, 0, 0, 0.25, true, "0.2500000000000000"},
        {"double-0", Value(-0.0), 0, 0, 0, -0.0, false, "-0.0000000000000000"},
        {"double300.7", Value(300.7), 44, 300, 300, 300.7, true, "300.6999999999999886"},
        {"boolTrue", Value(true), 1, 1, 1, 1.0, true, "true"},
        {"boolFalse", Value(false), 0, 0, 0, 0.0, false, "false"},
        {"text12abc", Value("12abc"), 12, 12, 12, 12.0, true, "12abc"},
        {"textAbc", Value("abc"), 0, 0, 0, 0.0, true, "abc"},
        {"text0", Value("0"), 0, 0, 0, 0.0, false, "0"},
        {"textFalse", Value("false"), 0, 0, 0, 0.0, false, "false"},
        {"textFALSE", Value("FALSE"), 0, 0, 0, 0.0, true, "FALSE"},
        {"text00", Value("00"), 0, 0, 0, 0.0, true, "00"},
        {"textEmpty", Value(""), 0, 0, 0, 0.0, true, ""},
        {"textNull", Value(static_cast<const char*>(nullptr)), 0, 0, 0, 0.0, true, ""},
        {"text300", Value(std::string("300")), 44, 300, 300, 300.0, true, "300"},
        {"textMinus1", Value("-1"), 255, -1, 0xFFFFFFFFu, -1.0, true, "-1"},
        {"textFloat", Value(" 2.5e1"), 2, 2, 2, 25.0, true, " 2.5e1"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0, 0.0, false, ""},
        {"intKeyMap", Value(ValueMapIntKey{{1, Value(1)}}), 0, 0, 0, 0.0, false, ""},
    };
}

TEST(ValueConversion, EveryKindToEveryScalarAndText) {
    for (const ScalarCase& c : scalarCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        // NaN equals nothing, itself included, so a plain equality check would fail on a correct
        // result.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble())) << c.value.asDouble();
            EXPECT_TRUE(std::isnan(c.value.asFloat())) << c.value.asFloat();
        } else {
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
            EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(ValueConversion, ZeroByteIsOneCharacterText) {
    // A byte converts to the character it encodes, not to digits: 65 gives "A", and 0 gives a
    // string of length 1.
    EXPECT_EQ(Value(static_cast<unsigned char>(0)).asString(), std::string(1, '\0'));
}

TEST(ValueConversion, OutOfRangeFloatsSaturateInsteadOfUndefinedCasts) {
    // Casting a float that doesn't fit is undefined in C++, so the conversion has to check the
    // range before it casts.
    EXPECT_EQ(Value(1e30f).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e30).asInt(), std::numeric_limits<int>::min());
    // A finite value too large for unsigned keeps its low 32 bits: 5000000000 minus 4294967296 is
    // 705032704. Infinity, on the next line, gives the maximum instead.
    EXPECT_EQ(Value(5e9).asUnsignedInt(), static_cast<unsigned int>(5000000000ull & 0xFFFFFFFFu));
    EXPECT_EQ(Value(std::numeric_limits<double>::infinity()).asUnsignedInt(), 0xFFFFFFFFu);
}

TEST(ValueConversion, TextDoesNotFollowTheGlobalCppLocale) {
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it. The call returns the previous global locale,
    // which is kept so that it can be put back.
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    std::string f = Value(1.5f).asString();
    std::string d = Value(0.25).asString();
    // The old locale is restored before anything is checked, so a failing check can't leave the
    // comma active for later tests.
    std::locale::global(old);
    EXPECT_EQ(f, "1.5000000");
    EXPECT_EQ(d, "0.2500000000000000");
}

TEST(ValueEquality, KindsAndTolerances) {
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool equal;
    };
    // The next float above 1 is about 1.2e-7 away and counts as equal, while the next above 1000
    // is about 6.1e-5 away and does not. The tolerance is therefore a fixed amount and does not
    // grow with the values.
    const float oneUp = std::nextafter(1.0f, 2.0f);
    const float thousandUp = std::nextafter(1000.0f, 2000.0f);
    std::vector<Case> cases;
    cases.push_back({"twoNones", Value(), Value(), true});
    // Values of different kinds are unequal even when the numbers match; nothing is converted for
    // a comparison.
    cases.push_back({"intVsUnsigned", Value(1), Value(1u), false});
    cases.push_back({"floatVsDouble", Value(1.0f), Value(1.0), false});
    cases.push_back({"floatNextUp", Value(1.0f), Value(oneUp), true});
    cases.push_back({"float1000NextUp", Value(1000.0f), Value(thousandUp), false});
    cases.push_back({"float1000.0001", Value(1000.0f), Value(1000.0001f), false});
    // One step above 1.0 adds one epsilon and is still equal, while the next row adds four
    // epsilons and is not.
    cases.push_back({"doubleNextUp", Value(1.0), Value(std::nextafter(1.0, 2.0)), true});
    cases.push_back({"doubleTwoUlps", Value(1.0), Value(1.0 + 4 * std::numeric_limits<double>::epsilon()), false});
    cases.push_back({"nan", Value(NAN), Value(NAN), false});
    // Infinity minus infinity is NaN, so a test on the difference alone would call equal
    // infinities different.
    cases.push_back({"floatInfinities", Value(INFINITY), Value(INFINITY), true});
    cases.push_back({"doubleInfinities", Value(double(INFINITY)), Value(double(INFINITY)), true});
    cases.push_back({"oppositeInfinities", Value(double(INFINITY)), Value(-double(INFINITY)), false});
    cases.push_back({"bytes", Value(static_cast<unsigned char>(7)), Value(static_cast<unsigned char>(7)), true});
    cases.push_back({"bools", Value(true), Value(false), false});
    cases.push_back({"strings", Value("abc"), Value(std::string("abc")), true});
    // The texts differ only after the NUL, so a comparison that stops there, as strcmp does, would
    // wrongly match them.
    cases.push_back({"stringsEmbeddedNul", Value(std::string("a\0b", 3)), Value(std::string("a\0c", 3)), false});
    cases.push_back(
        {"vectors", Value(ValueVector{Value(1), Value("x")}), Value(ValueVector{Value(1), Value("x")}), true});
    cases.push_back(
        {"vectorsOrder", Value(ValueVector{Value(1), Value(2)}), Value(ValueVector{Value(2), Value(1)}), false});
    cases.push_back({"vectorsLength", Value(ValueVector{Value(1)}), Value(ValueVector{Value(1), Value(2)}), false});
    cases.push_back({"mapsEqual", Value(ValueMap{{"a", Value(1)}, {"b", Value(2)}}),
                     Value(ValueMap{{"b", Value(2)}, {"a", Value(1)}}), true});
    cases.push_back({"mapsValue", Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}), false});
    cases.push_back({"mapsKey", Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"b", Value(1)}}), false});
    cases.push_back(
        {"intKeyMaps", Value(ValueMapIntKey{{3, Value("x")}}), Value(ValueMapIntKey{{3, Value("x")}}), true});
    // Elements are compared by the same rules as top-level values, so the float tolerance also
    // applies two levels down.
    cases.push_back({"nested", Value(ValueMap{{"v", Value(ValueVector{Value(1.0f)})}}),
                     Value(ValueMap{{"v", Value(ValueVector{Value(oneUp)})}}), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Each pair is compared from both sides, so an operator that checks only what the left
        // side holds is caught.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// A map that holds only part of the other's entries used to compare equal from
// one side; the sizes are compared first now, so equality is symmetric.
TEST(ValueEquality, MapsOfDifferentSizesDiffer) {
    Value small(ValueMap{{"a", Value(1)}});
    Value large(ValueMap{{"a", Value(1)}, {"b", Value(2)}});
    EXPECT_FALSE(small == large);
    EXPECT_FALSE(large == small);
    Value smallInt(ValueMapIntKey{{1, Value(1)}});
    Value largeInt(ValueMapIntKey{{1, Value(1)}, {2, Value(2)}});
    EXPECT_FALSE(smallInt == largeInt);
    EXPECT_FALSE(largeInt == smallInt);
}

TEST(ValueEquality, SameObjectIsEqualEvenWithNaN) {
    Value v(NAN);
    // Both sides are the same object, which counts as equal without looking at the content. The
    // "nan" row above compares two separate objects and expects false.
    const Value& same = v;
    EXPECT_TRUE(v == same);
}

TEST(ValueLifecycle, CopiesAreDeep) {
    Value original(ValueMap{{"v", Value(ValueVector{Value("text")})}});
    Value copy(original);
    // The change is made two levels down, so sharing at either level would show up in the
    // original.
    copy.asValueMap()["v"].asValueVector()[0] = "changed";
    EXPECT_EQ(original.asValueMap().at("v").asValueVector()[0].asString(), "text");
    EXPECT_EQ(copy.asValueMap().at("v").asValueVector()[0].asString(), "changed");
}

TEST(ValueLifecycle, MovedFromValueIsNone) {
    Value a("text");
    Value b(std::move(a));
    // Reading a moved-from value is allowed here: it becomes NONE, not some unspecified state.
    EXPECT_EQ(a.getType(), Type::NONE);
    EXPECT_EQ(b.asString(), "text");
    Value c;
    c = std::move(b);
    EXPECT_EQ(b.getType(), Type::NONE);
    EXPECT_EQ(c.asString(), "text");
}

TEST(ValueLifecycle, MovedInContainersLeaveTheSourceEmpty) {
    ValueVector v{Value(1), Value(2)};
    Value fromVector(std::move(v));
    // Looks at the caller's own vector: had its elements been copied instead of taken, it would
    // still hold two.
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(fromVector.asValueVector().size(), 2u);
    ValueMap m{{"a", Value(1)}};
    Value fromMap(std::move(m));
    EXPECT_TRUE(m.empty());
    ValueMapIntKey k{{1, Value(1)}};
    // Already holds a map of the same kind, so this tests move assignment into an existing
    // container rather than construction.
    Value held(ValueMapIntKey{});
    held = std::move(k);
    EXPECT_TRUE(k.empty());
    EXPECT_EQ(held.asIntKeyMap().size(), 1u);
}

TEST(ValueLifecycle, ContainerAssignmentReplacesHeldContainerInPlace) {
    Value v(ValueVector{Value(1), Value(2), Value(3)});
    const ValueVector* held = &v.asValueVector();
    v = ValueVector{Value("x")};
    // The address must not change, so a reference to the held container survives an assignment of
    // the same kind. References to its old elements do not.
    EXPECT_EQ(&v.asValueVector(), held);
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_EQ(v.asValueVector()[0].asString(), "x");
    // Changing the kind ends the held container, so the pointer taken above must not be followed
    // from here on.
    v = 5;
    EXPECT_EQ(v.getType(), Type::INTEGER);
    EXPECT_EQ(v.asInt(), 5);
}

TEST(ValueLifecycle, SelfAssignmentKeepsTheContents) {
    Value v(ValueVector{Value(1)});
    Value& alias = v;
    v = alias;
    v = std::move(alias);
    EXPECT_EQ(v.asValueVector().size(), 1u);
    // The source is the very container held by the target, so clearing the target first would
    // empty the source too.
    v = v.asValueVector();
    EXPECT_EQ(v.asValueVector().size(), 1u);
}

// Assigning a Value from one of its own nested elements must copy (or take)
// the element before the old container is freed.
TEST(ValueLifecycle, AssignFromOwnNestedElement) {
    Value v(ValueVector{Value(ValueMap{{"k", Value("deep")}}), Value(2)});
    // The source sits in the vector that v is about to give up, and the kind changes from vector
    // to map as well.
    v = v.asValueVector()[0];
    ASSERT_EQ(v.getType(), Type::MAP);
    EXPECT_EQ(v.asValueMap().at("k").asString(), "deep");

    Value w(ValueVector{Value("moved")});
    // The move form has the same hazard: the text must be taken out of the element before the
    // vector holding it goes.
    w = std::move(w.asValueVector()[0]);
    EXPECT_EQ(w.asString(), "moved");

    Value x(ValueMap{{"inner", Value(ValueMap{{"z", Value(1)}})}});
    // Here the source is a bare map inside a map, so the kind stays the same and the container may
    // be reused. Its old entries, which own the source, must outlive the copy.
    x = x.asValueMap().at("inner").asValueMap();
    EXPECT_EQ(x.asValueMap().size(), 1u);
    EXPECT_EQ(x.asValueMap().at("z").asInt(), 1);

    Value y(ValueVector{Value(ValueVector{Value(9)})});
    // The same for vectors, with a Value rather than a bare container on the right.
    y = y.asValueVector()[0];
    ASSERT_EQ(y.asValueVector().size(), 1u);
    EXPECT_EQ(y.asValueVector()[0].asInt(), 9);
}

TEST(ValueLifecycle, ResetAndClear) {
    Value v("keep");
    // A reset to the kind already held changes nothing; to empty a text or container, use clear()
    // or assign a new one.
    v.reset(Type::STRING);
    EXPECT_EQ(v.asString(), "keep");
    v.reset(Type::MAP);
    EXPECT_EQ(v.getType(), Type::MAP);
    EXPECT_TRUE(v.asValueMap().empty());
    // 1.0 is the standard library's default, so the new map is an ordinary one with no tuning of
    // its own.
    EXPECT_EQ(v.asValueMap().max_load_factor(), 1.0f);
    v.reset(Type::DOUBLE);
    EXPECT_EQ(v.asDouble(), 0.0);
    v.clear();
    EXPECT_EQ(v.getType(), Type::NONE);
}

TEST(ValueLifecycle, CopiedMapsKeepTheirLoadFactor) {
    ValueMap m{{"a", Value(1)}};
    // Differs from the default of 1.0, so a copy rebuilt entry by entry without this setting would
    // be noticed.
    m.max_load_factor(0.5f);
    Value v(m);
    EXPECT_EQ(v.asValueMap().max_load_factor(), 0.5f);
    Value copy(v);
    EXPECT_EQ(copy.asValueMap().max_load_factor(), 0.5f);
}

TEST(ValueLifecycle, WrongKindContainerAccessGivesEmptyContainers) {
    const Value constInt(1);
    // Const access to the wrong kind returns the shared null container itself, which is why the
    // addresses are compared.
    EXPECT_EQ(&constInt.asValueVector(), &kite2d::ValueVectorNull);
    EXPECT_EQ(&constInt.asValueMap(), &kite2d::ValueMapNull);
    EXPECT_EQ(&constInt.asIntKeyMap(), &kite2d::ValueMapIntKeyNull);
    Value i(1);
    // Non-const access has to return something writable, but the entry must not last: the next
    // call is empty again, the value keeps its kind, and the shared null map stays clean of it.
    i.asValueMap()["junk"] = 1;
    EXPECT_TRUE(i.asValueMap().empty());
    EXPECT_EQ(i.getType(), Type::INTEGER);
    EXPECT_TRUE(kite2d::ValueMapNull.empty());
}

TEST(ValueDescription, TheMapExample) {
    Value v(ValueMap{{"a", Value(1)}, {"v", Value(ValueVector{Value(true)})}});
    std::string aLine = "\ta: 1\n";
    std::string vLines = "\tv: \n\t[\n\t\t0: true\n\t]\n";
    // The map's iteration order is not specified, so the expected text is put together in the
    // order this map really has.
    bool aFirst = v.asValueMap().begin()->first == "a";
    std::string expected = "\n{\n" + (aFirst ? aLine + vLines : vLines + aLine) + "}\n";
    EXPECT_EQ(v.getDescription(), expected);
}

TEST(ValueDescription, ScalarsVectorsAndIntKeys) {
    struct Case {
        const char* name;
        Value value;
        const char* expected;
    };
    std::vector<Case> cases;
    // A newline goes before and after each description, so a value without text gives just the
    // two.
    cases.push_back({"none", Value(), "\n\n"});
    cases.push_back({"float", Value(1.5f), "\n1.5000000\n"});
    cases.push_back({"emptyVector", Value(ValueVector{}), "\n[\n]\n"});
    cases.push_back({"vector", Value(ValueVector{Value("x"), Value(-2)}), "\n[\n\t0: x\n\t1: -2\n]\n"});
    cases.push_back({"intKeyMap", Value(ValueMapIntKey{{-7, Value(false)}}), "\n{\n\t-7: false\n}\n"});
    // A nested container opens on its own line after "0: " and is indented one tab more per level;
    // an empty one still prints both brackets.
    cases.push_back({"nestedVectors", Value(ValueVector{Value(ValueVector{Value(ValueVector{})})}),
                     "\n[\n\t0: \n\t[\n\t\t0: \n\t\t[\n\t\t]\n\t]\n]\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getDescription(), c.expected);
    }
    // asString does not print containers; only getDescription does.
    EXPECT_EQ(Value(ValueVector{Value(1)}).asString(), "");
}

TEST(ValueNulls, SharedNullObjects) {
    EXPECT_EQ(Value::Null.getType(), Type::NONE);
    // These objects are shared by the whole process and handed out on wrong-kind access, so an
    // entry left in one would appear in unrelated lookups.
    EXPECT_TRUE(kite2d::ValueVectorNull.empty());
    EXPECT_TRUE(kite2d::ValueMapNull.empty());
    EXPECT_TRUE(kite2d::ValueMapIntKeyNull.empty());
}

TEST(ValueTypes, KindNumbersAreStable) {
    // The numbers are pinned at both ends and in between: a kind inserted before INT_KEY_MAP would
    // push it past 10 and fail here.
    EXPECT_EQ(static_cast<int>(Type::NONE), 0);
    EXPECT_EQ(static_cast<int>(Type::BOOLEAN), 6);
    EXPECT_EQ(static_cast<int>(Type::STRING), 7);
    EXPECT_EQ(static_cast<int>(Type::INT_KEY_MAP), 10);
}

} // namespace
