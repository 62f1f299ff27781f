// Stored values whose names mark a secret: kept by a private Secret Service
// (gnome-keyring on this test's own D-Bus session), checked with
// secret-tool, never in the plain store's file and never in the log; a plain
// copy an older version left is never lost. The echo page (the python HTTP
// peer on 127.0.0.1) posts the commands through the real WebKitGTK view.

#include "StorageTestSupport.h"

#include "client/settings/LocalSettings.h"
#include "client/settings/LocalSettingsIOS.h"
#include "client/settings/PlainStore.h"
#include "client/settings/SecretServiceKeychain.h"
#include "kite/platform/linux/UserDefaultsStore.h"
#include "kite/ui/WebView.h"

#include "support/common/RunCommand.h"
#include "support/keyring/PrivateSecretService.h"

#include <memory>

namespace {

using storagetest::Command;
using storagetest::Encode;

// secret-tool's view of the application's item for the key.
bool ToolLookup(const std::string& account, std::string* secret) {
    secret->clear();
    return vltest::RunCommand(std::string("secret-tool lookup service ") + SecretServiceKeychain::kDefaultService +
                                  " account '" + account + "' 2>/dev/null",
                              secret);
}

// A keychain whose every call fails, as a broken or refusing keyring does.
class FailingKeychain : public Keychain {
public:
    int CopyMatching(const std::string&, std::string*) override { return KEYCHAIN_FAILED; }
    int Add(const std::string&, const std::string&) override { return KEYCHAIN_FAILED; }
    int Update(const std::string&, const std::string&) override { return KEYCHAIN_FAILED; }
    int Delete(const std::string&) override { return KEYCHAIN_FAILED; }
};

class ProtectedValuesTest : public storagetest::EchoSceneTest {
protected:
    void SetUp() override {
        std::string why;
        if (!vltest::EnsureSecretService(&why))
            GTEST_SKIP() << "no private Secret Service: " << why;
        // The plain store follows the new home.
        PlainStore::destroyInstance();
        EchoSceneTest::SetUp();
    }
    void pagePosts(const std::string& command) {
        scene->webView->evaluateJS("window.webkit.messageHandlers.vortelune.postMessage('" + command + "');");
    }
    bool waitForLog(const std::string& part) {
        return scenetest::RunFramesUntil([&] { return log.Contains(part); }, 10000);
    }
    std::string plainFile() {
        PlainStore::getInstance()->flush();
        std::string file;
        vltest::RunCommand("cat '" + kite2d::UserDefaultsStore::defaultPath() + "'", &file);
        return file;
    }
};

TEST_F(ProtectedValuesTest, SecretNamesGoToTheKeyringAndAreLoggedByNameOnly) {
    ASSERT_NE(makeScene(), nullptr);
    struct Case {
        std::string name;
        bool secret;
    };
    const std::vector<Case> cases = {
        {"authToken", true},       {"metricsSAS", true},      {"Password", true},
        {"userCredentials", true}, {"refresh_TOKEN", true},   {"clientSecret", true},
        {"AUTHcode", true},        {"timeoutHint", false},    {"LiveLoggingURL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VorteluneScene::IsProtectedSettingName(c.name), c.secret) << c.name;

    // A copy a former version left in the plain store goes.
    LocalSettings::writeSettingUnencrypted("authToken", "old-plain");
    log.Clear();
    for (size_t i = 0; i < cases.size(); ++i)
        scene->SetStoredValue(
            Command("setStoredValue?name=" + cases[i].name + "&value=" + Encode("v@lue " + std::to_string(i) + " zq")));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string value = "v@lue " + std::to_string(i) + " zq";
        std::string kept;
        EXPECT_EQ(ToolLookup(c.name, &kept), c.secret) << c.name;
        if (c.secret) {
            EXPECT_EQ(kept, value) << c.name;
            EXPECT_EQ(LocalSettings::readSettingUnencrypted(c.name), "") << c.name << " is in the plain store";
            EXPECT_FALSE(log.Contains(value)) << c.name << "'s value was logged\n" << log.Dump();
            EXPECT_TRUE(log.Contains("Setting Stored Value '" + c.name + "' (protected)")) << log.Dump();
        } else {
            EXPECT_EQ(LocalSettings::readSettingUnencrypted(c.name), value) << c.name;
        }
        EXPECT_FALSE(log.Contains(value)) << c.name << "'s value was logged\n" << log.Dump();
    }
    PlainStore::getInstance()->flush();
    std::string file;
    vltest::RunCommand("cat '" + kite2d::UserDefaultsStore::defaultPath() + "'", &file);
    ASSERT_FALSE(file.empty());
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].secret)
            EXPECT_EQ(file.find("v@lue " + std::to_string(i) + " zq"), std::string::npos) << cases[i].name << "\n"
                                                                                          << file;
    }
    EXPECT_EQ(file.find("old-plain"), std::string::npos) << file;

    scene->ClearStoredValue(Command("clearStoredValue?name=authToken"));
    std::string kept;
    EXPECT_FALSE(ToolLookup("authToken", &kept)) << "still in the keyring: " << kept;
    EXPECT_TRUE(ToolLookup("metricsSAS", &kept)) << "a neighbour went too";
}

TEST_F(ProtectedValuesTest, ThePagesSecretsGoToTheKeyringAndAPlainCopyIsNeverLost) {
    startWithPage();
    if (HasFatalFailure())
        return;
    const char* const names[] = {"apiKey", "pwd", "jwt", "refreshKey", "passcode", "requestSig"};
    for (const char* name : names)
        pagePosts(std::string("vortelune://setStoredValue?name=") + name + "&value=s3cret-of-" + name);
    pagePosts("vortelune://setStoredValue?name=lastTab&value=news");
    ASSERT_TRUE(waitForLog("Setting Stored Value 'lastTab'")) << log.Dump();
    const std::string file = plainFile();
    for (const char* name : names) {
        std::string kept;
        EXPECT_TRUE(ToolLookup(name, &kept)) << name << " is not in the keyring";
        EXPECT_EQ(kept, std::string("s3cret-of-") + name);
        EXPECT_EQ(LocalSettings::readSettingUnencrypted(name), "") << name << " is in the plain store";
        EXPECT_EQ(file.find(std::string("s3cret-of-") + name), std::string::npos) << file;
    }
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("lastTab"), "news");
    EXPECT_FALSE(log.Contains("s3cret")) << log.Dump();
    EXPECT_FALSE(log.Contains("news")) << log.Dump();

    // A value an older version kept in the plain store, under a name now
    // taken as a secret's, while the keyring refuses every call: the old
    // copy stays until the keyring holds the new one.
    LocalSettings::writeSettingUnencrypted("legacyToken", "0ld-pl4in");
    delete scene->settings;
    scene->settings = new LocalSettingsIOS(std::make_unique<FailingKeychain>());
    pagePosts("vortelune://setStoredValue?name=legacyToken&value=n3w");
    ASSERT_TRUE(waitForLog("Setting Stored Value 'legacyToken' (protected)")) << log.Dump();
    EXPECT_EQ(LocalSettings::readSettingUnencrypted("legacyToken"), "0ld-pl4in") << "the old copy was lost";
    EXPECT_TRUE(log.Contains("Stored value 'legacyToken' could not be kept in the protected store")) << log.Dump();
    // With the keyring back, the value moves and the plain copy goes.
    delete scene->settings;
    scene->settings = LocalSettings::create();
    pagePosts("vortelune://setStoredValue?name=legacyToken&value=n3w");
    ASSERT_TRUE(scenetest::RunFramesUntil([&] { return LocalSettings::readSettingUnencrypted("legacyToken").empty(); },
                                          10000))
        << log.Dump();
    std::string kept;
    EXPECT_TRUE(ToolLookup("legacyToken", &kept));
    EXPECT_EQ(kept, "n3w");
    EXPECT_EQ(plainFile().find("0ld-pl4in"), std::string::npos);
}

} // namespace
