// Stored values whose names mark a secret: kept by a private Secret Service
// (gnome-keyring on this test's own D-Bus session), checked with
// secret-tool, never in the plain store's file and never in the log.

#include "StorageTestSupport.h"

#include "client/settings/LocalSettings.h"
#include "client/settings/PlainStore.h"
#include "client/settings/SecretServiceKeychain.h"
#include "kite/platform/linux/UserDefaultsStore.h"

#include "support/common/RunCommand.h"
#include "support/keyring/PrivateSecretService.h"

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

class ProtectedValuesTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        std::string why;
        if (!vltest::EnsureSecretService(&why))
            GTEST_SKIP() << "no private Secret Service: " << why;
        // The plain store follows the new home.
        PlainStore::destroyInstance();
        SceneTest::SetUp();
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
        {"AUTHcode", true},        {"noInputTimeout", false}, {"LiveLoggingURL", false},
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

} // namespace
