// Method strings through the decoder's stage table: the grammar and its
// exact log lines, bracketed parameters, and the input and frame-decimation
// stages.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "coder/CoderStageFrameDecimate.h"
#include "coder/CoderStageInput.h"
#include "coder/Decoder.h"
#include "support/common/LogCapture.h"

namespace {
// One Setup call and what must follow it. Refused rows expect steps 0, since a refusal keeps none
// of the steps parsed before the fault in the text.
struct MethodCase {
    const char* method;
    eCoderClasses cls;
    bool ok;
    int steps;
    // The text ends where the checked part of the message ends, so some rows stop before a closing
    // quote, as in 'XYZ.
    const char* logged; // a message that must appear (null: none required)
};

class MethodString : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodString, BuildsOrRefusesWithItsLine) {
    const MethodCase& c = GetParam();
    // Must be alive before Setup runs, because the lines checked below are logged during that
    // call.
    vltest::LogCapture log;
    CDecoder coder;
    coder.SetCoderClass(c.cls);
    EXPECT_EQ(c.ok, coder.Setup(c.method)) << "method '" << (c.method ? c.method : "(null)") << "'";
    EXPECT_EQ(c.steps, coder.GetNumSteps()) << "method '" << (c.method ? c.method : "(null)") << "'";
    if (c.logged != nullptr) {
        // Gathers the captured messages so that a failing row shows what was logged instead of the
        // expected line.
        std::string all;
        for (const std::string& m : log.Messages())
            all += "  " + m + "\n";
        EXPECT_TRUE(log.Contains(c.logged)) << "expected '" << c.logged << "' in:\n" << all;
    }
}

// A step is a bracketed name with an optional colon and parameters, and steps follow one another
// with nothing between them. In the first row the parameter reaches CreateStage with its inner
// brackets, and the log shows class 2, id 100 and the flags in hex, 10. Stray text before, between
// or after steps, even one space, gives the "no opening brace" line, because a bracket is expected
// at that position. So the extra ] in "[I:[320,240,1,3]]]" is read as the start of a next step.
// With one ] too few, the inner pair closes but the step does not.
INSTANTIATE_TEST_SUITE_P(
    Grammar, MethodString,
    ::testing::Values(
        MethodCase{"[I:[320,240,1,3]]", CODER_CLASS_VIDEO, true, 1, "Decoder::CreateStage : 2 100 '[320,240,1,3]' 10"},
        MethodCase{"[I:[320,240,1,1]][FD:2]", CODER_CLASS_VIDEO, true, 2, "Decoder::CreateStage : 2 150 '2' 0"},
        MethodCase{"[I:[2,16,48000,1,3]]", CODER_CLASS_AUDIO, true, 1, nullptr},
        MethodCase{"", CODER_CLASS_VIDEO, false, 0, nullptr}, MethodCase{nullptr, CODER_CLASS_VIDEO, false, 0, nullptr},
        MethodCase{"[I:[320,240,1,3]]x", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Method string has no opening brace"},
        MethodCase{"[I:[320,240,1,3]] ", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Method string has no opening brace"},
        MethodCase{"x[I:[320,240,1,3]]", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Method string has no opening brace"},
        MethodCase{"(I:[320,240,1,3])", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Method string has no opening brace"},
        MethodCase{"[:5]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : Have not found a method in the string"},
        MethodCase{"[]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : Have not found a method in the string"},
        MethodCase{"[ZD5]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : missing ':' after method"},
        MethodCase{"[I [320,240,1,3]]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : missing ':' after method"},
        MethodCase{"[XYZ:1]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : could not find coding stage 'XYZ"},
        MethodCase{"[i:[320,240,1,3]]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : could not find coding stage 'i"},
        MethodCase{"[I:[320,240,1,3]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : Could not parse delimted string"},
        MethodCase{"[I:[320,240,1,3]][", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Could not parse delimted string"},
        MethodCase{"[T]", CODER_CLASS_VIDEO, false, 0, "Cannot create decoder 600. This game will not start."},
        MethodCase{"[I:[320,240,1,3]][T]", CODER_CLASS_VIDEO, false, 0,
                   "Cannot create decoder 600. This game will not start."},
        MethodCase{"[I:[320,240,1,3]][T:x]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : Step setup failed"},
        MethodCase{"[I:[320,240,1,3]][ZD]", CODER_CLASS_VIDEO, false, 0, "Could not create stage"},
        MethodCase{"[I:320,240,1,3]", CODER_CLASS_VIDEO, false, 0, "Could not create individual stage"},
        MethodCase{"[I:[320,240,1,3] ]", CODER_CLASS_VIDEO, false, 0, "Could not create stage"},
        MethodCase{"[I:[320,240,1,3]x]", CODER_CLASS_VIDEO, false, 0, "CCoder::Setup : Step setup failed"},
        MethodCase{"[I:[320,240,1]]", CODER_CLASS_AUDIO, false, 0, "Could not create stage"},
        MethodCase{"[I:[320,240,1,3]]", CODER_CLASS_NONE, false, 0, "Could not create stage"},
        MethodCase{"[I]", CODER_CLASS_VIDEO, false, 0, "Could not create stage"},
        MethodCase{"[I:]", CODER_CLASS_VIDEO, false, 0, "Could not create stage"},
        MethodCase{"[I:[]]", CODER_CLASS_VIDEO, false, 0, "Could not create stage"},
        MethodCase{"[I:[320,240,1,3]]]", CODER_CLASS_VIDEO, false, 0,
                   "CCoder::Setup : Method string has no opening brace"},
        MethodCase{"[FD:99999999999999999999999]", CODER_CLASS_VIDEO, true, 1, nullptr}));

// Setup replaces both the steps and the kept method string, whether or not it succeeds. The plain
// tests of this name stand apart from the parameterised ones, which gtest registers under the
// Grammar prefix.
TEST(MethodString, AGrammarFailureLeavesNoStepsEvenAfterASuccess) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup("[I:[320,240,1,3]][FD:2]"));
    ASSERT_EQ(2, coder.GetNumSteps());
    // The two steps before the x are valid, yet neither they nor the steps of the previous Setup
    // may survive the failure.
    EXPECT_FALSE(coder.Setup("[I:[320,240,1,3]][FD:2]x"));
    EXPECT_EQ(0, coder.GetNumSteps());
    // With no steps there is no last buffer to hand out, so callers must expect null here.
    EXPECT_EQ(nullptr, coder.GetOutput());
    EXPECT_FALSE(coder.Resetup()) << "Resetup uses the kept copy, the failed text";
    EXPECT_EQ(0, coder.GetNumSteps());
    // A good Setup overwrites the kept failed text, which is what lets the next Resetup succeed.
    ASSERT_TRUE(coder.Setup("[I:[320,240,1,3]]"));
    EXPECT_TRUE(coder.Resetup());
    EXPECT_EQ(1, coder.GetNumSteps());
}

TEST(MethodString, MalformedAndHugeTextsAreRefusedCleanly) {
    vltest::LogCapture log;
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    // These inputs fail at different depths: brackets that never close, a name of 300 letters, a
    // format made only of commas, and bytes above 127, which are negative where char is signed.
    // The third and last entries fail after one and two good steps, so they also check that
    // finished steps are dropped.
    const std::string nasty[] = {
        std::string(10000, '['),
        std::string(10000, ']'),
        "[I:[320,240,1,3]]" + std::string(5000, '['),
        "[" + std::string(300, 'A') + ":1]",
        "[I:[" + std::string(300, ',') + "]]",
        "[\xff\xfe:1]",
        "[I:[320,240,1,3]][FD:2][XYZ]",
    };
    for (const std::string& text : nasty) {
        EXPECT_FALSE(coder.Setup(text.c_str())) << "length " << text.size();
        EXPECT_EQ(0, coder.GetNumSteps());
    }
    // Repeats the 10000-character text so that it is the latest one kept. The copy is cut to 255
    // characters even though the Setup itself fails.
    EXPECT_FALSE(coder.Setup(nasty[0].c_str()));
    EXPECT_EQ(255u, coder.GetMethodString().size()) << "only 255 characters are kept";
}

// The text is 403 characters: 17 for the input step and 386 for the FD step. The bracket that
// closes FD lies far beyond character 255, so Setup has to parse the caller's text and not the
// shortened copy, where the step would never close.
TEST(MethodString, LongMethodStringsParseWhole) {
    // Parameters may run past the 255 characters the coder keeps.
    const std::string method = "[I:[320,240,1,1]][FD:" + std::string(380, '0') + "3]";
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    EXPECT_TRUE(coder.Setup(method.c_str()));
    EXPECT_EQ(2, coder.GetNumSteps());
    // Only the stored copy is cut; the step count above shows that parsing saw the whole text.
    EXPECT_EQ(255u, coder.GetMethodString().size());
}

// Checks the layout Setup gives a single step: one stage and one output buffer, whose format comes
// from the step's parameters.
TEST(MethodString, OneStepOneStageOneOutput) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup("[I:[320,240,1,3]]"));
    CCoderStagePipeline& pipeline = coder.GetPipeline();
    EXPECT_EQ(1, pipeline.GetStepNumStages(0));
    EXPECT_EQ(1, pipeline.GetStepNumOutputs(0));
    // Step indexes start at 0, so step 1 is past the end here. The counts answer -1 for it, which
    // differs from a real step with zero entries.
    EXPECT_EQ(-1, pipeline.GetStepNumStages(1));
    EXPECT_EQ(-1, pipeline.GetStepNumOutputs(1));
    EXPECT_EQ(nullptr, pipeline.GetStage(0, 1));
    CDataBuffer* output = coder.GetOutput();
    ASSERT_NE(nullptr, output);
    // A fatal check, because the static_cast on the next line is valid only for a video buffer.
    ASSERT_EQ(DATA_KIND_VIDEO, output->GetBufferKind());
    EXPECT_EQ("320,240,1,3", static_cast<CVideoBuffer*>(output)->GetInfo().ConvertToString());
    EXPECT_EQ(16u, output->GetAllocatedSize()) << "coded output starts at 16 bytes";
    EXPECT_EQ("", coder.CreateReverseInstruction()) << "the input step has no reverse";
}

// A decoder that never had a Setup must still answer these queries. EndFrame without any Code
// before it reports that more data is wanted, not an error.
TEST(MethodString, CapabilitiesWithoutStages) {
    CDecoder coder;
    EXPECT_FALSE(coder.SupportsAdaptiveBandwidth());
    EXPECT_TRUE(coder.SupportsCombinedPackets());
    EXPECT_TRUE(coder.SupportsTruncatedFrames());
    EXPECT_EQ(CR_MOREDATA, coder.EndFrame());
    EXPECT_EQ(1, coder.GetFrameNo());
}

// The three arrays run in parallel and follow the table's own order, because rows are read by
// index. Adding or moving a stage means changing all three and the count of 11.
TEST(DecoderTable, ElevenCaseSensitiveRows) {
    CDecoder coder;
    ASSERT_EQ(11u, coder.getNumCoderStages());
    const char* names[] = {"I", "ZD", "LZD", "ZSD", "TXD", "MFD", "DRD", "HD", "ACD", "FD", "T"};
    const unsigned ids[] = {100, 205, 225, 226, 230, 231, 210, 220, 300, 150, 600};
    const long flags[] = {0x10, 0x18, 0x18, 0x18, 0, 0, 0, 0, 0x10, 0, 0x10};
    for (unsigned i = 0; i < 11; ++i) {
        const tCoderStageInfo* row = coder.getCoderStage(i);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(names[i], row->name);
        EXPECT_EQ(ids[i], row->classId) << names[i];
        EXPECT_EQ(flags[i], row->flags) << names[i];
        // Compares addresses: the lookup by name has to return the table's own row, not a copy.
        EXPECT_EQ(row, coder.FindCodingStageByName(names[i]));
    }
    EXPECT_EQ(nullptr, coder.getCoderStage(11));
    EXPECT_EQ(nullptr, coder.FindCodingStageByName("zd"));
    // Z begins both ZD and ZSD, so this shows that a prefix is not enough and the whole name must
    // match.
    EXPECT_EQ(nullptr, coder.FindCodingStageByName("Z"));
    EXPECT_EQ(nullptr, coder.FindCodingStageByName(nullptr));
}

// An id without a decoder behind it yields null and a critical message. The T row ends the same
// way: its name is found in the table, but id 600 cannot be created.
TEST(DecoderTable, UnknownClassIdIsCritical) {
    vltest::LogCapture log;
    CDecoder coder;
    EXPECT_EQ(nullptr, coder.CreateStage(CODER_CLASS_VIDEO, 999, "p", 0x18));
    EXPECT_TRUE(log.Contains("Decoder::CreateStage : 2 999 'p' 18"));
    EXPECT_TRUE(log.Contains("Cannot create decoder 999. This game will not start."));
    // The raw pointer from CreateStage belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CCoderStage> stage(coder.CreateStage(CODER_CLASS_VIDEO, 150, "3", 0x10));
    ASSERT_NE(nullptr, stage);
    // The value comes from the argument: FD's own row holds 0, yet the stage reports the 0x10
    // passed in.
    EXPECT_EQ(0x10, stage->GetFlags()) << "the row's flags are kept in the stage";
}

// For accepted text, content excludes the outer brackets while consumed includes them. "[a[b]c]d"
// gives the 5 characters a[b]c and moves the cursor by 7, leaving it on d.
struct DelimitedCase {
    const char* text;
    bool ok;
    const char* content;
    size_t consumed;
};

class ParseDelimited : public ::testing::TestWithParam<DelimitedCase> {};

TEST_P(ParseDelimited, ReadsOneBracketedText) {
    const DelimitedCase& c = GetParam();
    // ParseDelimited moves this pointer itself, so the start is kept in c.text to measure the
    // distance.
    const char* cursor = c.text;
    std::string content = "untouched";
    ASSERT_EQ(c.ok, CCoder::ParseDelimited(cursor, content)) << "text '" << (c.text ? c.text : "(null)") << "'";
    if (c.ok) {
        EXPECT_EQ(c.content, content) << c.text;
        EXPECT_EQ(c.consumed, static_cast<size_t>(cursor - c.text)) << c.text;
    } else {
        // Both sides are char pointers, so gtest compares addresses here and not the text they
        // point to.
        EXPECT_EQ(c.text, cursor) << "a failure leaves the cursor";
    }
}

// The first character picks the bracket kind, and only that kind changes the depth. "[a(b]"
// therefore ends at the ] although the round bracket is open, and "{a}b}" stops at the first brace
// that brings the depth to 0. "[a[b]" goes to depth 1, 2 and back to 1, then runs out of text and
// fails. Leading text is not skipped, so "a[b]" fails too.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDelimited,
                         ::testing::Values(DelimitedCase{"[a[b]c]d", true, "a[b]c", 7},
                                           DelimitedCase{"[a(b]", true, "a(b", 5}, DelimitedCase{"(x)", true, "x", 3},
                                           DelimitedCase{"<a<b>>", true, "a<b>", 6},
                                           DelimitedCase{"{a}b}", true, "a", 3}, DelimitedCase{"[]", true, "", 2},
                                           DelimitedCase{"[a)b]", true, "a)b", 5},
                                           DelimitedCase{"[[[]]]", true, "[[]]", 6},
                                           DelimitedCase{"[a[b]", false, "", 0}, DelimitedCase{"a[b]", false, "", 0},
                                           DelimitedCase{"]", false, "", 0}, DelimitedCase{"", false, "", 0},
                                           DelimitedCase{nullptr, false, "", 0}));

// The array index is the result value: 0, 2, 4, 5 and 6 have names. The gaps, negative numbers and
// large numbers must give the fallback text, so the function may not index a table unchecked.
TEST(CoderResult, Names) {
    const char* expected[] = {"CR_ERROR",         "**UNRECOGNISED**", "CR_READY",
                              "**UNRECOGNISED**", "CR_MOREDATA",      "CR_CORRUPTION",
                              "CR_DROPPED",       "**UNRECOGNISED**", "**UNRECOGNISED**"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(expected[i], eCoderResultToString(i)) << i;
    EXPECT_STREQ("**UNRECOGNISED**", eCoderResultToString(-1));
    EXPECT_STREQ("**UNRECOGNISED**", eCoderResultToString(1000));
}

// Parameters as the input stage receives them, after the step's own brackets are removed. The
// format field counts only when ok is true.
struct InputParamCase {
    eCoderClasses cls;
    const char* params;
    bool ok;
    const char* format;
};

class InputStageParameters : public ::testing::TestWithParam<InputParamCase> {};

TEST_P(InputStageParameters, OneBracketedFormatAndNothingAfter) {
    const InputParamCase& c = GetParam();
    std::unique_ptr<CCoderStage> stage(CCoderStageInput::CreateStage(c.cls, c.params));
    ASSERT_EQ(c.ok, stage != nullptr) << "params '" << (c.params ? c.params : "(null)") << "'";
    // Refused rows have no stage to query, so the format checks must not be reached.
    if (!c.ok)
        return;
    int count = 0;
    CDataBufferInfo* format = nullptr;
    // Formats are read in two calls: with a null array only the count is returned, and the second
    // call fills in the pointers.
    stage->GetOutputFormat(&count, nullptr);
    ASSERT_EQ(1, count);
    stage->GetOutputFormat(&count, &format);
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(c.format, format->ConvertToString());
    // The stage hands over a format object that the caller has to delete.
    delete format;
}

// The coder class decides how the fields are read: video takes four and audio five, so each format
// is refused under the other class. Only square brackets are accepted here, although
// ParseDelimited also reads round ones. Nothing may follow the closing bracket, not even a space
// or a second format.
INSTANTIATE_TEST_SUITE_P(Cases, InputStageParameters,
                         ::testing::Values(InputParamCase{CODER_CLASS_VIDEO, "[1280,720,1,3]", true, "1280,720,1,3"},
                                           InputParamCase{CODER_CLASS_AUDIO, "[2,16,48000,1,3]", true,
                                                          "2,16,48000,1,3"},
                                           InputParamCase{CODER_CLASS_VIDEO, "[320,240,1,3] ", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, "320,240,1,3", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, "[320,240,1,3", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, "[320,240,1,3][1,1,1]", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, "(320,240,1,3)", false, ""},
                                           InputParamCase{CODER_CLASS_AUDIO, "[320,240,1,3]", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, "[2,16,48000,1,3]", false, ""},
                                           InputParamCase{CODER_CLASS_NONE, "[320,240,1,3]", false, ""},
                                           InputParamCase{static_cast<eCoderClasses>(3), "[320,240,1,3]", false, ""},
                                           InputParamCase{CODER_CLASS_VIDEO, nullptr, false, ""}));

TEST(InputStage, CopiesIntoTheOutputAndChecksItsArguments) {
    std::unique_ptr<CCoderStage> stage(CCoderStageInput::CreateStage(CODER_CLASS_VIDEO, "[8,8,1,3]"));
    ASSERT_NE(nullptr, stage);
    // Null formats are accepted because this stage already has its format from its parameters;
    // only the input count is checked.
    EXPECT_TRUE(stage->SetInputFormat(1, nullptr));
    EXPECT_FALSE(stage->SetInputFormat(2, nullptr));
    CVideoBufferInfo coded;
    ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
    CVideoBuffer in;
    CVideoBuffer out;
    ASSERT_TRUE(in.Create(&coded, 0));
    ASSERT_TRUE(out.Create(&coded, 0));
    ASSERT_TRUE(in.OverwriteFromData(reinterpret_cast<const uint8_t*>("abc"), 3, false));
    // A number other than the default, so that finding 12 in the output proves the frame number
    // travels with the data.
    in.SetFrameNumber(12);
    // Two entries, so that the calls below with count 2 or index 1 stay inside the array whatever
    // the stage reads.
    CDataBuffer* inputs[2] = {&in, &in};
    CDataBuffer* outputs[1] = {&out};

    EXPECT_EQ(0x88, stage->Code(0, 1, CODE_FLAG_NONE, inputs, outputs));
    EXPECT_EQ(3u, out.GetDataSize());
    EXPECT_EQ(12, out.GetFrameNumber());
    EXPECT_EQ(3u, in.GetDataSize()) << "the caller's input is not flushed";
    // The same copy with the end-of-frame flag returns 0x82 instead of 0x88, so the flag changes
    // the result code.
    EXPECT_EQ(0x82, stage->Code(0, 1, CODE_FLAG_END_FRAME, inputs, outputs));
    // From here each call breaks one argument, and 0 is the stage's answer to a refused call.
    EXPECT_EQ(0, stage->Code(0, 2, CODE_FLAG_NONE, inputs, outputs)) << "input count 2";
    EXPECT_EQ(0, stage->Code(1, 1, CODE_FLAG_NONE, inputs, outputs)) << "input 1";
    EXPECT_EQ(0, stage->Code(0, 1, CODE_FLAG_NONE, nullptr, outputs));
    EXPECT_EQ(0, stage->Code(0, 1, CODE_FLAG_NONE, inputs, nullptr));
    // This stage holds nothing back at the end of a frame, so null buffer arrays are accepted. The
    // decimating stage refuses them.
    EXPECT_EQ(0x02, stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, nullptr, nullptr));
    EXPECT_EQ("", stage->CreateReverseInstruction());
    std::list<std::string> lines;
    EXPECT_FALSE(stage->GetStageStatistics(&lines));
}

// The factor is never below 2: 0, 1, negative numbers, empty text and text without a number all
// become 2. Digits are read up to the first other character, so "10x" gives 10, and a number too
// large for int is held at 2147483647. That is why the method string with 23 nines builds.
TEST(FrameDecimation, FactorFromParameters) {
    const std::pair<const char*, int> cases[] = {
        {"0", 2}, {"1", 2},    {"", 2},    {"-5", 2},
        {"3", 3}, {"10x", 10}, {"abc", 2}, {"99999999999999999999", 2147483647}};
    for (const auto& c : cases) {
        std::unique_ptr<CCoderStage> stage(CCoderStageFrameDecimate::CreateStage(CODER_CLASS_VIDEO, c.first));
        ASSERT_NE(nullptr, stage) << c.first;
        EXPECT_EQ(c.second, static_cast<CCoderStageFrameDecimate*>(stage.get())->GetFactor()) << c.first;
    }
    EXPECT_EQ(nullptr, CCoderStageFrameDecimate::CreateStage(CODER_CLASS_NONE, "2"));
    std::unique_ptr<CCoderStage> audio(CCoderStageFrameDecimate::CreateStage(CODER_CLASS_AUDIO, "2"));
    ASSERT_NE(nullptr, audio);
    // The caller owns the new buffer, and its kind follows the coder class given when the stage
    // was created.
    std::unique_ptr<CDataBuffer> buffer(audio->CreateOutputBuffer());
    EXPECT_EQ(DATA_KIND_AUDIO, buffer->GetBufferKind());
}

// The count of inputs must carry on over OnEndFrame. Each round below ends a frame, so a count
// restarted per frame would let every input pass.
TEST(FrameDecimation, PassesOneInNAcrossFramesAndCountsBytes) {
    std::unique_ptr<CCoderStage> stage(CCoderStageFrameDecimate::CreateStage(CODER_CLASS_VIDEO, "3"));
    CVideoBufferInfo coded;
    ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
    const CDataBufferInfo* formats[1] = {&coded};
    ASSERT_TRUE(stage->SetInputFormat(1, formats));
    const CDataBufferInfo* two[2] = {&coded, &coded};
    // A second stage takes the refused call, so the one measured below keeps the state of a single
    // valid setup.
    std::unique_ptr<CCoderStage> other(CCoderStageFrameDecimate::CreateStage(CODER_CLASS_VIDEO, "3"));
    EXPECT_FALSE(other->SetInputFormat(2, two));

    CVideoBuffer in;
    CVideoBuffer out;
    ASSERT_TRUE(in.Create(&coded, 0));
    ASSERT_TRUE(out.Create(&coded, 0));
    CDataBuffer* inputs[1] = {&in};
    CDataBuffer* outputs[1] = {&out};
    // With factor 3 the inputs 0, 3 and 6 pass and return 0x88; the four others are dropped and
    // return 0x40.
    const int expected[] = {0x88, 0x40, 0x40, 0x88, 0x40, 0x40, 0x88};
    for (int i = 0; i < 7; ++i) {
        // Refilled in each round because Code empties the input whether it passes or drops it,
        // unlike the input stage, which leaves it alone.
        ASSERT_TRUE(in.OverwriteFromData(reinterpret_cast<const uint8_t*>("0123456789"), 10, false));
        EXPECT_EQ(expected[i], stage->Code(0, 1, CODE_FLAG_NONE, inputs, outputs)) << "input " << i;
        EXPECT_EQ(0u, in.GetDataSize()) << "the input is flushed, input " << i;
        // A drop also clears the output, so the 10 bytes of an earlier pass cannot be taken for
        // new data.
        EXPECT_EQ(expected[i] == 0x88 ? 10u : 0u, out.GetDataSize()) << "input " << i;
        EXPECT_EQ(0x02, stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, inputs, outputs));
    }
    EXPECT_EQ(0, stage->Code(0, 2, CODE_FLAG_NONE, inputs, outputs));
    EXPECT_EQ(0, stage->Code(0, 1, CODE_FLAG_NONE, nullptr, outputs));
    EXPECT_EQ(0, stage->OnEndFrame(0, 1, CODE_FLAG_END_FRAME, inputs, nullptr));

    std::list<std::string> lines;
    ASSERT_TRUE(stage->GetStageStatistics(&lines));
    std::vector<std::string> text(lines.begin(), lines.end());
    ASSERT_EQ(2u, text.size());
    // Seven inputs of 10 bytes make 70 in, three passes make 30 out, and 30 / 70 is 42.86 %.
    EXPECT_EQ("   Decimate(3) enc: bytes in 70, bytes out 30, ratio 42.86 %", text[0]);
    // The stage ends its statistics with an empty line, which the coder's full text carries over.
    EXPECT_EQ("", text[1]);
}

// A stage that has seen no data must print 0.00, which means the division by zero input bytes has
// to be avoided.
TEST(FrameDecimation, NoBytesGiveARatioOfZero) {
    std::unique_ptr<CCoderStage> stage(CCoderStageFrameDecimate::CreateStage(CODER_CLASS_VIDEO, "2"));
    std::list<std::string> lines;
    ASSERT_TRUE(stage->GetStageStatistics(&lines));
    EXPECT_EQ("   Decimate(2) enc: bytes in 0, bytes out 0, ratio 0.00 %", lines.front());
}

// A two-step decoder and a raw frame that matches its format. The asserts in SetUp are fatal, and
// gtest then skips the test body, so tests can rely on both being ready.
class DecimatingCoder : public ::testing::Test {
protected:
    void SetUp() override {
        coder.SetCoderClass(CODER_CLASS_VIDEO);
        ASSERT_TRUE(coder.Setup("[I:[320,240,1,1]][FD:2]"));
        // 320 x 240 pixels of 4 bytes are 307200 bytes, the figure the statistics test expects.
        std::vector<uint8_t> pixels(320 * 240 * 4, 0x40);
        ASSERT_TRUE(frame.CreateFromRawData(1, 240, 320, pixels.data()));
    }

    CDecoder coder;
    CVideoBuffer frame;
};

// Shows how stage results surface in the coder: a passed input gives CR_MOREDATA until EndFrame
// makes the frame ready, and a dropped one gives CR_DROPPED.
TEST_F(DecimatingCoder, MoreDataThenReadyThenDropped) {
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &frame, CODE_FLAG_NONE));
    EXPECT_EQ(CR_READY, coder.EndFrame());
    CDataBuffer* output = coder.GetOutput();
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(320u * 240u * 4u, output->GetDataSize());
    EXPECT_EQ(0x40, output->GetData()[1000]);

    EXPECT_EQ(CR_DROPPED, coder.Code(0, &frame, CODE_FLAG_NONE));
    // Reads through the pointer fetched before the second Code, so the output buffer has to stay
    // the same object between frames.
    EXPECT_EQ(0u, output->GetDataSize()) << "a dropped input empties the output";
    // Ending the frame reports ready even after a drop, so only the result of Code tells the two
    // cases apart.
    EXPECT_EQ(CR_READY, coder.EndFrame());

    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &frame, CODE_FLAG_NONE)) << "every second input passes";
    EXPECT_EQ(CR_READY, coder.EndFrame());
    // The dropped frame counts too: two passed and one dropped make 3.
    EXPECT_EQ(3u, coder.GetFramesCounted());
}

// One frame is enough: the first input always passes, so bytes in and out are equal and the ratio
// is 100 %.
TEST_F(DecimatingCoder, StatisticsListTheStageLines) {
    coder.Code(0, &frame, CODE_FLAG_NONE);
    coder.EndFrame();
    std::list<std::string> lines;
    coder.GetStatisticsText(&lines);
    std::vector<std::string> text(lines.begin(), lines.end());
    ASSERT_GE(text.size(), 6u);
    const std::vector<std::string> tail(text.end() - 7, text.end());
    // Steps are numbered from 0, so Step 1 is the FD step. The final empty string is the one the
    // stage itself adds after its line.
    const std::vector<std::string> expected = {
        "", "  ---",
        "", "  Step 1 Stage 0 stats:",
        "", "   Decimate(2) enc: bytes in 307200, bytes out 307200, ratio 100.00 %",
        "",
    };
    EXPECT_EQ(expected, tail);
    EXPECT_EQ("Input bytes: 307200, Output bytes: 0", text[2]) << "no stage reported output bytes";
}
} // namespace

namespace {
// Each packet has a different size, so the window's sum shows which sample left and not just how
// many remain.
TEST(CoderWindows, TwoHundredFramesThenTheOldestLeaves) {
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    ASSERT_TRUE(coder.Setup("[I:[8,8,1,3]]"));
    CVideoBufferInfo coded;
    ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
    CVideoBuffer packet;
    // Room for 256 bytes covers the largest size used, 201, so SetDataSize never has to go past
    // the buffer.
    ASSERT_TRUE(packet.Create(&coded, 256));
    for (size_t size = 1; size <= 200; ++size) {
        packet.SetDataSize(size);
        coder.Code(0, &packet, CODE_FLAG_NONE);
        coder.EndFrame();
    }
    EXPECT_EQ(200u, coder.GetInputWindow().GetCount());
    // The sizes 1 to 200 add up to 200 x 201 / 2 = 20100.
    EXPECT_EQ(20100u, coder.GetInputWindow().GetSum());
    EXPECT_EQ(200u, coder.GetOutputWindow().GetCount());
    packet.SetDataSize(201);
    coder.Code(0, &packet, CODE_FLAG_NONE);
    coder.EndFrame();
    EXPECT_EQ(200u, coder.GetInputWindow().GetCount());
    // Dropping the sample of 1 and adding 201 gives 20300, with the count still at 200.
    EXPECT_EQ(20100u - 1u + 201u, coder.GetInputWindow().GetSum()) << "the 201st sample replaces the first";
    // The frame count and the maximum are not bound by the window, so they go on to 201.
    EXPECT_EQ(201u, coder.GetFramesCounted());
    EXPECT_EQ(201u, coder.GetMaxBytesIn());

    coder.ClearStats();
    EXPECT_EQ(0u, coder.GetInputWindow().GetCount());
}
} // namespace

namespace {
// Two separate limits are tested, on steps and on total buffer bytes. The small coded format in
// the first part keeps the memory limit from interfering with the step limit.
TEST(MethodString, StepCountAndBufferMemoryAreBounded) {
    vltest::LogCapture log;
    CDecoder coder;
    coder.SetCoderClass(CODER_CLASS_VIDEO);
    std::string method = "[I:[8,8,1,3]]";
    // Starts at 1 because the input step is already in the text, so 31 FD steps bring the total to
    // 32.
    for (int i = 1; i < CCoder::kMaxSteps; ++i)
        method += "[FD:2]";
    EXPECT_TRUE(coder.Setup(method.c_str())) << "32 steps are fine";
    EXPECT_EQ(32, coder.GetNumSteps());
    method += "[FD:2]";
    EXPECT_FALSE(coder.Setup(method.c_str()));
    EXPECT_EQ(0, coder.GetNumSteps());
    EXPECT_TRUE(log.Contains("CCoder::Setup : Method string has more than 32 steps"));

    // Each 4096 x 4096 XRGB step buffer is 64 MB; the fifth passes 256 MB.
    EXPECT_TRUE(coder.Setup("[I:[4096,4096,1,1]][FD:2][FD:2][FD:2]"));
    // Four buffers of 67108864 bytes make exactly 268435456, which the previous call shows is
    // still allowed. This text adds a fifth, 335544320 in all, and the refusal must again leave no
    // steps behind.
    EXPECT_FALSE(coder.Setup("[I:[4096,4096,1,1]][FD:2][FD:2][FD:2][FD:2]"));
    EXPECT_EQ(0, coder.GetNumSteps());
    EXPECT_TRUE(log.Contains("CCoder::Setup : Stage buffers would take more than 268435456 bytes"));
}
} // namespace
