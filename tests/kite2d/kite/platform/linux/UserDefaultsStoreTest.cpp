/*
 * Runs a key-value settings store against real files in temporary folders, checking the file's
 * contents, its modes and what the store logs. The usual path is to set values on one store, let
 * synchronize() or the destructor write them, and then read them through a second store on the
 * same path, so the values must come from disk and not from memory. The later tests put damaged,
 * unreadable or blocked things at that path and check what is kept, moved aside or left untouched.
 * Environment changes and log captures last only as long as their scope, so where they are
 * declared relative to the store matters.
 */
#include "kite/platform/linux/UserDefaultsStore.h"

#include "support/common/LogCapture.h"
#include "support/common/PathState.h"
#include "support/common/RunCommand.h"
#include "support/common/RunInChild.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kite2d::UserDefaultsStore;

namespace {

// Binary mode and stream iterators keep each byte, including zeros and line ends, so the result
// can be compared with what was written. A file that cannot be opened gives an empty string, not
// an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask drops the file type bits and keeps the permissions plus setuid, setgid and sticky, so a
// plain private file compares equal to 0600. A failed stat gives 0, which matches none of the
// modes expected here. Symbolic links are followed.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets a variable for one scope, or removes it when the value is null, and restores the former
// state at the end. The flag tells a variable that was unset from one that was set but empty. Two
// of these in one block are undone in reverse order, as locals are destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        if (_had) {
            // Copied into a string because the pointer getenv returned may no longer be valid once
            // setenv or unsetenv changes the environment.
            _old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_had) {
            setenv(_name.c_str(), _old.c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name, _old;
    bool _had = false;
};

// The explicit length of 10 (3 + the zero byte + 6) carries the text past its zero byte; built
// from the bare literal, the string would end after "nul". The rest adds a carriage return, a
// control character and bytes that are not UTF-8, none of which plain XML text brings back
// unchanged.
const std::string kOddText = std::string("nul\0inside", 10) + "\r\n cr, \x01 control, \xff\xfe bad UTF-8";

} // namespace

TEST(UserDefaultsStore, PathFollowsXdgConfigHome) {
    {
        // The trailing slash must not show up as a double slash in the result.
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/conf/");
        EXPECT_EQ(UserDefaultsStore::defaultPath(), "/srv/conf/vortelune/UserDefaults.plist");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/conf");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(UserDefaultsStore::defaultPath(), "/home/player/.config/vortelune/UserDefaults.plist")
            << "a relative XDG_CONFIG_HOME is ignored";
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(UserDefaultsStore::defaultPath(), "/home/player/.config/vortelune/UserDefaults.plist");
    }
}

// Every kind written, read back by a second store from the file, and the
// file read by Python's plistlib as a property list with the same values.
TEST(UserDefaultsStore, ValuesSurviveTheFile) {
    vltest::TempDir dir("vl-defaults");
    const std::string path = dir.Path() + "/conf/vortelune/UserDefaults.plist";
    // Holds a zero, bytes above 0x7F and two markup characters, so a text-based or unescaped
    // encoding would change it.
    const unsigned char blob[] = {0, 1, 2, 0xFE, 0xFF, '<', '&'};
    {
        UserDefaultsStore store(path);
        store.setBool("flag.on", true);
        store.setBool("flag.off", false);
        store.setInteger("count", -123456);
        // The Python check below compares this with the double 0.1, so the file has to hold the
        // short decimal 0.1. The float widened to a double would be about 0.100000001 and would
        // fail there.
        store.setFloat("volume", 0.1f);
        store.setDouble("ratio", 1.0 / 3.0);
        store.setDouble("huge", INFINITY);
        store.setString("name", "  Zoë <&> \"quoted\"\ttab\nline  ");
        store.setString("empty", "");
        store.setString("odd", kOddText);
        // Eight characters counting the carriage return and the final zero byte; the length is
        // given so that the zero is part of the key. The read below has to build the same eight.
        store.setString(std::string("odd\rkey\0", 8), "value of an odd key");
        store.setBytes("blob", blob, sizeof blob);
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaultsStore back(path);
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    EXPECT_TRUE(back.getBool("flag.on", &b) && b);
    // The flag is still true from the line before, so finding it false shows that this call really
    // stored its result.
    EXPECT_TRUE(back.getBool("flag.off", &b) && !b);
    EXPECT_TRUE(back.getInteger("count", &i));
    EXPECT_EQ(i, -123456);
    EXPECT_TRUE(back.getFloat("volume", &f));
    EXPECT_EQ(f, 0.1f);
    EXPECT_TRUE(back.getDouble("ratio", &d));
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_TRUE(back.getDouble("huge", &d));
    EXPECT_TRUE(std::isinf(d));
    EXPECT_TRUE(back.getString("name", &s));
    EXPECT_EQ(s, "  Zoë <&> \"quoted\"\ttab\nline  ");
    EXPECT_TRUE(back.getString("empty", &s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(back.getString("odd", &s));
    EXPECT_TRUE(s == kOddText) << "bytes XML cannot carry come back whole";
    EXPECT_TRUE(back.getString(std::string("odd\rkey\0", 8), &s));
    EXPECT_EQ(s, "value of an odd key");
    EXPECT_TRUE(back.getBytes("blob", &s));
    EXPECT_EQ(s, std::string(reinterpret_cast<const char*>(blob), sizeof blob));

    const std::string check = dir.WriteFile("check.py", R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
assert d['flag.on'] is True and d['flag.off'] is False, d
assert d['count'] == -123456 and type(d['count']) is int
assert d['volume'] == 0.1 and d['ratio'] == 1 / 3 and d['huge'] == float('inf')
assert d['name'] == '  Zo\u00eb <&> "quoted"\ttab\nline  ', repr(d['name'])
assert d['empty'] == ''
assert d['blob'] == bytes([0, 1, 2, 0xfe, 0xff, 60, 38])
print('ok')
)PY");
    std::string out;
    // Standard error is merged into the output so that a failed Python assertion, with the value
    // it prints, appears in this test's message.
    EXPECT_TRUE(vltest::RunCommand(std::string(vltest::kSystemPython) + " " + check + " " + path + " 2>&1", &out))
        << out;
    EXPECT_EQ(out, "ok\n");
}

TEST(UserDefaultsStore, FileIsPrivateAndReplacedWhole) {
    vltest::TempDir dir("vl-defaults");
    const std::string folder = dir.Path() + "/a/b/vortelune";
    const std::string path = folder + "/UserDefaults.plist";
    UserDefaultsStore store(path);
    store.setString("token", "secret-ish");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(dir.Path() + "/a/b"), 0700u) << "parents made for the store are private too";

    // Both modes are loosened, then a different value is set, because a store with nothing changed
    // has no reason to write. The write that follows must tighten the folder and the file again.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    store.setString("token", "another");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(modeOf(folder), 0700u) << "the store's own folder is brought back to 0700";
    EXPECT_EQ(modeOf(path), 0600u) << "a new file replaces the old one";
    EXPECT_EQ(vltest::FolderEntries(folder), std::vector<std::string>{"UserDefaults.plist"})
        << "no temporary file is left";
}

TEST(UserDefaultsStore, WritesOnlyWhenChanged) {
    vltest::TempDir dir("vl-defaults");
    const std::string path = dir.File("UserDefaults.plist");
    {
        UserDefaultsStore store(path);
        // Succeeds with nothing to write: true means nothing is left pending, not that a file was
        // made.
        EXPECT_TRUE(store.synchronize());
        EXPECT_TRUE(vltest::FolderEntries(dir.Path()).empty()) << "nothing set, nothing written";
        // The key is set and removed before any write, and a key that was never set is removed
        // too. The file checked after the scope must not mention the key.
        store.setInteger("n", 1);
        store.remove("n");
        store.remove("never-set");
    }
    EXPECT_EQ(readFile(path).find("<key>n</key>"), std::string::npos);
    {
        UserDefaultsStore store(path);
        store.setInteger("kept", 5);
    } // not synchronised: the destructor writes it
    UserDefaultsStore back(path);
    int n = 0;
    EXPECT_TRUE(back.getInteger("kept", &n));
    EXPECT_EQ(n, 5);
}

TEST(UserDefaultsStore, ReadsConvertBetweenKinds) {
    UserDefaultsStore store("");
    store.setString("digits", "  -0042abc");
    store.setString("half", "0.5");
    store.setString("yes", "yes");
    store.setString("zeros", "000");
    store.setString("word", "hello");
    store.setInteger("three", 3);
    store.setDouble("tenth", 0.1);
    store.setDouble("big", 1e12);
    store.setBool("truth", true);
    const unsigned char raw[] = {1, 2};
    store.setBytes("raw", raw, 2);

    // Expected results of reading one stored value as four kinds. Text is read as a number from
    // its start: "  -0042abc" skips the blanks and zeros and stops at the letter, giving -42. As
    // an integer, 0.1 drops its fraction to 0 and 1e12 stops at the largest int, 2147483647. As a
    // bool, the number 0.1 is true while the text "0.5" is false, and "yes" is true though its
    // number is 0.
    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    } cases[] = {
        {"digits", true, -42, -42.0, "  -0042abc"},
        {"half", false, 0, 0.5, "0.5"},
        {"yes", true, 0, 0.0, "yes"},
        {"zeros", false, 0, 0.0, "000"},
        {"word", false, 0, 0.0, "hello"},
        {"three", true, 3, 3.0, "3"},
        {"tenth", true, 0, 0.1, "0.1"},
        {"big", true, 2147483647, 1e12, "1e+12"},
        {"truth", true, 1, 1.0, "1"},
    };
    for (const auto& c : cases) {
        // Each output starts at something other than the expected answer, so a getter that returns
        // true without writing its result is caught.
        bool b = !c.asBool;
        int i = -1;
        double d = -1;
        std::string s;
        EXPECT_TRUE(store.getBool(c.key, &b));
        EXPECT_EQ(b, c.asBool) << c.key << " as bool";
        EXPECT_TRUE(store.getInteger(c.key, &i));
        EXPECT_EQ(i, c.asInt) << c.key << " as int";
        EXPECT_TRUE(store.getDouble(c.key, &d));
        EXPECT_EQ(d, c.asDouble) << c.key << " as double";
        EXPECT_TRUE(store.getString(c.key, &s));
        EXPECT_EQ(s, c.asString) << c.key << " as string";
        EXPECT_FALSE(store.getBytes(c.key, &s)) << c.key << ": only bytes read as bytes";
    }
    // A refused read must leave the caller's variable alone, so a default placed there beforehand
    // survives: 77 stays 77.
    int i = 77;
    std::string s = "unchanged";
    EXPECT_FALSE(store.getInteger("raw", &i));
    EXPECT_EQ(i, 77);
    EXPECT_FALSE(store.getString("raw", &s));
    EXPECT_FALSE(store.getInteger("absent", &i));
    EXPECT_TRUE(store.getBytes("raw", &s));
    EXPECT_EQ(s, "\x01\x02");
}

// A file that was read and is not ours is kept aside with its mode, logged,
// and the store starts empty.
TEST(UserDefaultsStore, CorruptFileIsMovedAside) {
    vltest::TempDir dir("vl-defaults");
    const std::string path = dir.File("UserDefaults.plist");
    // Each text fails in its own way: no markup, a cut tag, a missing plist root, trailing letters
    // in a number, a key with no value, malformed base64, and sheer size. The last is 17 << 20 =
    // 17825792 blanks inside an otherwise well-formed document.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not XML", "this is not a property list"},
        {"cut short", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</int"},
        {"wrong root", "<dict><key>a</key><integer>1</integer></dict>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"bad data", "<plist><dict><key>a</key><data>Q===</data></dict></plist>"},
        {"too large", "<plist><dict>" + std::string(17u << 20, ' ') + "</dict></plist>"},
    };
    for (const auto& c : cases) {
        dir.WriteFile("UserDefaults.plist", c.text);
        // Neither the new file's 0600 nor a copy's default.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ::unlink((path + ".corrupt").c_str());
        // Created before the store because the file is read, and the complaint logged, during
        // construction. The captured console text is thrown away; the assertions use the log
        // capture.
        vltest::LogCapture log(WARNING);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        UserDefaultsStore store(path);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // Several of the texts hold a readable "a" before or beside the damage. It must not be
        // there, so a file is taken whole or not at all.
        EXPECT_FALSE(store.contains("a")) << c.name;
        EXPECT_EQ(log.Count("is corrupt"), 1u) << c.name << "\n" << log.Dump();
        EXPECT_TRUE(readFile(path + ".corrupt") == c.text) << c.name << ": the old file is kept";
        EXPECT_EQ(modeOf(path + ".corrupt"), 0640u) << c.name << ": the kept file's mode";
        // Gives the store something to write, which shows that the path is free again and that the
        // fresh file gets 0600 and not the 0640 of the one set aside.
        store.setInteger("b", 2);
        EXPECT_TRUE(store.synchronize()) << c.name;
        EXPECT_EQ(modeOf(path), 0600u) << c.name;
    }
}

// A settings file that cannot be read, or a thing that is not a file in its
// place, is never written over or moved: the store says so once, runs on
// defaults and keeps new values in memory.
TEST(UserDefaultsStore, AFileThatCannotBeReadIsLeftAsItIs) {
    // Root ignores permission bits, so a file of mode 0000 would still be readable and the first
    // case would prove nothing.
    const bool asRoot = ::geteuid() == 0;
    const std::string valid = "<plist><dict><key>a</key><string>kept</string></dict></plist>";
    const struct {
        const char* name;
        // Makes the thing at `path` (the folder `dir` is the store's).
        std::function<void(const std::string& dir, const std::string& path)> make;
    } cases[] = {
        {"no permission",
         [&](const std::string&, const std::string& path) {
             std::ofstream(path) << valid;
             ::chmod(path.c_str(), 0000);
         }},
        {"a FIFO", [](const std::string&, const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        {"a folder",
         [](const std::string&, const std::string& path) {
             ::mkdir(path.c_str(), 0700);
             std::ofstream(path + "/inside") << "the user's";
         }},
        {"a symbolic link",
         [&](const std::string& dir, const std::string& path) {
             // The target is a valid settings file, so it is the link itself that the store must
             // decline. Its relative name is resolved from the folder holding the link.
             std::ofstream(dir + "/elsewhere.plist") << valid;
             ::symlink("elsewhere.plist", path.c_str());
         }},
        {"corrupt, and its kept copy's name is taken",
         [](const std::string&, const std::string& path) {
             // A file cannot be renamed over a folder, so the corrupt file cannot be set aside and
             // has to stay where it is.
             std::ofstream(path) << "not a property list";
             ::mkdir((path + ".corrupt").c_str(), 0700);
             std::ofstream(path + ".corrupt/inside") << "the user's";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vltest::TempDir top("vl-defaults");
        const std::string dir = top.Path() + "/vortelune";
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        const std::string path = dir + "/UserDefaults.plist";
        c.make(dir, path);
        if (asRoot) {
            // The store runs as nobody, in a folder of nobody's: only the
            // file's own mode stands in its way, as for a user.
            ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
            // lchown changes a symbolic link itself where chown would follow it; the link's target
            // lies in the same folder and gets its turn in the loop.
            ASSERT_EQ(::lchown(dir.c_str(), 65534, 65534), 0);
            for (const std::string& name : vltest::FolderEntries(dir)) {
                ASSERT_EQ(::lchown((dir + "/" + name).c_str(), 65534, 65534), 0);
            }
        }
        // Taken after the ownership changes, so that a difference found later comes from the store
        // and not from this setup.
        const std::string before = vltest::PathState(path);
        const std::vector<std::string> entriesBefore = vltest::FolderEntries(dir);
        // The child reports back as text, since what it changes in its own memory does not reach
        // this process. The first line is the verdict and the log follows it for the failure
        // message.
        const std::string answer = vltest::RunInChild(asRoot, [&] {
            vltest::LogCapture log(WARNING);
            std::string seen;
            {
                UserDefaultsStore store(path);
                seen += store.contains("a") ? "read a; " : "";
                store.setString("b", "new");
                seen += store.synchronize() ? "written; " : "";
                // Set after the failed synchronize so that the destructor also has a new value
                // pending when it must leave the path alone.
                store.setString("c", "newer");
            } // the destructor writes nothing either
            const size_t said = log.Count(path);
            const size_t kept = log.Count("running on defaults, leaving the file as it is");
            return seen + "said " + std::to_string(said) + ", kept " + std::to_string(kept) + "\n" + log.Dump();
        });
        // Also proves that "a" was not read and synchronize returned false, as either would put
        // words in front of "said". One message naming the path is allowed across load, write
        // attempt and destruction.
        EXPECT_EQ(answer.substr(0, answer.find('\n')), "said 1, kept 1") << answer;
        EXPECT_EQ(vltest::PathState(path), before) << "the thing in the file's place";
        EXPECT_EQ(vltest::FolderEntries(dir), entriesBefore) << "nothing made, moved or left beside it";
        ::chmod(path.c_str(), 0600);
    }
}

TEST(UserDefaultsStore, FailedWriteKeepsValuesAndRetries) {
    vltest::TempDir dir("vl-defaults");
    // A regular file where a folder is needed makes creation fail for root as well, which a
    // permission bit would not.
    const std::string blocker = dir.WriteFile("conf", "a file where the folder should be");
    vltest::LogCapture log(WARNING);
    UserDefaultsStore store(blocker + "/vortelune/UserDefaults.plist");
    store.setString("name", "kept");
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(log.Contains("cannot make folder")) << log.Dump();
    std::string s;
    EXPECT_TRUE(store.getString("name", &s));
    EXPECT_EQ(s, "kept");

    // No value is set between the two calls, so the second one can only write "name" if the failed
    // attempt left it marked as unsaved.
    ASSERT_EQ(::unlink(blocker.c_str()), 0);
    EXPECT_TRUE(store.synchronize()) << "the next call writes what is still pending";
    EXPECT_NE(readFile(blocker + "/vortelune/UserDefaults.plist").find("kept"), std::string::npos);
}
