// The steps of a coder and the stage slots inside them. A step's outputs are
// the buffers between it and the next step; each slot names, per output, the
// stage input of the next step it feeds.
#pragma once

#include <cstdint>
#include <vector>

#include "coder/CoderStage.h"
#include "coder/DataBuffer.h"

class CCoder;
class CCoderStagePipeline;

// (step, stage, input or output index); (-1, -1, -1) names nothing.
struct tStageIOident {
    int32_t step = -1;
    int32_t stage = -1;
    int32_t index = -1;

    bool IsSet() const { return step >= 0; }
};

// One stage slot of a step. Destroying it deletes its stage.
class CPipelineStage {
public:
    CPipelineStage(int32_t index, int32_t firstInput, int32_t numInputs);
    ~CPipelineStage();
    CPipelineStage(const CPipelineStage&) = delete;
    CPipelineStage& operator=(const CPipelineStage&) = delete;

    int32_t m_index;
    CCoderStage* m_stage = nullptr; // owned
    int32_t m_firstInput; // previous step's output that is input 0
    int32_t m_numInputs;
    int32_t m_firstOutput = 0; // index of output 0 among the step's outputs
    int32_t m_numOutputs = 0;
    std::vector<tStageIOident> m_destinations; // one per output
};

class CPipelineStep {
public:
    explicit CPipelineStep(int32_t index);
    // Deletes the output buffers and the stage slots, last first.
    virtual ~CPipelineStep();
    CPipelineStep(const CPipelineStep&) = delete;
    CPipelineStep& operator=(const CPipelineStep&) = delete;

    // The owning coder's values (0 without one).
    virtual uint16_t GetFrameNo();
    virtual uint16_t GetFrameTimestamp();
    virtual int32_t GetStreamNo();
    // Forwards to the owning coder's Output; null without a coder.
    virtual CDataBuffer* Output(CDataBuffer* buffer, bool final);

    int GetNumStages() const { return static_cast<int>(m_stages.size()); }
    CPipelineStage* GetStage(int index) const;
    // Sum of the output counts of its stage slots.
    int GetNumOutputs() const;
    void SetOwningPipeline(CCoderStagePipeline* pipeline) { m_pipeline = pipeline; }
    int32_t GetIndex() const { return m_index; }

    int32_t m_index;
    std::vector<CPipelineStage*> m_stages; // owned
    std::vector<CDataBuffer*> m_outputs; // owned, in output-index order
    CCoderStagePipeline* m_pipeline = nullptr;
};

class CCoderStagePipeline {
public:
    CCoderStagePipeline() = default;
    ~CCoderStagePipeline();
    CCoderStagePipeline(const CCoderStagePipeline&) = delete;
    CCoderStagePipeline& operator=(const CCoderStagePipeline&) = delete;

    void SetOwningCoder(CCoder* coder) { m_coder = coder; }
    int GetNumSteps() const { return static_cast<int>(m_steps.size()); }
    CPipelineStep* GetStep(int step) const;
    // Takes ownership.
    void AppendStep(CPipelineStep* step);
    // -1 for a step index out of range.
    int GetStepNumStages(int step) const;
    int GetStepNumOutputs(int step) const;
    // Null when either index is out of range.
    CPipelineStage* GetStage(int step, int stage) const;
    uint16_t GetFrameNo();
    uint16_t GetFrameTimestamp();
    int32_t GetStreamNo();
    CDataBuffer* Output(CDataBuffer* buffer, bool final);
    // Duplicates (owned by the caller) of the formats of outputs
    // first .. first+count-1 of a step, and where each comes from.
    bool GetOutputFormat(int step, int first, int count, std::vector<CDataBufferInfo*>* formats,
                         std::vector<tStageIOident>* sources);
    // Deletes all steps, last first.
    void CleanUp();

private:
    std::vector<CPipelineStep*> m_steps; // owned
    CCoder* m_coder = nullptr;
};
