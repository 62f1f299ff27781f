// Video and audio buffers: sizing by format, ownership, copies, the
// single-colour test and the sub-picture copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "coder/DataBuffer.h"
#include "support/codecs/Formats.h"
#include "support/common/LogCapture.h"

namespace {
using vltest::VideoFormat;

// Expected outcome of Create with size 0 for one data format. Allocated and used sizes are kept
// apart because they differ for formats 2 and 3.
struct CreateCase {
    int format;
    bool ok;
    size_t allocated;
    size_t used;
};

class VideoCreateBySize : public ::testing::TestWithParam<CreateCase> {};

TEST_P(VideoCreateBySize, SizeZeroFollowsTheDataFormat) {
    const CreateCase& c = GetParam();
    // The decoded format stays 1 in all rows and only the data format varies, so the sizes can
    // only follow the data format.
    CVideoBufferInfo info = VideoFormat(100, 10, 1, c.format);
    CVideoBuffer buffer;
    ASSERT_EQ(c.ok, buffer.Create(&info, 0)) << "format " << c.format;
    EXPECT_EQ(c.allocated, buffer.GetAllocatedSize()) << "format " << c.format;
    EXPECT_EQ(c.used, buffer.GetDataSize()) << "format " << c.format;
    // Refused formats leave no memory to compare, so the zero check runs only where a block
    // exists.
    if (c.ok && c.allocated != 0) {
        std::vector<uint8_t> zeros(c.allocated, 0);
        EXPECT_EQ(0, memcmp(zeros.data(), buffer.GetData(), c.allocated)) << "memory is zero-filled";
    }
}

// The picture has 100 * 10 = 1000 pixels. Formats 1 and 6 take 4 bytes each, 4 and 5 take 2.
// Format 2 uses 3000 bytes but allocates 3004, so the allocated size must not be taken for the
// picture size. Coded format 3 starts with a 16-byte block and nothing used, and grows later
// through CheckAlloc.
INSTANTIATE_TEST_SUITE_P(Formats, VideoCreateBySize,
                         ::testing::Values(CreateCase{1, true, 4000, 4000}, CreateCase{2, true, 3004, 3000},
                                           CreateCase{3, true, 16, 0}, CreateCase{4, true, 2000, 2000},
                                           CreateCase{5, true, 2000, 2000}, CreateCase{6, true, 4000, 4000},
                                           CreateCase{0, false, 0, 0}, CreateCase{7, false, 0, 0}));

TEST(VideoBuffer, CreateUsesFullSizeAndCopiesTheRecord) {
    CVideoBufferInfo info = VideoFormat(10, 10, 1, 1);
    // The full size is made larger than the 10 x 10 picture so that the two can be told apart: the
    // block must hold 20 * 30 * 4 = 2400 bytes, not 400.
    info.fullWidth = 20;
    info.fullHeight = 30;
    info.frameNumber = 9;
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&info, 0));
    EXPECT_EQ(20u * 30u * 4u, buffer.GetAllocatedSize());
    // Changing the caller's record after Create must not reach the buffer; a stored pointer would
    // now read 10.
    info.frameNumber = 10;
    EXPECT_EQ(9, buffer.GetFrameNumber()) << "the buffer keeps its own copy of the record";
}

TEST(VideoBuffer, CreateWithExplicitSizeAndWrongKind) {
    CVideoBufferInfo info = VideoFormat(10, 10, 1, 3);
    CVideoBuffer buffer;
    // An explicit size replaces the 16 bytes that coded data would get by default; the used size
    // still starts at 0.
    ASSERT_TRUE(buffer.Create(&info, 500));
    EXPECT_EQ(500u, buffer.GetAllocatedSize());
    EXPECT_EQ(0u, buffer.GetDataSize());

    CAudioBufferInfo audio;
    // The buffer still holds 500 bytes from the call before, so this also checks that a refused
    // Create gives up the old block instead of leaving it with a record that no longer fits.
    EXPECT_FALSE(buffer.Create(&audio, 0)) << "a video buffer refuses an audio record";
    EXPECT_EQ(nullptr, buffer.GetData()) << "a failed Create leaves no memory";
    EXPECT_FALSE(buffer.Create(nullptr, 0));
}

TEST(VideoBuffer, CreateWithSmallerSizeNeverLeavesUsedBeyondTheBlock) {
    CVideoBufferInfo info = VideoFormat(10, 10, 1, 1);
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&info, 0));
    ASSERT_EQ(400u, buffer.GetDataSize());
    // The first Create leaves 10 * 10 * 4 = 400 bytes in use. If that count outlived the move to a
    // 16-byte block, whoever reads GetDataSize() bytes would run far past its end.
    ASSERT_TRUE(buffer.Create(&info, 16));
    EXPECT_EQ(16u, buffer.GetAllocatedSize());
    EXPECT_LE(buffer.GetDataSize(), buffer.GetAllocatedSize());
}

TEST(VideoBuffer, FlushEmptiesOnlyCodedData) {
    CVideoBufferInfo frame = VideoFormat(4, 4, 1, 1);
    CVideoBuffer fixed;
    ASSERT_TRUE(fixed.Create(&frame, 0));
    EXPECT_TRUE(fixed.IsFixedSize());
    // Flush is called on both kinds. For the frame the used size must stay 4 * 4 * 4 = 64, since
    // its size follows from the format; for coded data it counts the bytes received and goes back
    // to 0.
    fixed.Flush();
    EXPECT_EQ(64u, fixed.GetDataSize()) << "a fixed-size frame keeps its contents";

    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer packets;
    ASSERT_TRUE(packets.Create(&coded, 0));
    EXPECT_FALSE(packets.IsFixedSize());
    ASSERT_TRUE(packets.CheckAlloc(10));
    packets.SetDataSize(10);
    packets.Flush();
    EXPECT_EQ(0u, packets.GetDataSize());
}

TEST(VideoBuffer, CheckAllocGrowsKeepingContentsAndUsedSize) {
    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&coded, 0));
    // All 16 allocated bytes are written but only 5 are marked as used. The comparison after
    // growing covers all 16, so growing must carry over the whole old block and not just the used
    // part.
    memcpy(buffer.GetData(), "0123456789abcdef", 16);
    buffer.SetDataSize(5);
    ASSERT_TRUE(buffer.CheckAlloc(8)) << "already large enough";
    EXPECT_EQ(16u, buffer.GetAllocatedSize());
    ASSERT_TRUE(buffer.CheckAlloc(1000));
    EXPECT_EQ(1000u, buffer.GetAllocatedSize());
    EXPECT_EQ(5u, buffer.GetDataSize());
    EXPECT_EQ(0, memcmp(buffer.GetData(), "0123456789abcdef", 16));
    EXPECT_EQ(0, buffer.GetData()[16]) << "the grown part is zero-filled";
}

TEST(VideoBuffer, SetDataSizeStaysInsideTheAllocation) {
    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&coded, 0));
    // A request of 1048576 bytes is cut to the 16 allocated ones. SetDataSize does not grow the
    // block, so callers that need room call CheckAlloc first.
    buffer.SetDataSize(1 << 20);
    EXPECT_EQ(16u, buffer.GetDataSize());
}

TEST(VideoBuffer, CopyNeedsTheSameLayout) {
    CVideoBufferInfo a = VideoFormat(8, 8, 1, 1);
    CVideoBufferInfo b = a;
    // Only the full height differs while width, height and format agree, so comparing the picture
    // size alone would let the copy through.
    b.fullHeight = 9;
    CVideoBuffer source;
    CVideoBuffer same;
    CVideoBuffer taller;
    ASSERT_TRUE(source.Create(&a, 0));
    ASSERT_TRUE(same.Create(&a, 0));
    ASSERT_TRUE(taller.Create(&b, 0));
    source.GetData()[0] = 0x5A;

    EXPECT_FALSE(taller.Copy(&source)) << "full heights differ";
    EXPECT_EQ(0, taller.GetData()[0]) << "a refused copy copies nothing";
    EXPECT_TRUE(same.Copy(&source));
    EXPECT_EQ(0x5A, same.GetData()[0]);

    CAudioBuffer audio;
    EXPECT_FALSE(same.Copy(&audio));
}

TEST(VideoBuffer, CopyDataOnlyTakesBytesAndFrameNumber) {
    CVideoBufferInfo coded = VideoFormat(8, 8, 1, 3);
    CVideoBuffer source;
    ASSERT_TRUE(source.Create(&coded, 0));
    // SetDataSize is limited by the allocation, so the block must grow from 16 to 100 bytes before
    // 100 bytes can be written and marked as used.
    ASSERT_TRUE(source.CheckAlloc(100));
    memset(source.GetData(), 0xAB, 100);
    source.SetDataSize(100);
    source.SetFrameNumber(77);

    // The target differs in size and format, which Copy would refuse. CopyDataOnly has no such
    // condition, but must grow the target from 2 * 2 * 4 = 16 bytes to 100 and leave its record
    // alone except for the frame number.
    CVideoBufferInfo other = VideoFormat(2, 2, 1, 1);
    CVideoBuffer target;
    ASSERT_TRUE(target.Create(&other, 0));
    ASSERT_TRUE(target.CopyDataOnly(&source));
    EXPECT_EQ(100u, target.GetDataSize());
    EXPECT_EQ(0xAB, target.GetData()[99]);
    EXPECT_EQ(77, target.GetFrameNumber());
    EXPECT_EQ(1, target.GetInfo().dataFormat) << "the format stays";
}

TEST(VideoBuffer, CreateCopyDuplicatesUsedBytes) {
    CVideoBufferInfo coded = VideoFormat(8, 8, 1, 3);
    CVideoBuffer source;
    ASSERT_TRUE(source.Create(&coded, 0));
    // The last argument ends up in the frame type, which the copy must carry along with the 11
    // used bytes.
    ASSERT_TRUE(source.OverwriteFromData(reinterpret_cast<const uint8_t*>("hello world"), 11, true));
    // CreateCopy returns a new buffer owned by the caller, hence the unique_ptr.
    std::unique_ptr<CVideoBuffer> copy(source.CreateCopy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(11u, copy->GetDataSize());
    EXPECT_EQ(0, memcmp(copy->GetData(), "hello world", 11));
    EXPECT_NE(source.GetData(), copy->GetData());
    EXPECT_TRUE(copy->GetFrameType());
}

TEST(VideoBuffer, CreateFromRawDataTakesHeightBeforeWidth) {
    std::vector<uint8_t> pixels(240 * 192 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    CVideoBuffer buffer;
    // The arguments are format, height, width. Swapping them gives the same 184320 bytes, so
    // neither the size nor the pixel comparison would notice; only the checks of width and height
    // do.
    ASSERT_TRUE(buffer.CreateFromRawData(6, 192, 240, pixels.data()));
    EXPECT_EQ(240, buffer.GetInfo().width);
    EXPECT_EQ(192, buffer.GetInfo().height);
    EXPECT_EQ(240, buffer.GetInfo().fullWidth);
    EXPECT_EQ(192, buffer.GetInfo().fullHeight);
    ASSERT_EQ(pixels.size(), buffer.GetDataSize());
    EXPECT_EQ(0, memcmp(pixels.data(), buffer.GetData(), pixels.size()));

    EXPECT_FALSE(buffer.CreateFromRawData(3, 10, 10, pixels.data())) << "coded data has no frame size";
    EXPECT_FALSE(buffer.CreateFromRawData(1, 0, 10, pixels.data())) << "no pixels";
    EXPECT_FALSE(buffer.CreateFromRawData(9, 10, 10, pixels.data())) << "unknown format";
}

TEST(VideoBuffer, CreateFromRawDataExCopiesASubPicture) {
    // 8 x 6 source of 32-bit pixels whose value is (row << 8) | column.
    const int stride = 8;
    std::vector<uint32_t> source(static_cast<size_t>(stride) * 6);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < stride; ++col)
            source[static_cast<size_t>(row * stride + col)] = static_cast<uint32_t>(row << 8 | col);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());

    // The index counts pixels of the packed result, so in a picture 3 wide the second row starts
    // at index 3. Going through memcpy avoids assuming that the bytes are aligned for a 32-bit
    // read.
    auto pixel = [](const CVideoBuffer& b, int index) {
        uint32_t v;
        memcpy(&v, b.GetData() + index * 4, 4);
        return v;
    };

    CVideoBuffer plain;
    // After the source pointer come left 2, top 1, width 3, height 2 and the two skip counts.
    // Pixel 0 is therefore row 1, column 2, or 0x102, and pixel 3 begins row 2 with 0x202. The
    // stride counts pixels, not bytes.
    ASSERT_TRUE(plain.CreateFromRawDataEx(1, 0, stride, bytes, 2, 1, 3, 2, 0, 0));
    EXPECT_EQ(3, plain.GetInfo().width);
    EXPECT_EQ(2, plain.GetInfo().height);
    EXPECT_EQ(0x102u, pixel(plain, 0));
    EXPECT_EQ(0x104u, pixel(plain, 2));
    EXPECT_EQ(0x202u, pixel(plain, 3));

    CVideoBuffer skipped;
    // A skip of 1 leaves out one pixel after each one taken, and likewise one row, so columns 0,
    // 2, 4 of rows 0, 2, 4 are copied. The last is row 4, column 4, or 0x404.
    ASSERT_TRUE(skipped.CreateFromRawDataEx(1, 0, stride, bytes, 0, 0, 3, 3, 1, 1));
    const uint32_t expected[] = {0x000, 0x002, 0x004, 0x200, 0x202, 0x204, 0x400, 0x402, 0x404};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], pixel(skipped, i)) << "pixel " << i;

    // The source is big enough for the area asked for, so the refusal below comes from the 3-byte
    // pixel and not from a lack of data.
    std::vector<uint8_t> rgb(8 * 6 * 3);
    CVideoBuffer three;
    EXPECT_FALSE(three.CreateFromRawDataEx(2, 0, 8, rgb.data(), 0, 0, 2, 2, 1, 0))
        << "pixel skipping needs 4- or 2-byte pixels";
    CVideoBuffer none;
    EXPECT_TRUE(none.CreateFromRawDataEx(1, 0, stride, bytes, 0, 0, 3, 0, 0, 0)) << "no rows is done at once";
}

// A picture of 12 pixels is built from two pixel values: first fills eleven, other only the last.
// The length of first also gives the bytes per pixel.
struct ColourCase {
    int format;
    std::vector<uint8_t> first;
    std::vector<uint8_t> other;
    bool single;
};

class SingleColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SingleColour, ComparesUnderTheFormatMask) {
    const ColourCase& c = GetParam();
    const int pixels = 12;
    const size_t elem = c.first.size();
    // Putting the odd pixel at the very end makes a comparison that stops one pixel early fail the
    // rows that expect false.
    std::vector<uint8_t> data(elem * pixels);
    for (int i = 0; i < pixels; ++i)
        memcpy(&data[elem * static_cast<size_t>(i)], (i == pixels - 1 ? c.other : c.first).data(), elem);
    CVideoBuffer buffer;
    // Height 3 and width 4 make the 12 pixels filled above.
    ASSERT_TRUE(buffer.CreateFromRawData(c.format, 3, 4, data.data()));
    EXPECT_EQ(c.single, buffer.IsSingleColour()) << "format " << c.format;
    // IsSingleColour only answers, while UpdateSingleColourCheck also stores the answer as the
    // frame type, so the flag can be read only after this call.
    EXPECT_EQ(c.single, buffer.UpdateSingleColourCheck());
    EXPECT_EQ(c.single, buffer.GetFrameType()) << "the result goes into the frame-type flag";
}

// The rows show which bits count. Formats 1 and 6 ignore the fourth byte, so 0 and 0xFF there
// still match. The 16-bit values are stored low byte first: 0x1234 and 0x9234 differ in the top
// bit alone, which counts in format 4 and is ignored in format 5.
INSTANTIATE_TEST_SUITE_P(
    Formats, SingleColour,
    ::testing::Values(ColourCase{1, {1, 2, 3, 0}, {1, 2, 3, 0xFF}, true},
                      ColourCase{1, {1, 2, 3, 0}, {1, 2, 4, 0}, false},
                      ColourCase{6, {1, 2, 3, 255}, {1, 2, 3, 0}, true},
                      ColourCase{6, {1, 2, 3, 255}, {9, 2, 3, 255}, false}, ColourCase{2, {1, 2, 3}, {1, 2, 3}, true},
                      ColourCase{2, {1, 2, 3}, {1, 2, 9}, false}, ColourCase{4, {0x34, 0x12}, {0x34, 0x92}, false},
                      ColourCase{4, {0x34, 0x12}, {0x34, 0x12}, true}, ColourCase{5, {0x34, 0x12}, {0x34, 0x92}, true},
                      ColourCase{5, {0x34, 0x12}, {0x35, 0x12}, false}));

TEST(VideoBuffer, SingleColourEdgeCases) {
    CVideoBuffer empty;
    EXPECT_FALSE(empty.IsSingleColour()) << "format 0 is not a picture";
    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer packets;
    ASSERT_TRUE(packets.Create(&coded, 0));
    EXPECT_FALSE(packets.IsSingleColour());
    CVideoBufferInfo frame = VideoFormat(4, 4, 1, 1);
    CVideoBuffer small;
    // A 4 x 4 frame needs 64 bytes but gets a block of 8, room for two pixels. Setting byte 4
    // makes the second differ from the first, so the answer must be found in those two, with no
    // read beyond the block.
    ASSERT_TRUE(small.Create(&frame, 8));
    small.GetData()[4] = 1;
    EXPECT_FALSE(small.IsSingleColour()) << "looks only inside the allocation";
    CVideoBuffer noMemory;
    ASSERT_TRUE(noMemory.Create(&frame, 0));
    // Only the memory goes. The never-created buffer above gives false for its format 0, so a true
    // here means that the format is still known after Destroy.
    noMemory.Destroy();
    EXPECT_TRUE(noMemory.IsSingleColour()) << "no memory counts as single-coloured";
}

TEST(VideoBuffer, OverwriteFromDataAndItsFailureLine) {
    // The capture is set up before the calls so that it can show both the absence of the line
    // after a success and its presence after a failure.
    vltest::LogCapture log;
    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&coded, 0));
    std::vector<uint8_t> data(100, 0x11);
    // The 100 bytes do not fit the initial 16, so overwriting has to grow the block by itself.
    ASSERT_TRUE(buffer.OverwriteFromData(data.data(), data.size(), true));
    EXPECT_EQ(100u, buffer.GetDataSize());
    EXPECT_TRUE(buffer.GetFrameType());
    EXPECT_FALSE(log.Contains("Could not overwrite video buffer with new data"));

    // The source holds only 100 bytes, so the call must fail on allocation before it reads any of
    // the data, and must leave the old block and its used size in place.
    EXPECT_FALSE(buffer.OverwriteFromData(data.data(), SIZE_MAX / 2, false)) << "no room for that much";
    EXPECT_TRUE(log.Contains("Could not overwrite video buffer with new data"));
    EXPECT_EQ(100u, buffer.GetDataSize()) << "the old contents stay";
}

TEST(VideoBuffer, ContainsPointerAndRange) {
    CVideoBufferInfo coded = VideoFormat(4, 4, 1, 3);
    CVideoBuffer buffer;
    ASSERT_TRUE(buffer.Create(&coded, 0));
    // With 10 bytes used of 16 allocated the last argument matters: true limits the check to the
    // used bytes, false to the whole block. Pointer 9 is the last used byte, 15 the last allocated
    // one.
    buffer.SetDataSize(10);
    const uint8_t* data = buffer.GetData();
    EXPECT_TRUE(buffer.ContainsPointer(data, true));
    EXPECT_TRUE(buffer.ContainsPointer(data + 9, true));
    EXPECT_FALSE(buffer.ContainsPointer(data + 10, true));
    EXPECT_TRUE(buffer.ContainsPointer(data + 15, false));
    EXPECT_FALSE(buffer.ContainsPointer(data + 16, false));
    // Offset 2 plus 8 bytes ends exactly at the used size of 10, one byte more goes past it. In
    // the same way 2 + 14 = 16 just fits the allocation.
    EXPECT_TRUE(buffer.ContainsRange(data + 2, 8, true));
    EXPECT_FALSE(buffer.ContainsRange(data + 2, 9, true));
    EXPECT_TRUE(buffer.ContainsRange(data + 2, 14, false));
    // Adding SIZE_MAX to data + 2 wraps round to data + 1, which lies inside the block. A check
    // that only compared the computed end would accept this range.
    EXPECT_FALSE(buffer.ContainsRange(data + 2, SIZE_MAX, false)) << "a huge length must not wrap";
    uint8_t outside = 0;
    EXPECT_FALSE(buffer.ContainsRange(&outside, 1, false));
}

TEST(VideoBuffer, CreateFromPackedDataNeedsTheExactFrame) {
    CVideoBuffer buffer;
    const uint8_t garbage[] = {1, 2, 3, 4};
    // A 2 x 2 picture in format 1 takes 16 bytes, and these four bytes do not yield it.
    EXPECT_FALSE(buffer.CreateFromPackedData(1, 2, 2, garbage, sizeof(garbage)));
}

TEST(AudioBuffer, CreateCopyFlushAndRawData) {
    CAudioBufferInfo pcm;
    ASSERT_TRUE(pcm.ConvertFromString("2,16,48000,1"));
    CAudioBuffer buffer;
    ASSERT_TRUE(buffer.Create(&pcm, 0));
    // Audio with size 0 starts like coded video: a 16-byte block, nothing used, growing on demand.
    EXPECT_EQ(16u, buffer.GetAllocatedSize());
    EXPECT_EQ(0u, buffer.GetDataSize());
    EXPECT_FALSE(buffer.IsFixedSize());

    CAudioBufferInfo reserved;
    ASSERT_TRUE(reserved.ConvertFromString("2,16,48000,2"));
    CAudioBuffer refused;
    // The text with encoding 2 parses, so the refusal comes from Create. The same record works
    // with an explicit size of 64, which shows that only the default size is lacking.
    EXPECT_FALSE(refused.Create(&reserved, 0)) << "encoding 2 has no size-0 form";
    EXPECT_TRUE(refused.Create(&reserved, 64));

    // 480 samples of 2 channels at 2 bytes each make 1920 bytes.
    std::vector<uint8_t> samples(2 * 2 * 480);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i);
    CAudioBuffer raw;
    // The arguments are encoding, channels, bits, rate and sample count; the first four must come
    // back as the record's text.
    ASSERT_TRUE(raw.CreateFromRawData(1, 2, 16, 48000, 480, samples.data()));
    ASSERT_EQ(samples.size(), raw.GetDataSize());
    EXPECT_EQ(0, memcmp(samples.data(), raw.GetData(), samples.size()));
    EXPECT_EQ("2,16,48000,1", raw.GetInfo().ConvertToString());

    // The target still has its 16-byte block, so copying 1920 bytes must also grow it. Equal
    // records are the condition, not equal sizes.
    EXPECT_TRUE(buffer.Copy(&raw)) << "all five fields agree";
    EXPECT_EQ(samples.size(), buffer.GetDataSize());
    std::unique_ptr<CAudioBuffer> copy(buffer.CreateCopy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, memcmp(samples.data(), copy->GetData(), samples.size()));

    CAudioBufferInfo mono;
    ASSERT_TRUE(mono.ConvertFromString("1,16,48000,1"));
    CAudioBuffer other;
    // Only the channel count differs from raw, which is enough to refuse the copy.
    ASSERT_TRUE(other.Create(&mono, 0));
    EXPECT_FALSE(other.Copy(&raw)) << "channels differ";
    CVideoBuffer video;
    EXPECT_FALSE(other.Copy(&video));

    buffer.Flush();
    EXPECT_EQ(0u, buffer.GetDataSize()) << "audio always flushes";
}
} // namespace
