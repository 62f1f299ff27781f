// The coder's work queue driven through a table of scripted mock stages:
// result bits and their eCoderResult, end-of-frame propagation, depth-first
// forwarding, share-state flags, bandwidth items and the reverse
// instruction text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "coder/Coder.h"
#include "coder/StageFactory.h"
#include "support/common/LogCapture.h"
#include "support/common/ManualTimeProvider.h"

namespace {
// One log for the mock stages of all steps, in the order they are called. Tests compare it whole,
// so a missing, extra or reordered call fails. Being global, it must be cleared between checks,
// which SetUp and Build do.
std::vector<std::string> g_calls;

// Keeps empty parts, since their position matters: "[B]||[B]" gives three parts with an empty one
// for stage 1. getline gives nothing after a trailing separator, so that last empty part is added
// by hand. Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

// Parameters: ';'-separated key=value pairs.
//   out=N      outputs (copies of input 0's format)
//   code=R,R   hex results of successive Code calls (the last repeats)
//   eof=R,R    the same for OnEndFrame
//   rev=A|B|C  reverse instruction per stage index ('|' separated)
//   sel=N      selected output
//   emit=N     Code hands output 0 with N bytes to CCoder::Output (final)
//   quiet      record nothing (for runaway stages)
class CMockStage : public CCoderStage {
public:
    explicit CMockStage(const std::string& params) {
        for (const std::string& pair : Split(params, ';')) {
            // Only the first '=' separates key and value. A bare word such as quiet has none;
            // substr up to npos then takes it whole as the key.
            size_t eq = pair.find('=');
            std::string key = pair.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
            if (key == "out")
                m_wantedOutputs = atoi(value.c_str());
            else if (key == "code")
                m_codeResults = Results(value);
            else if (key == "eof")
                m_eofResults = Results(value);
            else if (key == "rev")
                m_reverse = Split(value, '|');
            else if (key == "sel")
                m_selectedOutput = atoi(value.c_str());
            else if (key == "emit")
                m_emit = static_cast<size_t>(atoi(value.c_str()));
            else if (key == "quiet")
                m_quiet = true;
        }
    }

    CDataBuffer* CreateOutputBuffer() override { return new CVideoBuffer(); }

    // The base class sets up its default outputs first, and out=N then replaces them with N copies
    // of the first input format. The old formats belong to the stage and are deleted before the
    // list is cleared. Without out the default stays.
    bool SetInputFormat(int count, const CDataBufferInfo** formats) override {
        if (!CCoderStage::SetInputFormat(count, formats))
            return false;
        if (m_wantedOutputs >= 0 && count > 0) {
            for (CDataBufferInfo* info : m_outputFormats)
                delete info;
            m_outputFormats.clear();
            for (int i = 0; i < m_wantedOutputs; ++i)
                m_outputFormats.push_back(formats[0]->Duplicate());
            // The count has to follow the list, because the number of outputs decides how many
            // stages the next step gets.
            m_numOutputs = m_wantedOutputs;
        }
        return true;
    }

    // Logs the call, optionally delivers output 0 as a final buffer, then returns the scripted
    // result. The delivery is separate from that result, so with code=88 the output is also
    // forwarded or reported in the usual way.
    int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override {
        Record("code", input, inputCount, flags, inputs, outputs);
        if (m_emit != 0 && outputs != nullptr && outputs[0]->CheckAlloc(m_emit)) {
            outputs[0]->SetDataSize(m_emit);
            GetOwningStep()->Output(outputs[0], true);
        }
        return Next(m_codeResults, m_codeCalls, SR_READY);
    }

    // Has its own script and counter, so Code calls don't use up eof results.
    int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) override {
        Record("eof", input, inputCount, flags, inputs, outputs);
        return Next(m_eofResults, m_eofCalls, SR_READY);
    }

    // Recorded even when quiet is set.
    void OnBandwidthStatus(int32_t status) override { g_calls.push_back(Where() + " bw=" + std::to_string(status)); }

    // A stage whose index lies past the list uses the last text, so one text serves a step of any
    // width. Without rev the stage contributes an empty string.
    std::string CreateReverseInstruction() override {
        if (m_reverse.empty())
            return std::string();
        size_t i = static_cast<size_t>(GetStageIndex());
        return m_reverse[i < m_reverse.size() ? i : m_reverse.size() - 1];
    }

private:
    // Reads the numbers as hexadecimal without a prefix: "84,82" becomes 0x84 and 0x82.
    static std::vector<int> Results(const std::string& text) {
        std::vector<int> results;
        for (const std::string& r : Split(text, ','))
            results.push_back(static_cast<int>(strtol(r.c_str(), nullptr, 16)));
        return results;
    }

    // Steps through the script and then stays on its last entry. With "84,82" the first call gets
    // 0x84, the second and all later ones 0x82. An empty script always gives the fallback.
    static int Next(const std::vector<int>& results, size_t& calls, int fallback) {
        if (results.empty())
            return fallback;
        size_t i = calls++;
        return results[i < results.size() ? i : results.size() - 1];
    }

    // Step and stage index, so "S2.1" is the second stage of step 2. The real input stage is step
    // 0, which is why mock entries start at S1.
    std::string Where() const {
        return "S" + std::to_string(GetOwningStep()->GetIndex()) + "." + std::to_string(GetStageIndex());
    }

    // Writes one line such as "S2.0 code in=0 n=1 f=1", with the flags as a decimal number. The
    // markers for absent arrays appear in no expected text, so the comparisons also check that
    // both arrays were passed.
    void Record(const char* what, int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs,
                CDataBuffer** outputs) {
        if (m_quiet)
            return;
        std::string line = Where() + " " + what + " in=" + std::to_string(input) + " n=" + std::to_string(inputCount) +
                           " f=" + std::to_string(static_cast<int>(flags));
        if (inputs == nullptr)
            line += " noinputs";
        if (outputs == nullptr)
            line += " nooutputs";
        g_calls.push_back(line);
    }

    // -1 means that no out was given, which keeps it apart from out=0.
    int m_wantedOutputs = -1;
    std::vector<int> m_codeResults;
    std::vector<int> m_eofResults;
    size_t m_codeCalls = 0;
    size_t m_eofCalls = 0;
    std::vector<std::string> m_reverse;
    size_t m_emit = 0;
    bool m_quiet = false;
};

// The letter in an instruction picks the row, and the flags decide how a step is built from the
// outputs before it. The id 100 is also tested in CMockCoder::CreateStage, so the two must change
// together.
const tCoderStageInfo kMockTable[] = {
    {100, "I", 0x10}, // the real input stage
    {1, "M", 0}, // one mock per output of the previous step
    {2, "C", 0x01}, // one mock taking every output of the previous step
    {3, "S", 0x20}, // forwards only its selected output
};

class CMockCoder : public CCoder {
public:
    CMockCoder() { SetCoderClass(CODER_CLASS_VIDEO); }

    // Only the input stage is real; the other rows all become mocks that differ in their flags.
    // The input stage may be refused and come back null, hence the test before SetFlags.
    CCoderStage* CreateStage(eCoderClasses cls, unsigned long classId, const char* params, long flags) override {
        CCoderStage* stage = classId == 100 ? CreateStageInput(cls, params) : new CMockStage(params);
        if (stage != nullptr)
            stage->SetFlags(flags);
        return stage;
    }
    const tCoderStageInfo* getCoderStage(unsigned index) override {
        return index < getNumCoderStages() ? &kMockTable[index] : nullptr;
    }
    unsigned getNumCoderStages() override { return sizeof(kMockTable) / sizeof(kMockTable[0]); }

    // Feeds the loss counter directly, so a test can stage losses without a transport.
    void CountLosses(uint64_t losses) { m_lossesCounted += losses; }
    void UseClock(OSATimeProvider* clock) { m_fpsStats.SetTimeProvider(clock); }
};

// Hands the same buffer back to the coder and counts only final deliveries.
class RecordingSink : public CICoderOutputSink {
public:
    CDataBuffer* OnCoderOutput(CCoder*, CDataBuffer* buffer, bool final) override {
        finals += final ? 1 : 0;
        return buffer;
    }
    int finals = 0;
};

// Gives each test a fresh coder and a 10 byte packet in the format that Build declares for the
// input stage.
class CoderQueue : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        CVideoBufferInfo coded;
        ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
        ASSERT_TRUE(packet.Create(&coded, 0));
        ASSERT_TRUE(packet.OverwriteFromData(reinterpret_cast<const uint8_t*>("0123456789"), 10, false));
    }

    // Puts the real input stage in front, so the steps passed in start at number 1. The log is
    // cleared after Setup, which leaves only calls made by the test. It may be used several times
    // on one coder.
    void Build(const std::string& rest) {
        ASSERT_TRUE(coder.Setup(("[I:[8,8,1,3]]" + rest).c_str())) << rest;
        g_calls.clear();
    }

    std::string Calls() const {
        std::string all;
        for (const std::string& c : g_calls)
            all += c + "\n";
        return all;
    }

    CMockCoder coder;
    CVideoBuffer packet;
};

struct ResultCase {
    int stageResult;
    eCoderResult code; // the stage is the last step's only stage
};

class StageResultMapping : public CoderQueue, public ::testing::WithParamInterface<ResultCase> {};

// Scripts the same value for Code and OnEndFrame and expects both to map alike.
TEST_P(StageResultMapping, CodeAndEndFrameMapTheResult) {
    const ResultCase& c = GetParam();
    char hex[16];
    snprintf(hex, sizeof(hex), "%x", c.stageResult);
    Build(std::string("[M:code=") + hex + ";eof=" + hex + "]");
    // The second Code call is made only when the check fails, to name the result. It gets the same
    // value because the script repeats its last entry.
    EXPECT_EQ(c.code, coder.Code(0, &packet, CODE_FLAG_NONE))
        << "stage result 0x" << hex << " gave " << eCoderResultToString(coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_EQ(c.code, coder.EndFrame()) << "end of frame, stage result 0x" << hex;
}

// 0x02, 0x08, 0x20 and 0x40 each map to a result of their own when they stand alone. 0x80 may be
// added to the first two only. The other rows, such as two outcomes at once (0x0A, 0x60) or 0x80
// with no outcome, are errors.
INSTANTIATE_TEST_SUITE_P(
    Bits, StageResultMapping,
    ::testing::Values(ResultCase{0x00, CR_ERROR}, ResultCase{0x02, CR_READY}, ResultCase{0x08, CR_MOREDATA},
                      ResultCase{0x20, CR_CORRUPTION}, ResultCase{0x40, CR_DROPPED}, ResultCase{0x82, CR_READY},
                      ResultCase{0x88, CR_MOREDATA}, ResultCase{0x60, CR_ERROR}, ResultCase{0x22, CR_ERROR},
                      ResultCase{0x42, CR_ERROR}, ResultCase{0xA0, CR_ERROR}, ResultCase{0xC0, CR_ERROR},
                      ResultCase{0x28, CR_ERROR}, ResultCase{0x01, CR_ERROR}, ResultCase{0x04, CR_ERROR},
                      ResultCase{0x0A, CR_ERROR}, ResultCase{0x10, CR_ERROR}, ResultCase{0x80, CR_ERROR},
                      ResultCase{0x86, CR_ERROR}, ResultCase{0x8A, CR_ERROR}, ResultCase{0xFF, CR_ERROR}));

TEST_F(CoderQueue, AgainCallsTheStageOnceMoreAfterForwarding) {
    Build("[M:code=84,82][M:code=08]");
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_EQ("S1.0 code in=0 n=1 f=0\n"
              "S2.0 code in=0 n=1 f=0\n"
              "S1.0 code in=0 n=1 f=0\n"
              "S2.0 code in=0 n=1 f=1\n",
              Calls());
}

TEST_F(CoderQueue, AStageThatKeepsAskingAgainIsStopped) {
    vltest::LogCapture log;
    // The single entry repeats, so the stage asks again for ever and only the item limit ends the
    // call. quiet keeps the log from growing by a line for each item.
    Build("[M:code=84;quiet]");
    EXPECT_EQ(CR_ERROR, coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_TRUE(log.Contains("CCoder::ProcessQueue : queue did not drain after 65536 items"));
    g_calls.clear();
    // EndFrame returns ready through the fallback result, as no eof is scripted.
    EXPECT_EQ(CR_READY, coder.EndFrame()) << "nothing of the runaway call is left queued";
}

TEST_F(CoderQueue, AnEndingResultDiscardsTheRestOfTheQueue) {
    // 0x88 forwards both outputs, which queues items for S2.0 and S2.1. Each goes to the front, so
    // S2.1 runs first, and its 0x20 ends the call while S2.0 is still waiting.
    Build("[M:out=2;code=88][M:code=20]");
    EXPECT_EQ(CR_CORRUPTION, coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_EQ("S1.0 code in=0 n=1 f=0\n"
              "S2.1 code in=0 n=1 f=0\n",
              Calls())
        << "the last output's item runs first and ends the call";
    g_calls.clear();
    EXPECT_EQ(CR_MOREDATA, coder.EndFrame());
    EXPECT_EQ("S1.0 eof in=0 n=1 f=1\n"
              "S2.0 eof in=0 n=1 f=1\n"
              "S2.1 eof in=0 n=1 f=1\n",
              Calls())
        << "the discarded code item of S2.0 never runs";
}

TEST_F(CoderQueue, ForwardingIsDepthFirst) {
    // Step 1 has two outputs, so steps 2 and 3 have two stages each. S2.1 puts its output in front
    // of the waiting S2.0, and S3.1 therefore runs before S2.0 does. The reset flag, 4, travels
    // with every item.
    Build("[M:out=2;code=88][M:code=88][M]");
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &packet, CODE_FLAG_RESET))
        << "a last step with two stages never makes the call ready";
    EXPECT_EQ("S1.0 code in=0 n=1 f=4\n"
              "S2.1 code in=0 n=1 f=4\n"
              "S3.1 code in=0 n=1 f=4\n"
              "S2.0 code in=0 n=1 f=4\n"
              "S3.0 code in=0 n=1 f=4\n",
              Calls());
    g_calls.clear();
    EXPECT_EQ(CR_MOREDATA, coder.EndFrame());
    EXPECT_EQ("S1.0 eof in=0 n=1 f=1\n"
              "S2.0 eof in=0 n=1 f=1\n"
              "S2.1 eof in=0 n=1 f=1\n"
              "S3.0 eof in=0 n=1 f=1\n"
              "S3.1 eof in=0 n=1 f=1\n",
              Calls())
        << "end-of-frame items go to the back: breadth-first";
}

// The next step sees flag 1 only if the stage before it set 0x02. With 0x80 the output reaches it
// first as a code call, then the end of frame follows. For "84,02" the stage is asked again in
// between, and its final 0x02 sets the flag. The overall result is ready each time because the
// last step's end of frame has no script and falls back to ready.
TEST_F(CoderQueue, EndOfFrameCarriesWhetherTheStageFinished) {
    struct Case {
        const char* eof;
        const char* calls;
        eCoderResult result;
    };
    const Case cases[] = {
        {"08", "S1.0 eof in=0 n=1 f=1\nS2.0 eof in=0 n=1 f=0\n", CR_READY},
        {"02", "S1.0 eof in=0 n=1 f=1\nS2.0 eof in=0 n=1 f=1\n", CR_READY},
        {"82", "S1.0 eof in=0 n=1 f=1\nS2.0 code in=0 n=1 f=1\nS2.0 eof in=0 n=1 f=1\n", CR_READY},
        {"88", "S1.0 eof in=0 n=1 f=1\nS2.0 code in=0 n=1 f=0\nS2.0 eof in=0 n=1 f=0\n", CR_READY},
        {"84,02", "S1.0 eof in=0 n=1 f=1\nS2.0 code in=0 n=1 f=0\nS1.0 eof in=0 n=1 f=1\nS2.0 eof in=0 n=1 f=1\n",
         CR_READY},
    };
    for (const Case& c : cases) {
        Build(std::string("[M:eof=") + c.eof + "][M:code=08]");
        EXPECT_EQ(c.result, coder.EndFrame()) << "eof=" << c.eof;
        EXPECT_EQ(c.calls, Calls()) << "eof=" << c.eof;
    }
}

TEST_F(CoderQueue, ReadyNeedsTheLastStepsOnlyStageToFinish) {
    Build("[M:code=82][M:code=08]");
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &packet, CODE_FLAG_NONE)) << "an earlier step's 0x82 is not ready";
    Build("[M:code=88][M:code=82]");
    EXPECT_EQ(CR_READY, coder.Code(0, &packet, CODE_FLAG_NONE));
}

TEST_F(CoderQueue, CombinationStageTakesEveryOutput) {
    // The three outputs go to one stage as three separate calls with n=1, told apart by the input
    // index. They arrive as 2, 1, 0 because each new item is put at the front of the queue.
    Build("[M:out=3;code=88][C:code=08]");
    CPipelineStep* step = coder.GetPipeline().GetStep(2);
    ASSERT_NE(nullptr, step);
    ASSERT_EQ(1, step->GetNumStages());
    EXPECT_EQ(3, step->GetStage(0)->m_stage->GetNumInputs());
    EXPECT_EQ(3, step->GetNumOutputs()) << "by default every input gives an output";
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_EQ("S1.0 code in=0 n=1 f=0\n"
              "S2.0 code in=2 n=1 f=0\n"
              "S2.0 code in=1 n=1 f=0\n"
              "S2.0 code in=0 n=1 f=0\n",
              Calls());
}

TEST_F(CoderQueue, SelectedOutputIsTheOnlyOneForwarded) {
    Build("[S:out=3;sel=1;code=88][M]");
    // Step 2 still gets a stage for each of the three outputs. The selection only limits
    // forwarding, so S2.0 and S2.2 see neither code nor end of frame.
    ASSERT_EQ(3, coder.GetPipeline().GetStepNumStages(2));
    coder.Code(0, &packet, CODE_FLAG_NONE);
    EXPECT_EQ("S1.0 code in=0 n=1 f=0\nS2.1 code in=0 n=1 f=0\n", Calls());
    g_calls.clear();
    coder.EndFrame();
    EXPECT_EQ("S1.0 eof in=0 n=1 f=1\nS2.1 eof in=0 n=1 f=1\n", Calls());
}

TEST_F(CoderQueue, FrameTypeFlagIsCarriedToVideoOutputs) {
    Build("[M:code=88][M:code=08]");
    // The output of the mock and, below it, that of the input stage. The mock never touches the
    // frame type, so a value found on its output was put there by the coder.
    CDataBuffer* out1 = coder.GetPipeline().GetStep(1)->m_outputs[0];
    CDataBuffer* out0 = coder.GetPipeline().GetStep(0)->m_outputs[0];
    packet.SetFrameType(true);
    coder.Code(0, &packet, CODE_FLAG_NONE);
    EXPECT_TRUE(static_cast<CVideoBuffer*>(out0)->GetFrameType());
    EXPECT_TRUE(static_cast<CVideoBuffer*>(out1)->GetFrameType());
    // The second pass shows that the flag is overwritten each time and not merely switched on.
    packet.SetFrameType(false);
    coder.Code(0, &packet, CODE_FLAG_NONE);
    EXPECT_FALSE(static_cast<CVideoBuffer*>(out1)->GetFrameType());
}

// SetShared starts at state 1, and each delivered frame moves it on: 1 to 2, then 2 to 0. The
// state's flag is added to both calls of a frame, so state 1 logs 2 and 3, and state 2 logs 4 and
// 5, the end-of-frame flag being 1. emit=4 provides the final delivery that makes a frame count.
TEST_F(CoderQueue, ShareStateAddsFlagsAndMovesOnDeliveredFrames) {
    RecordingSink sink;
    coder.SetOutputSink(&sink);
    coder.SetAdaptiveBandwidthParameters(1000000, 0, -1.0f); // no bandwidth items
    Build("[M:code=88;emit=4]");
    coder.SetShared();
    // Read after Build, so the checks below measure only the advance and don't depend on the
    // starting number.
    const uint16_t frame = coder.GetFrameNo();

    coder.Code(0, &packet, CODE_FLAG_NONE);
    coder.EndFrame();
    EXPECT_EQ("S1.0 code in=0 n=1 f=2\nS1.0 eof in=0 n=1 f=3\n", Calls()) << "state 1 adds CODE_FLAG_SHARED";
    EXPECT_EQ(2, coder.GetShareState());
    EXPECT_EQ(frame + 1, coder.GetFrameNo()) << "a delivered frame advances the frame number";

    g_calls.clear();
    coder.Code(0, &packet, CODE_FLAG_NONE);
    coder.EndFrame();
    EXPECT_EQ("S1.0 code in=0 n=1 f=4\nS1.0 eof in=0 n=1 f=5\n", Calls()) << "state 2 adds CODE_FLAG_RESET";
    EXPECT_EQ(0, coder.GetShareState());
    EXPECT_EQ(2, sink.finals);

    // No Code call means that the mock emits nothing. The number stays at the two frames delivered
    // above.
    g_calls.clear();
    coder.EndFrame();
    EXPECT_EQ(frame + 2, coder.GetFrameNo()) << "no delivery, no advance";
}

TEST_F(CoderQueue, FrameNumberSkipsZeroOnWrap) {
    RecordingSink sink;
    coder.SetOutputSink(&sink);
    coder.SetAdaptiveBandwidthParameters(1000000, 0, -1.0f);
    Build("[M:code=88;emit=4]");
    // 65535 is the largest 16-bit number, so the next one would wrap to 0; the counter has to land
    // on 1 instead.
    coder.SetFrameNo(65535);
    coder.Code(0, &packet, CODE_FLAG_NONE);
    coder.EndFrame();
    EXPECT_EQ(1, coder.GetFrameNo());
}

// UpdateBandwidthStatus only queues, and NO_CHANGE queues nothing, so one item with status 2 goes
// through the steps. The code item runs ahead of it although it was added later. The call still
// reports more data: bandwidth items have no say in the result.
TEST_F(CoderQueue, BandwidthItemsReachEveryStepButMakeNothingReady) {
    Build("[M:code=88][M:code=08]");
    coder.UpdateBandwidthStatus(CODER_BANDWIDTH_MUST_DECREASE);
    coder.UpdateBandwidthStatus(CODER_BANDWIDTH_NO_CHANGE);
    EXPECT_TRUE(g_calls.empty()) << "items wait for the next call";
    EXPECT_EQ(CR_MOREDATA, coder.Code(0, &packet, CODE_FLAG_NONE));
    EXPECT_EQ("S1.0 code in=0 n=1 f=0\n"
              "S2.0 code in=0 n=1 f=0\n"
              "S1.0 bw=2\n"
              "S2.0 bw=2\n",
              Calls());
}

TEST_F(CoderQueue, OutputEvaluatesLossesAndAsksForBandwidthChanges) {
    RecordingSink sink;
    coder.SetOutputSink(&sink);
    Build("[M:code=88]");
    coder.SetAdaptiveBandwidthParameters(0, 0, -1.0f);
    coder.CountLosses(1);
    // Two outputs are evaluated but only the first queues an item. The second finds no new loss,
    // and an increase period of 0 asks for no increase. EndFrame then runs the waiting item ahead
    // of its own end-of-frame item.
    coder.Output(coder.GetOutput(), true); // 1 loss in 1 output: decrease
    coder.Output(coder.GetOutput(), true); // no loss, but no increase period
    coder.EndFrame();
    EXPECT_EQ("S1.0 bw=2\nS1.0 eof in=0 n=1 f=1\n", Calls());
}

TEST_F(CoderQueue, OutputAsksForMoreBandwidthAfterTheIncreasePeriod) {
    RecordingSink sink;
    coder.SetOutputSink(&sink);
    Build("[M:code=88]");
    coder.SetAdaptiveBandwidthParameters(0, 1, -1.0f);
    // Real time has to pass here, as this test leaves the coder on its own clock. The 5 ms wait
    // outlasts the increase period of 1 set above.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Not final, yet still evaluated: the increase is queued as bw=1, while the sink's count and
    // the frame number stay put.
    coder.Output(coder.GetOutput(), false); // no losses, increase period passed
    coder.EndFrame();
    EXPECT_EQ("S1.0 bw=1\nS1.0 eof in=0 n=1 f=1\n", Calls());
    EXPECT_EQ(0, sink.finals);
    EXPECT_EQ(1, coder.GetFrameNo()) << "no final output, no new frame number";
}

// The text lists the steps from last to first, and neighbouring stages of a step with equal text
// are grouped with a count. [B]|[B]|[C] gives {2,[B],1,[C]}, followed by [Z:1] from the step
// before. Empty texts are dropped before grouping, so [B]||[B] shrinks to a plain [B]. Equal texts
// with another between them stay apart, and steps without text add nothing.
TEST_F(CoderQueue, ReverseInstructionGroupsRunsOfEqualTexts) {
    struct Case {
        const char* steps;
        const char* expected;
    };
    const Case cases[] = {
        {"[M:rev=[Z:1]]", "[Z:1]"},
        {"[M:out=3;rev=[Z:1]][M:rev=[B]|[B]|[C]]", "{2,[B],1,[C]}[Z:1]"},
        {"[M:out=3][M:rev=[B]||[B]]", "[B]"},
        {"[M:out=3][M:rev=[B]|[C]|[B]]", "{1,[B],1,[C],1,[B]}"},
        {"[M:out=2][M]", ""},
    };
    for (const Case& c : cases) {
        Build(c.steps);
        EXPECT_EQ(c.expected, coder.CreateReverseInstruction()) << c.steps;
    }
}

TEST_F(CoderQueue, CodeRefusesAStageStepZeroDoesNotHave) {
    vltest::LogCapture log;
    Build("[M]");
    // The first argument picks a stage of step 0, which here has only stage 0. The call is refused
    // before any stage runs, as the empty log shows.
    EXPECT_EQ(CR_ERROR, coder.Code(3, &packet, CODE_FLAG_NONE));
    EXPECT_TRUE(log.Contains("CCoder::Code : no input stage 3 (step 0 has 1)"));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CoderQueue, StatisticsCountOnlyFramesWithInput) {
    Build("[M:code=88;emit=4000]");
    CVideoBuffer big;
    CVideoBufferInfo coded;
    ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
    ASSERT_TRUE(big.Create(&coded, 1000));
    big.SetDataSize(1000);

    // Code hasn't run, so there is neither input nor emitted output to count. The end of frame
    // itself still succeeds.
    EXPECT_EQ(CR_READY, coder.EndFrame());
    EXPECT_EQ(0u, coder.GetFramesCounted()) << "a frame without input is not counted";
    EXPECT_EQ(0u, coder.GetTotalBytesIn());

    coder.Code(0, &big, CODE_FLAG_NONE);
    coder.EndFrame();
    EXPECT_EQ(1u, coder.GetFramesCounted());
    EXPECT_EQ(1000u, coder.GetTotalBytesIn());
    EXPECT_EQ(4000u, coder.GetTotalBytesOut());
    EXPECT_EQ(1000u, coder.GetMaxBytesIn());
    EXPECT_EQ(4000u, coder.GetMaxBytesOut());
    // Totals and maxima stay, while the per-frame counters start again at each end of frame.
    EXPECT_EQ(0u, coder.GetFrameBytesIn()) << "frame counters restart";

    std::list<std::string> lines;
    coder.GetStatisticsText(&lines);
    std::vector<std::string> text(lines.begin(), lines.end());
    // The ratio is input over output, 1000 / 4000 = 25 %. The average output is in units of 1024
    // bytes, 4000 / 1024 = 3.91. With one frame there is no rate yet, so Fps is 0.0 and the Mbps
    // line is left out.
    const std::vector<std::string> expected = {
        "Coder statistics",
        "",
        "Input bytes: 1000, Output bytes: 4000",
        "Ratio: 25.00 %",
        "Fps: 0.0, avg. code time 0.000 ms, max. code time 0.000 ms",
        "Input:  Avg B/f: 1000.0, Max frame bytes: 1000",
        "Output: Avg KB/f:   3.91, Max frame bytes: 4000",
        "",
    };
    EXPECT_EQ(expected, text);

    coder.ClearStats();
    EXPECT_EQ(0u, coder.GetFramesCounted());
    EXPECT_EQ(0u, coder.GetTotalBytesOut());
}

TEST_F(CoderQueue, StatisticsTextWithAFrameRate) {
    // The manual clock moves only when told to, which makes the rate exact and keeps the code
    // times at 0.000 ms.
    vltest::ManualTimeProvider clock(5000);
    coder.UseClock(&clock);
    Build("[M:code=88;emit=2000]");
    CVideoBuffer input;
    CVideoBufferInfo coded;
    ASSERT_TRUE(coded.ConvertFromString("8,8,1,3"));
    ASSERT_TRUE(input.Create(&coded, 1000));
    for (int frame = 0; frame < 150; ++frame) // 50 frames a second for 3 s
    {
        // Set again for every frame, so each one starts with a full 1000 bytes whatever the
        // previous call left in the buffer.
        input.SetDataSize(1000);
        coder.Code(0, &input, CODE_FLAG_NONE);
        coder.EndFrame();
        // Time passes between frames and never inside a call; 20 ms a frame makes 50 frames a
        // second.
        clock.Advance(20);
    }
    std::list<std::string> lines;
    coder.GetStatisticsText(&lines);
    const std::vector<std::string> text(lines.begin(), lines.end());
    // Mbps counts 1048576 bits: 1000 bytes * 8 * 50 frames is 400000 bits a second, or 0.381. The
    // value in brackets is the same frame size at 60 frames, 480000 bits or 0.458. Output is twice
    // the input, hence 0.763 and 0.916.
    const std::vector<std::string> expected = {
        "Coder statistics",
        "",
        "Input bytes: 150000, Output bytes: 300000",
        "Ratio: 50.00 %",
        "Fps: 50.0, avg. code time 0.000 ms, max. code time 0.000 ms",
        "Input Mbps: 0.381 (0.458 @60Hz), Output Mbps: 0.763 (0.916 @60Hz)",
        "Input:  Avg B/f: 1000.0, Max frame bytes: 1000",
        "Output: Avg KB/f:   1.95, Max frame bytes: 2000",
        "",
    };
    EXPECT_EQ(expected, text);
}
} // namespace
