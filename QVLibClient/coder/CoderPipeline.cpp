/*
 * Owns the chain from pipeline to steps to stage slots to stages, and answers lookups by step and
 * slot number. Ownership runs downward, so emptying the pipeline frees everything below it.
 * Requests for frame data or an output buffer travel the other way, from step to pipeline to
 * coder, through plain back pointers that are not owned. Each upward hop tests its pointer, so a
 * step that has not been appended still answers with 0 or null.
 */
#include "coder/CoderPipeline.h"

#include "coder/Coder.h"

CPipelineStage::CPipelineStage(int32_t index, int32_t firstInput, int32_t numInputs)
    : m_index(index), m_firstInput(firstInput), m_numInputs(numInputs) {}

CPipelineStage::~CPipelineStage() { delete m_stage; }

CPipelineStep::CPipelineStep(int32_t index) : m_index(index) {}

CPipelineStep::~CPipelineStep() {
    // Each buffer is deleted while its pointer is still the last entry, then removed, so the loop
    // ends with an empty vector.
    while (!m_outputs.empty()) {
        delete m_outputs.back();
        m_outputs.pop_back();
    }
    while (!m_stages.empty()) {
        delete m_stages.back();
        m_stages.pop_back();
    }
}

uint16_t CPipelineStep::GetFrameNo() { return m_pipeline != nullptr ? m_pipeline->GetFrameNo() : 0; }

uint16_t CPipelineStep::GetFrameTimestamp() { return m_pipeline != nullptr ? m_pipeline->GetFrameTimestamp() : 0; }

int32_t CPipelineStep::GetStreamNo() { return m_pipeline != nullptr ? m_pipeline->GetStreamNo() : 0; }

CDataBuffer* CPipelineStep::Output(CDataBuffer* buffer, bool final) {
    return m_pipeline != nullptr ? m_pipeline->Output(buffer, final) : nullptr;
}

CPipelineStage* CPipelineStep::GetStage(int index) const {
    // The sign test comes first because a negative index cast to size_t would become a huge value.
    if (index < 0 || static_cast<size_t>(index) >= m_stages.size())
        return nullptr;
    return m_stages[static_cast<size_t>(index)];
}

int CPipelineStep::GetNumOutputs() const {
    int total = 0;
    // Counts come from the slots, not from m_outputs, so the total does not depend on whether
    // buffers have been created.
    for (const CPipelineStage* slot : m_stages)
        total += slot->m_numOutputs;
    return total;
}

CCoderStagePipeline::~CCoderStagePipeline() { CleanUp(); }

CPipelineStep* CCoderStagePipeline::GetStep(int step) const {
    if (step < 0 || static_cast<size_t>(step) >= m_steps.size())
        return nullptr;
    return m_steps[static_cast<size_t>(step)];
}

void CCoderStagePipeline::AppendStep(CPipelineStep* step) {
    // The step is dereferenced at once, so it must not be null. Its place in the vector becomes
    // the number GetStep looks up; m_index is not touched.
    step->SetOwningPipeline(this);
    m_steps.push_back(step);
}

int CCoderStagePipeline::GetStepNumStages(int step) const {
    const CPipelineStep* s = GetStep(step);
    // A result of 0 means the step exists but has no slots, which callers can tell apart from -1.
    return s != nullptr ? s->GetNumStages() : -1;
}

int CCoderStagePipeline::GetStepNumOutputs(int step) const {
    const CPipelineStep* s = GetStep(step);
    return s != nullptr ? s->GetNumOutputs() : -1;
}

CPipelineStage* CCoderStagePipeline::GetStage(int step, int stage) const {
    const CPipelineStep* s = GetStep(step);
    return s != nullptr ? s->GetStage(stage) : nullptr;
}

uint16_t CCoderStagePipeline::GetFrameNo() { return m_coder != nullptr ? m_coder->GetFrameNo() : 0; }

uint16_t CCoderStagePipeline::GetFrameTimestamp() { return m_coder != nullptr ? m_coder->GetFrameTimestamp() : 0; }

int32_t CCoderStagePipeline::GetStreamNo() { return m_coder != nullptr ? m_coder->GetStreamNo() : 0; }

CDataBuffer* CCoderStagePipeline::Output(CDataBuffer* buffer, bool final) {
    return m_coder != nullptr ? m_coder->Output(buffer, final) : nullptr;
}

// Walks the slots in order, with wanted as the next output number to take. With two slots of two
// outputs each, first 1 and count 2, slot 0 gives its output 1, wanted becomes 2, and slot 1 gives
// its output 0. A count of 0 on an existing step succeeds and adds nothing.
bool CCoderStagePipeline::GetOutputFormat(int step, int first, int count, std::vector<CDataBufferInfo*>* formats,
                                          std::vector<tStageIOident>* sources) {
    const CPipelineStep* s = GetStep(step);
    if (s == nullptr || formats == nullptr || sources == nullptr || first < 0 || count < 0)
        return false;
    int wanted = first;
    int gathered = 0;
    bool ok = true;
    for (int i = 0; i < s->GetNumStages() && gathered < count && ok; ++i) {
        const CPipelineStage* slot = s->GetStage(i);
        // A slot without a stage fails the call even if its outputs lie before the requested
        // range.
        if (slot == nullptr || slot->m_stage == nullptr) {
            ok = false;
            break;
        }
        // Slots must be stored in ascending output order, since a slot passed over here is not
        // visited again.
        if (wanted < slot->m_firstOutput || wanted >= slot->m_firstOutput + slot->m_numOutputs)
            continue;
        int stageCount = 0;
        // The first call asks only for the count, which sizes the array that the second call
        // fills.
        slot->m_stage->GetOutputFormat(&stageCount, nullptr);
        if (stageCount <= 0) {
            ok = false;
            break;
        }
        std::vector<CDataBufferInfo*> all(static_cast<size_t>(stageCount), nullptr);
        slot->m_stage->GetOutputFormat(&stageCount, all.data());
        for (int k = 0; k < stageCount; ++k) {
            int output = slot->m_firstOutput + k;
            if (output >= wanted && gathered < count && ok) {
                if (all[static_cast<size_t>(k)] == nullptr) {
                    ok = false;
                    continue;
                }
                formats->push_back(all[static_cast<size_t>(k)]);
                // Clearing the entry hands the duplicate to the caller; the delete below then
                // frees only records that were not taken.
                all[static_cast<size_t>(k)] = nullptr;
                tStageIOident source;
                source.step = step;
                source.stage = slot->m_index;
                source.index = k;
                sources->push_back(source);
                ++gathered;
                ++wanted;
            }
            delete all[static_cast<size_t>(k)];
        }
    }
    if (ok && gathered == count)
        return true;
    // Failure empties both vectors completely, including entries present before the call, so
    // callers should pass them in empty.
    for (CDataBufferInfo* info : *formats)
        delete info;
    formats->clear();
    sources->clear();
    return false;
}

void CCoderStagePipeline::CleanUp() {
    while (!m_steps.empty()) {
        delete m_steps.back();
        m_steps.pop_back();
    }
}
