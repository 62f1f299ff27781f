// Creators of the decode stages that are not in this build yet. A stage's
// own source file defines its creator; its header's presence switches the
// stand-in here off. Until then a method string naming it fails to set up.
#include "coder/StageFactory.h"

#include "log/QVLog.h"

namespace {
[[maybe_unused]] CCoderStage* StageNotAvailable(const char* name) {
    QVLogLine(ERROR, "Coder stage %s is not available in this build", name);
    return nullptr;
}
} // namespace

#if !__has_include("coder/CoderStageDecZlib.h")
CCoderStage* CreateStageDecZlib(eCoderClasses, const char*) { return StageNotAvailable("ZD"); }
#endif

#if !__has_include("coder/CoderStageDecDiff.h")
CCoderStage* CreateStageDecDiff(eCoderClasses, const char*) { return StageNotAvailable("DRD"); }
#endif

#if !__has_include("coder/CoderStageDecH264.h")
CCoderStage* CreateStageDecH264(eCoderClasses, const char*) { return StageNotAvailable("HD"); }
#endif

#if !__has_include("coder/CoderStageDecLZ4.h")
CCoderStage* CreateStageDecLZ4(eCoderClasses, const char*) { return StageNotAvailable("LZD"); }
#endif

#if !__has_include("coder/CoderStageDecZstandard.h")
CCoderStage* CreateStageDecZstandard(eCoderClasses, const char*) { return StageNotAvailable("ZSD"); }
#endif

#if !__has_include("coder/CoderStageDecTemporalXOR.h")
CCoderStage* CreateStageDecTemporalXOR(eCoderClasses, const char*) { return StageNotAvailable("TXD"); }
#endif

#if !__has_include("coder/CoderStageDecMoveToFront.h")
CCoderStage* CreateStageDecMoveToFront(eCoderClasses, const char*) { return StageNotAvailable("MFD"); }
#endif

#if !__has_include("coder/CoderStageAudioDecCelt.h")
CCoderStage* CreateStageAudioDecCelt(eCoderClasses, const char*) { return StageNotAvailable("ACD"); }
#endif
