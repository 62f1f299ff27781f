// The debug console's pieces without sockets: the stream cutter that turns
// what a client sent into lines and upload units (fed in one piece and one
// byte at a time, which must give the same units), the text helpers, and
// where uploads may be written.
#include "kite/base/Console.h"
#include "kite/base/ConsoleInput.h"
#include "kite/base/ConsoleUploadFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kite2d::Console;
using kite2d::ConsoleInput;
using kite2d::ConsoleUploadFile;

namespace {

std::string describe(const ConsoleInput::Unit& unit) {
    switch (unit.kind) {
    case ConsoleInput::UnitKind::Line: return "line[" + unit.text + "]";
    case ConsoleInput::UnitKind::UploadBadArgs: return "badargs";
    case ConsoleInput::UnitKind::UploadBadName: return "badname";
    case ConsoleInput::UnitKind::UploadName: return "name[" + unit.text + "]";
    case ConsoleInput::UnitKind::UploadGroup: return "group[" + unit.text + "]";
    case ConsoleInput::UnitKind::UploadEnd: return "end";
    }
    return "?";
}

// Everything the input gives for `bytes` fed in pieces of `piece` bytes,
// then the end of the stream when `close`.
std::string cut(const std::string& bytes, size_t piece, bool close) {
    ConsoleInput input;
    input.setCommandMode(true);
    std::string out;
    ConsoleInput::Unit unit;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        input.append(bytes.data() + at, std::min(piece, bytes.size() - at));
        while (input.next(&unit))
            out += describe(unit) + " ";
    }
    if (close) {
        input.setEndOfStream();
        for (int guard = 0; guard < 1000 && input.next(&unit); ++guard)
            out += describe(unit) + " ";
    }
    return out;
}

struct CutCase {
    const char* name;
    std::string bytes;
    bool close;
    std::string expected;
};

class ConsoleInputCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(ConsoleInputCut, SameUnitsWholeAndByteByByte) {
    const CutCase& c = GetParam();
    EXPECT_EQ(cut(c.bytes, c.bytes.size() + 1, c.close), c.expected) << "fed whole";
    EXPECT_EQ(cut(c.bytes, 1, c.close), c.expected) << "fed one byte at a time";
}

const std::string k600(600, 'a');

INSTANTIATE_TEST_SUITE_P(
    Streams, ConsoleInputCut,
    ::testing::Values(
        // An LF within the first six bytes is not kept; after them it is
        // (trimming the words removes it later).
        CutCase{"short", "hello\n", false, "line[hello] "}, CutCase{"long", "version\n", false, "line[version\n] "},
        CutCase{"crlf", "\r\n", false, "line[\r] "}, CutCase{"two", "a\nb\n", false, "line[a] line[b] "},
        CutCase{"partial", "vers", false, ""}, CutCase{"partialAtEnd", "vers", true, "line[vers] "},
        CutCase{"over511", k600 + "\n", false,
                "line[" + std::string(511, 'a') + "] line[" + std::string(89, 'a') + "\n] "},
        CutCase{"upload", "upload a.txt QUJD\n", false, "name[a.txt] group[QUJD] end "},
        CutCase{"uploadTwoGroups", "upload b QUJDRA==\n", false, "name[b] group[QUJD] group[RA==] end "},
        CutCase{"uploadShortGroupDropped", "upload b QUJDRA\n", false, "name[b] group[QUJD] end "},
        CutCase{"uploadNotBlank", "uploadx help\n", false, "badargs line[ help] "},
        CutCase{"uploadBadName", "upload a/b\n", false, "badname line[b] "},
        CutCase{"uploadTabInName", "upload a\tb\n", false, "badname line[b] "},
        CutCase{"uploadEndsWithStream", "upload c QUJD", true, "name[c] group[QUJD] end "},
        CutCase{"uploadThenLine", "upload d QUJD\nversion\n", false, "name[d] group[QUJD] end line[version\n] "}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(ConsoleInput, BeforeTheTokenUploadIsAnOrdinaryLine) {
    ConsoleInput input;
    const std::string bytes = "upload a.txt QUJD\n";
    input.append(bytes.data(), bytes.size());
    ConsoleInput::Unit unit;
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "line[upload a.txt QUJD\n]");
}

TEST(ConsoleInput, AnAbortedUploadReadsTheRestAsLines) {
    ConsoleInput input;
    input.setCommandMode(true);
    const std::string bytes = "upload taken QUJD\n";
    input.append(bytes.data(), bytes.size());
    ConsoleInput::Unit unit;
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "name[taken]");
    input.abortUpload();
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "line[QUJD]");
    EXPECT_FALSE(input.next(&unit));
}

TEST(ConsoleInput, ADiscardedUploadSkipsToItsLineEnd) {
    ConsoleInput input;
    input.setCommandMode(true);
    const std::string bytes = "upload big QUJDQUJDQUJD\nversion\n";
    input.append(bytes.data(), bytes.size());
    ConsoleInput::Unit unit;
    ASSERT_TRUE(input.next(&unit));
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "group[QUJD]");
    input.discardUpload();
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "end");
    ASSERT_TRUE(input.next(&unit));
    EXPECT_EQ(describe(unit), "line[version\n]");
}

// ---- text helpers

TEST(ConsoleUtility, IsFloatReadsTheWholeTextWithoutSkippingBlanks) {
    const std::vector<std::pair<std::string, bool>> cases = {{"1", true},    {"-2.5", true}, {"1e3", true},
                                                             {"0.25", true}, {"", false},    {" 1", false},
                                                             {"1 ", false},  {"1x", false},  {"x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Console::Utility::isFloat(c.first), c.second) << "'" << c.first << "'";
}

TEST(ConsoleUtility, SplitKeepsInnerEmptyPiecesOnly) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Console::Utility::split("a b", ' '), (V{"a", "b"}));
    EXPECT_EQ(Console::Utility::split("a  b", ' '), (V{"a", "", "b"}));
    EXPECT_EQ(Console::Utility::split("a b ", ' '), (V{"a", "b"}));
    EXPECT_EQ(Console::Utility::split(" a", ' '), (V{"", "a"}));
    EXPECT_EQ(Console::Utility::split("", ' '), V{});
    V out{"x"};
    Console::Utility::split("y,z", ',', out);
    EXPECT_EQ(out, (V{"x", "y", "z"}));
}

TEST(ConsoleUtility, TrimRemovesPosixWhiteSpaceOnly) {
    std::string text = "\t\v\f\r\n a b \r\n";
    EXPECT_EQ(Console::Utility::trim(text), "a b");
    std::string left = "  x ";
    EXPECT_EQ(Console::Utility::ltrim(left), "x ");
    std::string right = "  x \xa0";
    EXPECT_EQ(Console::Utility::rtrim(right), "  x \xa0");
}

TEST(ConsoleUtility, SendToConsoleRefusesExactlyThePrompt) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(Console::Utility::sendToConsole(pair[0], "> ", 2, 0), 0);
    EXPECT_EQ(Console::Utility::sendToConsole(pair[0], ">  ", 3, 0), 3);
    EXPECT_EQ(Console::Utility::sendPrompt(pair[0]), 2);
    // A long text goes out whole, in pieces.
    const std::string big(2000, 'q');
    EXPECT_EQ(Console::Utility::sendToConsole(pair[0], big.data(), big.size(), 0), 2000);
    char buffer[4096];
    size_t total = 0;
    while (total < 2005) {
        const ssize_t n = ::recv(pair[1], buffer + total, sizeof buffer - total, 0);
        ASSERT_GT(n, 0);
        total += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(buffer, 5), ">  > ");
    // A peer that has gone: no SIGPIPE, just a failed send.
    ::close(pair[1]);
    EXPECT_LE(Console::Utility::sendToConsole(pair[0], "late\n", 5, 0), 0);
    EXPECT_LE(Console::Utility::sendPrompt(pair[0]), 0);
    ::close(pair[0]);
}

// ---- where uploads go

class ConsoleUploadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/console-upload-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root + "/uploads";
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root;
    std::string folder;
};

TEST_F(ConsoleUploadFileTest, NamesWithSeparatorsOrALeadingDotAreRefused) {
    for (const char* name : {"", ".", "..", ".hidden", "a/b", "a\\b", "/etc"})
        EXPECT_FALSE(ConsoleUploadFile::isAcceptableName(name)) << name;
    EXPECT_FALSE(ConsoleUploadFile::isAcceptableName(std::string("a\0b", 3)));
    for (const char* name : {"a.txt", "a..b", "x.", "UserDefault.xml"})
        EXPECT_TRUE(ConsoleUploadFile::isAcceptableName(name)) << name;
}

TEST_F(ConsoleUploadFileTest, WritesANewOwnerOnlyFileInItsFolder) {
    ConsoleUploadFile upload(16);
    ASSERT_EQ(upload.open(folder, "a.txt"), ConsoleUploadFile::OpenResult::Opened);
    EXPECT_EQ(upload.write(reinterpret_cast<const unsigned char*>("ABC"), 3), ConsoleUploadFile::WriteResult::Written);
    EXPECT_TRUE(upload.finish());
    EXPECT_EQ(read(folder + "/a.txt"), "ABC");
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ConsoleUploadFileTest, AnExistingFileOrLinkIsNeverOpened) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    { std::ofstream(folder + "/taken") << "keep"; }
    ASSERT_EQ(::symlink((root + "/outside").c_str(), (folder + "/link").c_str()), 0);
    ConsoleUploadFile upload(16);
    EXPECT_EQ(upload.open(folder, "taken"), ConsoleUploadFile::OpenResult::Failed);
    EXPECT_EQ(upload.open(folder, "link"), ConsoleUploadFile::OpenResult::Failed);
    EXPECT_EQ(read(folder + "/taken"), "keep");
    EXPECT_NE(::access((root + "/outside").c_str(), F_OK), 0);
}

TEST_F(ConsoleUploadFileTest, AFolderThatIsALinkIsRefused) {
    ASSERT_EQ(::mkdir((root + "/elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), folder.c_str()), 0);
    ConsoleUploadFile upload(16);
    EXPECT_EQ(upload.open(folder, "a.txt"), ConsoleUploadFile::OpenResult::Failed);
    EXPECT_NE(::access((root + "/elsewhere/a.txt").c_str(), F_OK), 0);
}

TEST_F(ConsoleUploadFileTest, PastTheLimitTheWriteIsRefusedAndDiscardRemovesTheFile) {
    ConsoleUploadFile upload(4);
    ASSERT_EQ(upload.open(folder, "big"), ConsoleUploadFile::OpenResult::Opened);
    EXPECT_EQ(upload.write(reinterpret_cast<const unsigned char*>("ABC"), 3), ConsoleUploadFile::WriteResult::Written);
    EXPECT_EQ(upload.write(reinterpret_cast<const unsigned char*>("DE"), 2), ConsoleUploadFile::WriteResult::TooLarge);
    upload.discard();
    EXPECT_NE(::access((folder + "/big").c_str(), F_OK), 0);
}

TEST_F(ConsoleUploadFileTest, AnUnfinishedUploadIsRemovedWithItsOwner) {
    {
        ConsoleUploadFile upload(16);
        ASSERT_EQ(upload.open(folder, "half"), ConsoleUploadFile::OpenResult::Opened);
    }
    EXPECT_NE(::access((folder + "/half").c_str(), F_OK), 0);
}

} // namespace
