// The page's command texts as they reach the scene: the page check, the
// callback line (names only, never values: session requests and tokens stay
// out of the log), and the command table in its matching order. Kite thread
// (the web view calls back inside its per-frame pump).

#include "app/scene/VorteluneScene.h"

#include "kite/base/Director.h"
#include "kite/platform/FileUtils.h"
#include "kite/ui/WebView.h"

#include "client/native/NativeVN.h"
#include "client/native/SessionURL.h"
#include "log/QVLog.h"
#include "log/QVLogRedaction.h"
#include "osa/OSAStrings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>

using VorteluneConnection::NativeVN;

namespace {

// The wide spelling is matched against the converted command in FindPageCommand, the narrow one
// against the raw text in DescribeCommandForLog. Both must change together, or a text could run as
// a command while the log calls it none.
const wchar_t* const kCommandPrefix = L"vortelune://";
const char* const kNarrowCommandPrefix = "vortelune://";
// Every Event Hub shared access signature starts with its type name.
const char* const kAccessTokenWord = "SharedAccessSignature";
// Counts bytes of the names-only description, not of the page's raw text. A description shorter
// than this is kept whole, since substr stops at the end of the string.
constexpr size_t kRedactedPrefixBytes = 30;

std::string lowerCase(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
    // char can hold for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// scheme://host[:port] of an absolute address, scheme and host in lower
// case; "file://" for every file address; "" when there is no scheme.
std::string originOf(const std::string& url) {
    const size_t colon = url.find(':');
    // A colon in first place means an empty scheme, which counts as no scheme at all.
    if (colon == std::string::npos || colon == 0)
        return {};
    const std::string scheme = lowerCase(url.substr(0, colon));
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    // Path and host of a file address are left out here, so two file pages compare equal by
    // origin. IsTrustedCommandPage therefore judges file pages by their path instead.
    if (scheme == "file")
        return "file://";
    // An address without an authority keeps just its scheme: about:blank gives "about:". The
    // missing "//" is what lets IsTrustedCommandPage tell such a result from a network origin.
    if (url.compare(colon, 3, "://") != 0)
        return scheme + ":";
    const size_t hostStart = colon + 3;
    // The authority ends at the first slash, question mark or hash, so an address with a query but
    // no path is still cut in the right place.
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos)
        hostEnd = url.size();
    std::string authority = url.substr(hostStart, hostEnd - hostStart);
    // User name and password are no part of an origin. The search runs from the back, so with
    // several @ signs only what follows the last one is taken as the host.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    // Still holds the port, if one was given. The size tests below demand at least one character
    // before the port, so an authority of ":443" alone is not cut to nothing. Port 443 under http,
    // or 80 under https, is no default and stays.
    std::string host = lowerCase(authority);
    // The default port is the same origin as none.
    if ((scheme == "https" && host.size() > 4 && host.compare(host.size() - 4, 4, ":443") == 0) ||
        (scheme == "http" && host.size() > 3 && host.compare(host.size() - 3, 3, ":80") == 0))
        host = host.substr(0, host.rfind(':'));
    return scheme + "://" + host;
}

// The path of a file address, percent escapes decoded; "" for anything
// that is not a local file address or holds a NUL or a "." / ".." segment.
std::string localFilePath(const std::string& url) {
    // Both accepted prefixes are cut one character short of their length (7 of 8, 16 of 17), so
    // the path keeps its leading slash. The comparison is case-sensitive, unlike the scheme in
    // originOf: an upper-case FILE prefix gives "" here.
    std::string rest;
    if (url.compare(0, 8, "file:///") == 0)
        rest = url.substr(7);
    else if (url.compare(0, 17, "file://localhost/") == 0)
        rest = url.substr(16);
    else
        return {};
    // The query and fragment go before decoding. An escaped %3F or %23 belongs to the file name
    // and must not be mistaken for a separator.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // Decoding comes before the checks below, so that they see what the escapes stand for: %2e%2e
    // is refused as ".." and %00 as a NUL.
    const std::string path = VorteluneConnection::sessionurl::PercentDecode(rest);
    if (path.find('\0') != std::string::npos)
        return {};
    // Walks the segments between slashes. For "/a/.." (size 5) they are "" at 0, "a" at 1 and ".."
    // at 3, and the last one refuses the path. Whole segments are compared, so a name such as
    // "..a" passes. When no slash is left, end becomes the size and start moves past it, which
    // ends the loop.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return {};
        start = end + 1;
    }
    return path;
}

// The handlers, one a table entry.
void runControl(VorteluneScene& scene, const std::wstring& command) { scene.modifyControlMap(command); }
// For names that need no action here. Their table entries still matter: without one the command
// would be logged as unrecognised.
void runNothing(VorteluneScene&, const std::wstring&) {}
void runStartGame(VorteluneScene& scene, const std::wstring&) { scene.requestGameStart(); }
void runEndGame(VorteluneScene& scene, const std::wstring&) { scene.endGame(); }
void runTestGame(VorteluneScene&, const std::wstring&) { QVLogLine(ERROR, "Cannot run test game in live build"); }
void runSaveState(VorteluneScene& scene, const std::wstring& command) { scene.saveGame(command); }
void runDeviceInfo(VorteluneScene& scene, const std::wstring&) { scene.SendDeviceInfo(); }
void runGrabControllers(VorteluneScene& scene, const std::wstring&) { scene.SendControllersStatus(true); }
void runReleaseControllers(VorteluneScene& scene, const std::wstring&) { scene.SendControllersStatus(false); }
// Shared by three table names. The whole text is handed on, so CreateGameView still receives the
// name that was matched.
void runSession(VorteluneScene& scene, const std::wstring& command) { scene.CreateGameView(command); }
void runQuit(VorteluneScene&, const std::wstring&) {
    if (kite2d::Director* director = kite2d::Director::getInstance())
        director->end();
}
void runSetViewMode(VorteluneScene& scene, const std::wstring& command) { scene.setViewMode(command); }
void runTestLogging(VorteluneScene&, const std::wstring&) { VorteluneScene::SendTestLogMessage(); }
void runPlatformLogin(VorteluneScene& scene, const std::wstring&) { scene.BeginPlatformServiceLogin(); }
void runPlatformToken(VorteluneScene& scene, const std::wstring& command) { scene.RequestPlatformToken(command); }
void runClearCache(VorteluneScene&, const std::wstring&) {
    QVLogLine(INFO, "ClearCache: Only implemented on windows at the momemnt");
}
// std::abort raises SIGABRT and runs neither static destructors nor atexit handlers.
void runCauseCrash(VorteluneScene&, const std::wstring&) {
    // The page asks for a crash report on purpose: no clean-up runs.
    std::abort();
}
void runSetStoredValue(VorteluneScene& scene, const std::wstring& command) { scene.SetStoredValue(command); }
void runClearStoredValue(VorteluneScene& scene, const std::wstring& command) { scene.ClearStoredValue(command); }
void runPayment(VorteluneScene& scene, const std::wstring& command) { scene.makePurchase(command); }
void runOpenURL(VorteluneScene& scene, const std::wstring& command) { scene.openURL(command); }
void runBringToFront(VorteluneScene& scene, const std::wstring&) { scene.bringToFront(); }
void runClearLoginCredentials(VorteluneScene&, const std::wstring&) {
    QVLogLine(IMPORTANT, "User logout noted. Don't need to do anything now, but might one day.");
}
void runConfigureLogging(VorteluneScene& scene, const std::wstring& command) { scene.SetLoggingDetails(command); }
void runConfigureMetrics(VorteluneScene& scene, const std::wstring& command) { scene.SetMetricsDetails(command); }
void runStoreCatalogue(VorteluneScene& scene, const std::wstring&) { scene.RequestStoreCatalogue(); }
void runStoreCustomerInfo(VorteluneScene& scene, const std::wstring& command) {
    scene.StoreCustomerInfoRequest(command);
}
void runKochavaJSON(VorteluneScene& scene, const std::wstring& command) { scene.KochavaJSONEvent(command); }
void runKochava(VorteluneScene& scene, const std::wstring& command) { scene.KochavaEvent(command); }
void runIdentityLink(VorteluneScene& scene, const std::wstring& command) { scene.KochavaIdentityLink(command); }
void runFakeStore(VorteluneScene& scene, const std::wstring& command) { scene.SetFakeStore(command); }
void runFakeNativeUI(VorteluneScene& scene, const std::wstring& command) { scene.SetFakeNativeUIParameters(command); }
void runBandwidthMeasure(VorteluneScene& scene, const std::wstring& command) { scene.BandwidthMeasure(command); }
void runScreenCaptureDisable(VorteluneScene&, const std::wstring&) {
    QVLogLine(WARNING, "Disabling screen capture requested, but not supported on this platform");
}
void runSimulatePause(VorteluneScene& scene, const std::wstring&) { scene.backPressed(); }
void runUpdateUserDetails(VorteluneScene& scene, const std::wstring& command) { scene.UpdateUserDetails(command); }
// The page is sent a status even though nothing is registered, so its request does not go
// unanswered.
void runGetPushServiceID(VorteluneScene&, const std::wstring&) {
    QVLogLine(ERROR, "You can't enable device notifications on non-Android platforms");
    VorteluneScene::SendPushStatus("none", "unsupported", "", "unsupported");
}
void runUnregisterPushServiceID(VorteluneScene&, const std::wstring&) {
    QVLogLine(ERROR, "Resetting push notifications not yet supported");
    VorteluneScene::SendPushStatus("none", "unsupported", "", "unsupported");
}
void runUpdateTournamentPosition(VorteluneScene& scene, const std::wstring& command) {
    scene.UpdateTournamentPosition(command);
}

} // namespace

// The table is built on the first call and lives until the program ends. FindPageCommand returns
// pointers into it, so it must stay unchanged once built.
const std::vector<VorteluneScene::PageCommand>& VorteluneScene::PageCommands() {
    // The order is the matching order: where one name begins another, the
    // earlier entry takes the text.
    static const std::vector<PageCommand> table = {
        {L"control", runControl},
        {L"needKeyboardFocus", runNothing},
        {L"atlogin", runNothing},
        {L"startgame", runStartGame},
        {L"startGame", runStartGame},
        {L"endgame", runEndGame},
        {L"endGame", runEndGame},
        {L"testgame", runTestGame},
        {L"testGame", runTestGame},
        {L"saveState", runSaveState},
        {L"deviceInfo", runDeviceInfo},
        {L"grabControllers", runGrabControllers},
        {L"releaseControllers", runReleaseControllers},
        {L"noServer", runSession},
        {L"server", runSession},
        {L"nativeCreationError", runSession},
        {L"quit", runQuit},
        {L"setViewMode", runSetViewMode},
        {L"testLogging", runTestLogging},
        {L"platformLogin", runPlatformLogin},
        {L"platformToken", runPlatformToken},
        {L"clearCache", runClearCache},
        {L"causeCrash", runCauseCrash},
        {L"setStoredValue", runSetStoredValue},
        {L"clearStoredValue", runClearStoredValue},
        {L"payment", runPayment},
        {L"openURL", runOpenURL},
        {L"bringToFront", runBringToFront},
        {L"clearLoginCredentials", runClearLoginCredentials},
        {L"configureLogging", runConfigureLogging},
        {L"configureMetrics", runConfigureMetrics},
        {L"storeCatalogue", runStoreCatalogue},
        {L"getStoreCustomerInfo", runStoreCustomerInfo},
        {L"kochavaJSON", runKochavaJSON},
        {L"kochava", runKochava},
        {L"identityLink", runIdentityLink},
        {L"fakeStore", runFakeStore},
        {L"fakeNativeUI", runFakeNativeUI},
        {L"logMessage", runNothing}, // logged before the dispatch
        {L"bandwidthMeasure", runBandwidthMeasure},
        {L"screenCaptureDisable", runScreenCaptureDisable},
        {L"screenCaptureEnable", runNothing},
        {L"simulatePause", runSimulatePause},
        {L"updateUserDetails", runUpdateUserDetails},
        {L"getPushServiceID", runGetPushServiceID},
        {L"unregisterPushServiceID", runUnregisterPushServiceID},
        {L"updateTournamentPosition", runUpdateTournamentPosition},
    };
    return table;
}

// Returns the first entry whose name the text continues with after the prefix, or null when the
// prefix is missing or no name fits.
const VorteluneScene::PageCommand* VorteluneScene::FindPageCommand(const std::wstring& command) {
    if (!WstringBeginsWith(command, kCommandPrefix))
        return nullptr;
    // The prefix has matched, so start (12) is at most the command's size and the compare below
    // cannot throw for its position.
    const size_t start = std::wcslen(kCommandPrefix);
    for (const PageCommand& entry : PageCommands()) {
        const size_t length = std::wcslen(entry.name);
        // Only the name's own length is compared: for "server" that is characters 12 to 17, and
        // whatever follows is left to the handler. This is why kochavaJSON must stand before
        // kochava; in the other order its commands would run runKochava.
        if (command.compare(start, length, entry.name) == 0 && command.size() >= start + length)
            return &entry;
    }
    return nullptr;
}

// A file page is judged by its place under resourcesDir, any other page by having the same origin
// as startAddress. The origin parameter may be null; otherwise it is filled before the first
// refusal, so the caller can log it either way.
bool VorteluneScene::IsTrustedCommandPage(const std::string& pageURL, const std::wstring& startAddress,
                                          const std::string& resourcesDir, std::string* origin) {
    const std::string pageOrigin = originOf(pageURL);
    if (origin)
        *origin = pageOrigin.empty() ? std::string("(none)") : pageOrigin;
    if (pageOrigin.empty())
        return false;
    if (pageOrigin == "file://") {
        const std::string path = localFilePath(pageURL);
        // The empty test must come before resourcesDir[0] and back() are used. A relative
        // directory is refused because the decoded path starts with a slash and could not be
        // compared with it.
        if (path.empty() || resourcesDir.empty() || resourcesDir[0] != '/')
            return false;
        // The closing slash makes the prefix end at a directory border: with "/app/res" alone,
        // "/app/res2/x" would match too. The size test below also refuses the directory itself.
        const std::string root = resourcesDir.back() == '/' ? resourcesDir : resourcesDir + "/";
        return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
    }
    // Scheme, host and port must all agree, so an http page does not match an https start address
    // on the same host.
    const std::string trusted = originOf(toString(startAddress));
    // Only a page of a network origin counts: an opaque or file start
    // address trusts no page by its origin.
    return !trusted.empty() && trusted != "file://" && trusted.find("://") != std::string::npos &&
           pageOrigin == trusted;
}

// A text without the prefix is shown by its size alone, since nothing in it can be taken for a
// command or parameter name.
std::string VorteluneScene::DescribeCommandForLog(const std::string& text) {
    if (text.compare(0, std::strlen(kNarrowCommandPrefix), kNarrowCommandPrefix) != 0)
        return "(not a command, " + std::to_string(text.size()) + " bytes)";
    return QVLogParameterNames(text);
}

void VorteluneScene::webviewCallback(kite2d::experimental::ui::WebView* sender, const std::string& text) {
    if (sender != nullptr) {
        // Carries the address of the calling page along with the address the web view was asked to
        // load and where that load ended. If the start address on host A redirects to host B, a
        // page on B passes the second check below, but only while loadedURL still equals the start
        // address.
        const auto& source = sender->getJSCallbackSource();
        kite2d::FileUtils* files = kite2d::FileUtils::getInstance();
        // Without FileUtils the directory stays empty, and IsTrustedCommandPage then refuses each
        // file page.
        const std::string resources = files ? files->getDefaultResourceRootPath() : std::string();
        const std::wstring start = getStartAddress();
        std::string origin;
        // Where the web view's load of the start address landed after the
        // server's redirects counts as the start address's origin; nothing
        // a page navigated to itself does.
        const bool landedFromStart = !source.landedURL.empty() && source.loadedURL == toString(start);
        if (!IsTrustedCommandPage(source.pageURL, start, resources, &origin) &&
            !(landedFromStart &&
              IsTrustedCommandPage(source.pageURL, toWstring(source.landedURL), resources, nullptr))) {
            // The origin comes from the first check; the second passes null and so does not
            // overwrite it.
            QVLogLine(ERROR, "Command from an untrusted page dropped: '%s' from origin '%s'",
                      DescribeCommandForLog(text).c_str(), origin.c_str());
            return;
        }
    }
    RunPageCommand(text);
}

// Logs first, then looks up the scene, then dispatches, so a command that arrives without a scene
// still leaves a trace. The handler runs inside this call, before it returns to the web view.
void VorteluneScene::RunPageCommand(const std::string& text) {
    const std::wstring command = toWstring(text);
    // Names only; and with an access signature about, only the start of
    // that, in every line.
    const bool carriesToken = text.find(kAccessTokenWord) != std::string::npos;
    // Built once and used in the log lines below, so the shortening for an access signature holds
    // for the error lines as well as the callback line.
    std::string shown = DescribeCommandForLog(text);
    if (carriesToken)
        shown = shown.substr(0, kRedactedPrefixBytes) + "...";
    if (WstringBeginsWith(command, L"vortelune://logMessage")) {
        // The page's own line, before anything else and even without a
        // scene; such a command gets no callback line.
        LogUIMessage(command);
    } else if (carriesToken) {
        QVLogLine(VERY_IMPORTANT, "Callback (Redacted) '%s'", shown.c_str());
    } else {
        QVLogLine(VERY_IMPORTANT, "Callback: '%s' ", shown.c_str());
    }
    // The scene may be absent when the page calls. Handlers take it by reference, so this check
    // has to come before any of them runs.
    VorteluneScene* scene = getVorteluneScene();
    if (scene == nullptr) {
        QVLogLine(ERROR, "Attempt to call webview callback with no scene! : '%s'", shown.c_str());
        return;
    }
    if (const PageCommand* entry = FindPageCommand(command)) {
        entry->run(*scene, command);
        return;
    }
    // Reached by a text with the prefix but no known name, and also by one without the prefix,
    // which shows up here as its byte count.
    QVLogLine(ERROR, "Unrecognised vortelune command: '%s'", shown.c_str());
}
