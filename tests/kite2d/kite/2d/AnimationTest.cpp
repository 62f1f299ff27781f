// Animations and the animation cache: durations from delay units, clones,
// frames from pictures, and animation files written by plistlib (formats 1
// and 2, their sprite sheets found beside them, loops, restore flags and
// notifications), with the frames' textures uploaded in the engine's window.

#include "kite/2d/Animation.h"
#include "kite/2d/AnimationCache.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/2d/SpriteFrameCache.h"
#include "kite/renderer/Texture2D.h"

#include "SceneTestSupport.h"
#include "SheetFixtures.h"
#include "WindowSceneTestSupport.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kite2d;
using kitetest::runPillow;
using kitetest::writePlist;
using scenetest::Owned;
using scenetest::RectIs;
using scenetest::retained;

namespace {

// Tests of animations on three levels: objects built by hand, the cache that stores them under
// names, and plist files from which the cache fills itself. File tests write a picture and plists
// into the temporary directory, have the singleton cache load them, then fetch animations by name
// and compare their frames with those in the sprite frame cache. The two caches work as a chain:
// an animation file names sprite frames, so these must be cached before its entries can be
// resolved. Comparisons of frames and entries are mostly by pointer, which tells a shared object
// from an equal copy.
class AnimationTest : public windowscene::WindowSceneTest {
protected:
    // No texture is needed where a test looks only at rectangles, units and object identity, so no
    // picture has to be drawn.
    SpriteFrame* frameOf(const Rect& rect) { return SpriteFrame::createWithTexture(nullptr, rect); }

    // The names of an animation's sprite frames, looked up in the cache.
    std::vector<std::string> frameNames(Animation* animation, const std::vector<std::string>& candidates) {
        // Gives one name per frame, in playing order. A frame matches only if it is the very
        // object the cache returns for a candidate; otherwise it stays "?", so the result keeps
        // the animation's length and an unexpected frame shows up in the comparison.
        std::vector<std::string> names;
        for (AnimationFrame* frame : animation->getFrames()) {
            std::string name = "?";
            for (const std::string& candidate : candidates)
                if (SpriteFrameCache::getInstance()->getSpriteFrameByName(candidate) == frame->getSpriteFrame())
                    name = candidate;
            names.push_back(name);
        }
        return names;
    }

    // GoogleTest builds a new fixture for each test, so tests can reuse a name such as
    // sheets/frames.plist without meeting each other's files.
    vltest::TempDir dir{"kite-animation"};
};

TEST_F(AnimationTest, DurationsAreDelayUnitsTimesTheDelayPerUnit) {
    Vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i)
        frames.pushBack(frameOf(Rect(i * 8.0f, 0, 8, 8)));
    Animation* simple = Animation::createWithSpriteFrames(frames, 0.1f);
    // Frames added this way count one unit each: 3 units * 0.1 s = 0.3 s.
    EXPECT_FLOAT_EQ(simple->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(simple->getTotalDelayUnits(), 3.0f);
    EXPECT_EQ(simple->getLoops(), 1u);
    EXPECT_TRUE(simple->getFrames().at(1)->getUserInfo().empty());

    Vector<AnimationFrame*> entries;
    ValueMap info;
    info["step"] = Value(2);
    // Entries last 1, 2 and 3 units, and only the middle one carries user info, so a mix-up of
    // entries would show.
    for (int units = 1; units <= 3; ++units)
        entries.pushBack(AnimationFrame::create(frameOf(Rect(0, 0, 4, 4)), static_cast<float>(units),
                                                units == 2 ? info : ValueMapNull));
    Animation* weighted = Animation::create(entries, 0.5f, 4);
    // (1 + 2 + 3) units * 0.5 s = 3 s. The 4 loops do not enter: the duration is that of a single
    // pass.
    EXPECT_FLOAT_EQ(weighted->getDuration(), 3.0f);
    EXPECT_EQ(weighted->getLoops(), 4u);
    EXPECT_EQ(weighted->getFrames().at(0), entries.at(0)) << "the entries themselves";
    EXPECT_EQ(Animation::create()->getLoops(), 1u);
    EXPECT_FLOAT_EQ(Animation::create()->getDuration(), 0.0f);

    weighted->setRestoreOriginalFrame(true);
    Animation* copy = weighted->clone();
    EXPECT_EQ(copy->getFrames().at(2), weighted->getFrames().at(2)) << "a clone shares its entries";
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 4u);
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);

    // Cloning an entry goes deeper than cloning an animation: the sprite frame is a new object
    // with an equal rectangle, while units and user info carry over.
    AnimationFrame* entry = weighted->getFrames().at(1)->clone();
    EXPECT_NE(entry->getSpriteFrame(), weighted->getFrames().at(1)->getSpriteFrame()) << "a new sprite frame";
    EXPECT_TRUE(RectIs(entry->getSpriteFrame()->getRect(), 0, 0, 4, 4));
    EXPECT_FLOAT_EQ(entry->getDelayUnits(), 2.0f);
    EXPECT_EQ(entry->getUserInfo().at("step").asInt(), 2);
}

TEST_F(AnimationTest, FramesFromPicturesAndTextures) {
    // Asserted because the steps below read this picture and index the frames made from it.
    ASSERT_TRUE(
        runPillow(dir, "picture", "Image.new('RGBA', (24, 12), (9, 9, 9, 255)).save('" + dir.File("pic.png") + "')"));
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile(dir.File("pic.png"));
    ASSERT_EQ(animation->getFrames().size(), 1);
    SpriteFrame* whole = animation->getFrames().at(0)->getSpriteFrame();
    EXPECT_TRUE(RectIs(whole->getRect(), 0, 0, 24, 12));
    // Reuses the texture loaded for the first frame, so this path needs no file of its own.
    animation->addSpriteFrameWithTexture(whole->getTexture(), Rect(2, 2, 4, 4));
    EXPECT_TRUE(RectIs(animation->getFrames().at(1)->getSpriteFrame()->getRect(), 2, 2, 4, 4));

    vltest::LogCapture capture(NONE);
    animation->addSpriteFrameWithFile(dir.File("missing.png"));
    // The failed load adds neither a frame nor a unit: the two earlier frames still make 2 units.
    EXPECT_EQ(animation->getFrames().size(), 2);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 2.0f);
    EXPECT_TRUE(capture.Contains("missing.png could not be loaded")) << capture.Dump();
}

TEST_F(AnimationTest, TheCacheReplacesAndRemovesByName) {
    AnimationCache* cache = AnimationCache::getInstance();
    // The test's own reference keeps the animation alive after the cache lets go of it, so its
    // count can still be read.
    Owned<Animation> first(retained(Animation::create()));
    // Taken as a baseline, since the checks concern only the one reference the cache adds and
    // later drops.
    const unsigned int held = first->getReferenceCount();
    cache->addAnimation(first.get(), "walk");
    EXPECT_EQ(first->getReferenceCount(), held + 1);
    cache->addAnimation(Animation::create(), "walk");
    EXPECT_EQ(first->getReferenceCount(), held) << "the old one is released";
    EXPECT_NE(cache->getAnimation("walk"), first.get());
    // An empty name removes nothing; the stored animation must survive it.
    cache->removeAnimation("");
    EXPECT_NE(cache->getAnimation("walk"), nullptr);
    cache->removeAnimation("walk");
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation("never"), nullptr);
}

// A sheet of frames f0..f3 in sheets/frames.plist, on a picture beside it.
void writeSheet(const vltest::TempDir& dir) {
    // The directory has to exist before the picture can be saved into it.
    mkdir(dir.File("sheets").c_str(), 0700);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(
        runPillow(dir, "sheet-picture",
                  "Image.new('RGBA', (32, 8), (200, 100, 50, 255)).save('" + dir.File("sheets/frames.png") + "')"));
    // The 32 pixel wide picture holds four 8 pixel frames side by side, so f2 starts at x = 2 * 8
    // = 16. The text is a Python literal, hence the single quotes.
    writePlist(dir, "sheets/frames.plist", R"({'metadata': {'format': 1, 'textureFileName': 'frames.png'},
        'frames': {'f0': {'frame': '{{0,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'},
                   'f1': {'frame': '{{8,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'},
                   'f2': {'frame': '{{16,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'},
                   'f3': {'frame': '{{24,0},{8,8}}', 'offset': '{0,0}', 'sourceSize': '{8,8}'}}})");
}

TEST_F(AnimationTest, FormatTwoFilesLoadTheirSheetsFirstAndKeepLoopsFlagsAndNotifications) {
    // Only writes the files. The sheet is not loaded here, so finding it cached later shows that
    // the animation file brought it in.
    writeSheet(dir);
    // The sheet's path is relative to the animation file. The four animations cover full settings
    // with one unknown frame, left-out settings, unknown frames only, and an empty list.
    const std::string file = writePlist(dir, "anims.plist", R"({
        'properties': {'format': 2, 'spritesheets': ['sheets/frames.plist']},
        'animations': {
            'jump': {'loops': 3, 'restoreOriginalFrame': True, 'delayPerUnit': 0.5,
                     'frames': [{'spriteframe': 'f0', 'delayUnits': 1.0},
                                {'spriteframe': 'f1', 'delayUnits': 2.0, 'notification': {'sound': 'boing'}},
                                {'spriteframe': 'absent', 'delayUnits': 9.0},
                                {'spriteframe': 'f2', 'delayUnits': 3.0, 'notification': 'not a map'}]},
            'once': {'delayPerUnit': 0.1, 'frames': [{'spriteframe': 'f3', 'delayUnits': 1.0}]},
            'ghost': {'delayPerUnit': 0.1, 'frames': [{'spriteframe': 'nowhere', 'delayUnits': 1.0}]},
            'empty': {'delayPerUnit': 0.1, 'frames': []}}})");
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile(file);
    EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(dir.File("sheets/frames.plist")));

    Animation* jump = cache->getAnimation("jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(frameNames(jump, {"f0", "f1", "f2", "f3"}), (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_FLOAT_EQ(jump->getDuration(), 3.0f) << "units 1 + 2 + 3 of 0.5 s (the absent frame is skipped)";
    EXPECT_EQ(jump->getLoops(), 3u);
    EXPECT_TRUE(jump->getRestoreOriginalFrame());
    EXPECT_EQ(jump->getFrames().at(1)->getUserInfo().at("sound").asString(), "boing");
    // Index 2 is f2, since the skipped entry leaves no gap. Its notification is a string rather
    // than a map and leaves the user info empty.
    EXPECT_TRUE(jump->getFrames().at(2)->getUserInfo().empty());

    Animation* once = cache->getAnimation("once");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->getLoops(), 1u) << "no \"loops\": once";
    EXPECT_FALSE(once->getRestoreOriginalFrame());
    Animation* ghost = cache->getAnimation("ghost");
    ASSERT_NE(ghost, nullptr) << "stored though none of its frames is cached";
    // A list of unknown frames still stores an animation with nothing in it, whereas an empty list
    // stores none at all.
    EXPECT_TRUE(ghost->getFrames().empty());
    EXPECT_EQ(cache->getAnimation("empty"), nullptr);

    // Sprites reach the cached animations by name and index.
    Owned<Sprite> sprite(retained(Sprite::createWithSpriteFrameName("f3")));
    ASSERT_NE(sprite.get(), nullptr);
    // Moves the sprite from f3 to f1 first, so that the calls below have a known frame to leave
    // alone.
    sprite->setDisplayFrameWithAnimationName("jump", 1);
    EXPECT_EQ(sprite->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("f1"));
    // "jump" has three frames, so 3 is one past its last index; "ghost" has no index 0 either.
    sprite->setDisplayFrameWithAnimationName("jump", 3);
    sprite->setDisplayFrameWithAnimationName("jump", -1);
    sprite->setDisplayFrameWithAnimationName("ghost", 0);
    sprite->setDisplayFrameWithAnimationName("nothing", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("f1"))
        << "indexes outside an animation and unknown names change nothing";
}

TEST_F(AnimationTest, FormatOneFilesGiveEachFrameOneUnitAndSkipAnimationsWithoutFrames) {
    writeSheet(dir);
    // This animation file names no sheets, so its frames must be cached beforehand or none would
    // be found.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.File("sheets/frames.plist"));
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimationsWithFile(writePlist(dir, "old.plist", R"({'animations': {
        'blink': {'delay': 0.25, 'frames': ['f3', 'nope', 'f1']},
        'lost': {'delay': 0.25, 'frames': ['nope', 'neither']},
        'bare': {'delay': 0.25, 'frames': []},
        'odd': 'not a dictionary'}})"));
    Animation* blink = cache->getAnimation("blink");
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(frameNames(blink, {"f0", "f1", "f2", "f3"}), (std::vector<std::string>{"f3", "f1"}));
    // The two frames found give 2 * 0.25 s = 0.5 s; the unknown name between them takes no time.
    EXPECT_FLOAT_EQ(blink->getDuration(), 0.5f);
    EXPECT_EQ(blink->getLoops(), 1u);
    // Differs from format 2, where an animation whose frames are all unknown is still stored.
    EXPECT_EQ(cache->getAnimation("lost"), nullptr);
    EXPECT_EQ(cache->getAnimation("bare"), nullptr);
    EXPECT_EQ(cache->getAnimation("odd"), nullptr);
}

TEST_F(AnimationTest, FilesThatCannotBeUsedAreLogged) {
    AnimationCache* cache = AnimationCache::getInstance();
    // Opened before the calls, so the messages land in it in call order: empty name, absent file,
    // unknown format.
    vltest::LogCapture capture(NONE);
    cache->addAnimationsWithFile("");
    cache->addAnimationsWithFile(dir.File("absent.plist"));
    cache->addAnimationsWithFile(writePlist(dir, "three.plist", R"({'properties': {'format': 3},
        'animations': {'x': {'delay': 1.0, 'frames': ['f0']}}})"));
    cache->addAnimationsWithFile(writePlist(dir, "none.plist", "{'other': 1}"));
    // The unknown format stops the file's animations from being stored, even though the entry
    // itself is written like one of format 1.
    EXPECT_EQ(cache->getAnimation("x"), nullptr);
    const std::vector<std::string> messages = capture.Messages();
    // Guards the indexing below; further messages are allowed.
    ASSERT_GE(messages.size(), 3u) << capture.Dump();
    EXPECT_EQ(messages[0], "Kite: addAnimationsWithFile error:file name is empty!");
    EXPECT_EQ(messages[1],
              "Kite: AnimationCache::addAnimationsWithFile error:" + dir.File("absent.plist") + " not exist!");
    EXPECT_TRUE(capture.Contains("animation format 3")) << capture.Dump();
}

} // namespace
