/*
 * Pins down who owns the bytes of a Data at each step: copies get a buffer of their own, moves and
 * takeBuffer pass the same pointer on, and fastSet adopts a malloc'd block as it stands. The tests
 * compare raw pointers for identity and go from text to Data and back through two small helpers. A
 * last check fixes the engine's version text.
 */
#include "kite/base/Data.h"
#include "kite/base/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using kite2d::Data;

namespace {

Data makeData(const std::string& text) {
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return d;
}

// The null check comes first because a std::string must not be built from a null pointer.
std::string textOf(const Data& d) {
    return d.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize());
}

} // namespace

TEST(Data, CopiesOwnSeparateBuffers) {
    Data a = makeData("hello");
    Data b(a);
    ASSERT_NE(a.getBytes(), b.getBytes());
    EXPECT_EQ(textOf(b), "hello");
    a.clear();
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(textOf(b), "hello") << "clearing the source must leave the copy intact";

    Data c;
    c = b;
    ASSERT_NE(c.getBytes(), b.getBytes());
    EXPECT_EQ(textOf(c), "hello");
}

TEST(Data, SelfCopyAssignmentKeepsTheBytes) {
    Data a = makeData("keep me");
    Data& alias = a;
    // Source and target are one object, so an assignment that freed the old buffer before copying
    // would lose the text.
    a = alias;
    EXPECT_EQ(textOf(a), "keep me");
}

TEST(Data, MovesHandTheBufferOver) {
    Data a = makeData("moved");
    const unsigned char* bytes = a.getBytes();

    Data b(std::move(a));
    EXPECT_EQ(b.getBytes(), bytes);
    EXPECT_EQ(a.getBytes(), nullptr);
    EXPECT_EQ(a.getSize(), 0);

    Data c = makeData("old");
    // c already holds "old", so this covers a move over a buffer that has to give way.
    c = std::move(b);
    EXPECT_EQ(c.getBytes(), bytes);
    EXPECT_TRUE(b.isNull());

    Data d;
    d.move(c);
    EXPECT_EQ(d.getBytes(), bytes);
    EXPECT_EQ(c.getBytes(), nullptr);
    EXPECT_EQ(textOf(d), "moved");

    d.move(d);
    EXPECT_EQ(textOf(d), "moved") << "moving into itself must not free the bytes";
}

TEST(Data, CopyOfNothingLeavesItEmpty) {
    const unsigned char byte = 7;
    for (ssize_t size : {ssize_t(0), ssize_t(-1), ssize_t(-1000)}) {
        Data d = makeData("x");
        // d starts with one byte, so an early return that kept the old content would fail here.
        d.copy(&byte, size);
        EXPECT_EQ(d.getBytes(), nullptr) << "size " << size;
        EXPECT_EQ(d.getSize(), 0) << "size " << size;
    }
}

TEST(Data, FastSetAdoptsAndTakeBufferReleases) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(4));
    std::memcpy(bytes, "abcd", 4);
    Data d;
    d.fastSet(bytes, 4);
    EXPECT_EQ(d.getBytes(), bytes);
    EXPECT_EQ(d.getSize(), 4);

    ssize_t size = -1;
    unsigned char* taken = d.takeBuffer(&size);
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
    std::free(taken);

    Data empty;
    // The 99 shows that the size is written even when there is no buffer to give.
    size = 99;
    EXPECT_EQ(empty.takeBuffer(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(empty.takeBuffer(nullptr), nullptr);
}

TEST(Data, NullWhenPointerSetButSizeZero) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(1));
    Data d;
    d.fastSet(bytes, 0);
    EXPECT_TRUE(d.isNull());
    d.clear(); // frees the adopted pointer
    EXPECT_EQ(d.getBytes(), nullptr);
    EXPECT_TRUE(Data::Null.isNull());
}

TEST(Version, IsTheEngineText) { EXPECT_STREQ(kite2d::kite2dVersion(), "kite2d-1.0"); }
