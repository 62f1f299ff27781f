#include "kite/platform/linux/UserDefaultsStore.h"

#include "support/common/LogCapture.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using kite2d::UserDefaultsStore;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> folderEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.push_back(n);
            }
        }
        closedir(d);
    }
    return names;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        if (_had) {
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

const std::string kOddText = std::string("nul\0inside", 10) + "\r\n cr, \x01 control, \xff\xfe bad UTF-8";

} // namespace

TEST(UserDefaultsStore, PathFollowsXdgConfigHome) {
    {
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
    const unsigned char blob[] = {0, 1, 2, 0xFE, 0xFF, '<', '&'};
    {
        UserDefaultsStore store(path);
        store.setBool("flag.on", true);
        store.setBool("flag.off", false);
        store.setInteger("count", -123456);
        store.setFloat("volume", 0.1f);
        store.setDouble("ratio", 1.0 / 3.0);
        store.setDouble("huge", INFINITY);
        store.setString("name", "  Zoë <&> \"quoted\"\ttab\nline  ");
        store.setString("empty", "");
        store.setString("odd", kOddText);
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

    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    store.setString("token", "another");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(modeOf(folder), 0700u) << "the store's own folder is brought back to 0700";
    EXPECT_EQ(modeOf(path), 0600u) << "a new file replaces the old one";
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"UserDefaults.plist"}) << "no temporary file is left";
}

TEST(UserDefaultsStore, WritesOnlyWhenChanged) {
    vltest::TempDir dir("vl-defaults");
    const std::string path = dir.File("UserDefaults.plist");
    {
        UserDefaultsStore store(path);
        EXPECT_TRUE(store.synchronize());
        EXPECT_TRUE(folderEntries(dir.Path()).empty()) << "nothing set, nothing written";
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
    int i = 77;
    std::string s = "unchanged";
    EXPECT_FALSE(store.getInteger("raw", &i));
    EXPECT_EQ(i, 77);
    EXPECT_FALSE(store.getString("raw", &s));
    EXPECT_FALSE(store.getInteger("absent", &i));
    EXPECT_TRUE(store.getBytes("raw", &s));
    EXPECT_EQ(s, "\x01\x02");
}

// An unreadable file is kept aside, logged, and the store starts empty.
TEST(UserDefaultsStore, UnreadableFileIsMovedAside) {
    vltest::TempDir dir("vl-defaults");
    const std::string path = dir.File("UserDefaults.plist");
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
        ::unlink((path + ".corrupt").c_str());
        vltest::LogCapture log(WARNING);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        UserDefaultsStore store(path);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(store.contains("a")) << c.name;
        EXPECT_TRUE(log.Contains("is unreadable")) << c.name << "\n" << log.Dump();
        EXPECT_TRUE(readFile(path + ".corrupt") == c.text) << c.name << ": the old file is kept";
        store.setInteger("b", 2);
        EXPECT_TRUE(store.synchronize()) << c.name;
    }
}

TEST(UserDefaultsStore, FailedWriteKeepsValuesAndRetries) {
    vltest::TempDir dir("vl-defaults");
    const std::string blocker = dir.WriteFile("conf", "a file where the folder should be");
    vltest::LogCapture log(WARNING);
    UserDefaultsStore store(blocker + "/vortelune/UserDefaults.plist");
    store.setString("name", "kept");
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(log.Contains("cannot make folder")) << log.Dump();
    std::string s;
    EXPECT_TRUE(store.getString("name", &s));
    EXPECT_EQ(s, "kept");

    ASSERT_EQ(::unlink(blocker.c_str()), 0);
    EXPECT_TRUE(store.synchronize()) << "the next call writes what is still pending";
    EXPECT_NE(readFile(blocker + "/vortelune/UserDefaults.plist").find("kept"), std::string::npos);
}
