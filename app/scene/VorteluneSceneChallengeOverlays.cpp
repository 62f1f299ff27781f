// The scene's challenge overlays behind the session states' hooks: the
// intro and outro of its ChallengeAnimation and the per-frame update of
// its two HUDs. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"

namespace {

// The animations call `finished` from inside their own action chain; what
// it starts (the animation's clean-up, the session's teardown) takes those
// very actions and nodes away, so it runs as the next kite-thread task
// instead.
std::function<void()> AfterTheAction(std::function<void()> finished) {
    return [finished] { VorteluneScene::PerformFunctionInKiteThread(finished); };
}

} // namespace

void VorteluneScene::plugChallengeOverlays() {
    challengeOverlays.intro = [this](std::function<void()> resume, std::function<void()> finished) {
        return challengeAnimation.CreateIntroAnim(overlayHost, std::move(resume), AfterTheAction(std::move(finished)));
    };
    challengeOverlays.outro = [this](std::function<void()> finished) {
        return challengeAnimation.CreateOutroAnim(overlayHost, AfterTheAction(std::move(finished)));
    };
    challengeOverlays.cleanup = [this] { challengeAnimation.Cleanup(overlayHost); };
    challengeOverlays.redrawHUDs = [this] {
        challengeHUD.ForceRedraw();
        tournamentHUD.ForceRedraw();
    };
    // Under the read scope of nativeLock (UpdateHUD), which keeps the
    // session's data display alive; a HUD that was not set up for this
    // session's style draws nothing.
    challengeOverlays.updateHUDs = [this] {
        if (nativeSession != nullptr)
            challengeHUD.Update(nativeSession->GetDataDisplay());
        tournamentHUD.Update();
    };
}
