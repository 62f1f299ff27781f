// A coder: a pipeline of stages built from a method string such as
// "[I:[1280,720,1,3]][ZD:3]", fed buffer by buffer and frame by frame.
// Used by one thread at a time (the engine thread); only the work queue is
// locked. CCoder is abstract: CDecoder supplies the stage table.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "coder/CodeQueue.h"
#include "coder/CoderPipeline.h"
#include "coder/CoderStage.h"
#include "coder/CoderTypes.h"
#include "coder/DataBuffer.h"
#include "osa/FPSStats.h"
#include "osa/OSAClock.h"
#include "osa/OSAPerformanceTimer.h"
#include "osa/RollingWindow.h"
#include "osa/StatsValue.h"

// One row of a coder's stage table.
struct tCoderStageInfo {
    uint32_t classId;
    const char* name; // case-sensitive method name
    int64_t flags; // STAGE_FLAG_*; handed to the stage and kept there
};

class CCoder;

// Receives every buffer a stage hands to CCoder::Output; no holder in the
// client sets one.
class CICoderOutputSink {
public:
    virtual ~CICoderOutputSink() = default;
    virtual CDataBuffer* OnCoderOutput(CCoder* coder, CDataBuffer* buffer, bool final) = 0;
};

class CCoder {
public:
    // Longest method string kept for Resetup.
    static constexpr size_t kMaxMethodString = 255;
    // Bound on the items one Code or EndFrame call may run, so that a stage
    // that keeps asking to be called again cannot hang the engine thread.
    static constexpr uint32_t kMaxQueueItemsPerCall = 1u << 16;
    // Bounds on what a method string from the server may make us allocate:
    // real pipelines have a handful of steps and a few frames of buffers.
    static constexpr int kMaxSteps = 32;
    static constexpr size_t kMaxPipelineBufferBytes = size_t(256) << 20;

    CCoder();
    virtual ~CCoder();
    CCoder(const CCoder&) = delete;
    CCoder& operator=(const CCoder&) = delete;

    virtual void GetStatisticsText(std::list<std::string>* lines);
    virtual CCoderStage* CreateStage(eCoderClasses cls, unsigned long classId, const char* params, long flags) = 0;
    virtual const tCoderStageInfo* getCoderStage(unsigned index) = 0;
    virtual unsigned getNumCoderStages() = 0;

    // Builds the pipeline; false (with a logged reason and no steps) for a
    // malformed method string or a stage that cannot be set up.
    bool Setup(const char* method);
    bool Resetup();
    eCoderResult Code(int stage, CDataBuffer* input, eCodeFlags flags);
    eCoderResult EndFrame();
    // First output buffer of the last step (owned by the coder), or null.
    CDataBuffer* GetOutput();
    CDataBuffer* Output(CDataBuffer* buffer, bool final);
    void UpdateBandwidthStatus(eCoderBandwidthStatus status);
    // Negative values stand for the defaults 1000, 1000 and 0.05.
    void SetAdaptiveBandwidthParameters(long measurePeriod, long minIncreasePeriod, float lossThreshold);
    bool SupportsAdaptiveBandwidth();
    bool SupportsCombinedPackets();
    bool SupportsTruncatedFrames();
    void ClearStats();
    double GetAverageCodeTimeMS();
    double GetMaxCodeTimeMS();
    std::string CreateReverseInstruction();
    const tCoderStageInfo* FindCodingStageByName(const char* name);
    // Reads one bracketed text ("(", "<", "[" or "{" and its partner,
    // nesting only the same pair) at cursor; on success content is the text
    // inside and cursor moves past the closing partner.
    static bool ParseDelimited(const char*& cursor, std::string& content);
    void CleanUp();

    // Owner-set values.
    void SetCoderClass(eCoderClasses cls) { m_coderClass = cls; }
    eCoderClasses GetCoderClass() const { return m_coderClass; }
    void SetStreamNo(int32_t stream) { m_streamNo = stream; }
    int32_t GetStreamNo() const { return m_streamNo; }
    void SetFrameNo(uint16_t frame) { m_frameNo = frame; }
    uint16_t GetFrameNo() const { return m_frameNo; }
    void SetFrameTimestamp(uint16_t timestamp) { m_frameTimestamp = timestamp; }
    uint16_t GetFrameTimestamp() const { return m_frameTimestamp; }
    void SetFrameTimes(uint32_t first, uint32_t second) {
        m_frameTime1 = first;
        m_frameTime2 = second;
    }
    uint32_t GetFrameTime1() const { return m_frameTime1; }
    uint32_t GetFrameTime2() const { return m_frameTime2; }
    // The engine re-uses the coder for a further consumer.
    void SetShared() { m_shareState = 1; }
    int GetShareState() const { return m_shareState; }
    void SetOutputSink(CICoderOutputSink* sink) { m_outputSink = sink; }
    const std::string& GetMethodString() const { return m_method; }

    CCoderStagePipeline& GetPipeline() { return m_pipeline; }
    int GetNumSteps() const { return m_pipeline.GetNumSteps(); }

    // Statistics, read by the diagnostics.
    uint64_t GetFramesCounted() const { return m_frames; }
    uint64_t GetFrameBytesIn() const { return m_frameBytesIn; }
    uint64_t GetFrameBytesOut() const { return m_frameBytesOut; }
    uint64_t GetTotalBytesIn() const { return m_totalBytesIn; }
    uint64_t GetTotalBytesOut() const { return m_totalBytesOut; }
    uint64_t GetMaxBytesIn() const { return m_maxBytesIn; }
    uint64_t GetMaxBytesOut() const { return m_maxBytesOut; }
    const RollingWindow<uint64_t, 200>& GetInputWindow() const { return m_inputWindow; }
    const RollingWindow<uint64_t, 200>& GetOutputWindow() const { return m_outputWindow; }
    const FPSStats& GetFPSStats() const { return m_fpsStats; }

protected:
    bool SetupOneStep(int stepIndex, const tCoderStageInfo* row, const char* params);
    bool SetupOneStage(CPipelineStep* step, int index, int firstInput, int inputCount, int* outputCounter,
                       const tCoderStageInfo* row, const char* params);
    eCoderResult ProcessQueue(CDataBuffer* input);
    // End-of-frame bookkeeping shared with coders that count frames
    // themselves: frame number, share state, totals, windows, frame rate.
    void FinishFrameStatistics();

    std::string m_method; // at most kMaxMethodString characters
    CICoderOutputSink* m_outputSink = nullptr;

    uint64_t m_frames = 0;
    uint64_t m_frameBytesIn = 0; // current frame
    uint64_t m_frameBytesOut = 0; // current frame
    uint64_t m_totalBytesIn = 0;
    uint64_t m_totalBytesOut = 0;
    uint64_t m_maxBytesIn = 0; // largest frame
    uint64_t m_maxBytesOut = 0;
    CPerformanceTimer m_codeTimer;
    RollingWindow<uint64_t, 200> m_inputWindow; // bytes in per frame
    RollingWindow<uint64_t, 200> m_outputWindow; // bytes out per frame
    FPSStats m_fpsStats;

    uint16_t m_frameNo = 1; // never 0
    uint16_t m_frameTimestamp = 0;
    uint32_t m_frameTime1 = 0;
    uint32_t m_frameTime2 = 0;
    eCoderClasses m_coderClass = CODER_CLASS_NONE;
    uint8_t m_outputDelivered = 0; // a final output reached the sink this frame

    uint64_t m_outputsCounted = 0; // since the last bandwidth evaluation
    uint64_t m_lossesCounted = 0;
    uint32_t m_lastBandwidthEvaluation; // millisecond clock
    uint32_t m_lastBandwidthIncrease;
    long m_measurePeriod = 1000; // ms
    long m_minIncreasePeriod = 1000; // ms
    float m_lossThreshold = 0.05f;

    int32_t m_streamNo = 0;
    int m_shareState = 0; // 0, 1 after re-use, 2 for the frame after

    CCoderStagePipeline m_pipeline;
    CCodeQueue m_queue;
    size_t m_pipelineBufferBytes = 0; // allocated by the current Setup
};
