// A release build (linked with vl_native_release_build): the URL's developer
// switches are refused and logged unless the developer setting is on.
#include "client/native/DeveloperSwitches.h"
#include "client/native/NativeVN.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace VorteluneConnection;

std::unique_ptr<NativeVN> Make(const std::wstring& url) {
    return std::make_unique<NativeVN>(url, L"", GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr);
}

class ReleaseBuild : public ::testing::Test {
protected:
    void TearDown() override { SetDeveloperSettingEnabled(false); }
};

TEST_F(ReleaseBuild, IsNoDeveloperBuild) {
    EXPECT_FALSE(IsDeveloperBuild());
    EXPECT_FALSE(AreDeveloperSwitchesAllowed());
}

TEST_F(ReleaseBuild, TheTestCardIsRefused) {
    vltest::LogCapture log;
    auto native = Make(L"vortelune://noServer&frameRate=30");
    EXPECT_EQ(native->GetErrorCode(), L"N07");
    EXPECT_EQ(native->GetError(), L"Couldn't show internal test card");
    EXPECT_FALSE(native->IsConnected());
    EXPECT_FALSE(native->IsTestcardRunning());
    EXPECT_TRUE(log.Contains("the internal test card (noServer) needs a developer build or the developer setting; "
                             "refused"))
        << log.Dump();
    EXPECT_FALSE(log.Contains("Starting Internal Testcard Thread"));
}

TEST_F(ReleaseBuild, TheSimulationSwitchIsIgnored) {
    vltest::LogCapture log;
    // Acted on, N04 would fail at the reporting target, and N07 would turn
    // the URL into the test card's.
    auto n04 = Make(L"vortelune://thereIsNoServerInThisURL&nativeCreationError=N04");
    EXPECT_EQ(n04->GetErrorCode(), L"N08");
    auto n07 = Make(L"vortelune://thereIsNoServerInThisURL&nativeCreationError=N07");
    EXPECT_EQ(n07->GetErrorCode(), L"N08");
    EXPECT_EQ(log.Count("nativeCreationError ignored"), 2u) << log.Dump();
    EXPECT_FALSE(log.Contains("Simulated constructor failure"));
}

TEST_F(ReleaseBuild, TheDeveloperSettingAllowsBoth) {
    SetDeveloperSettingEnabled(true);
    auto card = Make(L"vortelune://noServer&frameRate=0");
    EXPECT_FALSE(card->HaveError()) << std::string(card->GetErrorCode().begin(), card->GetErrorCode().end());
    EXPECT_TRUE(card->IsTestcardRunning());
    auto n04 = Make(L"vortelune://noServer&frameRate=0&nativeCreationError=N04");
    EXPECT_EQ(n04->GetErrorCode(), L"N04");
}

} // namespace
