// The decoder: a coder whose stage table holds the decode stages. Same
// thread rule as CCoder; the stages it creates belong to its pipeline.
#pragma once

#include "coder/Coder.h"

class CDecoder : public CCoder {
public:
    static constexpr unsigned kNumStages = 11;

    CDecoder() = default;

    // Logs the request, creates the stage of that class id and stores the
    // flags in it; null (logged CRITICAL) for an unknown id.
    CCoderStage* CreateStage(eCoderClasses cls, unsigned long classId, const char* params, long flags) override;
    const tCoderStageInfo* getCoderStage(unsigned index) override;
    unsigned getNumCoderStages() override { return kNumStages; }
};
