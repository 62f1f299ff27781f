/*
 * Plays the challenge's countdown and its closing text, each as one action sequence on a target
 * node that carries the label. Both Create methods go the same way: ResetTarget readies the nodes
 * and stops an earlier run, ResetAnimText sets the text and its height, then the sequence is
 * built, started and its length returned in ms. The countdown's texts wait in m_steps, where
 * callbacks inside the sequence fetch them. Some of those callbacks hold this object's pointer, so
 * the actions have to be stopped before it goes away.
 */
#include "app/overlays/ChallengeAnimation.h"

#include "app/overlays/OverlayLayerHost.h"
#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionEase.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionInterval.h"
#include "kite/2d/ActionMove.h"
#include "kite/2d/ActionRepeat.h"
#include "kite/2d/ActionScale.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSpawn.h"
#include "kite/2d/ActionTint.h"
#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "log/QVLog.h"

#include <cmath>

using namespace kite2d;

// Relative to m_base, which sits at the middle of the screen, so zero is the centre.
Vec2 ChallengeAnimation::sm_positionScreenCenter(0, 0);

namespace {

const char kFont[] = "fonts/Quantify.ttf";
const char kGreyoutImage[] = "challenge/greyoutsquare.png";
constexpr float kFontSize = 96;
constexpr float kPixelHeightShare = 0.4f;
const Color3B kTints[3] = {Color3B(133, 32, 149), Color3B(255, 70, 95), Color3B(236, 59, 154)};

template <class T> void ReleaseNode(T*& node) {
    if (node) {
        node->release();
        node = nullptr;
    }
}

// One round of the three tints takes 0.5 s, so 5 rounds last 2.5 s and 15 last 7.5 s.
FiniteTimeAction* TintPulse(unsigned times) {
    const float step = 1.0f / 6.0f;
    return Repeat::create(Sequence::create(TintTo::create(step, kTints[0]), TintTo::create(step, kTints[1]),
                                           TintTo::create(step, kTints[2]), nullptr),
                          times);
}

// Seconds as whole ms. Rounded, not cut: the float sum of the 1/6 s tint
// steps falls a hair either side of the intended length.
int Milliseconds(float seconds) { return static_cast<int>(std::lround(seconds * 1000.0f)); }

} // namespace

ChallengeAnimation::~ChallengeAnimation() {
    // Comes first because the countdown's callbacks use this object.
    if (m_target)
        m_target->stopAllActions();
    for (Node* node : std::initializer_list<Node*>{m_base, m_greyout})
        if (node && node->getParent())
            node->removeFromParentAndCleanup(true);
    ReleaseNode(m_label);
    ReleaseNode(m_target);
    ReleaseNode(m_base);
    ReleaseNode(m_greyout);
}

Size ChallengeAnimation::UISize() { return GetNativeUISize(); }

// Creates the nodes on the first call and keeps them until Cleanup; later calls only stop the
// running actions. If a node cannot be made, m_target stays null and ResetAnimText then returns
// false, so the callers need no check of their own.
void ChallengeAnimation::ResetTarget(OverlayLayerHost& scene, const Size& size) {
    if (m_base == nullptr) {
        m_base = Node::create("AnimBase");
        if (m_base == nullptr)
            return;
        m_base->retain();
        m_base->setPosition(size.width / 2, size.height / 2);
        scene.AddChildLayer(m_base, SCREEN_LAYER_CHALLENGE_ANIMATION, "AnimBase");
    }
    if (m_target == nullptr) {
        m_target = Node::create("AnimTarget");
        if (m_target == nullptr)
            return;
        m_target->retain();
        // The tints and fades run on the target, which has no picture itself; cascading passes
        // them on to the label.
        m_target->setCascadeColorEnabled(true);
        m_target->setCascadeOpacityEnabled(true);
        m_base->addChild(m_target);
    } else {
        m_target->stopAllActions();
    }
}

Label* ChallengeAnimation::CreateOverlayLabel(const std::string& text) {
    Label* label = Label::createWithTTF(text, kFont, kFontSize, Size::ZERO);
    if (label == nullptr) {
        QVLogLine(ERROR, "Cannot create overlay font - file missing - reinstall/repair app");
        return nullptr;
    }
    label->setHorizontalAlignment(TextHAlignment::CENTER);
    return label;
}

// Scales the font size by wanted over present height. A label 120 high at font size 96 that should
// be 432 high gets 432 / 120 * 96 = 345.6, cut to 345. Above kMaxFontSize the font stops at that
// limit and the label's scale makes up the rest.
void ChallengeAnimation::AdjustLabelPixelHeight(Label* label, int pixelHeight) {
    if (label == nullptr)
        return;
    TTFConfig config = label->getTTFConfig();
    const float contentHeight = label->getContentSize().height;
    // An empty text has no height to scale from.
    if (!(contentHeight > 0) || pixelHeight <= 0)
        return;
    const double wanted = static_cast<double>(pixelHeight) / contentHeight * config.fontSize;
    // Limits the value before the cast, as a double too large for int has no defined result.
    const int n = wanted < 1e6 ? static_cast<int>(wanted) : 1000000;
    if (n < 1)
        return;
    if (n <= kMaxFontSize) {
        config.fontSize = static_cast<float>(n);
        label->setScale(1.0f);
    } else {
        config.fontSize = static_cast<float>(kMaxFontSize);
        label->setScale(static_cast<float>(n) / kMaxFontSize);
    }
    label->setTTFConfig(config);
}

// Places the label's lower edge on the top edge of the screen: a screen 1080 high and a label 432
// high give y = 216 + 540 = 756. Needs the label at its final font size, so it follows
// AdjustLabelPixelHeight.
void ChallengeAnimation::ComputeOffscreen(const Size& size) {
    if (m_label)
        m_offscreen = Vec2(0, m_label->getContentSize().height / 2 + size.height / 2);
}

bool ChallengeAnimation::ResetAnimText(const std::string& text, int pixelHeight) {
    // Kept so that AdvanceAnimStep can fit each later text to the same height.
    m_pixelHeight = pixelHeight;
    if (m_label) {
        m_label->setScale(1.0f);
        m_label->setString(text);
    } else {
        if (m_target == nullptr)
            return false;
        m_label = CreateOverlayLabel(text);
        if (m_label == nullptr) {
            QVLogLine(ERROR, "Cannot make countdown/outro text label. Game will look odd. Needs repair/reinstall");
            return false;
        }
        m_label->retain();
        m_target->addChild(m_label);
    }
    AdjustLabelPixelHeight(m_label, m_pixelHeight);
    ComputeOffscreen(UISize());
    return true;
}

// Takes the next text from the end of m_steps and fits it anew, because its height may differ from
// the last one's. Does nothing once the list is empty.
void ChallengeAnimation::AdvanceAnimStep() {
    if (m_steps.empty() || m_label == nullptr)
        return;
    m_label->setString(m_steps.back());
    AdjustLabelPixelHeight(m_label, m_pixelHeight);
    m_steps.pop_back();
}

int ChallengeAnimation::CreateIntroAnim(OverlayLayerHost& scene, std::function<void()> resume,
                                        std::function<void()> finished) {
    const Size size = UISize();
    ResetTarget(scene, size);
    if (!ResetAnimText("3", static_cast<int>(kPixelHeightShare * size.height))) {
        QVLogLine(ERROR, "Cannnot create animation text! No challenge intro anim");
        // Without a label both callbacks run at once, in the order the sequence would call them,
        // so the caller is not left waiting.
        if (resume)
            resume();
        if (finished)
            finished();
        return 0;
    }
    m_target->setPosition(m_offscreen);
    // Stored backwards, since AdvanceAnimStep takes from the end. The four texts match the four
    // advance callbacks: three in the loop and one before "GO".
    m_steps = {"GO", "1", "2", "3"};

    // Built once, cloned for each step.
    auto* toOffscreen = MoveTo::create(0, m_offscreen);
    auto* drop = EaseBounceOut::create(MoveTo::create(0.75f, sm_positionScreenCenter));
    auto* growAndFade = Spawn::create(ScaleTo::create(0.25f, 2.0f), FadeOut::create(0.25f), nullptr);
    auto advance = [this] { AdvanceAnimStep(); };

    Vector<FiniteTimeAction*> steps;
    for (int number = 0; number < 3; ++number) {
        // Each number takes 1 s: 0.75 s to drop in and 0.25 s to grow and fade. The last step
        // leaves the target at double scale and transparent, so the zero-length actions restore
        // both; the move off screen comes before the fade-in, or the new text would flash up in
        // the centre.
        steps.pushBack(CallFunc::create(advance));
        steps.pushBack(toOffscreen->clone());
        if (number == 0)
            steps.pushBack(Show::create());
        steps.pushBack(ScaleTo::create(0, 1.0f));
        steps.pushBack(FadeIn::create(0));
        steps.pushBack(drop->clone());
        steps.pushBack(growAndFade->clone());
    }
    steps.pushBack(CallFunc::create(advance));
    steps.pushBack(toOffscreen->clone());
    // "GO" shrinks into place in 0.25 s and holds for 0.5 s before resume is called, 3.75 s after
    // the start. The grey-out goes right after that, and the text stays for 2 s more before it
    // fades.
    auto* go = Sequence::create(
        ScaleTo::create(0, 2.0f), FadeIn::create(0),
        Spawn::create(ScaleTo::create(0.25f, 1.0f), MoveTo::create(0.25f, sm_positionScreenCenter), nullptr),
        DelayTime::create(0.5f), CallFunc::create([resume] {
            if (resume)
                resume();
        }),
        CallFunc::create([this] { HideGreyoutOverlay(); }), DelayTime::create(2.0f), growAndFade->clone(),
        CallFunc::create([finished] {
            if (finished)
                finished();
        }),
        nullptr);
    // A spawn lasts as long as its longest part: here the 3 s of "GO", not the 2.5 s of tinting.
    steps.pushBack(Spawn::create(go, TintPulse(5), nullptr));
    auto* sequence = Sequence::create(steps);
    m_target->runAction(sequence);

    if (m_greyout == nullptr) {
        m_greyout = Sprite::create(kGreyoutImage);
        if (m_greyout) {
            m_greyout->retain();
            m_greyout->setName("GreyOutOverlay");
            scene.AddChildLayer(m_greyout, SCREEN_LAYER_CHALLENGE_INTRO, "GreyOutOverlay");
        } else {
            QVLogLine(WARNING, "Challenge intro: no grey-out picture '%s'; the game stays bright", kGreyoutImage);
        }
    }
    // An earlier countdown has hidden the sprite, so a reused one must be shown again.
    if (m_greyout)
        m_greyout->setVisible(true);
    // Run after the grey-out exists, so that a new one is fitted to the screen too.
    Recalculate(size);
    // Three numbers of 1 s and 3 s of "GO" make 6000.
    return Milliseconds(sequence->getDuration());
}

int ChallengeAnimation::CreateOutroAnim(OverlayLayerHost& scene, std::function<void()> finished) {
    const Size size = UISize();
    ResetTarget(scene, size);
    if (!ResetAnimText("CHALLENGE\nOVER", static_cast<int>(kPixelHeightShare * size.height))) {
        QVLogLine(ERROR, "No challenge font - can't print error message");
        if (finished)
            finished();
        return 0;
    }
    // A countdown stopped early can leave texts behind, and this sequence has no step that would
    // use them up.
    m_steps.clear();
    m_target->setPosition(m_offscreen);
    auto* over = Sequence::create(
        ScaleTo::create(0, 2.0f), FadeIn::create(0),
        Spawn::create(ScaleTo::create(0.75f, 1.0f), MoveTo::create(0.75f, sm_positionScreenCenter), nullptr),
        DelayTime::create(4.0f), Spawn::create(ScaleTo::create(0.25f, 2.0f), FadeOut::create(0.25f), nullptr),
        CallFunc::create([finished] {
            if (finished)
                finished();
        }),
        nullptr);
    // The text part ends with finished after 0.75 + 4 + 0.25 = 5 s, while the tinting runs for 7.5
    // s, so the length returned is 7500.
    auto* sequence = Sequence::create(Spawn::create(over, TintPulse(15), nullptr), nullptr);
    m_target->runAction(sequence);
    Recalculate(size);
    return Milliseconds(sequence->getDuration());
}

// The target moves relative to m_base, so shifting the base recentres a running animation without
// rebuilding it.
void ChallengeAnimation::Recalculate(const Size& size) {
    if (m_base)
        m_base->setPosition(size.width / 2, size.height / 2);
    ComputeOffscreen(size);
    RecalculateFullscreenOverlay(m_greyout, size);
}

void ChallengeAnimation::HideGreyoutOverlay() {
    if (m_greyout)
        m_greyout->setVisible(false);
}

void ChallengeAnimation::Cleanup(OverlayLayerHost& scene) {
    // Callbacks the sequence has not reached yet, resume and finished among them, will not run
    // after this.
    if (m_target)
        m_target->stopAllActions();
    if (m_label && m_target)
        m_target->removeChild(m_label, true);
    if (m_target && m_base)
        m_base->removeChild(m_target, true);
    if (m_base)
        scene.RemoveChildLayer(m_base, true);
    if (m_greyout)
        scene.RemoveChildLayer(m_greyout, true);
    // Nulling the members lets the next Create call build everything afresh.
    ReleaseNode(m_label);
    ReleaseNode(m_target);
    ReleaseNode(m_base);
    ReleaseNode(m_greyout);
    m_steps.clear();
}
