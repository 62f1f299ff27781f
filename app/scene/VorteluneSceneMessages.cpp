// The scene's messages to the page: each sender gathers its values from the
// scene and sends the message's text (VorteluneSceneMessageTexts.h) through
// jsonToWebview. Kite thread only; results from other threads are queued
// here with PerformFunctionInKiteThread by whoever receives them.

#include "app/scene/VorteluneScene.h"

#include "app/overlays/ControllerReadGate.h"
#include "app/scene/NativeUIMetrics.h"
#include "app/scene/VorteluneSceneMessagePath.h"
#include "app/scene/VorteluneSceneMessageTexts.h"
#include "app/store/StoreManager.h"
#include "client/controller/PlatformController.h"
#include "client/native/NativeVN.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"
#include "osa/QVPlatform.h"

using namespace pagemessages;

// Each sender turns scene state or a result into JSON with a builder from pagemessages, and
// jsonToWebview passes the text to SendJsonToPage. That function parses the text again and drops
// it with a log line when it is not usable JSON or there is no web view; its result is ignored
// here, so a sender never learns that a message was lost. Most senders read the scene's members
// directly. Those for push, store and login results look the scene up with getVorteluneScene
// instead and give up when it is gone.
void VorteluneScene::jsonToWebview(const std::wstring& json) { SendJsonToPage(webView, json); }

// The error pointer may be null, as saveGame passes it. The literal null parses but still counts
// as invalid.
bool VorteluneScene::IsValidJSON(const std::string& text, std::string* error) {
    return pagemessages::IsValidJSON(text, error);
}

// The name is kept in storeName, so the store manager is asked only while that member is empty.
std::wstring VorteluneScene::GetStore() {
    // The store manager's name until fakeStore names another.
    if (storeName.empty())
        storeName = StoreManager::GetStoreManager()->GetStoreName();
    return storeName;
}

void VorteluneScene::SendDeviceInfo() {
    jsonToWebview(InitMessage(toWstring(QVPlatform::GetPlatformName()), toWstring(deviceGuid.str()),
                              toWstring(clientRunGuid.str()), GetStore()));
}

void VorteluneScene::SendControllersStatus(bool grabbed) { jsonToWebview(ControllersStatusMessage(grabbed)); }

// Builds one list of input names per player, the list's position being the player number. With two
// players, touch in use and gamepad 0 given to player 1, the page gets the touch form's name in
// the first list and INPUT_FORM_GAMEPAD_0 in the second. Without a session the count is 0 and the
// page gets no lists.
void VorteluneScene::SendControllerConfig() {
    std::vector<std::vector<std::wstring>> players;
    {
        // TearDownGameSession deletes the session under the write scope, so the pointer stays good
        // until this block ends. The message goes out after the scope is released.
        WORMCritSectScopeRead read(nativeLock);
        const int count = nativeSession ? nativeSession->GetCurrentMaxPlayers() : 0;
        // The session's polling thread scans the controller back end, which
        // keeps no lock of its own: its scans stop while this thread reads.
        InputTargetReadGate gate(nativeSession ? nativeSession->inputTarget : nullptr);
        // The same test guards the end of the read below, so begin and end stay paired.
        if (count > 0 && platformController)
            gate.BeginControllerRead();
        for (int player = 0; player < count; ++player) {
            std::vector<std::wstring> names;
            // Forms other than gamepads are credited to the first player alone. An entry in
            // inputFormTimes is enough; its time is not looked at.
            if (player == 0) {
                for (INPUT_FORM form :
                     {INPUT_FORM_TOUCH, INPUT_FORM_KEYBOARD, INPUT_FORM_TV_REMOTE, INPUT_FORM_MOUSE, INPUT_FORM_PEN})
                    if (inputFormTimes.count(form) != 0)
                        names.push_back(toWstring(toString(form)));
            }
            for (GamepadIndex index : nativeSession->GetPlayerGamepads(player)) {
                // Only the return value counts: a gamepad assigned to the player whose state call
                // gives 0 is left out, and the state itself is thrown away.
                VLINPUT_STATE scratch{};
                if (platformController && platformController->GetInputState(index, &scratch) != 0)
                    names.push_back(L"INPUT_FORM_GAMEPAD_" + std::to_wstring(index.get()));
            }
            // An empty list is added too, or later players would move down a place.
            players.push_back(names);
        }
        if (count > 0 && platformController)
            gate.EndControllerRead();
    }
    jsonToWebview(ControllerAssignmentMessage(players));
}

void VorteluneScene::SendWebviewHidden() { jsonToWebview(WebviewHiddenMessage()); }

void VorteluneScene::SendWebviewShown() { jsonToWebview(WebviewShownMessage()); }

void VorteluneScene::sendOSButton(const std::wstring& button) { jsonToWebview(OSButtonMessage(button)); }

void VorteluneScene::sendBackPressed() { sendOSButton(L"back"); }

// The session values are the members as they stand at sending. Teardown does not clear them, so
// gameFinished still names the session that ended.
void VorteluneScene::sendGameStatus(const std::wstring& type) {
    jsonToWebview(GameStatusMessage(type, toWstring(sessionId), sessionURL, toWstring(clientRunGuid.str()),
                                    toWstring(deviceGuid.str())));
}

void VorteluneScene::sendGameReadyToWebview() { sendGameStatus(L"gameReady"); }
void VorteluneScene::sendGameRunning() { sendGameStatus(L"gameRunning"); }
void VorteluneScene::sendGamePaused() { sendGameStatus(L"gamePaused"); }
void VorteluneScene::sendGameFinished() { sendGameStatus(L"gameFinished"); }

void VorteluneScene::sendErrorMessageToWebview(const std::wstring& code, const std::wstring& message,
                                               const std::wstring& debugInfo) {
    jsonToWebview(ErrorMessage(code, message, debugInfo));
}

void VorteluneScene::SendPushStatus(const char* service, const char* status, const char* id, const char* error) {
    VorteluneScene* scene = getVorteluneScene();
    if (!scene)
        return;
    scene->jsonToWebview(PushServiceDetailsMessage(service, status, id, error));
}

// A result without a name is sent as the process error, so the page still gets an answer for its
// request id.
void VorteluneScene::ProcessStoreResult(const std::wstring& requestId, StoreResult result,
                                        const std::wstring& supplementary, const std::wstring& sku) {
    std::wstring name = StoreResultName(result);
    if (name.empty()) {
        QVLogLine(ERROR, "ProcessStoreResult: Unrecognised return result '%d'", static_cast<int>(result));
        name = StoreResultName(STORE_RESULT_PROCESS_ERROR);
    }
    VorteluneScene* scene = getVorteluneScene();
    if (!scene) {
        // The request id is the page's value: named, not shown.
        QVLogLine(WARNING, "Could not process store result '%s' (requestid) because the scene has gone away",
                  toString(name).c_str());
        return;
    }
    scene->jsonToWebview(PaymentResultMessage(requestId, name, supplementary, sku));
}

void VorteluneScene::ProcessStoreCatalogue(const std::vector<CatalogueEntry>& entries, const std::wstring& error) {
    VorteluneScene* scene = getVorteluneScene();
    if (!scene)
        return;
    scene->jsonToWebview(StoreCatalogueMessage(entries, error));
}

void VorteluneScene::ProcessStoreCustomerInfo(const std::wstring& id, const std::wstring& error) {
    VorteluneScene* scene = getVorteluneScene();
    if (!scene)
        return;
    scene->jsonToWebview(StoreCustomerInfoMessage(id, error));
}

void VorteluneScene::SendUserServiceMessage(const std::wstring& type, const std::wstring& service,
                                            const std::wstring& status,
                                            const std::map<std::wstring, std::wstring>& details) {
    VorteluneScene* scene = getVorteluneScene();
    if (!scene)
        return;
    // DescribeForLog keeps the type and the member names but no values: {"type":"a","service":"b"}
    // is logged as a {service}.
    const std::wstring message = UserServiceMessage(type, service, status, details);
    // Members only: a platform token's details are credentials.
    QVLogLine(IMPORTANT, "Platform login message: '%s'", DescribeForLog(toString(message)).c_str());
    scene->jsonToWebview(message);
}

void VorteluneScene::SendUIControllerMessage(const std::wstring& key) { jsonToWebview(KeyboardEventMessage(key)); }

void VorteluneScene::SendUIEndChallengeMessage(bool scored) { jsonToWebview(ChallengeEndMessage(scored)); }

void VorteluneScene::SetFakeNativeUIParameters(const std::wstring& command) { ApplyFakeNativeUICommand(command); }
