// A session bus on which no Secret Service runs or can be started: the
// system keychain keeps protected values in the private file instead.
#include "client/settings/LocalSettings.h"
#include "client/settings/SecretServiceKeychain.h"
#include "support/keyring/PrivateSecretService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

TEST(NoSecretService, ProtectedValuesGoToThePrivateFile) {
    std::string why;
    ASSERT_TRUE(vltest::EnsureBusWithoutSecretService(&why)) << why;
    EXPECT_FALSE(SecretServiceKeychain().IsReachable());

    std::unique_ptr<LocalSettings> settings(LocalSettings::create());
    settings->writeSetting("token", "kept privately", SETTING_ENCRYPTED);
    EXPECT_EQ(settings->readSetting("token", SETTING_ENCRYPTED), "kept privately");
    EXPECT_EQ(settings->readSetting("token", SETTING_UNENCRYPTED), "");

    const std::string file = vltest::PrivateSessionHome() + "/data/vortelune/protected-settings";
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
