// Protected settings on a real Secret Service: gnome-keyring on a private
// D-Bus session, checked against secret-tool, the Secret Service's own
// command-line client.
#include "client/settings/LocalSettings.h"
#include "client/settings/LocalSettingsIOS.h"
#include "client/settings/SecretServiceKeychain.h"
#include "support/common/RunCommand.h"
#include "support/keyring/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Must be the service the store files its items under, since the secret-tool look-ups match on
// service and account together.
const std::string kService = "com.vortelune.player";

// Makes one shell word without escaping anything, so the argument must not contain a single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// secret-tool's view of an item: its secret's bytes, or false when absent.
bool ToolLookup(const std::string& service, const std::string& account, std::string* secret) {
    // Tests reuse one string for several look-ups; clearing it keeps an earlier answer from
    // passing for this one.
    secret->clear();
    return vltest::RunCommand(
        "secret-tool lookup service " + Quote(service) + " account " + Quote(account) + " 2>/dev/null", secret);
}

// Creates an item without going through the store. printf %s adds no newline, so the secret that
// secret-tool reads from standard input is exactly the text given.
bool ToolStore(const std::string& service, const std::string& account, const std::string& secret) {
    return vltest::RunCommand("printf %s " + Quote(secret) + " | secret-tool store --label=test service " +
                                  Quote(service) + " account " + Quote(account),
                              nullptr);
}

// How many items secret-tool finds for the pair.
size_t ToolCount(const std::string& service, const std::string& account) {
    std::string out;
    vltest::RunCommand("secret-tool search --all service " + Quote(service) + " account " + Quote(account) + " 2>&1",
                       &out);
    // Each item found is headed by a line starting with "[". The loop counts those that follow a
    // newline, and the return adds one at the very start of the output, which no newline precedes:
    // "[/1]", "label = x", "[/2]" on three lines gives 1 + 1 = 2.
    size_t n = 0;
    for (size_t at = out.find("\n["); at != std::string::npos; at = out.find("\n[", at + 1))
        ++n;
    return n + (out.rfind("[", 0) == 0 ? 1 : 0);
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with settings
        // still null; TearDown runs all the same.
        ASSERT_TRUE(vltest::EnsureSecretService(&why)) << why;
        settings.reset(LocalSettings::create());
    }
    void TearDown() override {
        // Nothing may have gone to the private file.
        EXPECT_FALSE(std::filesystem::exists(vltest::PrivateSessionHome() + "/data/vortelune/protected-settings"));
    }
    std::unique_ptr<LocalSettings> settings;
};

TEST_F(SecretService, IsReachableOnTheSessionBus) { EXPECT_TRUE(SecretServiceKeychain().IsReachable()); }

TEST_F(SecretService, ValueWrittenByTheStoreIsReadBySecretTool) {
    settings->writeSetting("written-by-store", "pa55 w0rd", SETTING_ENCRYPTED);
    std::string secret;
    ASSERT_TRUE(ToolLookup(kService, "written-by-store", &secret));
    EXPECT_EQ(secret, "pa55 w0rd");
    EXPECT_EQ(settings->readSetting("written-by-store", SETTING_ENCRYPTED), "pa55 w0rd");
    EXPECT_EQ(settings->readSetting("written-by-store", SETTING_UNENCRYPTED), "") << "not in the plain store";
}

TEST_F(SecretService, ValueStoredBySecretToolIsReadAndUpdatedInPlace) {
    // The store had no part in making this item, so the read succeeds only if it searches by the
    // attributes secret-tool wrote.
    ASSERT_TRUE(ToolStore(kService, "stored-by-tool", "from the tool"));
    EXPECT_EQ(settings->readSetting("stored-by-tool", SETTING_ENCRYPTED), "from the tool");

    settings->writeSetting("stored-by-tool", "from the store", SETTING_ENCRYPTED);
    std::string secret;
    ASSERT_TRUE(ToolLookup(kService, "stored-by-tool", &secret));
    EXPECT_EQ(secret, "from the store");
    // The look-up above yields a single secret even if two items match, so it takes the count to
    // rule out a duplicate.
    EXPECT_EQ(ToolCount(kService, "stored-by-tool"), 1u) << "updated, not stored beside it";
    EXPECT_EQ(settings->readSetting("stored-by-tool", SETTING_ENCRYPTED), "from the store");
}

TEST_F(SecretService, BytesWithANulComeBackExact) {
    // The length is explicit because a string built from the bare literal would stop at the NUL,
    // after one byte. The literal is split because a hex escape swallows every hex digit after it,
    // and "c" is one.
    const std::string five("a\0b\xff"
                           "c",
                           5);
    settings->writeSetting("binary", five, SETTING_ENCRYPTED);
    EXPECT_EQ(settings->readSetting("binary", SETTING_ENCRYPTED), five);
    std::string secret;
    ASSERT_TRUE(ToolLookup(kService, "binary", &secret));
    EXPECT_EQ(secret, five);
    // Read by a store made afresh, as after a restart.
    std::unique_ptr<LocalSettings> fresh(LocalSettings::create());
    EXPECT_EQ(fresh->readSetting("binary", SETTING_ENCRYPTED), five);
}

TEST_F(SecretService, EmptyValueRemovesTheItemAndCreatesNone) {
    settings->writeSetting("to-remove", "x", SETTING_ENCRYPTED);
    // Without this, the absence checked below could also mean that the item was never stored.
    ASSERT_EQ(ToolCount(kService, "to-remove"), 1u);
    settings->writeSetting("to-remove", "", SETTING_ENCRYPTED);
    std::string secret;
    EXPECT_FALSE(ToolLookup(kService, "to-remove", &secret)) << "still there: '" << secret << "'";
    EXPECT_EQ(settings->readSetting("to-remove", SETTING_ENCRYPTED), "");

    settings->writeSetting("never-held", "", SETTING_ENCRYPTED);
    EXPECT_EQ(ToolCount(kService, "never-held"), 0u);
}

TEST_F(SecretService, ItemsOfAnotherServiceAreNeverReadOrChanged) {
    // The account name is the same and only the service differs, so a search by account alone
    // would hit this item. The writes below then create, replace and remove our own, and each of
    // them must leave this one alone.
    ASSERT_TRUE(ToolStore("org.example.other", "shared-account", "theirs"));
    EXPECT_EQ(settings->readSetting("shared-account", SETTING_ENCRYPTED), "");

    settings->writeSetting("shared-account", "ours", SETTING_ENCRYPTED);
    EXPECT_EQ(settings->readSetting("shared-account", SETTING_ENCRYPTED), "ours");
    settings->writeSetting("shared-account", "ours again", SETTING_ENCRYPTED);
    settings->writeSetting("shared-account", "", SETTING_ENCRYPTED);

    std::string secret;
    ASSERT_TRUE(ToolLookup("org.example.other", "shared-account", &secret));
    EXPECT_EQ(secret, "theirs");
    EXPECT_FALSE(ToolLookup(kService, "shared-account", &secret));
}

TEST_F(SecretService, KeysThatAreNotTextAreRefusedCleanly) {
    const std::string notUtf8("bad\xff", 4), withNul("a\0b", 3);
    for (const std::string& key : {notUtf8, withNul}) {
        settings->writeSetting(key, "v", SETTING_ENCRYPTED);
        EXPECT_EQ(settings->readSetting(key, SETTING_ENCRYPTED), "");
    }
    // A key cut off at its NUL would have been filed as "a", so that name is checked too.
    EXPECT_EQ(ToolCount(kService, "a"), 0u);
}

} // namespace
