// Format records and their text forms, as method strings declare them.
#include <gtest/gtest.h>

#include <string>

#include "coder/DataBufferInfo.h"

namespace {
// A row gives the text for ConvertFromString, the expected verdict and the text expected back.
// Refused rows leave printed empty; the test reads it only when ok is set.
struct VideoTextCase {
    const char* text;
    bool ok;
    const char* printed; // ConvertToString after a successful parse
};

class VideoFormatText : public ::testing::TestWithParam<VideoTextCase> {};

TEST_P(VideoFormatText, ParsesValidatesAndPrintsBack) {
    const VideoTextCase& c = GetParam();
    CVideoBufferInfo info;
    // One row passes a null text, and streaming a null char pointer is undefined behaviour, so the
    // message swaps in a placeholder. The check under c.ok needs no such guard, as the null row is
    // a refused one.
    EXPECT_EQ(c.ok, info.ConvertFromString(c.text)) << "text '" << (c.text ? c.text : "(null)") << "'";
    if (c.ok) {
        EXPECT_EQ(std::string(c.printed), info.ConvertToString()) << "text '" << c.text << "'";
    }
}

// Accepted rows hold three, four or eight numbers; two, five, nine and twelve are refused. The
// printed form is the shortest that loses nothing: "320,240,1,1,0,0,320,240" comes back as
// "320,240,1" because the second format repeats the first, the offsets are zero and the full size
// equals the picture size. Sizes and offsets may reach 4096 but not 4097. 4294967616 is 2^32 +
// 320, so a parser that wrapped to 32 bits would take it for a valid width of 320.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFormatText,
    ::testing::Values(
        VideoTextCase{"320,240,1", true, "320,240,1"}, VideoTextCase{"320,240,2,3", true, "320,240,2,3"},
        VideoTextCase{"320,240,1,1", true, "320,240,1"}, VideoTextCase{",,320,,240,,1,", true, "320,240,1"},
        VideoTextCase{"100,50,1,3,-4096,4096,400,300", true, "100,50,1,3,-4096,4096,400,300"},
        VideoTextCase{"320,240,1,1,0,0,320,240", true, "320,240,1"}, VideoTextCase{"4096,4096,6", true, "4096,4096,6"},
        VideoTextCase{"100,50,1,3,-4097,0,400,300", false, ""}, VideoTextCase{"100,50,1,3,0,4097,400,300", false, ""},
        VideoTextCase{"0,240,1", false, ""}, VideoTextCase{"320,240,7", false, ""},
        VideoTextCase{"320,240,0", false, ""}, VideoTextCase{"320,240,1,3,5", false, ""},
        VideoTextCase{"5000,240,1", false, ""}, VideoTextCase{"320,4097,1", false, ""},
        VideoTextCase{"320,240", false, ""}, VideoTextCase{"1,1,1,1,0,0,1,1,1", false, ""},
        VideoTextCase{"1,1,1,1,0,0,1,1,1,1,1,1", false, ""}, VideoTextCase{"", false, ""},
        VideoTextCase{",,,", false, ""}, VideoTextCase{nullptr, false, ""},
        VideoTextCase{"99999999999999999999,240,1", false, ""}, VideoTextCase{"4294967616,240,1", false, ""},
        VideoTextCase{"abc,def,ghi", false, ""}, VideoTextCase{"320,240,1,3,0,0,0,240", false, ""}));

// The five values the text leaves out are derived: the full size repeats the picture size, both
// offsets become 0 and the data format repeats the decoded format.
TEST(VideoFormatRecord, ThreeNumbersMakeAWholeFrameInOneFormat) {
    CVideoBufferInfo info;
    ASSERT_TRUE(info.ConvertFromString("320,240,1"));
    EXPECT_EQ(320, info.width);
    EXPECT_EQ(240, info.height);
    EXPECT_EQ(320, info.fullWidth);
    EXPECT_EQ(240, info.fullHeight);
    EXPECT_EQ(0, info.xOffset);
    EXPECT_EQ(0, info.yOffset);
    EXPECT_EQ(1, info.decodedFormat);
    EXPECT_EQ(1, info.dataFormat);
}

TEST(VideoFormatRecord, LongFormKeepsItsOrder) {
    CVideoBufferInfo info;
    // All eight numbers differ, so swapping any two fields on parsing makes a check fail. The
    // picture size comes first, then the two formats, the offsets and the full size.
    ASSERT_TRUE(info.ConvertFromString("100,50,2,3,7,-8,400,300"));
    EXPECT_EQ(100, info.width);
    EXPECT_EQ(50, info.height);
    EXPECT_EQ(2, info.decodedFormat);
    EXPECT_EQ(3, info.dataFormat);
    EXPECT_EQ(7, info.xOffset);
    EXPECT_EQ(-8, info.yOffset);
    EXPECT_EQ(400, info.fullWidth);
    EXPECT_EQ(300, info.fullHeight);
}

TEST(VideoFormatRecord, OnlyTheFirst255CharactersCount) {
    // The number that would complete the text lies past the kept copy.
    std::string text = "320,240";
    // "320,240" is 7 characters, so 248 commas bring the text to 255 and the final "1" becomes
    // character 256. Empty items are skipped, so a parser reading on would see three numbers and
    // accept.
    text += std::string(255 - text.size(), ',');
    text += "1";
    CVideoBufferInfo info;
    EXPECT_FALSE(info.ConvertFromString(text.c_str()));
}

TEST(VideoFormatRecord, ElementSizesByFormat) {
    // The array index is the format code. Code 3, the coded format, has no element size, and
    // neither have 0 and 7 just outside the valid range.
    const int expected[] = {0, 4, 3, 0, 2, 2, 4, 0};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(expected[code], CVideoBufferInfo::GetPixelSize(code)) << "format " << code;
    EXPECT_EQ(0, CVideoBufferInfo::GetPixelSize(-1));
    CVideoBufferInfo info;
    // The two formats differ on purpose: format 1 would give 4 bytes, so a result of 3 shows that
    // dataFormat decides the element size, not decodedFormat.
    info.dataFormat = 2;
    info.decodedFormat = 1;
    EXPECT_EQ(3, info.GetElemSize());
    EXPECT_EQ(DATA_KIND_VIDEO, info.GetInfoKind());
}

TEST(VideoFormatRecord, DuplicateIsAnIndependentCopy) {
    CVideoBufferInfo info;
    ASSERT_TRUE(info.ConvertFromString("100,50,2,3,7,-8,400,300"));
    // Frame number and frame type do not appear in the text form, so they need checks of their own
    // besides the ConvertToString comparison.
    info.frameNumber = 42;
    info.frameType = 1;
    CVideoBufferInfo* copy = info.Duplicate();
    // The source is changed after the copy was made; if both shared storage, the copy would print
    // a width of 1.
    info.width = 1;
    EXPECT_EQ("100,50,2,3,7,-8,400,300", copy->ConvertToString());
    EXPECT_EQ(42, copy->frameNumber);
    EXPECT_EQ(1, copy->frameType);
    // Duplicate returns a new object owned by the caller.
    delete copy;
}

// Works like the video row: printed counts only for texts that must be accepted.
struct AudioTextCase {
    const char* text;
    bool ok;
    const char* printed;
};

class AudioFormatText : public ::testing::TestWithParam<AudioTextCase> {};

TEST_P(AudioFormatText, ParsesValidatesAndPrintsBack) {
    const AudioTextCase& c = GetParam();
    CAudioBufferInfo info;
    EXPECT_EQ(c.ok, info.ConvertFromString(c.text)) << "text '" << (c.text ? c.text : "(null)") << "'";
    if (c.ok) {
        EXPECT_EQ(std::string(c.printed), info.ConvertToString()) << "text '" << c.text << "'";
    }
}

// Each refused number has an accepted neighbour: channels 1 and 2 pass but 0 and 3 fail, 8 and 16
// bits pass but 12 fails, and encodings 0 and 4 fail. Four or five numbers are accepted, not three
// or six. A fifth number equal to the fourth is dropped on printing, as in "2,16,48000,1,1".
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioFormatText,
    ::testing::Values(AudioTextCase{"2,16,48000,1", true, "2,16,48000,1"},
                      AudioTextCase{"2,16,48000,1,3", true, "2,16,48000,1,3"},
                      AudioTextCase{"1,8,8000,2", true, "1,8,8000,2"},
                      AudioTextCase{"2,16,48000,1,1", true, "2,16,48000,1"}, AudioTextCase{"3,16,48000,1", false, ""},
                      AudioTextCase{"0,16,48000,1", false, ""}, AudioTextCase{"2,12,48000,1", false, ""},
                      AudioTextCase{"2,16,0,1", false, ""}, AudioTextCase{"2,16,48000,4", false, ""},
                      AudioTextCase{"2,16,48000,1,0", false, ""}, AudioTextCase{"2,16,48000", false, ""},
                      AudioTextCase{"2,16,48000,1,3,3", false, ""}, AudioTextCase{"2,16,-48000,1", false, ""},
                      AudioTextCase{"", false, ""}, AudioTextCase{nullptr, false, ""}));

TEST(AudioFormatRecord, FieldsElementSizeAndClear) {
    CAudioBufferInfo info;
    ASSERT_TRUE(info.ConvertFromString("2,16,48000,1"));
    EXPECT_EQ(2u, info.channels);
    EXPECT_EQ(16u, info.bitsPerSample);
    EXPECT_EQ(48000u, info.samplesPerSecond);
    EXPECT_EQ(1u, info.decodedEncoding);
    EXPECT_EQ(1u, info.dataEncoding);
    // Two channels of 16 bits make 2 * 2 = 4 bytes for one sample of all channels.
    EXPECT_EQ(4, info.GetElemSize());
    EXPECT_EQ(DATA_KIND_AUDIO, info.GetInfoKind());

    ASSERT_TRUE(info.ConvertFromString("2,16,48000,1,3"));
    EXPECT_EQ(3u, info.dataEncoding);
    EXPECT_EQ(0, info.GetElemSize()) << "coded audio has no element size";

    // After Clear both encodings are 0 and so equal, which is why four numbers are printed and not
    // five.
    info.Clear();
    EXPECT_EQ("0,0,0,0", info.ConvertToString());
}
} // namespace
