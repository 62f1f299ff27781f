// Engine client control packets: pause and resume with the server's
// confirmation, save requests and their answers, game events, frame debug
// information (input-to-display timing) and the server's identification.
//
// Threads: PauseGame, ResumeGame and SendSaveRequest on the owner's thread;
// the Process... handlers on the engine thread. Target calls are made under
// the target's lock and only when the target is set; the reporting lock is
// released before the input lock is taken.
#include "engine/QVEngineClient.h"

#include "engine/QVServerText.h"
#include "log/QVLog.h"
#include "osa/OSAStrings.h"

#include <set>

namespace {
// Bytes of one game event's text gathered before its last part; parts past
// it are dropped.
constexpr size_t QV_GAME_EVENT_TEXT_CAP = 16384;
} // namespace

// While this is set, ProcessReceivePauseConfirm compares the server's state with the client's
// request and repeats the request when they differ. Atomic, because the engine thread reads it
// without a lock.
void CQVEngineClient::ClientTakeOverPauseControl() { m_bClientControlsPausing.store(true); }
void CQVEngineClient::ClientRelinquishPauseControl() { m_bClientControlsPausing.store(false); }

void CQVEngineClient::PauseGame() {
    {
        CritSectScope scope(&m_reportingLock);
        // The request is dropped only when the server has reported a state, that state is
        // confirmed and it is "paused". If any of these is missing the signal is sent, since a
        // repeated pause is better than a lost one.
        if (m_pReportingTarget && m_pReportingTarget->GetLastServerPauseTime() != CQVReportingBase::kNoTime &&
            m_pReportingTarget->IsPauseStateConfirmed() && m_pReportingTarget->GetServerPaused()) {
            QVLogLine(IMPORTANT, "Game Pause ignored as the server is already paused");
            return;
        }
    }
    QVLogLine(IMPORTANT, "Game Pause submitted");
    // The request is recorded before it is sent: a confirmation that comes
    // back at once must be judged against it, not against the old request
    // (which would make the engine thread send the old state again).
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget)
            m_pReportingTarget->ReportClientPauseState(true);
    }
    // Taken after the block above has released the reporting lock, so the two locks are not nested
    // here.
    CritSectScope scope(&m_inputLock);
    if (m_pInputTarget)
        m_pInputTarget->SubmitPauseSignal(-1, true);
}

// Just RESUME_NORMAL can send a signal; other types go straight to the statistics reset at the
// end.
void CQVEngineClient::ResumeGame(ResumeType type) {
    if (type == RESUME_NORMAL) {
        bool submit;
        {
            CritSectScope scope(&m_reportingLock);
            // The mirror of the test in PauseGame: submit unless the server is confirmed to be
            // running. Without a reporting target nothing is known, so the signal is sent.
            submit = !m_pReportingTarget || m_pReportingTarget->GetLastServerPauseTime() == CQVReportingBase::kNoTime ||
                     !m_pReportingTarget->IsPauseStateConfirmed() || m_pReportingTarget->GetServerPaused();
        }
        if (submit) {
            QVLogLine(IMPORTANT, "Game Resume submitted");
            {
                CritSectScope scope(&m_reportingLock); // recorded before it is sent, as in PauseGame
                if (m_pReportingTarget)
                    m_pReportingTarget->ReportClientPauseState(false);
            }
            CritSectScope scope(&m_inputLock);
            if (m_pInputTarget)
                m_pInputTarget->SubmitPauseSignal(-1, false);
        } else {
            QVLogLine(IMPORTANT, "Game Resume Ignored - It is my opinion that the game is already running.");
        }
    }
    // Produced and dropped: making the record resets the frame-rate statistics.
    (void)DiagGetJSON();
}

// Records the server's state and answers a mismatch by sending the client's wish again. Example:
// the client asked for a pause, the server confirms "running" and the target reports out of sync,
// so "paused" is submitted once more. Ignored while the client does not control pausing.
int CQVEngineClient::ProcessReceivePauseConfirm(CQVConnection*, const tQVNetHeader*,
                                                const _tQVPacketPauseConfirm* confirm) {
    if (!confirm || !m_bClientControlsPausing.load())
        return 1;
    // Copies of the verdict, so that the input lock can be taken below without still holding the
    // reporting lock.
    bool outOfSync = false;
    bool requested = false;
    {
        CritSectScope scope(&m_reportingLock);
        if (m_pReportingTarget) {
            // Must come before IsPauseStateOutOfSync, which would otherwise judge the previous
            // server state.
            m_pReportingTarget->ReportServerPauseState(confirm->paused != 0);
            outOfSync = m_pReportingTarget->IsPauseStateOutOfSync();
            requested = m_pReportingTarget->GetClientPaused();
        }
    }
    if (outOfSync) {
        CritSectScope scope(&m_inputLock);
        if (m_pInputTarget)
            m_pInputTarget->SubmitPauseSignal(-1, requested);
    }
    return 1;
}

// Sends one save request on the owner's thread. True means only that the packet was handed on; the
// outcome arrives later through ProcessReceiveSaveResponse, or through DisconnectConnection if the
// connection ends first. Failures found here are told by the return value, not by the callback.
bool CQVEngineClient::SendSaveRequest(int player, const std::string& json) {
    // Takes back the pending mark and keeps the reason for GetSaveFailureReason. It takes the save
    // lock itself, so it is called outside the block below.
    auto fail = [this](const wchar_t* reason) {
        CritSectScope scope(&m_saveLock);
        m_bSavePending = false;
        m_saveFailureReason = reason;
        return false;
    };
    {
        // Set before sending: the answer is handled on the engine thread and may arrive before
        // TransmitPacket returns. Marking it afterwards would overwrite that answer and leave the
        // save pending.
        CritSectScope scope(&m_saveLock);
        m_bSavePending = true;
        m_saveFailureReason.clear();
    }
    // Players 0 to 3 pass. The test also protects the narrowing to uint8_t further down.
    if (player >= 4 || player < 0) {
        QVLogLine(ERROR, "SendSaveRequest: Submitted bad player number: %d", player);
        return fail(L"Invalid player");
    }
    AllocatePlayerClientInfo(player);
    // Pinned: the engine thread may end the connection while this thread sends.
    CRecordPin pin = PinFirstConnection();
    tEngineConnectInfo* record = pin.get();
    if (!record)
        return false;
    _tQVPacketSave save;
    save.kind = 1;
    save.player = static_cast<uint8_t>(player);
    save.json = json;
    std::vector<uint8_t> payload;
    if (!QVWriteSave(save, payload)) {
        QVLogLine(ERROR, "SendSaveRequest: JSON too long to fit in packet.");
        return fail(L"Save request too long");
    }
    tQVNetHeader header;
    header.packetType = QV_PACKET_SAVE;
    header.dataSize = static_cast<uint32_t>(payload.size());
    if (!TransmitPacket(record, record->m_pConnection, QV_QUEUE_CONTROL, &header, payload.data()))
        return fail(L"Network error");
    return true;
}

bool CQVEngineClient::IsSavePending() {
    CritSectScope scope(&m_saveLock);
    return m_bSavePending;
}

// Null switches reporting off; the engine thread tests the pointer before each call.
void CQVEngineClient::SetSaveStatusCallback(SaveStatusCallback callback) {
    CritSectScope scope(&m_saveLock);
    m_pSaveStatusCallback = callback;
}

// Returned by value, copied while the lock is held, because the engine thread may replace the text
// at any moment.
std::wstring CQVEngineClient::GetSaveFailureReason() {
    CritSectScope scope(&m_saveLock);
    return m_saveFailureReason;
}

// Ends the pending save. Result 0 is success, 1 is failure with an optional reason from the
// server, and any other value is treated as failure so the owner is not left waiting.
int CQVEngineClient::ProcessReceiveSaveResponse(CQVConnection*, const tQVNetHeader*,
                                                const _tQVPacketSaveResponse* response) {
    if (!response)
        return 1;
    bool success = false;
    std::wstring reason;
    if (response->result == 0) {
        QVLogLine(IMPORTANT, "QV_PACKET_SAVE_RESPONSE: Last save was successful");
        success = true;
    } else if (response->result == 1) {
        if (!response->hasReason) {
            QVLogLine(ERROR, "QV_PACKET_SAVE_RESPONSE too small for data stored within it!");
            reason = L"Unknown error";
        } else {
            // The owner gets the converted server text itself; the log line gets the form made by
            // QVServerTextForLog.
            reason = toWstring(response->reason);
            QVLogLine(IMPORTANT, "QV_PACKET_SAVE_RESPONSE: Last save failed: %s",
                      QVServerTextForLog(response->reason).c_str());
        }
    } else {
        QVLogLine(IMPORTANT, "QV_PACKET_SAVE_RESPONSE: Unrecognised message response %d. Assuming fail.",
                  static_cast<int>(response->result));
        reason = L"Unrecognised response from server";
    }
    SaveStatusCallback callback;
    {
        // State and callback are handled in one locked step, so inside the callback IsSavePending
        // already answers false. A success stores an empty reason, which clears an older one.
        CritSectScope scope(&m_saveLock);
        m_bSavePending = false;
        m_saveFailureReason = reason;
        callback = m_pSaveStatusCallback;
    }
    // Called without the save lock: the owner may ask for the reason inside.
    if (callback)
        callback(success, reason.c_str());
    return 1;
}

// Joins the parts of an event's text per player and reports the whole when the last part comes.
// Parts of different players may interleave, since each player has an entry of its own.
int CQVEngineClient::ProcessReceiveGameEvent(CQVConnection*, const tQVNetHeader*, const tQVPacketGameEvent* event) {
    if (!event)
        return 1;
    int player = event->player;
    auto it = m_gameEventTexts.find(player);
    if (it == m_gameEventTexts.end()) {
        it = m_gameEventTexts.emplace(player, std::string()).first;
    }
    // A server that never sends the last part must not grow the text forever.
    if (it->second.size() + event->text.size() > QV_GAME_EVENT_TEXT_CAP) {
        QVLogLine(ERROR, "ProcessReceiveGameEvent: text of player %d passes %u bytes, part dropped: %s", player,
                  static_cast<unsigned>(QV_GAME_EVENT_TEXT_CAP), QVServerTextForLog(event->text).c_str());
    } else {
        it->second += event->text;
    }
    // Runs even when the last part itself was dropped, so the event is still reported with what
    // was gathered.
    if (event->lastPart) {
        QVLogLine(LOG_ENGINE_EVENTS, "ProcessReceiveGameEvent: player %d: %s", player,
                  QVServerTextForLog(it->second).c_str());
        {
            CritSectScope scope(&m_reportingLock);
            if (m_pReportingTarget)
                m_pReportingTarget->ReportGameEvent(player, it->second);
        }
        // Erased after the report, which still reads the text through the iterator. The player's
        // next event then starts empty.
        m_gameEventTexts.erase(it);
    }
    return 1;
}

// The base class handles the packet first, and if it refuses, the player limit is left as it was.
// After that the limit comes from the packet when the peer's version names one, otherwise it is 1.
int CQVEngineClient::ProcessReceiveIdPacket(CQVConnection* connection, const tQVNetHeader* header,
                                            const tQVPacketID* id) {
    if (!CQVEngine::ProcessReceiveIdPacket(connection, header, id))
        return 0;
    tEngineConnectInfo* record = FindConnectionInfo(connection);
    tQVPeerVersion v = PeerVersion(record);
    if (record && QVPeerNamesMaxPlayers(v)) {
        m_uClientMaxPlayers.store(id ? id->players : 0);
        QVLogLine(IMPORTANT,
                  "CQVEngineClient::ProcessReceiveIdPacket(): Server reports a maximum of %d players for this game",
                  static_cast<int>(m_uClientMaxPlayers.load()));
    } else {
        QVLogLine(IMPORTANT, "CQVEngineClient::ProcessReceiveIdPacket(): %s, assuming 1 player max",
                  record ? "Old server version" : "Unable to find connection info");
        m_uClientMaxPlayers.store(1);
    }
    return 1;
}

// Layout as read here: byte 0 holds the item count, then each item has a kind byte, a length byte
// and its data. Kind 0 ties inputs to a frame, kind 1 carries timing steps of one input, and other
// kinds are skipped by their length. Returns 1 even for a damaged packet, keeping the items read
// before the damage.
int CQVEngineClient::ProcessReceiveFrameDebugInfoPacket(CQVConnection*, const tQVNetHeader* header,
                                                        const unsigned char* data) {
    if (!header || !data || header->dataSize < 2)
        return 1;
    const size_t n = header->dataSize;
    const unsigned count = data[0];
    // Low byte first: 0x34, 0x12 gives 0x1234. It checks no bounds, so callers must have tested
    // the item's length.
    auto u16 = [data](size_t at) { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); };
    size_t pos = 1;
    // The count comes from the packet and is only an upper limit; the two length tests end the
    // loop when the data runs out.
    for (unsigned item = 0; item < count; ++item) {
        // Header bytes plus at least one data byte, and all of its data inside.
        if (pos + 3 > n)
            break;
        const unsigned kind = data[pos];
        const size_t m = data[pos + 1];
        const size_t at = pos + 2;
        // Example: in a packet of 6 bytes the first item's data starts at 3, so a length of 3 fits
        // and 4 ends the loop.
        if (at + m > n)
            break;
        // Advanced before the item is read, so every "continue" below lands on the next item.
        pos = at + m;
        if (kind == 0) {
            if (m < 2)
                continue;
            const uint16_t frame = u16(at);
            const uint32_t when = m_video.frameTiming.GetStepTable().getEarliestTime(frame);
            std::set<uint16_t> inputs;
            // Entry 0 is the frame number, so inputs start at 1. A length of 6 gives two inputs,
            // and an odd last byte is ignored.
            for (size_t j = 1; j < m / 2; ++j) {
                uint16_t input = u16(at + 2 * j);
                inputs.insert(input);
                m_video.inputTiming.recordEventTime(input, FRAME_RECEIVED, when);
            }
            CritSectScope scope(&m_reportingLock);
            if (m_pReportingTarget)
                m_pReportingTarget->ReportReceivedInputIndexes(frame, inputs);
        } else if (kind == 1) {
            // One input number and at least one step are needed, each of 2 bytes, hence an even
            // length from 4 up.
            if (m < 4 || (m & 1)) {
                QVLogLine(ERROR,
                          "Frame debug packet contains an invalid item where length is too short/odd (%d) to "
                          "contain any useful information",
                          static_cast<int>(m));
                continue;
            }
            const uint16_t input = u16(at);
            // Read once before the loop, so the times recorded there cannot shift the base they
            // are added to.
            const uint32_t earliest = m_video.inputTiming.getEarliestTime(input);
            // The input number takes 2 bytes: a length of 8 leaves 3 steps.
            size_t k = (m - 2) / 2;
            // Steps 1.. are the server's; no more of them than the tracker has.
            const size_t maxSteps = static_cast<size_t>(m_video.inputTiming.GetStepCount()) - 1;
            if (k > maxSteps) {
                QVLogLine(ERROR, "Frame debug packet: %u timing steps for input %u, only %u kept",
                          static_cast<unsigned>(k), static_cast<unsigned>(input), static_cast<unsigned>(maxSteps));
                k = maxSteps;
            }
            uint32_t sum = 0;
            for (size_t s = 1; s <= k; ++s) {
                // Each value is the time since the step before, so they are added up. With
                // earliest 1000 and values 5, 3, 2, steps 1 to 3 are recorded at 1005, 1008 and
                // 1010.
                sum += u16(at + 2 * s);
                m_video.inputTiming.recordEventTime(input, static_cast<INPUT_EVENT_STEP>(s), earliest + sum);
            }
        }
    }
    return 1;
}

uint32_t CQVEngineClient::GetLastInputTime() const { return m_uLastInputTime.load(); }
