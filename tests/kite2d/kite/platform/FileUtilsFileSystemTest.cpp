// Reading, writing, zip entries, listings and file-system changes on real
// files, checked against find, stat and Info-ZIP's zip.
#include "LinuxFileUtils.h"
#include "ProbeFileUtils.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using kite2d::Data;
using kite2d::FileUtils;
using kite2d::ResizableBuffer;
using kitetest::LinuxFileUtils;
using Status = kite2d::FileUtils::ContentsStatus;
using Strings = std::vector<std::string>;

namespace {

// Creates missing parent directories, so tests can name a file anywhere under the temporary
// directory. The temporary stream closes with the statement, so the whole file is there on return.
void put(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Error output is merged into the result, so it shows up in the failure message. The text is
// returned with its final newline, which is why expected values such as "3\n" carry one. A failing
// command is reported but does not stop the test.
std::string shell(const std::string& command) {
    std::string out;
    EXPECT_TRUE(vltest::RunCommand(command + " 2>&1", &out)) << command << "\n" << out;
    return out;
}

Strings lines(const std::string& text) {
    Strings out;
    std::istringstream in(text);
    // getline drops the newline and gives no empty element after the last one, so empty output
    // makes an empty list.
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Takes a copy to sort, so the caller's list keeps the order that later checks depend on.
std::string show(Strings list) {
    std::sort(list.begin(), list.end());
    std::string out;
    for (const auto& s : list) {
        out += "\n  " + s;
    }
    return out;
}

// The process-wide instance is used by the readers' callers (getContents
// asks it for the full path); keep it a fresh Linux one per test.
class FileUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::destroyInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }
    vltest::TempDir tmp{"kite-files"};
};

TEST_F(FileUtilsFiles, ReadingWholeFiles) {
    // The length counts both NULs: 4 + 1 + 6 + 1 + 4 = 16. Without it the string would stop after
    // "head".
    const std::string text = std::string("head\0middle\0tail", 16);
    put(tmp.File("res/nul.bin"), text);
    put(tmp.File("res/empty"), "");
    LinuxFileUtils fu(tmp.File("res"));

    EXPECT_EQ(fu.getStringFromFile("nul.bin"), text) << "NUL bytes are kept";
    EXPECT_EQ(fu.getStringFromFile(tmp.File("res/nul.bin")), text);
    const Data data = fu.getDataFromFile("nul.bin");
    ASSERT_EQ(data.getSize(), 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 16), text);

    // The odd starting value shows that the call itself sets the size, on failure as well as on
    // success.
    ssize_t size = 99;
    unsigned char* bytes = fu.getFileData("nul.bin", "r", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 16), text);
    // The buffer belongs to the caller and is given back with free, not delete.
    std::free(bytes);

    EXPECT_EQ(fu.getStringFromFile("empty"), "");
    // An empty file yields a null Data and a null pointer with size 0, just as a missing file does
    // below, so a caller cannot tell the two apart from these results.
    EXPECT_TRUE(fu.getDataFromFile("empty").isNull());
    size = 99;
    EXPECT_EQ(fu.getFileData("empty", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    size = 99;
    EXPECT_EQ(fu.getFileData("missing", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fu.getStringFromFile("missing"), "");
}

TEST_F(FileUtilsFiles, ContentsStatusForEachFailure) {
    put(tmp.File("res/a.txt"), "abc");
    fs::create_directories(tmp.File("res/dir"));
    LinuxFileUtils fu(tmp.File("res"));
    struct Case {
        std::string name;
        Status status;
    };
    // A relative name is resolved first and reports NotFound when that fails, whereas an absolute
    // one goes straight to opening and reports OpenFailed. A directory can be opened but not read
    // as a file, so it gets as far as ReadFailed.
    const Case cases[] = {
        {"a.txt", Status::Success},
        {"", Status::NotFound},
        {"missing.txt", Status::NotFound},
        {tmp.File("res/missing.txt"), Status::OpenFailed}, // absolute names are not checked first
        {"dir", Status::ReadFailed}, // opens, has a size, reads nothing
    };
    for (const auto& c : cases) {
        std::string out;
        // Each case starts with a new empty string, so text from the successful read cannot hide
        // what a failed one leaves behind.
        kite2d::ResizableBufferAdapter<std::string> buffer(&out);
        EXPECT_EQ(static_cast<int>(fu.getContents(c.name, &buffer)), static_cast<int>(c.status))
            << "name \"" << c.name << "\"";
        if (c.status != Status::Success) {
            EXPECT_EQ(out, "") << "a failed read leaves exactly the bytes read";
        }
    }
}

// A buffer that refuses to grow must not be written past its end.
TEST_F(FileUtilsFiles, ABufferThatCannotGrowIsNotOverrun) {
    class FixedBuffer : public ResizableBuffer {
    public:
        // A request above four bytes is ignored without any signal, so the reader can only find
        // out by asking size() again after the resize.
        void resize(size_t n) override {
            if (n <= sizeof(bytes)) {
                length = n;
            }
        }
        void* buffer() const override { return const_cast<char*>(bytes); }
        size_t size() const override { return length; }
        char bytes[4] = {};
        size_t length = 0;
    };
    put(tmp.File("big"), std::string(1000, 'z'));
    put(tmp.File("small"), "ab");
    LinuxFileUtils fu;
    FixedBuffer buffer;
    // 1000 bytes do not fit in 4, so the read has to fail and leave the length at 0. The same
    // buffer then takes the two-byte file, which shows that the refusal did not leave it in a bad
    // state.
    EXPECT_EQ(static_cast<int>(fu.getContents(tmp.File("big"), &buffer)), static_cast<int>(Status::ReadFailed));
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_EQ(static_cast<int>(fu.getContents(tmp.File("small"), &buffer)), static_cast<int>(Status::Success));
    EXPECT_EQ(std::string(buffer.bytes, buffer.length), "ab");
}

TEST_F(FileUtilsFiles, DataAdapterGrowsAndShrinks) {
    Data data;
    kite2d::ResizableBufferAdapter<Data> adapter(&data);
    adapter.resize(8);
    ASSERT_EQ(data.getSize(), 8);
    std::memcpy(data.getBytes(), "12345678", 8);
    adapter.resize(3);
    EXPECT_EQ(data.getSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), 3), "123");
    // As a size_t, -1 is the largest value there is and cannot be allocated; the three bytes
    // already held must survive the attempt.
    adapter.resize(static_cast<size_t>(-1));
    EXPECT_EQ(data.getSize(), 3) << "an impossible size leaves the Data as it was";

    std::string s;
    kite2d::ResizableBufferAdapter<std::string> text(&s);
    // An empty string reports a null buffer, so a caller has to resize before it writes through
    // the pointer.
    EXPECT_EQ(text.buffer(), nullptr);
    text.resize(2);
    EXPECT_EQ(s, std::string(2, '\0'));
}

TEST_F(FileUtilsFiles, WritingReplacesTheFileAndKeepsItsMode) {
    LinuxFileUtils fu;
    const std::string path = tmp.File("out.txt");
    EXPECT_TRUE(fu.writeStringToFile(std::string("a\0b", 3), path));
    EXPECT_EQ(slurp(path), std::string("a\0b", 3));
    EXPECT_EQ(shell("stat -c %s " + path), "3\n");

    // 0640 is set by hand so that it differs from the usual mode of a new file. If the replacement
    // did not take over the old mode, stat would show another number than 640.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>("replaced"), 8);
    EXPECT_TRUE(fu.writeDataToFile(data, path));
    EXPECT_EQ(slurp(path), "replaced");
    EXPECT_EQ(shell("stat -c %a " + path), "640\n");

    EXPECT_TRUE(fu.writeStringToFile("", path));
    EXPECT_EQ(shell("stat -c %s " + path), "0\n");
    // Data without bytes counts as empty content, not as an error: the file is truncated and the
    // call succeeds.
    EXPECT_TRUE(fu.writeDataToFile(Data(), path));

    // Three targets that cannot be written: a parent directory that does not exist, a path that is
    // itself a directory, and an empty name.
    EXPECT_FALSE(fu.writeStringToFile("x", tmp.File("no/such/dir/f")));
    EXPECT_FALSE(fu.writeStringToFile("x", tmp.Path())) << "a directory is not replaced";
    EXPECT_FALSE(fu.writeStringToFile("x", ""));

    // No temporary file is left behind, whatever happened.
    EXPECT_EQ(shell("find " + tmp.Path() + " -mindepth 1 -printf '%f\\n'"), "out.txt\n");
}

TEST_F(FileUtilsFiles, WritingThroughASymbolicLinkKeepsTheLink) {
    LinuxFileUtils fu;
    put(tmp.File("real.txt"), "old");
    fs::create_symlink(tmp.File("real.txt"), tmp.File("link.txt"));
    // Renaming a new file onto the link would replace the link by a regular file and leave
    // real.txt with the old text. The two checks below exclude both.
    EXPECT_TRUE(fu.writeStringToFile("new", tmp.File("link.txt")));
    EXPECT_TRUE(fs::is_symlink(tmp.File("link.txt")));
    EXPECT_EQ(slurp(tmp.File("real.txt")), "new");
}

// A write that fails half-way (here the file-size limit, as a full disk
// would) reports false and leaves the old file whole.
TEST_F(FileUtilsFiles, AFailedWriteLeavesTheOldFile) {
    LinuxFileUtils fu;
    const std::string path = tmp.File("save.dat");
    put(path, "the old save");
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write call fails with an error instead, and that is the path under test.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // One MiB against a limit of 4096 bytes, so the failure comes after part of the data could
    // have been written.
    const bool written = fu.writeStringToFile(std::string(1 << 20, 'n'), path);
    // Both settings are restored before any check, because they hold for the whole process and the
    // commands started by shell() would inherit them.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(slurp(path), "the old save");
    EXPECT_EQ(shell("find " + tmp.Path() + " -mindepth 1 -printf '%f\\n'"), "save.dat\n")
        << "the temporary file must go";
}

TEST_F(FileUtilsFiles, FileSizeAndExistence) {
    put(tmp.File("res/sized"), std::string(1234, 's'));
    LinuxFileUtils fu(tmp.File("res"));
    EXPECT_EQ(std::to_string(fu.getFileSize("sized")) + "\n", shell("stat -c %s " + tmp.File("res/sized")));
    EXPECT_EQ(fu.getFileSize(tmp.File("res/sized")), 1234);
    // The two forms of a missing file differ: an absolute path gives -1, while a relative name
    // that resolves to nothing gives 0, the same as an empty file.
    EXPECT_EQ(fu.getFileSize(tmp.File("res/missing")), -1);
    EXPECT_EQ(fu.getFileSize("missing"), 0);
    EXPECT_TRUE(fu.isFileExist("sized"));
    EXPECT_TRUE(fu.isFileExist(tmp.File("res/sized")));
    EXPECT_FALSE(fu.isFileExist(tmp.File("res/missing")));
}

TEST_F(FileUtilsFiles, RemoveAndRename) {
    LinuxFileUtils fu;
    fs::create_directories(tmp.File("save"));
    struct Case {
        std::string directory;
        std::string created;
        std::string expected;
    };
    // The directory is joined to both names, with or without its final slash, and must lead to the
    // same file either way.
    const Case cases[] = {
        {tmp.File("save/"), "save/a.tmp", "save/a.dat"},
        {tmp.File("save"), "save/a.tmp", "save/a.dat"}, // the separator is inserted
    };
    for (const auto& c : cases) {
        // Written again for each case, because the previous round ends by removing the file.
        put(tmp.File(c.created), "payload");
        EXPECT_TRUE(fu.renameFile(c.directory, "a.tmp", "a.dat")) << c.directory;
        EXPECT_EQ(slurp(tmp.File(c.expected)), "payload");
        EXPECT_FALSE(fs::exists(tmp.File(c.created)));
        EXPECT_TRUE(fu.removeFile(tmp.File(c.expected)));
    }
    EXPECT_FALSE(fu.renameFile(tmp.File("nope"), tmp.File("other")));
    EXPECT_FALSE(fu.removeFile(tmp.File("nope")));
}

TEST_F(FileUtilsFiles, DirectoriesFoundThroughSearchPathsAreCached) {
    fs::create_directories(tmp.File("pack/levels"));
    // The resource directory is never created, so "levels" can be found through the search path
    // alone.
    LinuxFileUtils fu(tmp.File("res-empty"));
    fu.setSearchPaths({tmp.File("pack")});
    EXPECT_TRUE(fu.isDirectoryExist("levels"));
    EXPECT_TRUE(fu.isDirectoryExist(tmp.File("pack/levels")));
    EXPECT_FALSE(fu.isDirectoryExist("missing"));
    EXPECT_EQ(fu.fullPathForFilename("levels"), tmp.File("pack/levels")) << "served from the cache";
    // The directory is empty, so a plain remove suffices. The name is in the cache by now, and an
    // answer taken from there without looking at the disk would still be true.
    fs::remove(tmp.File("pack/levels"));
    EXPECT_FALSE(fu.isDirectoryExist("levels")) << "the cached path is checked again";
}

TEST_F(FileUtilsFiles, PortableCreateDirectoryMakesEachLevel) {
    kitetest::ProbeFileUtils fu; // the base class's own form
    // The working directory belongs to the whole process. The calls between the two changes use
    // EXPECT rather than ASSERT, so a failure there cannot skip the line that restores it.
    const std::string cwd = fs::current_path();
    fs::current_path(tmp.Path());
    EXPECT_TRUE(fu.createDirectory("a/b/c"));
    EXPECT_TRUE(fu.createDirectory("logs"));
    fs::current_path(cwd);
    EXPECT_TRUE(fs::is_directory(tmp.File("a/b/c")));
    EXPECT_TRUE(fs::is_directory(tmp.File("logs")));
    // The trailing slash must not count as one more, nameless level.
    EXPECT_TRUE(fu.createDirectory(tmp.File("x/y/")));
    EXPECT_TRUE(fs::is_directory(tmp.File("x/y")));
}

// find's view of a tree: every path below `dir`, "/" after directories
// (links followed for the type, as stat does), dangling links and loops left
// out, and names under a dot skipped when `skipDot`.
Strings findListing(const std::string& dir, bool recursive) {
    // %Y prints the type with links followed, N for a dangling link and L for a loop. The path
    // test looks at the whole path, so `dir` itself must have no component that starts with a dot,
    // and it must contain no blanks, as it is not quoted.
    const std::string command = "find " + dir + " -mindepth 1" + (recursive ? "" : " -maxdepth 1") +
                                (recursive ? " -not -path '*/.*'" : "") + " -printf '%p %Y\\n'";
    Strings out;
    for (const auto& line : lines(shell(command))) {
        const char type = line.back();
        if (type == 'N' || type == 'L') {
            continue;
        }
        // The last two characters are the blank and the type letter: "/t/d/sub d" becomes
        // "/t/d/sub/", and "/t/d/x.png f" becomes "/t/d/x.png".
        out.push_back(line.substr(0, line.size() - 2) + (type == 'd' ? "/" : ""));
    }
    return out;
}

TEST_F(FileUtilsFiles, ListingMatchesFind) {
    const std::string d = tmp.File("d");
    put(d + "/x.png", "1");
    put(d + "/sub/inner.txt", "2");
    put(d + "/sub/deeper/leaf", "3");
    put(d + "/.hidden", "4");
    put(d + "/.git/config", "5");
    // Enough neighbours that the dangling link is not the last entry read:
    // a listing that stopped there would lose some.
    for (int i = 0; i < 24; ++i) {
        put(d + "/f" + std::to_string(i), "");
    }
    fs::create_symlink(d + "/nowhere", d + "/dangling");
    // Its type is that of a directory, so it is listed with a slash, but a walk that entered it
    // would come back to `d` again and again.
    fs::create_directory_symlink(d, d + "/sub/loop"); // a link to an ancestor
    LinuxFileUtils fu;

    Strings expected = findListing(d, false);
    // The plain listing includes the directory itself and its parent, which find leaves out with
    // -mindepth 1.
    expected.push_back(d + "/./");
    expected.push_back(d + "/../");
    Strings listed = fu.listFiles(d);
    // Directory order is not defined, so the contents are compared as sets. Sets hide duplicates,
    // which is why the sizes are compared too.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              std::set<std::string>(expected.begin(), expected.end()))
        << "listed:" << show(listed) << "\nexpected:" << show(expected);
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(fu.listFiles(d + "/"), listed) << "a trailing slash lists the same paths";

    // An element is planted in front to see that the walk appends; it is taken out again before
    // the comparison with find.
    Strings walked{"already there"};
    fu.listFilesRecursively(d, &walked);
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(walked.front(), "already there") << "the list is appended to";
    walked.erase(walked.begin());
    const Strings walkExpected = findListing(d, true);
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()),
              std::set<std::string>(walkExpected.begin(), walkExpected.end()))
        << "walked:" << show(walked) << "\nexpected:" << show(walkExpected);
    EXPECT_EQ(walked.size(), walkExpected.size()) << "the loop link must not be walked";
    // Pre-order: every directory comes before what it holds.
    for (size_t i = 0; i < walked.size(); ++i) {
        // The search for the slash starts before the last character, so a directory's own trailing
        // slash is skipped: "/t/d/sub/" gives "/t/d/", and "/t/d/sub/inner.txt" gives "/t/d/sub/".
        const std::string parent = walked[i].substr(0, walked[i].find_last_of('/', walked[i].size() - 2) + 1);
        if (parent != d + "/") {
            const auto at = std::find(walked.begin(), walked.end(), parent);
            // If the parent is missing altogether, `at` is the end of the list, which is larger
            // than any index, so this fails as well.
            EXPECT_LT(at - walked.begin(), static_cast<long>(i)) << walked[i] << " before its directory";
        }
    }

    // A missing directory and a plain file both give an empty list.
    EXPECT_TRUE(fu.listFiles(tmp.File("missing")).empty());
    EXPECT_TRUE(fu.listFiles(d + "/x.png").empty());
}

// A zip made by Info-ZIP: stored, deflated and empty entries, a folder.
class FileUtilsZip : public FileUtilsFiles {
protected:
    void SetUp() override {
        FileUtilsFiles::SetUp();
        std::string big;
        // Makes 48890 bytes of repetitive text, which zip will deflate rather than store and which
        // is long enough for the damage done in the last test.
        for (int i = 0; i < 5000; ++i) {
            big += "line " + std::to_string(i) + "\n";
        }
        put(tmp.File("src/deflated.txt"), big);
        put(tmp.File("src/stored.bin"), std::string("\x01\x02\x03\x00\xff", 5));
        put(tmp.File("src/empty"), "");
        put(tmp.File("src/folder/Nested.txt"), "nested");
        // The cd keeps entry names relative to src. The second zip call adds to the same archive
        // with -0, which stores the data uncompressed, so one file holds both kinds.
        shell("cd " + tmp.File("src") + " && zip -q -r " + tmp.File("a.zip") + " deflated.txt folder empty" +
              " && zip -q -0 " + tmp.File("a.zip") + " stored.bin");
    }

    // An empty string is returned both for an empty entry and for one that was not found, so
    // callers who need the difference must pass `found`. When no bytes come back the size must
    // have been reset from 77 to 0.
    std::string entry(const std::string& zip, const std::string& name, bool* found = nullptr) {
        LinuxFileUtils fu;
        ssize_t size = 77;
        unsigned char* bytes = fu.getFileDataFromZip(zip, name, &size);
        if (found != nullptr) {
            *found = bytes != nullptr;
        }
        if (bytes == nullptr) {
            EXPECT_EQ(size, 0);
            return std::string();
        }
        std::string out(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
        std::free(bytes);
        return out;
    }
};

TEST_F(FileUtilsZip, EntriesComeOutWhole) {
    const std::string zip = tmp.File("a.zip");
    for (const char* name : {"deflated.txt", "stored.bin", "folder/Nested.txt"}) {
        bool found = false;
        EXPECT_EQ(entry(zip, name, &found), slurp(tmp.File(std::string("src/") + name))) << name;
        EXPECT_TRUE(found) << name;
        // unzip reads the same entry, which shows that the archive itself is right and a mismatch
        // above lies in the reader.
        EXPECT_EQ(shell("unzip -p " + zip + " " + name), slurp(tmp.File(std::string("src/") + name)));
    }
    bool found = false;
    EXPECT_EQ(entry(zip, "empty", &found), "");
    EXPECT_TRUE(found) << "an empty entry is found, with size 0";
    // Two of the names differ from real entries in case alone; an exact match has to miss them,
    // and the empty name too.
    for (const char* name : {"missing", "folder/nested.txt", "DEFLATED.TXT", ""}) {
        entry(zip, name, &found);
        EXPECT_FALSE(found) << "\"" << name << "\" must not be found (names match exactly)";
    }
    // An archive that does not exist and an empty archive name end like a missing entry: null,
    // with size 0.
    entry(tmp.File("nope.zip"), "deflated.txt", &found);
    EXPECT_FALSE(found);
    entry("", "deflated.txt", &found);
    EXPECT_FALSE(found);
}

// Archives whose headers lie: a flipped byte in the compressed data (CRC),
// a recorded size larger than what inflates, a size above the cap.
TEST_F(FileUtilsZip, DamagedAndOversizedEntriesAreRefused) {
    const std::string zip = tmp.File("a.zip");
    struct Case {
        const char* what;
        const char* patch; // python, with z the archive's bytes and i the entry's info
    };
    // The first patch skips the 30-byte local header, the name and the extra field, then flips
    // bits in the eleventh byte of the compressed data. The others keep the data and change the
    // recorded size from 48890 to 48990, 48790 or 300 << 20 = 314572800.
    const Case cases[] = {
        {"corrupt data", "n, e = struct.unpack_from(\"<HH\", z, i.header_offset + 26)\n"
                         "z[i.header_offset + 30 + n + e + 10] ^= 0x55"},
        {"size too large", "set_size(i.file_size + 100)"},
        {"size too small", "set_size(i.file_size - 100)"},
        {"size above the cap", "set_size(300 << 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The damage is done to a copy read from a.zip, so each case starts from the intact
        // archive and bad.zip is simply overwritten.
        const std::string bad = tmp.File("bad.zip");
        // set_size rewrites the recorded uncompressed size in both headers.
        const std::string script = "import zipfile, struct\n"
                                   "src = \"" +
                                   zip +
                                   "\"\n"
                                   "z = bytearray(open(src, \"rb\").read())\n"
                                   "i = zipfile.ZipFile(src).getinfo(\"deflated.txt\")\n"
                                   "def set_size(n):\n"
                                   "    struct.pack_into(\"<I\", z, i.header_offset + 22, n)\n"
                                   "    c = z.find(b\"PK\\x01\\x02\")\n"
                                   "    while c >= 0:\n"
                                   "        name_len = struct.unpack_from(\"<H\", z, c + 28)[0]\n"
                                   "        if z[c + 46:c + 46 + name_len] == b\"deflated.txt\":\n"
                                   "            struct.pack_into(\"<I\", z, c + 24, n)\n"
                                   "        c = z.find(b\"PK\\x01\\x02\", c + 4)\n" +
                                   std::string(c.patch) + "\nopen(\"" + bad + "\", \"wb\").write(z)\n";
        // The stream closes at the end of this statement, so Python finds the complete script on
        // the next line.
        std::ofstream(tmp.File("patch.py")) << script;
        shell(std::string(vltest::kSystemPython) + " " + tmp.File("patch.py"));
        // Starts as true, so the expected false can only come from the lookup.
        bool found = true;
        entry(bad, "deflated.txt", &found);
        EXPECT_FALSE(found);
        // One bad entry must not spoil the archive: the size patches touch only headers that name
        // deflated.txt, and the flipped byte lies within its data.
        EXPECT_EQ(entry(bad, "stored.bin", &found), slurp(tmp.File("src/stored.bin"))) << "other entries still read";
    }
}

} // namespace
