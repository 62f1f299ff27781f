// How a command text from the page is logged before it is matched: by its
// command and parameter names, never their values, and cut to 30 bytes in
// every line when it carries an access signature; and refused without a
// scene.

#include "app/scene/VorteluneScene.h"

#include "support/common/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(WebCommandLog, TokensStayOutOfTheCallbackLineAndNoSceneRefusesTheCommand) {
    ASSERT_EQ(VorteluneScene::getVorteluneScene(), nullptr);
    struct Case {
        std::string text;
        std::string line; // the callback line (the log drops its trailing blank); empty: none
    };
    const std::string sas = "vortelune://configureLogging?url=https%3A%2F%2Fhub&sas=SharedAccessSignature%20sr%3Dx";
    const Case cases[] = {
        {"vortelune://deviceInfo", "Callback: 'vortelune://deviceInfo'"},
        {sas, "Callback (Redacted) 'vortelune://configureLogging?{...'"},
        {"vortelune://x?SharedAccessSignature", "Callback (Redacted) 'vortelune://x?{SharedAccessSig...'"},
        {"vortelune://x?sharedaccesssignature", "Callback: 'vortelune://x?{sharedaccesssignature}'"},
        {"vortelune://server?user=alice&session=s1", "Callback: 'vortelune://server?{user, session}'"},
        // The page's own line comes first, scene or not.
        {"vortelune://logMessage?level=4&message=hello", "UI : hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vltest::LogCapture log;
        VorteluneScene::webviewCallback(nullptr, c.text);
        const std::vector<std::string> messages = log.Messages();
        const bool secret = c.text.find("SharedAccessSignature") != std::string::npos;
        const std::string named = VorteluneScene::DescribeCommandForLog(c.text);
        const std::string refusal = "Attempt to call webview callback with no scene! : '" +
                                    (secret ? named.substr(0, 30) + "..." : named) + "'";
        if (c.line.empty()) {
            ASSERT_EQ(messages.size(), 1u) << log.Dump();
            EXPECT_EQ(messages[0], refusal);
        } else {
            ASSERT_EQ(messages.size(), 2u) << log.Dump();
            EXPECT_EQ(messages[0], c.line);
            EXPECT_EQ(messages[1], refusal);
        }
        for (const std::string& line : log.Lines()) {
            EXPECT_EQ(line.find("SharedAccessSignature"), std::string::npos) << line;
            EXPECT_EQ(line.find("alice"), std::string::npos) << line;
        }
    }
}

} // namespace
