// Name resolution driven through the real FileUtils with a fake probe that
// records every existence look-up.
#include "ProbeFileUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kite2d::FileUtils;
using kite2d::Value;
using kite2d::ValueMap;
using kitetest::ProbeFileUtils;
using Strings = std::vector<std::string>;

namespace {

// Each entry is quoted so that empty strings, which matter in these lists, stay visible: {"hd/",
// ""} prints as ["hd/", ""].
std::string joined(const Strings& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        out += (i ? ", \"" : "\"") + list[i] + "\"";
    }
    return out + "]";
}

::testing::AssertionResult sameList(const char* actualText, const char*, const Strings& actual,
                                    const Strings& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actualText << " is " << joined(actual) << ", expected " << joined(expected);
}

// The macro is variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__
// puts the pieces back together before the vector is built.
#define EXPECT_LIST(actual, ...) EXPECT_PRED_FORMAT2(sameList, actual, Strings(__VA_ARGS__))

TEST(FileUtilsResolution, FreshInstanceHasOneEmptySearchPathAndResolution) {
    ProbeFileUtils fu;
    EXPECT_LIST(fu.getSearchPaths(), {""});
    // The effective list holds the root that the class adds by itself, while the original list
    // holds only what callers passed in, so it starts out empty.
    EXPECT_TRUE(fu.getOriginalSearchPaths().empty());
    EXPECT_LIST(fu.getSearchResolutionsOrder(), {""});
    EXPECT_EQ(fu.getDefaultResourceRootPath(), "");

    fu.existing.insert("a/b.png");
    EXPECT_EQ(fu.fullPathForFilename("a/b.png"), "a/b.png");
    // An empty search path and an empty resolution add nothing to the name, so it is probed once,
    // exactly as given.
    EXPECT_LIST(fu.probes, {"a/b.png"});
}

TEST(FileUtilsResolution, SearchPathOutranksResolution) {
    ProbeFileUtils fu;
    fu.setSearchPaths({"/A", "/B/"});
    fu.setSearchResolutionsOrder({"hd"});
    EXPECT_LIST(fu.getSearchPaths(), {"/A/", "/B/", ""});
    EXPECT_LIST(fu.getSearchResolutionsOrder(), {"hd/", ""});

    EXPECT_EQ(fu.fullPathForFilename("x.png"), "");
    // Three search paths times two resolutions make six probes. The search path is the outer loop
    // and the resolution the inner one, so both variants under /A/ are tried before anything under
    // /B/.
    EXPECT_LIST(fu.probes, {"/A/hd/x.png", "/A/x.png", "/B/hd/x.png", "/B/x.png", "hd/x.png", "x.png"});

    // This clears only the record of probes, not the path cache. The next lookup probes again
    // because the miss before it was not stored.
    fu.probes.clear();
    fu.existing.insert("/B/x.png");
    EXPECT_EQ(fu.fullPathForFilename("x.png"), "/B/x.png");
    // The search stops at the first hit, so the two candidates under the empty root are not
    // probed.
    EXPECT_LIST(fu.probes, {"/A/hd/x.png", "/A/x.png", "/B/hd/x.png", "/B/x.png"});
}

TEST(FileUtilsResolution, ResolutionGoesAfterTheNamesOwnDirectory) {
    ProbeFileUtils fu;
    fu.setSearchPaths({"/res"});
    fu.setSearchResolutionsOrder({"hd/"});
    // The name is split at its last slash and the resolution goes in between: "/res/" + "ui/" +
    // "hd/" + "btn.png".
    fu.existing.insert("/res/ui/hd/btn.png");
    EXPECT_EQ(fu.fullPathForFilename("ui/btn.png"), "/res/ui/hd/btn.png");
    EXPECT_LIST(fu.probes, {"/res/ui/hd/btn.png"});
}

TEST(FileUtilsResolution, HitsAreCachedUnderTheCallersNameAndMissesAreNot) {
    ProbeFileUtils fu;
    fu.existing.insert("img/a.png");
    EXPECT_EQ(fu.fullPathForFilename("img/a.png"), "img/a.png");
    EXPECT_EQ(fu.probes.size(), 1u);
    EXPECT_EQ(fu.fullPathForFilename("img/a.png"), "img/a.png");
    EXPECT_EQ(fu.probes.size(), 1u) << "a cached name must not be probed again";

    // Deleting the file does not change the answer until the cache goes.
    fu.existing.clear();
    // Code that removes or replaces files at run time has to purge the cache, or it keeps getting
    // the old path.
    EXPECT_EQ(fu.fullPathForFilename("img/a.png"), "img/a.png");
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.fullPathForFilename("img/a.png"), "");
    // One probe came from the first lookup and one from the lookup after the purge; the two in
    // between were answered from the cache.
    EXPECT_EQ(fu.probes.size(), 2u);

    // A miss probes every time and leaves no entry.
    EXPECT_EQ(fu.fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu.fullPathForFilename("missing.png"), "");
    // Each miss adds one probe to the two counted above. Since misses are not remembered, a file
    // that appears later is found without a purge.
    EXPECT_EQ(fu.probes.size(), 4u);
    EXPECT_TRUE(fu.cache().empty());
}

TEST(FileUtilsResolution, AbsoluteAndEmptyNamesAreNeitherProbedNorCached) {
    ProbeFileUtils fu;
    // The key equals the absolute name asked for below, so a lookup that consulted the dictionary
    // would return "/other.png" and be noticed.
    fu.setFilenameLookupDictionary({{"/abs/x.png", Value("/other.png")}});
    EXPECT_EQ(fu.fullPathForFilename("/abs/x.png"), "/abs/x.png") << "no dictionary for absolute names";
    // An absolute name comes back unchanged even when no such file exists, so a non-empty result
    // is no proof of existence here; isFileExist does that check.
    EXPECT_EQ(fu.fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_EQ(fu.fullPathForFilename(""), "");
    EXPECT_TRUE(fu.probes.empty());
    EXPECT_TRUE(fu.cache().empty());
}

TEST(FileUtilsResolution, LookupDictionaryRenamesAndTheCacheKeepsTheCallersName) {
    ProbeFileUtils fu;
    fu.existing.insert("disk/real.png");
    fu.setFilenameLookupDictionary({{"logical.png", Value("disk/real.png")}, {"num", Value(12)}});
    EXPECT_EQ(fu.getNewFilename("logical.png"), "disk/real.png");
    EXPECT_EQ(fu.getNewFilename("num"), "12") << "values go through asString";
    EXPECT_EQ(fu.getNewFilename("Logical.png"), "Logical.png") << "keys match exactly";

    EXPECT_EQ(fu.fullPathForFilename("logical.png"), "disk/real.png");
    // The entry is stored under the logical name, so a repeated lookup skips the dictionary as
    // well as the probing. That is why a new dictionary has to empty the cache: the old entry
    // would go on yielding "disk/real.png".
    ASSERT_EQ(fu.cache().count("logical.png"), 1u);
    EXPECT_EQ(fu.cache().count("disk/real.png"), 0u);

    // Setting a dictionary empties the cache.
    fu.setFilenameLookupDictionary({});
    EXPECT_TRUE(fu.cache().empty());
    // Without the mapping the logical name is probed as it stands, and no such file exists.
    EXPECT_EQ(fu.fullPathForFilename("logical.png"), "");
}

TEST(FileUtilsResolution, SetSearchPathsPrefixesRelativeEntriesAndKeepsTheRootLast) {
    struct Case {
        const char* what;
        std::string root;
        Strings given;
        Strings effective;
    };
    // An entry is compared with the root as given, before its slash is added. "/res/" matches the
    // root, so the root is not appended again, but "/res" does not match and the list ends up with
    // "/res/" twice. A relative entry gets the root in front: "/res/" + "rel" + "/".
    const std::vector<Case> cases = {
        {"absolute and relative", "/res/", {"/abs", "rel"}, {"/abs/", "/res/rel/", "/res/"}},
        {"the root itself is not appended again", "/res/", {"/res/"}, {"/res/"}},
        {"an entry equal to the root before the slash", "/res/", {"/res"}, {"/res/", "/res/"}},
        {"empty root, empty entry", "", {""}, {""}},
        {"empty root, relative entry", "", {"a", "b/"}, {"a/", "b/", ""}},
        {"nothing given", "/res/", {}, {"/res/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeFileUtils fu;
        fu.setDefaultResourceRootPath(c.root);
        fu.setSearchPaths(c.given);
        EXPECT_LIST(fu.getSearchPaths(), c.effective);
        // The original list stays exactly as passed in, without prefixes, added slashes or the
        // appended root.
        EXPECT_LIST(fu.getOriginalSearchPaths(), c.given);
    }
}

TEST(FileUtilsResolution, AddSearchPathKeepsTheRootAsTheLastResort) {
    ProbeFileUtils fu;
    fu.addSearchPath("extra");
    // When the last effective entry is the root, a new path goes in just before it: {""} becomes
    // {"extra/", ""}. The original list has no such entry and is simply extended.
    EXPECT_LIST(fu.getSearchPaths(), {"extra/", ""});
    EXPECT_LIST(fu.getOriginalSearchPaths(), {"extra"});

    fu.addSearchPath("/first", true);
    EXPECT_LIST(fu.getSearchPaths(), {"/first/", "extra/", ""});
    EXPECT_LIST(fu.getOriginalSearchPaths(), {"/first", "extra"});

    fu.addSearchPath("extra");
    EXPECT_LIST(fu.getSearchPaths(), {"/first/", "extra/", "extra/", ""}) << "duplicates are kept";

    // With the root given first it is not last, and a path simply goes to
    // the end.
    ProbeFileUtils other;
    other.setDefaultResourceRootPath("/r");
    // "/r/" equals the stored root, so the root is not appended a second time and the list ends
    // with "/x/".
    other.setSearchPaths({"/r/", "/x"});
    EXPECT_LIST(other.getSearchPaths(), {"/r/", "/x/"});
    other.addSearchPath("/t");
    EXPECT_LIST(other.getSearchPaths(), {"/r/", "/x/", "/t/"});
}

TEST(FileUtilsResolution, ResolutionsOrderAlwaysEndsWithThePlainDirectory) {
    struct Case {
        Strings given;
        Strings stored;
    };
    // The empty entry stands for the plain directory and is appended only if the caller gave none.
    // {"", "sd"} already has one, so it keeps its order and gains nothing but the slash.
    const std::vector<Case> cases = {
        {{"hd"}, {"hd/", ""}},
        {{"", "sd"}, {"", "sd/"}},
        {{"a/", "b"}, {"a/", "b/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.given));
        ProbeFileUtils fu;
        fu.setSearchResolutionsOrder(c.given);
        EXPECT_LIST(fu.getSearchResolutionsOrder(), c.stored);
    }

    ProbeFileUtils fu;
    fu.addSearchResolutionsOrder("front", true);
    fu.addSearchResolutionsOrder("back");
    // Unlike addSearchPath, this appends after the empty entry. A file in the plain directory
    // therefore wins over the same file in "back/".
    EXPECT_LIST(fu.getSearchResolutionsOrder(), {"front/", "", "back/"});
}

// Which configuration changes empty the full-path cache.
TEST(FileUtilsResolution, OnlyThePurgingSettersEmptyTheCache) {
    struct Case {
        const char* what;
        std::function<void(ProbeFileUtils&)> change;
        bool purges;
    };
    // Where a setter is listed twice, the row with the unchanged value must leave the cache alone.
    // The two add calls do not purge even though they insert at the front, so a name resolved
    // earlier keeps its old path until something else empties the cache.
    const std::vector<Case> cases = {
        {"purgeCachedEntries", [](ProbeFileUtils& f) { f.purgeCachedEntries(); }, true},
        {"setSearchPaths", [](ProbeFileUtils& f) { f.setSearchPaths({}); }, true},
        {"setDefaultResourceRootPath, new root", [](ProbeFileUtils& f) { f.setDefaultResourceRootPath("r"); }, true},
        {"setDefaultResourceRootPath, same root", [](ProbeFileUtils& f) { f.setDefaultResourceRootPath(""); }, false},
        {"setSearchResolutionsOrder, same list", [](ProbeFileUtils& f) { f.setSearchResolutionsOrder({""}); }, false},
        {"setSearchResolutionsOrder, new list", [](ProbeFileUtils& f) { f.setSearchResolutionsOrder({"hd"}); }, true},
        {"setFilenameLookupDictionary", [](ProbeFileUtils& f) { f.setFilenameLookupDictionary({}); }, true},
        {"addSearchPath", [](ProbeFileUtils& f) { f.addSearchPath("/x", true); }, false},
        {"addSearchResolutionsOrder", [](ProbeFileUtils& f) { f.addSearchResolutionsOrder("hd", true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeFileUtils fu;
        fu.existing.insert("a.png");
        // This lookup puts one entry in the cache, without which an empty cache after the change
        // would prove nothing.
        ASSERT_EQ(fu.fullPathForFilename("a.png"), "a.png");
        c.change(fu);
        EXPECT_EQ(fu.cache().empty(), c.purges) << "cache entries left: " << fu.cache().size();
    }
}

TEST(FileUtilsResolution, RepeatedSettersCompareWithWhatIsStored) {
    ProbeFileUtils fu;
    fu.existing.insert("a.png");

    fu.setSearchResolutionsOrder({"hd"});
    // The result does not matter here; the call is made to fill the cache.
    fu.fullPathForFilename("a.png");
    fu.setSearchResolutionsOrder(fu.getSearchResolutionsOrder());
    EXPECT_FALSE(fu.cache().empty()) << "the stored list passed back changes nothing";
    // The comparison is made with the list as passed in, before slashes and the empty entry are
    // added. The call therefore empties the cache although the stored list comes out the same as
    // before.
    fu.setSearchResolutionsOrder({"hd"});
    EXPECT_TRUE(fu.cache().empty()) << "{hd} differs from the stored {hd/, \"\"}";
    EXPECT_LIST(fu.getSearchResolutionsOrder(), {"hd/", ""});

    fu.existing.insert("res/a.png");
    fu.setDefaultResourceRootPath("res");
    EXPECT_EQ(fu.getDefaultResourceRootPath(), "res/");
    ASSERT_EQ(fu.fullPathForFilename("a.png"), "res/a.png");
    fu.setDefaultResourceRootPath("res");
    EXPECT_TRUE(fu.cache().empty()) << "\"res\" differs from the stored \"res/\"";
    ASSERT_EQ(fu.fullPathForFilename("a.png"), "res/a.png");
    // Only the form with the slash equals what is stored, so this call returns without touching
    // the cache.
    fu.setDefaultResourceRootPath("res/");
    EXPECT_FALSE(fu.cache().empty());
}

TEST(FileUtilsResolution, RootChangeRebuildsRelativeSearchPaths) {
    ProbeFileUtils fu;
    fu.setSearchPaths({"fonts", "/abs"});
    EXPECT_LIST(fu.getSearchPaths(), {"fonts/", "/abs/", ""});
    // The effective list is rebuilt from the original entries: "fonts" gets the new root in front,
    // "/abs" stays, and the final root is replaced. This is the reason for keeping both lists,
    // since an effective entry no longer tells whether it was given as relative.
    fu.setDefaultResourceRootPath("/opt/game");
    EXPECT_LIST(fu.getSearchPaths(), {"/opt/game/fonts/", "/abs/", "/opt/game/"});
    EXPECT_LIST(fu.getOriginalSearchPaths(), {"fonts", "/abs"});
}

TEST(FileUtilsResolution, DirectoryAndFileJoinWithOneSlash) {
    ProbeFileUtils fu;
    // "f" also exists on its own, so the empty answer for "other" below shows that there is no
    // fallback to the bare name.
    fu.existing = {"dir/f", "f"};
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename("dir", "f"), "dir/f");
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename("dir/", "f"), "dir/f");
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename("", "f"), "f");
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename("other", "f"), "");
}

TEST(FileUtilsResolution, FullPathFromRelativeFile) {
    ProbeFileUtils fu;
    fu.setFilenameLookupDictionary({{"tex.png", Value("tex-v2.png")}});
    // The folder part of the second argument, up to and including its last slash, is put before
    // the renamed file: "sheets/" + "tex-v2.png". With "a.plist" there is no folder part and the
    // renamed file stands alone.
    EXPECT_EQ(fu.fullPathFromRelativeFile("tex.png", "sheets/a.plist"), "sheets/tex-v2.png");
    EXPECT_EQ(fu.fullPathFromRelativeFile("other.png", "sheets/a.plist"), "sheets/other.png");
    EXPECT_EQ(fu.fullPathFromRelativeFile("tex.png", "a.plist"), "tex-v2.png");
    EXPECT_TRUE(fu.probes.empty()) << "no search, no existence check";
}

TEST(FileUtilsResolution, ExtensionAndAbsolutePath) {
    ProbeFileUtils fu;
    struct Case {
        const char* path;
        const char* extension;
    };
    // The extension runs from the last dot to the end and is lower-cased, but only if no slash
    // follows that dot. "a/b.tar.GZ" gives ".gz", while the dot in "dir.old/readme" belongs to the
    // folder and gives nothing. A leading dot counts too, so ".hidden" is all extension.
    const Case cases[] = {
        {"IMG.PNG", ".png"},
        {"a/b.tar.GZ", ".gz"},
        {"dir.old/readme", ""},
        {"noext", ""},
        {"/x/y.Plist", ".plist"},
        {"trailing.", "."},
        {"", ""},
        {".hidden", ".hidden"},
        {"a.b/c.d/e", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fu.getFileExtension(c.path), c.extension) << "path \"" << c.path << "\"";
    }
    EXPECT_TRUE(fu.isAbsolutePath("/a"));
    EXPECT_FALSE(fu.isAbsolutePath(""));
    EXPECT_FALSE(fu.isAbsolutePath("a/b"));
    EXPECT_FALSE(fu.isAbsolutePath("./a"));
}

TEST(FileUtilsResolution, IsFileExistResolvesRelativeNamesOnly) {
    ProbeFileUtils fu;
    fu.setSearchPaths({"/s"});
    fu.existing = {"/s/a.png", "/abs"};
    EXPECT_TRUE(fu.isFileExist("a.png"));
    EXPECT_TRUE(fu.isFileExist("/abs"));
    // The search path "/s" plays no part here: an absolute name is probed directly, and unlike
    // fullPathForFilename this reports that it is missing.
    EXPECT_FALSE(fu.isFileExist("/s/missing"));
    EXPECT_FALSE(fu.isFileExist("missing"));
    fu.probes.clear();
    EXPECT_TRUE(fu.isFileExist("a.png"));
    // A cached name counts as existing without a new probe, so a file deleted in the meantime is
    // still reported until the cache is purged.
    EXPECT_TRUE(fu.probes.empty()) << "served from the cache";
}

TEST(FileUtilsResolution, PopupNotifyIsProcessWide) {
    ProbeFileUtils a;
    ProbeFileUtils b;
    EXPECT_TRUE(a.isPopupNotify());
    a.setPopupNotify(false);
    EXPECT_FALSE(b.isPopupNotify());
    // The flag is shared by all instances, so it is set back to true for the tests that run later
    // in the same process.
    b.setPopupNotify(true);
    EXPECT_TRUE(a.isPopupNotify());
}

TEST(FileUtilsResolution, PropertyListFormsOfTheBaseAreEmpty) {
    ProbeFileUtils fu;
    EXPECT_TRUE(fu.getValueMapFromFile("x").empty());
    // 8 is the length of the text without its terminating zero.
    EXPECT_TRUE(fu.getValueMapFromData("<plist/>", 8).empty());
    EXPECT_TRUE(fu.getValueVectorFromFile("x").empty());
    EXPECT_FALSE(fu.writeToFile(ValueMap{}, "/nonexistent/x"));
    EXPECT_FALSE(fu.removeDirectory("/nonexistent"));
    // The base gives one folder for both purposes; the Linux class overrides this with separate
    // cache and data folders.
    EXPECT_EQ(fu.getWritablePermanentPath(), fu.getWritablePath());
}

TEST(FileUtilsInstance, DelegateReplacesTheInstanceWithoutInit) {
    // The pointer is handed over to FileUtils and is not used again after destroyInstance.
    auto* fake = new ProbeFileUtils();
    FileUtils::setDelegate(fake);
    EXPECT_EQ(FileUtils::getInstance(), fake);
    FileUtils::destroyInstance();
    FileUtils* fresh = FileUtils::getInstance();
    ASSERT_NE(fresh, nullptr);
    // The type is tested rather than the address, because a new object may be allocated where the
    // old one was.
    EXPECT_EQ(dynamic_cast<ProbeFileUtils*>(fresh), nullptr) << "the platform instance, not the old delegate";
    EXPECT_EQ(FileUtils::getInstance(), fresh);
    EXPECT_EQ(fresh->getSearchPaths(), Strings{""}) << "getInstance runs init";
    // Setting a null delegate leaves no instance behind, and destroyInstance must cope with that.
    FileUtils::setDelegate(nullptr);
    FileUtils::destroyInstance();
}

} // namespace
