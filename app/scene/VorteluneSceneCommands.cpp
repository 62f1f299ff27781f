// The page's command texts as they reach the scene: the callback line (with
// access tokens kept out of the log) and the refusal without a scene. The
// command table itself is matched here once its handlers exist; until then
// every command is reported as unrecognised. Kite thread (the web view calls
// back inside its per-frame pump).

#include "app/scene/VorteluneScene.h"

#include "log/QVLog.h"
#include "osa/OSAStrings.h"

namespace {

// Every Event Hub shared access signature starts with its type name.
const char* const kAccessTokenWord = "SharedAccessSignature";
constexpr size_t kRedactedPrefixBytes = 30;

bool carriesAccessToken(const std::string& text) { return text.find(kAccessTokenWord) != std::string::npos; }

// The command as later lines may show it: never with its token.
std::string loggable(const std::string& text) {
    return carriesAccessToken(text) ? text.substr(0, kRedactedPrefixBytes) + "..." : text;
}

} // namespace

void VorteluneScene::webviewCallback(kite2d::experimental::ui::WebView* /*sender*/, const std::string& text) {
    const std::wstring command = toWstring(text);
    if (WstringBeginsWith(command, L"vortelune://logMessage")) {
        // The page's own log line is written by the logging commands' handler
        // once it exists; such a command never gets a callback line.
    } else if (carriesAccessToken(text)) {
        QVLogLine(VERY_IMPORTANT, "Callback (Redacted) '%s...'", text.substr(0, kRedactedPrefixBytes).c_str());
    } else {
        QVLogLine(VERY_IMPORTANT, "Callback: '%s' ", text.c_str());
    }
    if (getVorteluneScene() == nullptr) {
        QVLogLine(ERROR, "Attempt to call webview callback with no scene! : '%s'", loggable(text).c_str());
        return;
    }
    QVLogLine(ERROR, "Unrecognised vortelune command: '%s'", loggable(text).c_str());
}
