// Base of every stage of a coder step. A stage holds its input and output
// formats, answers the coder's capability questions and is driven by the
// coder's work queue on the engine thread.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "coder/CoderTypes.h"
#include "coder/DataBuffer.h"
#include "coder/DataBufferInfo.h"

class CPipelineStep;

class CCoderStage {
public:
    CCoderStage() = default;
    CCoderStage(const CCoderStage&) = delete;
    CCoderStage& operator=(const CCoderStage&) = delete;

    // Deletes every input and output format record.
    virtual ~CCoderStage();

    // A new, empty buffer of the kind this stage writes, owned by the caller.
    virtual CDataBuffer* CreateOutputBuffer() = 0;
    virtual bool ParseParameters(const char* params);
    // The method-string text the other end needs for the inverse stage.
    virtual std::string CreateReverseInstruction();
    // Records count inputs and as many outputs, each output taking a copy of
    // the input format of the same number. The records stay the caller's.
    virtual bool SetInputFormat(int count, const CDataBufferInfo** formats);
    // Stores the number of outputs; with formats, fills formats[0..count-1]
    // with duplicates owned by the caller (null where a stage has none).
    virtual void GetOutputFormat(int* count, CDataBufferInfo** formats);
    // input: the input that triggered the call, counted from the stage's
    // first; inputCount: inputs covered (1 here); inputs/outputs: the stage's
    // first input and output buffers (inputs null at step 0's end of frame).
    // Returns a stage result (eStageResultBits).
    virtual int Code(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs) = 0;
    virtual int OnEndFrame(int input, int inputCount, eCodeFlags flags, CDataBuffer** inputs, CDataBuffer** outputs);
    // Reserved; nothing calls them.
    virtual int ReservedOperation1();
    virtual int ReservedOperation2();
    // status: CODER_BANDWIDTH_MAY_INCREASE or CODER_BANDWIDTH_MUST_DECREASE.
    virtual void OnBandwidthStatus(int32_t status);
    virtual bool SupportsAdaptiveBandwidth();
    virtual bool SupportsCombinedPackets();
    virtual bool SupportsTruncatedFrames();
    // Appends the stage's own statistics lines; false when it has none.
    virtual bool GetStageStatistics(std::list<std::string>* lines);

    void SetOwningStep(CPipelineStep* step) { m_owningStep = step; }
    CPipelineStep* GetOwningStep() const { return m_owningStep; }
    void SetStageIndex(int32_t index) { m_stageIndex = index; }
    int32_t GetStageIndex() const { return m_stageIndex; }
    void SetFlags(int64_t flags) { m_flags = flags; }
    int64_t GetFlags() const { return m_flags; }
    int32_t GetSelectedOutput() const { return m_selectedOutput; }
    int32_t GetNumInputs() const { return m_numInputs; }
    int32_t GetNumOutputs() const { return m_numOutputs; }

protected:
    // Deletes the records of both vectors and zeroes both counts.
    void ClearFormats();

    int32_t m_stageIndex = 0;
    CPipelineStep* m_owningStep = nullptr;
    int32_t m_numInputs = 0;
    std::vector<CDataBufferInfo*> m_inputFormats; // owned
    int32_t m_numOutputs = 0;
    std::vector<CDataBufferInfo*> m_outputFormats; // owned
    // The output forwarded when the stage's flags carry STAGE_FLAG_SELECTED_OUTPUT.
    int32_t m_selectedOutput = 0;
    int64_t m_flags = 0;
};
