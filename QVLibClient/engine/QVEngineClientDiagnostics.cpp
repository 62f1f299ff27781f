// The engine client's diagnostics text: the client tokens, the text getters
// behind them and the diagnostics JSON record.
//
// The expansion and the JSON run on the engine thread (posted there when
// asked from another thread), so the coder and connection records they read
// cannot be released under them.
#include "engine/QVEngineClient.h"

#include "coder/Coder.h"
#include "engine/QVDiagnosticsFormat.h"

#include <memory>

namespace {

// Key and token of each pair of the diagnostics record, in record order.
// "AudFPSMin" and "AudFPSMax" carry the average audio rate, as servers read.
const char* const kJsonPairs[][2] = {
    {"BandwidthIn", "%BANDWIDTHIN%"},
    {"VidFPSAvg", "%AVGDISPLAYFPS%"},
    {"VidFPSMin", "%MINDISPLAYFPS%"},
    {"VidFPSMax", "%MAXDISPLAYFPS%"},
    {"VidEfficiency", "%VIDEFFICIENCY%"},
    {"VidDecodeFPSAvg", "%AVGVIDFPS%"},
    {"VidDecodeFPSMin", "%MINVIDFPS%"},
    {"VidDecodeFPSMax", "%MAXVIDFPS%"},
    {"VidDecodeEfficiency", "%VIDDECODEEFFICIENCY%"},
    {"AudFPSAvg", "%AVGAUDFPS%"},
    {"AudFPSMin", "%AVGAUDFPS%"},
    {"AudFPSMax", "%AVGAUDFPS%"},
    {"PingLast", "%LASTPING%"},
    {"PingAverage", "%AVGPING%"},
    {"PingMin", "%MINPING%"},
    {"PingMax", "%MAXPING%"},
    {"PacketsReceived", "%PACKETSRECEIVEDPERDUMP%"},
    {"PacketsLost", "%PACKETSLOSTPERDUMP%"},
    {"Burstiness", "%BURSTINESS%"},
    {"ConnectionLast", "%CONNECTIONHEALTH%"},
    {"ConnectionAvg", "%CONNECTIONHEALTHAVG%"},
    {"ConnectionMin", "%CONNECTIONHEALTHMIN%"},
    {"ConnectionMax", "%CONNECTIONHEALTHMAX%"},
    {"ConnectionType", "%CONNECTIONINT%"},
    {"LastInputTime", "%LASTINPUTTIME%"},
    {"VideoLagAvg", "%VIDEOLAGAVG%"},
    {"VideoLagMin", "%VIDEOLAGMIN%"},
    {"VideoLagMax", "%VIDEOLAGMAX%"},
    {"InputLagAvg", "%INPUTLAGAVG%"},
    {"InputLagMin", "%INPUTLAGMIN%"},
    {"InputLagMax", "%INPUTLAGMAX%"},
    {"AudBytesIn", "%TOTBYTESINAUD%"},
    {"VidBytesIn", "%TOTBYTESINVID%"},
};
// Stops the build when a pair is added or removed without a matching change here, so the record
// cannot change its shape unnoticed.
static_assert(sizeof kJsonPairs / sizeof kJsonPairs[0] == 33, "the record has 33 pairs");

// Joins the pairs into one JSON object whose values are still tokens, beginning {"BandwidthIn":
// "%BANDWIDTHIN%","VidFPSAvg": "%AVGDISPLAYFPS%". The values are quoted because some getters
// answer with words, such as "Reporting disabled", which would not be valid JSON bare.
std::string MakeJsonTemplate() {
    std::string text = "{";
    for (const auto& pair : kJsonPairs) {
        // Length 1 means just the opening brace is there, so the first pair gets no comma in
        // front.
        if (text.size() > 1)
            text += ",";
        text += std::string("\"") + pair[0] + "\": \"" + pair[1] + "\"";
    }
    return text + "}";
}

// 16.7 becomes "16.700 ms" for a person and "16.700" for a program; the JSON record uses the
// second form.
std::string MsText(double ms, bool human) {
    return human ? QVDiagPrintf(32, "%3.3f ms", ms) : QVDiagPrintf(32, "%.3f", ms);
}

// 1000 / interval in ms, 0 for an interval of 0.
std::string IntervalFPS(const CoderDeltaWindow& window) {
    // Uses the newest interval, not the mean: 20 ms gives "50.000", and the next frame may show
    // something quite different.
    const uint32_t interval = window.GetLast();
    return QVDiagPrintf(32, "%.3f", interval ? 1000.0 / static_cast<double>(interval) : 0.0);
}

} // namespace

const std::string& CQVEngineClient::DiagJSONTemplate() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The language makes this first initialisation safe when threads race for it.
    static const std::string kTemplate = MakeJsonTemplate();
    return kTemplate;
}

// Null when the class has no record, and also when the record holds no coder. The getters below
// turn both cases into "0".
CCoder* CQVEngineClient::DiagCoder(eCoderClasses coderClass) {
    CCoderInfo* record = DiagCoderRecord(coderClass);
    return record ? record->m_pCoder : nullptr;
}

// Mean over the coder's whole life, unlike the rolling getters further down, which cover a window
// of recent samples.
std::string CQVEngineClient::DiagGetAvAvgBytesInPerFrame(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    // No frame coded yet: the quotient is not finite, so nothing is shown.
    const uint64_t frames = coder->GetFramesCounted();
    // Whole-number division: 10000 bytes over 3 frames gives 3333.
    const uint64_t perFrame = frames ? coder->GetTotalBytesIn() / frames : 0;
    return QVDiagFormatBytes(perFrame, QV_DIAG_KB, "/f", human);
}

std::string CQVEngineClient::DiagGetAvTotalBytesIn(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    return QVDiagFormatBytes(coder->GetTotalBytesIn(), QV_DIAG_MB, "", human);
}

// Video and audio together. A missing coder adds nothing, so with neither present the result is a
// formatted zero, with the unit that formatting brings, and not the bare "0" of the other
// overload.
std::string CQVEngineClient::DiagGetAvTotalBytesIn(bool human) {
    uint64_t total = 0;
    if (CCoder* video = DiagCoder(CODER_CLASS_VIDEO))
        total += video->GetTotalBytesIn();
    if (CCoder* audio = DiagCoder(CODER_CLASS_AUDIO))
        total += audio->GetTotalBytesIn();
    return QVDiagFormatBytes(total, QV_DIAG_MB, "", human);
}

// Follows recent changes in frame size that the lifetime mean would smooth away, because it reads
// the coder's input window.
std::string CQVEngineClient::DiagGetAvRollAvgBytesInPerFrame(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    const float mean = coder->GetInputWindow().Get(STATS_AVERAGE);
    // The cast drops the fraction: a mean of 1500.9 bytes is formatted as 1500.
    return QVDiagFormatBytes(static_cast<uint64_t>(mean), QV_DIAG_KB, "/f", human);
}

// Spread of the coded frame sizes in the same window the rolling mean uses, so the two can be read
// side by side.
std::string CQVEngineClient::DiagGetAvRollStdDevBytesInPerFrame(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    const float sd = coder->GetInputWindow().Get(STATS_STD_DEV);
    return QVDiagFormatBytes(static_cast<uint64_t>(sd), QV_DIAG_KB, "/f", human);
}

// A single largest value and not a rate, hence no "/f" suffix.
std::string CQVEngineClient::DiagGetAvMaxBytesInPerFrame(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    return QVDiagFormatBytes(coder->GetMaxBytesIn(), QV_DIAG_KB, "", human);
}

// One getter for average, minimum and maximum; the token table picks which by the value it passes.
std::string CQVEngineClient::DiagGetCoderFPS(STATS_VALUE value, bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    return QVDiagFormatRate(coder->GetFPSStats().Get(value), human);
}

// Share of submitted frames that came out decoded: 30 of 40 hands 0.75 to the formatter.
std::string CQVEngineClient::DiagGetVideoCodecEfficiency() {
    // Nothing submitted since the last dump reads 0, not the NaN of 0 / 0.
    const uint32_t submitted = m_uFramesSubmitted;
    const float efficiency = submitted ? static_cast<float>(m_uFramesDecoded) / static_cast<float>(submitted) : 0.0f;
    return QVDiagFormatEfficiency(efficiency);
}

// Formats the number from the one-argument overload, which yields a value and not text.
std::string CQVEngineClient::DiagGetDisplayFPS(STATS_VALUE value, bool human) {
    return QVDiagFormatRate(DiagGetDisplayFPS(value), human);
}

std::string CQVEngineClient::DiagGetVideoEfficiency() {
    return QVDiagFormatEfficiency(GetNormalisedVideoEfficiency(STATS_AVERAGE));
}

// Mean decode time over the frames the coder has handled, in milliseconds. The two formats differ
// just in the unit, as in MsText.
std::string CQVEngineClient::DiagGetAvAvgDecodeTime(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    return human ? QVDiagPrintf(32, "%3.3lf ms", coder->GetAverageCodeTimeMS())
                 : QVDiagPrintf(32, "%.3lf", coder->GetAverageCodeTimeMS());
}

std::string CQVEngineClient::DiagGetAvMaxDecodeTime(bool human, eCoderClasses coderClass) {
    CCoder* coder = DiagCoder(coderClass);
    if (!coder)
        return "0";
    return human ? QVDiagPrintf(32, "%3.3lf ms", coder->GetMaxCodeTimeMS())
                 : QVDiagPrintf(32, "%.3lf", coder->GetMaxCodeTimeMS());
}

// This and the other delta getters read windows kept in the coder record, not in the coder, so
// they need DiagCoderRecord. For audio the window is filled by ProcessReceiveAudioPacket, which
// leaves out deltas above 99; a long gap in the stream therefore does not show in this mean.
std::string CQVEngineClient::DiagGetAvRollAvgTimestampDelta(bool human, eCoderClasses coderClass) {
    CCoderInfo* record = DiagCoderRecord(coderClass);
    if (!record)
        return "0";
    return MsText(record->m_timestampDeltas.Get(STATS_AVERAGE), human);
}

// High values mean that frames were stamped at uneven intervals; the mean alone would hide that.
std::string CQVEngineClient::DiagGetAvRollStdDevTimestampDelta(bool human, eCoderClasses coderClass) {
    CCoderInfo* record = DiagCoderRecord(coderClass);
    if (!record)
        return "0";
    return MsText(record->m_timestampDeltas.Get(STATS_STD_DEV), human);
}

// Spacing of the frames as they arrived. For audio a sample is taken at subframe 0 and deltas
// above 149 are left out, so pauses do not distort it.
std::string CQVEngineClient::DiagGetAvRollAvgPacketArrivalDelta(bool human, eCoderClasses coderClass) {
    CCoderInfo* record = DiagCoderRecord(coderClass);
    if (!record)
        return "0";
    return MsText(record->m_arrivalDeltas.Get(STATS_AVERAGE), human);
}

// Read against the timestamp deviation, this tells unevenness added on the way from unevenness
// already present in the stamps.
std::string CQVEngineClient::DiagGetAvRollStdDevPacketArrivalDelta(bool human, eCoderClasses coderClass) {
    CCoderInfo* record = DiagCoderRecord(coderClass);
    if (!record)
        return "0";
    return MsText(record->m_arrivalDeltas.Get(STATS_STD_DEV), human);
}

// The queued and delivery getters take no coder class because they report on the video record
// alone.
std::string CQVEngineClient::DiagGetAvRollAvgPacketQueuedDelta(bool human) {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    if (!record)
        return "0";
    return MsText(record->m_queuedDeltas.Get(STATS_AVERAGE), human);
}

std::string CQVEngineClient::DiagGetAvRollStdDevPacketQueuedDelta(bool human) {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    if (!record)
        return "0";
    return MsText(record->m_queuedDeltas.Get(STATS_STD_DEV), human);
}

std::string CQVEngineClient::DiagGetAvRollAvgPacketDeliveryDelta(bool human) {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    if (!record)
        return "0";
    return MsText(record->m_deliveryDeltas.Get(STATS_AVERAGE), human);
}

std::string CQVEngineClient::DiagGetAvRollStdDevPacketDeliveryDelta(bool human) {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    if (!record)
        return "0";
    return MsText(record->m_deliveryDeltas.Get(STATS_STD_DEV), human);
}

// Running total; DiagGetPacketsLost below reads the separate counter that starts over at a reset.
// The counters are atomic, so no lock is needed to read them.
std::string CQVEngineClient::DiagGetPacketsLostTotal() { return QVDiagPrintf(32, "%u", m_uPacketsLost.load()); }

std::string CQVEngineClient::DiagGetPacketsReceivedTotal() { return QVDiagPrintf(32, "%u", m_uPacketsReceived.load()); }

std::string CQVEngineClient::DiagGetPacketsLost() { return QVDiagPrintf(32, "%u", m_uPacketsLostSinceReset.load()); }

// For audio, data and setup packets raise this counter and the running total together, so the two
// differ just by what came before the last reset.
std::string CQVEngineClient::DiagGetPacketsReceived() {
    return QVDiagPrintf(32, "%u", m_uPacketsReceivedSinceReset.load());
}

// Computed from the figures since the start, as the called name says "Ever", and printed with
// three decimals and no percent sign.
std::string CQVEngineClient::DiagGetPacketsLostPercent() {
    return QVDiagPrintf(32, "%.3f", static_cast<double>(GetPacketsLostPercentEver()));
}

// The lock covers both the test and the read, so the target cannot be removed between them by a
// thread that takes the same lock. The human form gives the rating's description, the other its
// number.
std::string CQVEngineClient::DiagGetConnectionHealthRating(bool human) {
    CritSectScope scope(&m_reportingLock);
    if (!m_pReportingTarget)
        return "Reporting disabled";
    const int rating = m_pReportingTarget->GetConnectionHealth();
    if (human)
        return connectionHealthString(static_cast<tReportingConnectionHealth>(rating));
    return QVDiagPrintf(32, "%d", rating);
}

// Statistics over the target's window of ratings, whereas the getter above shows the current one.
std::string CQVEngineClient::DiagGetConnectionHealthStat(STATS_VALUE value) {
    CritSectScope scope(&m_reportingLock);
    if (!m_pReportingTarget)
        return "Reporting disabled";
    return QVDiagFormatStatistic(m_pReportingTarget->GetConnectionHealthWindow().Get(value));
}

std::string CQVEngineClient::DiagGetVideoLagStat(STATS_VALUE value) {
    return QVDiagFormatStatistic(DiagGetVideoLagStatAsFloat(value));
}

std::string CQVEngineClient::DiagGetInputLagStat(STATS_VALUE value) {
    return QVDiagFormatStatistic(DiagGetInputLagStatAsFloat(value));
}

std::string CQVEngineClient::DiagGetBurstinessStat() {
    return QVDiagFormatStatistic(DiagGetBurstinessAsFloat(STATS_AVERAGE));
}

std::string CQVEngineClient::DiagGetMyVersion() {
    return QVDiagPrintf(64, "%d.%d.%d", QV_CLIENT_VERSION_MAJOR, QV_CLIENT_VERSION_MINOR, QV_CLIENT_VERSION_PATCH);
}

// Describes the first connection in the list; further connections are not reported. The lock is
// held until the text is made, because the reference points into the list.
std::string CQVEngineClient::DiagGetPeerVersion() {
    CritSectScope scope(&m_connectionsLock);
    if (m_connections.empty())
        return "None reported.";
    const tEngineConnectInfo& first = m_connections.front();
    return QVDiagPrintf(64, "%d.%d.%d", first.m_uVersionMajor, first.m_uVersionMinor, first.m_uVersionPatch);
}

// This and the next three getters show the video rate at successive stages: stamped, arrived,
// queued and delivered. A rate that falls from one stage to the next points to where frames are
// being held up. Each rests on one interval, so single readings jump about.
std::string CQVEngineClient::DiagGetFrameGenerationFPS() {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    return record ? IntervalFPS(record->m_timestampDeltas) : "0";
}

std::string CQVEngineClient::DiagGetFrameArrivalFPS() {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    return record ? IntervalFPS(record->m_arrivalDeltas) : "0";
}

std::string CQVEngineClient::DiagGetFrameQueuedFPS() {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    return record ? IntervalFPS(record->m_queuedDeltas) : "0";
}

std::string CQVEngineClient::DiagGetFrameDeliveredFPS() {
    CCoderInfo* record = DiagCoderRecord(CODER_CLASS_VIDEO);
    return record ? IntervalFPS(record->m_deliveryDeltas) : "0";
}

// Milliseconds as a whole number; it fills the "LastInputTime" pair of the record, which is thus
// an age and not a clock time.
std::string CQVEngineClient::DiagGetMsSinceLastInput() {
    return QVDiagPrintf(32, "%d", DiagGetMsSinceLastInputAsInt());
}

// Replaces the tokens in the text by current values. From another thread the work is posted to the
// engine thread and the caller waits for it, so a caller must not hold the reporting or
// connections lock: getters run there take those locks and both threads would wait forever.
std::string CQVEngineClient::DiagCreateString(std::string text, bool human) {
    if (EngineThreadRunsElsewhere()) {
        // Shared with the posted call, which also has its own copies of text and human. If the
        // wait fails and this function returns early, a call that still runs writes to memory that
        // is kept alive for it. The caller then gets an empty string.
        auto out = std::make_shared<std::string>();
        if (!RunOnEngineThread([this, out, text, human] { *out = DiagCreateString(text, human); }))
            return std::string();
        return *out;
    }
    // The base class expands its own tokens first; those it leaves in place are looked up in the
    // client's table below.
    text = CQVEngine::DiagCreateString(std::move(text), human);
    const eCoderClasses V = CODER_CLASS_VIDEO;
    const eCoderClasses A = CODER_CLASS_AUDIO;
    // Pairs each token with the getter that makes its text. The lambdas hold this object's pointer
    // and copies of the locals, and the table lasts for this call alone. A new token needs one
    // entry here, plus a pair in kJsonPairs if the record should carry it.
    const tQVDiagToken tokens[] = {
        {"%AVGVIDBYTESIN%", [=] { return DiagGetAvAvgBytesInPerFrame(human, V); }},
        {"%AVGAUDBYTESIN%", [=] { return DiagGetAvAvgBytesInPerFrame(human, A); }},
        {"%TOTBYTESIN%", [=] { return DiagGetAvTotalBytesIn(human, V); }},
        {"%TOTBYTESINVID%", [=] { return DiagGetAvTotalBytesIn(human, V); }},
        {"%TOTBYTESINAUD%", [=] { return DiagGetAvTotalBytesIn(human, A); }},
        {"%ROLLAVGVIDBYTESIN%", [=] { return DiagGetAvRollAvgBytesInPerFrame(human, V); }},
        {"%ROLLAVGAUDBYTESIN%", [=] { return DiagGetAvRollAvgBytesInPerFrame(human, A); }},
        {"%ROLLSTDDEVVIDBYTESIN%", [=] { return DiagGetAvRollStdDevBytesInPerFrame(human, V); }},
        {"%ROLLSTDDEVAUDBYTESIN%", [=] { return DiagGetAvRollStdDevBytesInPerFrame(human, A); }},
        {"%MAXVIDBYTESIN%", [=] { return DiagGetAvMaxBytesInPerFrame(human, V); }},
        {"%MAXAUDBYTESIN%", [=] { return DiagGetAvMaxBytesInPerFrame(human, A); }},
        {"%AVGVIDFPS%", [=] { return DiagGetCoderFPS(STATS_AVERAGE, human, V); }},
        {"%MINVIDFPS%", [=] { return DiagGetCoderFPS(STATS_MIN, human, V); }},
        {"%MAXVIDFPS%", [=] { return DiagGetCoderFPS(STATS_MAX, human, V); }},
        {"%VIDDECODEEFFICIENCY%", [=] { return DiagGetVideoCodecEfficiency(); }},
        {"%AVGAUDFPS%", [=] { return DiagGetCoderFPS(STATS_AVERAGE, human, A); }},
        {"%MINAUDFPS%", [=] { return DiagGetCoderFPS(STATS_MIN, human, A); }},
        {"%MAXAUDFPS%", [=] { return DiagGetCoderFPS(STATS_MAX, human, A); }},
        {"%AVGDISPLAYFPS%", [=] { return DiagGetDisplayFPS(STATS_AVERAGE, human); }},
        {"%MINDISPLAYFPS%", [=] { return DiagGetDisplayFPS(STATS_MIN, human); }},
        {"%MAXDISPLAYFPS%", [=] { return DiagGetDisplayFPS(STATS_MAX, human); }},
        {"%VIDEFFICIENCY%", [=] { return DiagGetVideoEfficiency(); }},
        {"%AVGVIDDECTIME%", [=] { return DiagGetAvAvgDecodeTime(human, V); }},
        {"%AVGAUDDECTIME%", [=] { return DiagGetAvAvgDecodeTime(human, A); }},
        {"%MAXVIDDECTIME%", [=] { return DiagGetAvMaxDecodeTime(human, V); }},
        {"%MAXAUDDECTIME%", [=] { return DiagGetAvMaxDecodeTime(human, A); }},
        {"%ROLLAVGVIDSTAMPDELTA%", [=] { return DiagGetAvRollAvgTimestampDelta(human, V); }},
        {"%ROLLAVGAUDSTAMPDELTA%", [=] { return DiagGetAvRollAvgTimestampDelta(human, A); }},
        {"%ROLLSTDDEVVIDSTAMPDELTA%", [=] { return DiagGetAvRollStdDevTimestampDelta(human, V); }},
        {"%ROLLSTDDEVAUDSTAMPDELTA%", [=] { return DiagGetAvRollStdDevTimestampDelta(human, A); }},
        {"%ROLLAVGVIDPKTARRIVALDELTA%", [=] { return DiagGetAvRollAvgPacketArrivalDelta(human, V); }},
        {"%ROLLAVGAUDPKTARRIVALDELTA%", [=] { return DiagGetAvRollAvgPacketArrivalDelta(human, A); }},
        {"%ROLLSTDDEVVIDPKTARRIVALDELTA%", [=] { return DiagGetAvRollStdDevPacketArrivalDelta(human, V); }},
        {"%ROLLSTDDEVAUDPKTARRIVALDELTA%", [=] { return DiagGetAvRollStdDevPacketArrivalDelta(human, A); }},
        {"%PACKETSLOST%", [=] { return DiagGetPacketsLostTotal(); }},
        {"%PACKETSRECEIVED%", [=] { return DiagGetPacketsReceivedTotal(); }},
        {"%PACKETSLOSTPERDUMP%", [=] { return DiagGetPacketsLost(); }},
        {"%PACKETSRECEIVEDPERDUMP%", [=] { return DiagGetPacketsReceived(); }},
        {"%PACKETSLOSTPERCENT%", [=] { return DiagGetPacketsLostPercent(); }},
        {"%CONNECTIONTYPE%", [=] { return DiagGetConnectionTypeDescription(); }},
        {"%CONNECTIONINT%", [=] { return DiagGetConnectionType(); }},
        {"%CONNECTIONHEALTH%", [=] { return DiagGetConnectionHealthRating(human); }},
        {"%CONNECTIONHEALTHAVG%", [=] { return DiagGetConnectionHealthStat(STATS_AVERAGE); }},
        {"%CONNECTIONHEALTHMIN%", [=] { return DiagGetConnectionHealthStat(STATS_MIN); }},
        {"%CONNECTIONHEALTHMAX%", [=] { return DiagGetConnectionHealthStat(STATS_MAX); }},
        {"%VIDEOLAGAVG%", [=] { return DiagGetVideoLagStat(STATS_AVERAGE); }},
        {"%VIDEOLAGMIN%", [=] { return DiagGetVideoLagStat(STATS_MIN); }},
        {"%VIDEOLAGMAX%", [=] { return DiagGetVideoLagStat(STATS_MAX); }},
        {"%INPUTLAGAVG%", [=] { return DiagGetInputLagStat(STATS_AVERAGE); }},
        {"%INPUTLAGMIN%", [=] { return DiagGetInputLagStat(STATS_MIN); }},
        {"%INPUTLAGMAX%", [=] { return DiagGetInputLagStat(STATS_MAX); }},
        {"%BURSTINESS%", [=] { return DiagGetBurstinessStat(); }},
        {"%MYVERSION%", [=] { return DiagGetMyVersion(); }},
        {"%SERVERVERSION%", [=] { return DiagGetPeerVersion(); }},
        {"%ROLLAVGVIDPKTQUEUEDELTA%", [=] { return DiagGetAvRollAvgPacketQueuedDelta(human); }},
        {"%ROLLSTDDEVVIDPKTQUEUEDELTA%", [=] { return DiagGetAvRollStdDevPacketQueuedDelta(human); }},
        {"%ROLLAVGVIDPKTDELIVERYDELTA%", [=] { return DiagGetAvRollAvgPacketDeliveryDelta(human); }},
        {"%ROLLSTDDEVVIDPKTDELIVERYDELTA%", [=] { return DiagGetAvRollStdDevPacketDeliveryDelta(human); }},
        {"%FRAMEGENFPS%", [=] { return DiagGetFrameGenerationFPS(); }},
        {"%FRAMEARRFPS%", [=] { return DiagGetFrameArrivalFPS(); }},
        {"%FRAMEQUEFPS%", [=] { return DiagGetFrameQueuedFPS(); }},
        {"%FRAMEDELFPS%", [=] { return DiagGetFrameDeliveredFPS(); }},
        {"%LASTINPUTTIME%", [=] { return DiagGetMsSinceLastInput(); }},
    };
    // The count is taken from the array itself, so entries can be added without touching this
    // line.
    QVDiagExpandTokens(text, tokens, sizeof tokens / sizeof tokens[0]);
    return text;
}

// Makes one diagnostics record and starts the next measuring span. Calling it has a lasting effect
// even when the text is thrown away, which ResumeGame relies on. An empty string means the engine
// thread could not be reached.
std::string CQVEngineClient::DiagGetJSON() {
    if (EngineThreadRunsElsewhere()) {
        // One engine-thread call for both, so nothing counted between the
        // record and the reset is lost to both dumps.
        auto out = std::make_shared<std::string>();
        if (!RunOnEngineThread([this, out] { *out = DiagGetJSON(); }))
            return std::string();
        return *out;
    }
    // Already on the engine thread here, so the call expands directly. False selects the plain
    // forms, without units, that a program can parse.
    std::string json = DiagCreateString(DiagJSONTemplate(), false);
    // Must follow the expansion; resetting first would clear the rates before the record had read
    // them.
    DiagResetFPSStats();
    return json;
}
