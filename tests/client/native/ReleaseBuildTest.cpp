// A release build (linked with vl_native_release_build): the URL's test
// switches act as in every build, the test card at the URL's frame rate and
// the creation-failure simulation at its step, with their input checks.
#include "client/native/DeveloperSwitches.h"
#include "client/native/NativeVN.h"
#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace VorteluneConnection;

std::unique_ptr<NativeVN> Make(const std::wstring& url) {
    return std::make_unique<NativeVN>(url, L"", GAME_STYLE_NONE, nullptr, 60.0f, KEYBOARD_TYPE_UNKNOWN, nullptr);
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ReleaseBuild, IsNoDeveloperBuild) { EXPECT_FALSE(IsDeveloperBuild()); }

TEST(ReleaseBuild, TheTestCardRunsAtTheURLsRateAndAWordForARateFails) {
    vltest::LogCapture log;
    auto card = Make(L"vortelune://noServer&frameRate=30");
    EXPECT_FALSE(card->HaveError()) << Narrow(card->GetErrorCode());
    EXPECT_TRUE(card->IsConnected());
    EXPECT_TRUE(card->IsTestcardRunning());
    EXPECT_FLOAT_EQ(card->GetTestcardFrameRate(), 30.0f);
    card.reset();

    auto word = Make(L"vortelune://noServer&frameRate=fast");
    EXPECT_EQ(word->GetErrorCode(), NATIVE_ERROR_TEST_CARD);
    EXPECT_EQ(word->GetError(), L"Couldn't show internal test card");
    EXPECT_FALSE(word->IsTestcardRunning());
    EXPECT_TRUE(log.Contains("the frameRate (4 characters) is not a number from 0 to 1000")) << log.Dump();
}

TEST(ReleaseBuild, TheSimulatedCodeFailsItsStep) {
    const struct {
        const wchar_t* url;
        const wchar_t* code;
        const wchar_t* message;
    } cases[] = {
        {L"vortelune://noServer&frameRate=0&nativeCreationError=N04", L"N04", L"Couldn't create reporting target."},
        {L"vortelune://nativeCreationError&nativeCreationError=N03", L"N03", L"Couldn't create audio target."},
        // N07 makes the URL the test card's, and fails after its set-up.
        {L"vortelune://thereIsNoServerInThisURL&nativeCreationError=N07", L"N07", L"Couldn't show internal test card"},
        {L"vortelune://noServer&nativeCreationError=N09", L"N09", L"Couldn't find port option in URL."},
    };
    for (const auto& c : cases) {
        auto native = Make(c.url);
        EXPECT_EQ(native->GetErrorCode(), c.code) << Narrow(c.url);
        EXPECT_EQ(native->GetError(), c.message) << Narrow(c.url);
        EXPECT_FALSE(native->IsConnected()) << Narrow(c.url);
        EXPECT_FALSE(native->IsTestcardRunning()) << Narrow(c.url);
    }
    // A code no step raises fails nothing.
    auto n11 = Make(L"vortelune://noServer&frameRate=0&nativeCreationError=N11");
    EXPECT_FALSE(n11->HaveError()) << Narrow(n11->GetErrorCode());
}

} // namespace
