// The font-atlas cache: atlases shared by key with one reference per
// holder, entries that go with the last holder, failed fonts that store
// nothing, and a purge whose holders give their atlases up and take fresh
// ones through the two custom events.

#include "FontTestSupport.h"

#include "kite/2d/FontAtlas.h"
#include "kite/2d/FontAtlasCache.h"
#include "kite/2d/FontFreeType.h"
#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/EventListenerCustom.h"

#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using fonttest::FontTest;
using kite2d::FontAtlas;
using kite2d::FontAtlasCache;
using kite2d::TTFConfig;

TEST_F(FontTest, AtlasesAreSharedByFileSizeAndOutlineUntilTheLastHolderLetsGo) {
    TTFConfig config("fonts/SourceSansPro-Regular.ttf", 18);
    // Each successful get hands the caller one reference, which has to go back through
    // releaseFontAtlas.
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the creator's reference goes to the first holder";
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(&config);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getReferenceCount(), 2u);

    // Only the size differs, which is enough for another key and so another atlas.
    TTFConfig larger("fonts/SourceSansPro-Regular.ttf", 24);
    FontAtlas* other = FontAtlasCache::getFontAtlasTTF(&larger);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);

    // `first` and `second` are the same pointer but stand for two references. This release leaves
    // one, so the entry stays beside that of size 24.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 1u) << "the last holder took the entry with it";
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(other));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontTest, KeysNameSizeOutlineDistanceFieldAndTheWholeFileName) {
    struct Case {
        TTFConfig config;
        std::string key;
    };
    // The path is 310 characters long and its key 318. If keys were cut short, long paths that
    // differ only near the end would share one atlas.
    const std::string longName = "fonts/" + std::string(300, 'x') + ".ttf";
    const Case cases[] = {
        {TTFConfig("fonts/Quantify.ttf", 18), "18.00 0 fonts/Quantify.ttf"},
        {TTFConfig("fonts/Quantify.ttf", 12.5f, kite2d::GlyphCollection::DYNAMIC, nullptr, false, 2),
         "12.50 2 fonts/Quantify.ttf"},
        {TTFConfig("a.ttf", 9, kite2d::GlyphCollection::DYNAMIC, nullptr, true, 0), "df 9.00 0 a.ttf"},
        // An outline turns the distance field off.
        {TTFConfig("a.ttf", 9, kite2d::GlyphCollection::DYNAMIC, nullptr, true, 1), "9.00 1 a.ttf"},
        {TTFConfig(longName, 10), "10.00 0 " + longName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontAtlasCache::keyForTTF(c.config), c.key);
}

TEST_F(FontTest, AFontThatCannotBeMadeStoresNothing) {
    vltest::LogCapture logs(NONE);
    TTFConfig missing("fonts/NoSuchFont.ttf", 18);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(&missing), nullptr);
    // No configuration at all is answered with null, like a font that cannot be read.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(nullptr), nullptr);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    EXPECT_TRUE(logs.Contains("cannot read the font file fonts/NoSuchFont.ttf")) << logs.Dump();
}

TEST_F(FontTest, FixedGlyphCollectionsArePreparedWhenTheAtlasIsMade) {
    TTFConfig config("fonts/RobotoMono-Regular.ttf", 14, kite2d::GlyphCollection::NEHE);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(atlas, nullptr);
    // Nothing has asked this atlas for a letter yet, so the definitions found here were made
    // together with it.
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 95u);
    kite2d::FontLetterDefinition tilde;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(U'~', tilde));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

// A stand-in for a label: holds an atlas, gives it up on the purge event
// and takes a new one from the cache on the reset event.
class Holder {
public:
    // The listeners capture `this`, so a Holder must stay at its address and must not be copied
    // while they are registered.
    explicit Holder(const TTFConfig& config) : _config(config) {
        _atlas = FontAtlasCache::getFontAtlasTTF(&_config);
        auto* dispatcher = kite2d::Director::getInstance()->getEventDispatcher();
        _purge = dispatcher->addCustomEventListener(FontAtlas::CMD_PURGE_FONTATLAS, [this](kite2d::EventCustom* e) {
            // Every holder hears every purge, so each one reacts only to the event that names its
            // own atlas.
            if (e->getUserData() == _atlas) {
                ++purged;
                // _atlas keeps the old address although the atlas may now be gone. The reset event
                // names the purged atlas by that address, and until then it is only compared,
                // never followed.
                FontAtlasCache::releaseFontAtlas(_atlas);
            }
        });
        _reset = dispatcher->addCustomEventListener(FontAtlas::CMD_RESET_FONTATLAS, [this](kite2d::EventCustom* e) {
            if (e->getUserData() == _atlas) {
                _atlas = FontAtlasCache::getFontAtlasTTF(&_config);
                // The new atlas starts without the letters of the old one, so they are asked for
                // again. The test looks up the 'g' of this text.
                _atlas->prepareLetterDefinitions(U"again");
            }
        });
    }
    ~Holder() {
        auto* dispatcher = kite2d::Director::getInstance()->getEventDispatcher();
        // The listeners go first, because they would otherwise be left with a pointer to a
        // destroyed holder.
        dispatcher->removeEventListener(_purge);
        dispatcher->removeEventListener(_reset);
        FontAtlasCache::releaseFontAtlas(_atlas);
    }
    FontAtlas* atlas() const { return _atlas; }
    int purged = 0;

private:
    TTFConfig _config;
    FontAtlas* _atlas = nullptr;
    kite2d::EventListenerCustom* _purge = nullptr;
    kite2d::EventListenerCustom* _reset = nullptr;
};

TEST_F(FontTest, PurgeHandsTheHoldersFreshAtlasesAndNoEntryNamesAPurgedOne) {
    // The holders learn of the purge through events alone, so a disabled dispatcher would leave
    // them with their old atlases.
    kite2d::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    TTFConfig a("fonts/Quantify.ttf", 20);
    TTFConfig b("fonts/Arial.ttf", 16);
    // a1 and a2 share one atlas while b1 has another, so the purge has to serve two holders of one
    // atlas as well as a single one.
    Holder a1(a), a2(a), b1(b);
    ASSERT_NE(a1.atlas(), nullptr);
    ASSERT_EQ(a1.atlas(), a2.atlas());
    ASSERT_NE(b1.atlas(), nullptr);
    const std::string keyA = FontAtlasCache::keyForTTF(a);

    // Purged atlases may go away during the purge: watch them from the
    // outside with a reference of our own (the cache will not know it).
    FontAtlas* oldA = a1.atlas();
    FontAtlas* oldB = b1.atlas();
    // Keeping the old atlases alive also keeps their addresses from being reused, without which
    // the EXPECT_NE checks on the new pointers would prove nothing.
    oldA->retain();
    oldB->retain();
    FontAtlasCache::purgeCachedData();

    // Each holder counts one purge: a1 and a2 answer the same event, and the one for b's atlas
    // leaves them alone.
    EXPECT_EQ(a1.purged, 1);
    EXPECT_EQ(a2.purged, 1);
    EXPECT_EQ(b1.purged, 1);
    EXPECT_NE(a1.atlas(), oldA);
    EXPECT_EQ(a1.atlas(), a2.atlas()) << "the first to reset made the atlas, the second shares it";
    EXPECT_EQ(a1.atlas()->getReferenceCount(), 2u);
    EXPECT_NE(b1.atlas(), oldB);
    // One entry for each key, now naming the new atlases.
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);
    EXPECT_EQ(oldA->getReferenceCount(), 1u) << "only our watching reference is left";
    EXPECT_EQ(oldB->getReferenceCount(), 1u);
    // The refused release must leave the count alone too, since the watching reference is given
    // back by oldA->release() below.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(oldA)) << "a purged atlas is not in the cache";
    kite2d::FontLetterDefinition g;
    EXPECT_TRUE(a1.atlas()->getLetterDefinitionForChar(U'g', g));
    oldA->release();
    oldB->release();
}

} // namespace
