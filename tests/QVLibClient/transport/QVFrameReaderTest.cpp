/*
 * Turns a list of frames into one byte stream, feeds it to a CQVFrameReader in pieces and checks
 * that the same frames come out. Each step asks BytesWanted, writes at ReadTarget and reports the
 * count through OnBytesRead; on READ_FRAME the header and payload are taken before ReleaseFrame.
 * The fixture builds the frames and their stream, which its tests cut at different places. The
 * limit tests drive the reader by hand to look at its state between reads.
 */
#include "transport/QVFrameReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Frame {
    uint16_t type;
    Bytes payload;
    bool nullPayload; // delivered with a null data pointer
};

// The size field comes from `size`, not from the payload's length, so a header can announce bytes
// that do not follow. Both numbers go out low byte first: 1420 (0x058C) becomes 8C 05 00 00.
Bytes Wire(uint16_t type, uint32_t size, const Bytes& payload) {
    Bytes out(6 + payload.size());
    out[0] = static_cast<unsigned char>(type);
    out[1] = static_cast<unsigned char>(type >> 8);
    for (int i = 0; i < 4; ++i)
        out[2 + i] = static_cast<unsigned char>(size >> (8 * i));
    std::copy(payload.begin(), payload.end(), out.begin() + 6);
    return out;
}

// Byte i is seed * 31 + i * 7 cut to 8 bits: seed 2 gives 62, 69, 76. The values repeat only after
// 256 bytes, so a single byte lost or doubled inside a payload shows up in the comparison.
Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    return b;
}

// Feeds `stream` as the connection does (never more than BytesWanted at a
// time), cutting reads at each position listed in `cuts` as well.
struct FeedResult {
    std::vector<Frame> frames;
    CQVFrameReader::eReadResult last = CQVFrameReader::READ_MORE;
    size_t consumed = 0;
};

FeedResult Feed(CQVFrameReader& reader, const Bytes& stream, const std::vector<size_t>& cuts) {
    FeedResult r;
    size_t nextCut = 0;
    while (r.consumed < stream.size()) {
        size_t limit = stream.size();
        // Cuts must be in ascending order, as nextCut never goes back. Skipping those at or behind
        // the position keeps limit above consumed, so a cut never causes a read of zero bytes.
        while (nextCut < cuts.size() && cuts[nextCut] <= r.consumed)
            ++nextCut;
        if (nextCut < cuts.size())
            limit = cuts[nextCut];
        size_t n = std::min(static_cast<size_t>(reader.BytesWanted()), limit - r.consumed);
        std::memcpy(reader.ReadTarget(), stream.data() + r.consumed, n);
        r.consumed += n;
        r.last = reader.OnBytesRead(static_cast<int>(n));
        if (r.last == CQVFrameReader::READ_FRAME) {
            const tQVNetHeader* h = reader.Header();
            const unsigned char* p = reader.Payload();
            // The bytes are copied because the frame is released next. An empty vector looks the
            // same for a null pointer and for a payload of no bytes, hence the separate flag.
            r.frames.push_back({h->packetType, p ? Bytes(p, p + h->dataSize) : Bytes(), p == nullptr});
            reader.ReleaseFrame();
        } else if (r.last != CQVFrameReader::READ_MORE) {
            break;
        }
    }
    return r;
}

class QVFrameReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty, tiny, a header-sized payload, and the largest legal one.
        expected = {{3, {}, true},
                    {5, Pattern(1, 1), false},
                    {7, Pattern(6, 2), false},
                    {0xFFFF, Pattern(1420, 3), false},
                    {0, {}, true}};
        // Five 6-byte headers and 1427 payload bytes make a stream of 1457 bytes.
        for (const Frame& f : expected) {
            Bytes w = Wire(f.type, static_cast<uint32_t>(f.payload.size()), f.payload);
            stream.insert(stream.end(), w.begin(), w.end());
        }
    }

    void ExpectFrames(const std::vector<Frame>& got, const std::string& where) {
        // A failed assertion leaves only this helper, not the calling test, and keeps the loop
        // from indexing past the end of expected.
        ASSERT_EQ(got.size(), expected.size()) << where;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, expected[i].type) << where << " frame " << i;
            EXPECT_EQ(got[i].payload, expected[i].payload) << where << " frame " << i;
            EXPECT_EQ(got[i].nullPayload, expected[i].nullPayload) << where << " frame " << i;
        }
    }

    std::vector<Frame> expected;
    Bytes stream;
};

TEST_F(QVFrameReaderTest, RebuildsFramesCutAtEveryByteBoundary) {
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        CQVFrameReader reader;
        FeedResult r = Feed(reader, stream, {cut});
        ExpectFrames(r.frames, "cut at " + std::to_string(cut));
        EXPECT_FALSE(reader.InBody()) << "cut at " << cut;
    }
}

TEST_F(QVFrameReaderTest, RebuildsFramesReadOneByteAtATime) {
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i)
        everyByte.push_back(i);
    CQVFrameReader reader;
    ExpectFrames(Feed(reader, stream, everyByte).frames, "one byte at a time");
}

TEST_F(QVFrameReaderTest, RebuildsManyFramesFromOneBuffer) {
    Bytes many;
    std::vector<Frame> all;
    for (int round = 0; round < 40; ++round) {
        many.insert(many.end(), stream.begin(), stream.end());
        all.insert(all.end(), expected.begin(), expected.end());
    }
    // ExpectFrames compares with the fixture's list, so that list has to grow to the same 200
    // frames.
    expected = all;
    CQVFrameReader reader;
    ExpectFrames(Feed(reader, many, {}).frames, "forty rounds in one buffer");
}

TEST(QVFrameReaderLimits, RefusesDataSizeAboveLimitBeforeAllocating) {
    struct Case {
        uint32_t size;
        CQVFrameReader::eReadResult afterHeader;
    };
    const Case cases[] = {
        {1420, CQVFrameReader::READ_MORE},
        {1421, CQVFrameReader::READ_BAD_SIZE},
        {0x7FFFFFFF, CQVFrameReader::READ_BAD_SIZE},
        {0x80000000, CQVFrameReader::READ_BAD_SIZE}, // negative if read as signed
        {0xFFFFFFFF, CQVFrameReader::READ_BAD_SIZE},
    };
    for (const Case& c : cases) {
        CQVFrameReader reader;
        // Only the header is fed, so the verdict has to come from the size field, before any
        // payload byte arrives.
        const Bytes header = Wire(9, c.size, {});
        std::memcpy(reader.ReadTarget(), header.data(), 6);
        EXPECT_EQ(reader.OnBytesRead(6), c.afterHeader) << "data size " << c.size;
        EXPECT_EQ(reader.InBody(), c.afterHeader == CQVFrameReader::READ_MORE) << "data size " << c.size;
        if (c.afterHeader == CQVFrameReader::READ_MORE) {
            EXPECT_EQ(reader.BytesWanted(), static_cast<int>(c.size));
        }
    }
}

TEST(QVFrameReaderLimits, ClearFreesAPartlyReadPayload) {
    CQVFrameReader reader;
    const Bytes w = Wire(1, 100, Pattern(100, 9));
    std::memcpy(reader.ReadTarget(), w.data(), 6);
    ASSERT_EQ(reader.OnBytesRead(6), CQVFrameReader::READ_MORE);
    std::memcpy(reader.ReadTarget(), w.data() + 6, 40);
    ASSERT_EQ(reader.OnBytesRead(40), CQVFrameReader::READ_MORE);
    // 40 of the 100 payload bytes are in.
    EXPECT_EQ(reader.BytesWanted(), 60);
    reader.Clear(); // the leak checker sees the buffer go
    EXPECT_FALSE(reader.InBody());
    EXPECT_EQ(reader.BytesWanted(), 6);
}

} // namespace
