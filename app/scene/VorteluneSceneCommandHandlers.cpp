// The control and endgame commands. Kite thread; both hold a read scope of
// nativeLock while they use the session.

#include "app/scene/VorteluneScene.h"

#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

void VorteluneScene::modifyControlMap(const std::wstring& text) {
    WORMCritSectScopeRead hold(nativeLock);
    SessionClient* client = sessionClient();
    if (client == nullptr) {
        QVLogLine(ERROR, "Trying to change input map before we have a native client");
        return;
    }
    const std::wstring inputMap = decodeURL(VorteluneConnection::NativeVN::GetURLOption(text, L"control"));
    if (inputMap.empty()) {
        // The command's names only: the text may carry the rest of a map.
        QVLogLine(ERROR, "Could not find 'control' member in input map '%s'",
                  DescribeCommandForLog(toString(text)).c_str());
        return;
    }
    // The page's values stay out of the log: the map by its length only.
    QVLogLine(IMPORTANT, "Changing input map to : '(%zu characters)'", inputMap.size());
    // Its error text is logged by the input target; the page gets nothing.
    client->ResetInputMapper(inputMap);
}

void VorteluneScene::endGame() {
    // Requests waiting for a queued teardown may start a session: the end
    // is judged after them. (While the teardown runs them it is no longer
    // queued, and the end acts in its turn.)
    if (teardownQueued && !deferredSessionCommands.empty() &&
        DeferSessionCommand("end of game", [this] { endGame(); }))
        return;
    WORMCritSectScopeRead hold(nativeLock);
    // A session whose set-up is queued is ended too: its teardown runs
    // after the set-up.
    if (sessionClient() == nullptr && !setupQueued) {
        QVLogLine(WARNING, "Trying to end game when we don't have a native session - safe to do this, but thought "
                           "you'd like to know.");
        return;
    }
    if (state == NOT_RUNNING) {
        QVLogLine(WARNING, "Trying to end game when it's not actually running.");
        return;
    }
    stopGameSession();
}
