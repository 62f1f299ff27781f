// The Linux platform half: the resource folder, the XDG places, directory
// creation and removal, and the lookup dictionary file written by plistlib.
#include "LinuxFileUtils.h"

#include "kite/platform/FileUtils.h"
#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kite2d::FileUtils;
using kite2d::Value;
using kitetest::LinuxFileUtils;
using kitetest::ScopedEnv;

namespace {

// Missing parent folders are created first, because an ofstream can create a file but not the
// directories above it. Folders that are already there are left alone, so a test can put several
// files side by side.
void put(const std::string& path, const std::string& content = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// lstat examines the entry itself and does not follow a link, so a symbolic link counts as present
// even when its target is gone.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The script travels inside single quotes in a shell command, so it must not contain a single
// quote itself; Python strings in it use double quotes. Standard error is folded into the output
// so that a traceback shows up in the failure message.
std::string python(const std::string& script) {
    std::string out;
    const std::string command = std::string(vltest::kSystemPython) + " -c '" + script + "' 2>&1";
    EXPECT_TRUE(vltest::RunCommand(command, &out)) << command << "\n" << out;
    return out;
}

TEST(FileUtilsLinux, DefaultResourceFolderIsBesideTheExecutable) {
    // On Linux this link names the running binary, whatever the working directory is.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    // The + 1 keeps the final slash: "/opt/t/run" gives "/opt/t/".
    const std::string dir = exe.substr(0, exe.find_last_of('/') + 1);
    const std::string expected = fs::is_directory(dir + "Resources") ? dir + "Resources/" : dir;
    LinuxFileUtils fu;
    EXPECT_EQ(fu.getResourceDirectory(), expected);

    // The process-wide instance is this platform's class.
    FileUtils::destroyInstance();
    // The instance was destroyed just before, so getInstance has to build a new one here instead
    // of handing back one that an earlier test left behind.
    EXPECT_NE(dynamic_cast<kite2d::FileUtilsLinux*>(FileUtils::getInstance()), nullptr);
    FileUtils::destroyInstance();
}

TEST(FileUtilsLinux, RelativeNamesResolveInsideTheResourceFolder) {
    vltest::TempDir tmp("kite-res");
    const std::string res = tmp.Path() + "/res";
    put(res + "/fonts/a.ttf");
    put(res + "/readme");
    put(res + "/data/level1.json");
    // This file lies beside the resource folder, not in it. Names that climb out with ".."
    // therefore point at something that really exists, and an empty answer shows a refusal rather
    // than a plain miss.
    put(tmp.Path() + "/secret.txt");
    LinuxFileUtils fu(res);
    EXPECT_EQ(fu.getResourceDirectory(), res + "/");

    struct Case {
        const char* name;
        std::string expected;
    };
    // Dots and doubled slashes are resolved before the boundary is judged: "fonts/../readme" steps
    // back but stays inside, while "fonts/../../secret.txt" goes one level in and two out, and so
    // yields nothing. A folder is found by its bare name, but not with a trailing slash.
    const Case cases[] = {
        {"fonts/a.ttf", res + "/fonts/a.ttf"},
        {"readme", res + "/readme"},
        {"fonts", res + "/fonts"},
        {"fonts/../readme", res + "/readme"},
        {"./fonts//a.ttf", res + "/fonts/a.ttf"},
        {"missing", ""},
        {"fonts/", ""},
        {"../secret.txt", ""},
        {"fonts/../../secret.txt", ""},
        {"..", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fu.fullPathForFilename(c.name), c.expected) << "name \"" << c.name << "\"";
    }
    EXPECT_TRUE(fu.isFileExistInternal("data/level1.json"));
    EXPECT_TRUE(fu.isFileExistInternal("readme"));
    // The file exists only under data/, and subfolders are not searched for a bare name.
    EXPECT_FALSE(fu.isFileExistInternal("level1.json"));
    EXPECT_FALSE(fu.isFileExistInternal(""));
    EXPECT_FALSE(fu.isFileExistInternal("../secret.txt"));
    // The same file that was refused through ".." is found by its absolute path: the boundary
    // applies to relative names only.
    EXPECT_TRUE(fu.isFileExistInternal(tmp.Path() + "/secret.txt"));

    // A new resource folder empties the cache.
    put(tmp.Path() + "/other/readme");
    // "readme" was already resolved in the table above, so a cache that survived this call would
    // still answer with the old folder.
    fu.setResourceDirectory(tmp.Path() + "/other");
    EXPECT_EQ(fu.fullPathForFilename("readme"), tmp.Path() + "/other/readme");
}

TEST(FileUtilsLinux, AbsoluteDirectoryAndFileAreJoinedAsGiven) {
    vltest::TempDir tmp("kite-abs");
    put(tmp.Path() + "/xy");
    LinuxFileUtils fu(tmp.Path());
    // With an absolute directory the two strings are simply concatenated: ".../x" and "y" name the
    // file ".../xy". The caller has to supply the slash, and a joined path that does not exist
    // gives an empty string.
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename(tmp.Path() + "/x", "y"), tmp.Path() + "/xy");
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename(tmp.Path() + "/", "xy"), tmp.Path() + "/xy");
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename(tmp.Path() + "/", "nope"), "");
    // An empty directory asks the top of the resource folder.
    EXPECT_EQ(fu.getFullPathForDirectoryAndFilename("", "xy"), tmp.Path() + "/xy");
}

TEST(FileUtilsLinux, SearchPathsLayOverTheResourceFolder) {
    vltest::TempDir tmp("kite-search");
    put(tmp.Path() + "/res/hd/img.png");
    put(tmp.Path() + "/res/img.png");
    put(tmp.Path() + "/patch/img.png");
    LinuxFileUtils fu(tmp.Path() + "/res");
    fu.setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu.fullPathForFilename("img.png"), tmp.Path() + "/res/hd/img.png");
    // The patch folder has no hd subfolder, yet its plain copy beats res/hd/img.png, since search
    // paths rank above resolutions. The earlier answer for "img.png" is cached, so this also
    // relies on setSearchPaths emptying the cache.
    fu.setSearchPaths({tmp.Path() + "/patch"});
    EXPECT_EQ(fu.fullPathForFilename("img.png"), tmp.Path() + "/patch/img.png");
    // The root ("" here) is still the last resort, inside the resource folder.
    put(tmp.Path() + "/res/only-in-res.png");
    EXPECT_EQ(fu.fullPathForFilename("only-in-res.png"), tmp.Path() + "/res/only-in-res.png");
}

TEST(FileUtilsLinux, WritablePlacesFollowTheXdgVariables) {
    vltest::TempDir tmp("kite-xdg");
    {
        ScopedEnv cache("XDG_CACHE_HOME", tmp.Path() + "/cache");
        // This value ends in a slash and the cache value does not; both results must still have
        // exactly one slash before the application folder.
        ScopedEnv data("XDG_DATA_HOME", tmp.Path() + "/data/");
        LinuxFileUtils fu;
        EXPECT_EQ(fu.getWritablePath(), tmp.Path() + "/cache/vortelune/");
        EXPECT_EQ(fu.getWritablePermanentPath(), tmp.Path() + "/data/vortelune/");
        struct stat st;
        // Nothing in the test made this folder, so finding it shows that asking for the path also
        // creates it.
        ASSERT_EQ(stat((tmp.Path() + "/cache/vortelune").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits that st_mode also carries and leaves the permissions,
        // which must admit the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << (st.st_mode & 0777);
    }
    {
        // Relative or empty values are ignored, as the XDG rules say.
        ScopedEnv home("HOME", tmp.Path() + "/home");
        ScopedEnv cache("XDG_CACHE_HOME", std::string("relative/cache"));
        ScopedEnv data("XDG_DATA_HOME", std::string(""));
        LinuxFileUtils fu;
        EXPECT_EQ(fu.getWritablePath(), tmp.Path() + "/home/.cache/vortelune/");
        EXPECT_EQ(fu.getWritablePermanentPath(), tmp.Path() + "/home/.local/share/vortelune/");
        EXPECT_TRUE(fs::is_directory(tmp.Path() + "/home/.local/share/vortelune"));
        // A relative value, if used, would have created its folder under the working directory,
        // which is where this looks.
        EXPECT_FALSE(exists("relative"));
    }
}

TEST(FileUtilsLinux, WritablePlacesFallBackToAPrivateTemporaryFolder) {
    vltest::TempDir tmp("kite-xdg-fallback");
    ScopedEnv tmpdir("TMPDIR", tmp.Path());
    // A place where no folder can be made stands for a read-only home.
    ScopedEnv cache("XDG_CACHE_HOME", std::string("/proc/no-such-place"));
    ScopedEnv data("XDG_DATA_HOME", std::string("/proc/no-such-place"));
    const std::string base = tmp.Path() + "/vortelune-" + std::to_string(getuid());
    LinuxFileUtils fu;
    EXPECT_EQ(fu.getWritablePath(), base + "/cache/");
    EXPECT_EQ(fu.getWritablePermanentPath(), base + "/data/");
    struct stat st;
    // lstat is used so that a link could not pass for the folder itself.
    ASSERT_EQ(lstat(base.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << (st.st_mode & 0777);

    // A folder someone else could have prepared is not used.
    ASSERT_EQ(chmod(base.c_str(), 0777), 0);
    // The same object accepted this folder a moment ago with mode 0700. The empty answer shows
    // that the folder is checked again on each call and that an earlier result is not reused.
    EXPECT_EQ(fu.getWritablePath(), "");
    fs::remove_all(base);
    // The old folder had to go first, because a link cannot be created over an existing name. The
    // target is a real directory, so only the fact that the last step is a link can cause the
    // refusal.
    fs::create_directory_symlink(tmp.Path(), base);
    EXPECT_EQ(fu.getWritablePath(), "") << "a link in the temporary folder must not be followed";
}

TEST(FileUtilsLinux, CreateDirectoryMakesEveryMissingLevel) {
    vltest::TempDir tmp("kite-mkdir");
    LinuxFileUtils fu;
    const std::string deep = tmp.Path() + "/a/b/c";
    EXPECT_TRUE(fu.createDirectory(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    // True means that the directory is there afterwards, not that this call made it.
    EXPECT_TRUE(fu.createDirectory(deep)) << "an existing directory";
    EXPECT_TRUE(fu.createDirectory(tmp.Path() + "/a/b/d/"));
    EXPECT_TRUE(fs::is_directory(tmp.Path() + "/a/b/d"));

    put(tmp.Path() + "/file");
    EXPECT_FALSE(fu.createDirectory(tmp.Path() + "/file")) << "a file is in the way";
    // Here the file blocks a level in the middle of the path, whereas the case before has it at
    // the very end.
    EXPECT_FALSE(fu.createDirectory(tmp.Path() + "/file/sub"));
    EXPECT_FALSE(fu.createDirectory(""));
}

TEST(FileUtilsLinux, RemoveDirectoryRemovesTheTreeWithoutFollowingLinks) {
    vltest::TempDir tmp("kite-rmdir");
    put(tmp.Path() + "/keep/precious");
    put(tmp.Path() + "/tree/a/b/file");
    put(tmp.Path() + "/tree/.hidden");
    fs::create_directories(tmp.Path() + "/tree/empty");
    // A walk that followed links would enter "keep" through this one and delete a file outside the
    // tree. The dangling link below covers the opposite case, an entry that must be removed
    // although its target does not exist.
    fs::create_directory_symlink(tmp.Path() + "/keep", tmp.Path() + "/tree/link-to-keep");
    fs::create_symlink(tmp.Path() + "/nowhere", tmp.Path() + "/tree/dangling");

    LinuxFileUtils fu;
    EXPECT_TRUE(fu.removeDirectory(tmp.Path() + "/tree"));
    EXPECT_FALSE(exists(tmp.Path() + "/tree"));
    EXPECT_TRUE(exists(tmp.Path() + "/keep/precious")) << "the link was followed";
    // Unlike createDirectory, which accepts a finished state, removing something that is already
    // gone counts as a failure.
    EXPECT_FALSE(fu.removeDirectory(tmp.Path() + "/tree")) << "nothing left to remove";
    EXPECT_FALSE(fu.removeDirectory(""));
}

// A tree in which one file cannot be removed: the walk removes what it
// visited before, logs the file, stops and answers false. Root may remove
// anything, so as root the walk runs in a child that drops to "nobody".
TEST(FileUtilsLinux, RemoveDirectoryStopsAtTheFirstFailure) {
    vltest::TempDir tmp("kite-rmfail");
    const std::string root = tmp.Path() + "/tree";
    put(root + "/locked/file");
    put(root + "/z-after");
    fs::create_directories(root + "/a-before");
    const std::string lockedFile = root + "/locked/file";
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // Everything belongs to nobody except "locked", whose entries nobody
        // may not unlink.
        ASSERT_EQ(chmod(tmp.Path().c_str(), 0777), 0);
        // The iterator lists what is below the root but not the root itself, which is why the root
        // is changed separately after the loop.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(lchown(root.c_str(), 65534, 65534), 0);
        // This has to follow the loop, which gave "locked" away with the rest. Unlinking a file
        // takes write permission on its folder, so owning the file inside does not help.
        ASSERT_EQ(lchown((root + "/locked").c_str(), 0, 0), 0);
    } else {
        // Mode 0555 still lets the walk enter and list the folder, but its entries cannot be
        // unlinked.
        ASSERT_EQ(chmod((root + "/locked").c_str(), 0555), 0);
    }

    // The log capture is created inside the lambda so that it lives in the process that does the
    // removing; a capture in the parent could not see what a forked child logs.
    auto attempt = [&]() -> int {
        vltest::LogCapture capture(static_cast<QVLogLevel>(0));
        LinuxFileUtils fu;
        const bool removed = fu.removeDirectory(root);
        const bool logged = capture.Contains("Kite: Fail to remove: " + lockedFile);
        // Two findings are packed into one small number that fits an exit status. Bit 0 is set
        // when the removal claimed success and bit 1 when the log line is absent, so 0 is the
        // wanted result, and a false answer without a log line gives 2.
        return (removed ? 1 : 0) | (logged ? 0 : 2);
    };
    int outcome = 0;
    if (asRoot) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group must change first, since a process that has given up the root user may no
            // longer change its group. Exit code 100 cannot be mistaken for a result of attempt,
            // which lies between 0 and 3.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(100);
            }
            // _exit ends the child at once, without running destructors or exit handlers, so the
            // copied test does not clean up the parent's folder or carry on with further tests.
            _exit(attempt());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS is
        // read.
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
        ASSERT_NE(outcome, 100) << "could not become nobody";
    } else {
        outcome = attempt();
    }
    EXPECT_EQ(outcome & 1, 0) << "the removal was reported as complete";
    EXPECT_EQ(outcome & 2, 0) << "no \"Fail to remove: " << lockedFile << "\" line";
    EXPECT_TRUE(exists(lockedFile));
    EXPECT_TRUE(exists(root)) << "the walk went on past the failure";
    // Write permission is given back so that the folder's contents can be deleted again.
    chmod((root + "/locked").c_str(), 0755);
}

TEST(FileUtilsLinux, LookupDictionaryFileFromPlistlib) {
    vltest::TempDir tmp("kite-lookup");
    put(tmp.Path() + "/res/real-v2.png");
    auto writeLookup = [&](const std::string& name, const std::string& metadata, bool withFilenames) {
        // The metadata argument is pasted in as Python source, so "[1]" becomes a list instead of
        // a dictionary and a quoted 1 becomes a string. The file is opened in binary mode because
        // plistlib writes bytes.
        python("import plistlib; d = {\"metadata\": " + metadata + "}\n" +
               (withFilenames ? "d[\"filenames\"] = {\"logical.png\": \"real-v2.png\"}\n" : "") +
               "plistlib.dump(d, open(\"" + tmp.Path() + "/res/" + name + "\", \"wb\"))");
    };
    writeLookup("v1.plist", "{\"version\": 1}", true);
    writeLookup("v2.plist", "{\"version\": 2}", true);
    writeLookup("v1text.plist", "{\"version\": \"1\"}", true);
    writeLookup("nometa.plist", "[1]", true);
    writeLookup("nofilenames.plist", "{\"version\": 1}", false);

    struct Case {
        const char* file;
        bool installs;
    };
    const Case cases[] = {
        {"v1.plist", true},      {"v2.plist", false},          {"v1text.plist", true},
        {"nometa.plist", false}, {"nofilenames.plist", false}, {"missing.plist", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LinuxFileUtils fu(tmp.Path() + "/res");
        // A mapping is installed beforehand so that a rejected file can be told from one that
        // clears the dictionary: after a rejection "logical.png" must still lead to "before.png".
        fu.setFilenameLookupDictionary({{"logical.png", Value("before.png")}});
        fu.loadFilenameLookupDictionaryFromFile(c.file);
        EXPECT_EQ(fu.getNewFilename("logical.png"), c.installs ? "real-v2.png" : "before.png");
        if (c.installs) {
            // Checked for accepted files only, because "before.png" is not on disk and would not
            // resolve.
            EXPECT_EQ(fu.fullPathForFilename("logical.png"), tmp.Path() + "/res/real-v2.png");
        }
    }
}

} // namespace
