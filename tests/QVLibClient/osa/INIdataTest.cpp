// CINIdata reading small INI files written at test time.
#include "osa/INIdata.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Writes short INI texts to a temporary file, has CINIdata read them and compares what it stored.
// Load must come before Get, and one ini object serves all loads of a test. Get passes "<default>"
// as the fallback, so a missing key can be told from one stored with an empty value. A false
// result from Load does not mean that nothing was stored, since keys ahead of a refused line stay
// readable.
class INIdataTest : public ::testing::Test {
protected:
    // Loads `text` from a file; returns LoadFromFile's result.
    bool Load(const std::string& text) {
        path = dir.WriteFile("settings.ini", text);
        return ini.LoadFromFile(path.c_str());
    }
    std::string Get(const char* section, const char* key) { return ini.GetValue(section, key, "<default>"); }

    vltest::TempDir dir{"ini"};
    std::string path;
    CINIdata ini;
};

TEST_F(INIdataTest, ValueFormsAreStoredAsThePartsOfTheLanguageSay) {
    // Quotes come off only when the line ends with the same quote it opened with, so trailing
    // blanks after "x" keep both quotes and blanks. A lone quote counts as opening and closing at
    // once and gives an empty value. Brackets stay part of the value. The first = splits the line,
    // which leaves 'a=b' whole.
    ASSERT_TRUE(Load("[Engine]\n"
                     "ratio = \"1.33\"\n"
                     "mode='w+t'\n"
                     "list = [1,2]\n"
                     "call = (a, b)\n"
                     "open = \"abc\n"
                     "blanks = \"x\"  \n"
                     "one = \"\n"
                     "inner key = 'v'\n"
                     "eq = 'a=b'\n"));
    struct Case {
        const char* key;
        std::string want;
    };
    const Case cases[] = {
        {"ratio", "1.33"},     {"mode", "w+t"}, {"list", "[1,2]"},  {"call", "(a, b)"}, {"open", "\"abc"},
        {"blanks", "\"x\"  "}, {"one", ""},     {"inner key", "v"}, {"eq", "a=b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get("Engine", c.key), c.want) << "key '" << c.key << "'";
    EXPECT_EQ(ini.GetFileName(), path);
}

TEST_F(INIdataTest, RefusedLinesEndTheLoadButKeepWhatCameBefore) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text has a good key on either side of the bad line. That separates stopping at the line
    // from skipping it, which would store "lost", and from discarding everything, which would drop
    // "kept".
    const Case cases[] = {
        {"unquoted value", "[S]\nkept = '1'\nport = 500\nlost = '2'\n"},
        {"nothing after =", "[S]\nkept = '1'\nport =\nlost = '2'\n"},
        {"blanks after =", "[S]\nkept = '1'\nport =   \nlost = '2'\n"},
        {"no =", "[S]\nkept = '1'\nport\nlost = '2'\n"},
        {"header without ]", "[S]\nkept = '1'\n[Broken\nlost = '2'\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.name;
        EXPECT_EQ(Get("S", "kept"), "1") << c.name << ": keys before the refused line must stay";
        EXPECT_EQ(Get("S", "lost"), "<default>") << c.name << ": reading must stop at the refused line";
        EXPECT_EQ(ini.GetFileName(), path) << c.name;
    }
}

TEST_F(INIdataTest, CommentsBlankAndNonLetterLinesAreSkipped) {
    // A key line must begin with a letter. The skipped lines carry the bare value 500, which would
    // end the load if it were looked at, so a true result shows that they are passed over first.
    ASSERT_TRUE(Load("# comment\n"
                     "; comment = 500\n"
                     "\n"
                     "top = 'before any section'\n"
                     "  indented = 500\n"
                     "9lives = 500\n"
                     "_private = 500\n"
                     "[S]\n"
                     "a = 'x' ; not a comment\n"));
    // Keys ahead of the first header belong to the section with the empty name.
    EXPECT_EQ(Get("", "top"), "before any section");
    // A semicolon after a value starts no comment. The line then does not end in a quote, so the
    // quotes stay too.
    EXPECT_EQ(Get("S", "a"), "'x' ; not a comment");
    EXPECT_EQ(ini.GetSection("S")->size(), 1u);
    EXPECT_EQ(ini.GetSection("")->size(), 1u) << "skipped lines must not become keys";
}

TEST_F(INIdataTest, SectionsMergeKeysRepeatAndNamesAreCaseSensitive) {
    // The second [Engine] adds to the first: a keeps '1', b is overwritten, and the section still
    // has two keys.
    ASSERT_TRUE(Load("[Engine]\na = '1'\nb = '1'\n[engine]\na = 'lower'\n[Engine]\nb = '2'\n[x] trailing\nc = '3'\n"));
    EXPECT_EQ(Get("Engine", "a"), "1");
    EXPECT_EQ(Get("Engine", "b"), "2") << "last occurrence wins";
    EXPECT_EQ(Get("engine", "a"), "lower");
    EXPECT_EQ(Get("x", "c"), "3") << "text after ] is ignored";
    EXPECT_EQ(ini.GetSection("Engine")->size(), 2u);
    EXPECT_EQ(ini.GetSection("ENGINE"), nullptr);
}

TEST_F(INIdataTest, CrLfFilesReadLikeLfFiles) {
    // The carriage return has to go before the closing quote is looked for; otherwise the line
    // would not end in a quote and the value would keep both.
    ASSERT_TRUE(Load("[S]\r\na = \"1\"\r\nb = [2]\r\n"));
    EXPECT_EQ(Get("S", "a"), "1");
    EXPECT_EQ(Get("S", "b"), "[2]");
}

TEST_F(INIdataTest, LongLinesAreReadInPieces) {
    // The first 2046 characters ("k = '" and 2041 letters) form a key line
    // without its closing quote; the rest starts with that quote, not a
    // letter, and is skipped.
    const std::string value(2046 - 5, 'v');
    // The remainder is 902 characters with its newline and fits in one more piece, so "after"
    // begins a fresh read.
    const std::string line = "k = '" + value + "'" + std::string(900, '7') + "\n";
    ASSERT_TRUE(Load("[S]\n" + line + "after = '1'\n"));
    const std::string got = Get("S", "k");
    EXPECT_TRUE(got == "'" + value) << "stored " << got.size() << " bytes starting '" << got.substr(0, 8)
                                    << "', expected the 2042-byte first piece with its opening quote";
    EXPECT_EQ(Get("S", "after"), "1");
}

TEST_F(INIdataTest, MissingFilesAndDefaults) {
    Load("[S]\na = '1'\n");
    // errno is cleared so that the value checked below must come from this load.
    errno = 0;
    EXPECT_FALSE(ini.LoadFromFile(dir.File("absent.ini").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Get("S", "a"), "<default>") << "a failed open must leave the data empty";
    EXPECT_EQ(ini.GetFileName(), path) << "the file name only changes when a file was opened";
    // A null default has to become an empty string; building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(ini.GetValue("S", "a", nullptr), "");

    errno = 0;
    EXPECT_FALSE(ini.LoadFromFile(nullptr));
    EXPECT_EQ(errno, EFAULT);

    Load("[S]\na = '1'\n");
    // Clear drops the sections but leaves the file name as it was.
    ini.Clear();
    EXPECT_EQ(ini.GetSection("S"), nullptr);
    EXPECT_EQ(ini.GetFileName(), path);
}

} // namespace
