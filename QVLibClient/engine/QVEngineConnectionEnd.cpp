// Ending a connection in the engine base: unlinking it from player slots and
// coders, and disconnecting it (close, delete, erase the record).
#include "engine/QVEngine.h"

#include "coder/Coder.h"
#include "engine/QVCoderInfo.h"
#include "log/QVLog.h"
#include "transport/QVConnection.h"

#include <algorithm>
#include <vector>

namespace {

void RemoveEvery(std::list<CCoder*>& list, CCoder* coder) { list.remove(coder); }
void RemoveEvery(std::list<CQVConnection*>& list, CQVConnection* connection) { list.remove(connection); }

} // namespace

void CQVEngine::UnlinkConnection(tEngineConnectInfo* record) {
    if (!record) return;
    // The coder code looks records up again while this holds the lock.
    const bool wasHeld = m_bConnectionsHeldForUnlink;
    m_bConnectionsHeldForUnlink = true;

    for (int32_t slot : std::vector<int32_t>(record->m_aiPlayerIndexes))
        if (slot >= 0) ReleasePlayer(slot);

    while (!record->m_outputCoders.empty()) {
        CCoder* coder = record->m_outputCoders.front();
        auto info = FindCoderInfo(coder);
        if (info == CoderListEnd()) {
            record->m_outputCoders.pop_front();
            continue;
        }
        RemoveEvery(info->m_destinations, record->m_pConnection);
        RemoveEvery(record->m_outputCoders, coder);
        CheckCoderRefCount(&*info);
    }
    for (std::list<CCoder*>* inputs : {&record->m_videoCoders, &record->m_audioCoders}) {
        while (!inputs->empty()) {
            CCoder* coder = inputs->front();
            auto info = FindCoderInfo(coder);
            if (info != CoderListEnd()) UnlinkCoderFromConnection(&*info, record, false);
            // Whatever the unlink did, this entry goes, so the loop ends.
            RemoveEvery(*inputs, coder);
        }
    }
    m_bConnectionsHeldForUnlink = wasHeld;
}
