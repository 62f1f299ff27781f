// Save state and user details: the page's save request to the game server
// and its answer back to the page, the user's avatar and tournament rank
// handed to the overlays that show them.
//
// saveGame runs on the kite thread under a read scope of the "Native" lock;
// the save answer arrives on an engine thread and only queues work; the
// user-detail commands queue their work, so the overlays are touched on the
// kite thread alone. Queued work is bound to the scene's life.

#include "app/scene/VorteluneScene.h"

#include "app/scene/VorteluneSceneMessageTexts.h"
#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"
#include "osa/WORMCritSect.h"

#include <climits>

namespace {

std::wstring option(const std::wstring& command, const wchar_t* name) {
    return VorteluneConnection::NativeVN::GetURLOption(command, name);
}

// Kite thread.
void SendSaveStateResult(VorteluneScene& scene, bool success, const std::wstring& message) {
    scene.jsonToWebview(pagemessages::SaveStateResultMessage(success, message));
    QVLogLine(VERY_IMPORTANT, "Save State Result: Success : %s Message : '%s'", success ? "true" : "false",
              toString(message).c_str());
}

} // namespace

std::string VorteluneScene::SaveRequestText(const std::string& sessionId, const std::wstring& slot,
                                            const std::wstring& region) {
    const std::string slotText = slot.empty() ? "1" : toString(slot);
    const std::string regionText = region.empty() ? "eun" : toString(region);
    return "{\"sessionId\":\"" + encodeURL(sessionId) + "\",\"slot\":\"" + encodeURL(slotText) + "\",\"region\":\"" +
           encodeURL(regionText) + "\"}";
}

void VorteluneScene::saveGame(const std::wstring& command) {
    WORMCritSectScopeRead hold(nativeLock);
    if (nativeSession == nullptr) {
        QVLogLine(ERROR, "Trying to save game when we don't have a native session. This is a fail.");
        SaveStateResult(false, L"No Native Session");
        return;
    }
    const std::string request = SaveRequestText(sessionId, option(command, L"slot"), option(command, L"region"));
    // The request carries the page's values, and the parser's error quotes
    // the text it read: the line names the parameters only.
    if (!IsValidJSON(request, nullptr)) {
        QVLogLine(ERROR, "Invalid Message Data: the save request (sessionId, slot, region) is not JSON");
        SaveStateResult(false, L"Invalid Message Parameters");
        return;
    }
    if (nativeSession->SendSaveRequest(toWstring(request), 0)) {
        QVLogLine(IMPORTANT, "Save request successfully sent");
    } else {
        QVLogLine(ERROR, "Trying to save game failed.");
        SaveStateResult(false, toWstring(nativeSession->GetSaveError()));
    }
}

void VorteluneScene::SaveStatusCallback(bool success, const std::wstring& message) {
    // Engine thread: as the other callers from other threads, it touches
    // nothing of the scene (whose end may be running on the kite thread,
    // its life token with it); the task looks the scene up there.
    if (!VorteluneSceneIsValid())
        return;
    PerformFunctionInKiteThread([success, message] {
        if (VorteluneScene* scene = getVorteluneScene())
            SendSaveStateResult(*scene, success, message);
    });
}

void VorteluneScene::EngineSaveStatusCallback(bool success, const wchar_t* reason) {
    SaveStatusCallback(success, reason != nullptr ? std::wstring(reason) : std::wstring());
}

void VorteluneScene::SaveStateResult(bool success, const std::wstring& message) {
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, success, message] {
        if (isStillTheScene(alive))
            SendSaveStateResult(*this, success, message);
    });
}

void VorteluneScene::UpdateUserDetails(const std::wstring& command) {
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, command] {
        if (!isStillTheScene(alive))
            return;
        avatarDisplay.UpdateFromBase64(decodeURL(toString(option(command, L"avatar"))));
    });
}

bool VorteluneScene::ParseTournamentPosition(const std::wstring& text, unsigned* rank) {
    // The leading digits as a decimal number, 0 when there are none; a
    // number past the rank's range is refused rather than wrapped.
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<unsigned>(c - L'0');
        if (value > UINT_MAX)
            return false;
    }
    *rank = static_cast<unsigned>(value);
    return true;
}

void VorteluneScene::UpdateTournamentPosition(const std::wstring& command) {
    const std::weak_ptr<void> alive = lifeToken();
    PerformFunctionInKiteThread([this, alive, command] {
        if (!isStillTheScene(alive))
            return;
        const std::wstring position = option(command, L"position");
        if (position.empty()) {
            QVLogLine(ERROR, "UpdateTournamentPosition: Message didn't specify a position");
            return;
        }
        unsigned rank = 0;
        if (!ParseTournamentPosition(position, &rank)) {
            // Its leading digits only: whatever follows them is the page's text.
            QVLogLine(ERROR, "UpdateTournamentPosition: position '%.40s' is beyond the rank's range",
                      toString(position.substr(0, position.find_first_not_of(L"0123456789"))).c_str());
            return;
        }
        tournamentHUD.UpdateRank(TournamentRank(rank));
    });
}
