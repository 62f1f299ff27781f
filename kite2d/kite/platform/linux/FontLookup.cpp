/*
 * Turns font names and code points into font files by querying fontconfig, and keeps the answers
 * in one process-wide cache. The three lookups share a path: check that fontconfig started, look
 * in the cache, query, then store the answer even when it is none. Registering a folder of fonts
 * empties the cache, because earlier answers may no longer hold. Paths are copied into FontFile
 * before the pattern they came from is destroyed. The cache has no lock, so the calls belong on
 * one thread.
 */
#include "kite/platform/linux/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <vector>
#include <strings.h>

namespace kite2d {

namespace {

// A stored FontFile with an empty path is a remembered miss, which spares a second query. An empty
// system could also mean "not asked yet", so haveSystem tells the two apart.
struct Cache {
    std::map<std::string, FontFile> byName;
    std::map<char32_t, FontFile> byCharacter;
    bool haveSystem = false;
    FontFile system;
    // The old system value stays in place but is not read again until systemFont has replaced it.
    void clear() {
        byName.clear();
        byCharacter.clear();
        haveSystem = false;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// The static makes FcInit run once. A failure is remembered too, and the lookups then answer none
// for the rest of the process.
bool fontconfigReady() {
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

bool equalIgnoringCase(const FcChar8* a, const std::string& b) {
    return a != nullptr && strcasecmp(reinterpret_cast<const char*>(a), b.c_str()) == 0;
}

// The path string belongs to the pattern, hence the copy. A pattern without a file gives found()
// == false; one without an index keeps 0, the first face.
FontFile fileOf(FcPattern* font) {
    FontFile file;
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
        file.path = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
            file.index = index;
    }
    return file;
}

// One property can hold several values, such as a family name in several languages. The loop ends
// at the first index that has no value.
bool anyValueEquals(FcPattern* font, const char* object, const std::string& name) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; i++)
        if (equalIgnoringCase(value, name))
            return true;
    return false;
}

// Only the last dot counts: "a/b.tar.gz" gives "b.tar". A dot in first place is no extension, so
// ".face" stays whole.
std::string fileStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// fontconfig's best face for a pattern (after the configuration's and the
// default substitutions); null when there is none. The caller destroys it.
FcPattern* bestMatch(FcPattern* pattern) {
    // Both steps edit the caller's pattern in place, and FcFontMatch expects them to have run.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

// Works in two passes: a walk over the listed fonts for literal names, then a fontconfig match for
// the family's regular face and the aliases.
FontFile lookUp(const std::string& name) {
    if (name.empty())
        return FontFile();
    // An empty pattern matches every font; the object set names the properties each listed font
    // carries.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, any, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(any);
    FontFile exact, family, byFile;
    // An exact hit ends the walk, while family and byFile keep their first hit and let it go on,
    // since a later font may still match exactly.
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !exact.found(); i++) {
        FcPattern* font = fonts->fonts[i];
        if (anyValueEquals(font, FC_POSTSCRIPT_NAME, name) || anyValueEquals(font, FC_FULLNAME, name))
            exact = fileOf(font);
        else if (!family.found() && anyValueEquals(font, FC_FAMILY, name))
            family = fileOf(font); // the family's regular face is asked below
        else if (!byFile.found() && fileStem(fileOf(font).path) == name)
            byFile = fileOf(font);
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (exact.found())
        return exact;

    // The family's regular face; else a font file of that name; else a face
    // the configuration binds strongly to the name (its metric-compatible
    // aliases: weakly bound families are only the defaults for any name).
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    std::vector<std::string> strong;
    FcValue value;
    FcValueBinding binding;
    // Collected before the pattern is destroyed, because the strings belong to it.
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; i++)
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            strong.push_back(reinterpret_cast<const char*>(value.u.s));
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontFile sameFamily, alias;
    if (match != nullptr) {
        // FcFontMatch answers with the nearest face even for an unknown name, so the family has to
        // be compared before the face is accepted.
        if (anyValueEquals(match, FC_FAMILY, name))
            sameFamily = fileOf(match);
        // Entry 0 is normally the name itself, tested just above. With strong = {"Helvetica",
        // "Nimbus Sans"}, a Nimbus Sans match fails that test and is taken here at i = 1.
        for (size_t i = 1; i < strong.size() && !alias.found(); i++)
            if (anyValueEquals(match, FC_FAMILY, strong[i]))
                alias = fileOf(match);
        FcPatternDestroy(match);
    }
    if (sameFamily.found())
        return sameFamily;
    if (family.found())
        return family;
    if (byFile.found())
        return byFile;
    return alias;
}

} // namespace

std::string fontNameOf(const std::string& name) { return fileStem(name); }

FontFile findFont(const std::string& name) {
    if (!fontconfigReady())
        return FontFile();
    // The stem is the cache key, so "fonts/A.ttf" and "A" share one entry.
    const std::string bare = fontNameOf(name);
    auto cached = cache().byName.find(bare);
    if (cached != cache().byName.end())
        return cached->second;
    FontFile file = lookUp(bare);
    cache().byName[bare] = file;
    return file;
}

FontFile systemFont() {
    if (!fontconfigReady())
        return FontFile();
    if (!cache().haveSystem) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPattern* match = pattern != nullptr ? bestMatch(pattern) : nullptr;
        if (pattern != nullptr)
            FcPatternDestroy(pattern);
        cache().system = match != nullptr ? fileOf(match) : FontFile();
        if (match != nullptr)
            FcPatternDestroy(match);
        cache().haveSystem = true;
    }
    return cache().system;
}

FontFile fontForCharacter(char32_t codepoint) {
    if (!fontconfigReady())
        return FontFile();
    auto cached = cache().byCharacter.find(codepoint);
    if (cached != cache().byCharacter.end())
        return cached->second;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, static_cast<FcChar32>(codepoint));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this one can be released.
    FcCharSetDestroy(wanted);
    FcPattern* match = bestMatch(pattern);
    FcPatternDestroy(pattern);
    FontFile file;
    if (match != nullptr) {
        // The best match may still lack it; only a face that has it helps.
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, static_cast<FcChar32>(codepoint)))
            file = fileOf(match);
        FcPatternDestroy(match);
    }
    cache().byCharacter[codepoint] = file;
    return file;
}

bool registerApplicationFonts(const std::string& directory) {
    if (!fontconfigReady())
        return false;
    const bool added = FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(directory.c_str())) == FcTrue;
    if (added)
        cache().clear();
    return added;
}

} // namespace kite2d
