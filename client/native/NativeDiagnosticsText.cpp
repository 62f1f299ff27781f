// NativeVN: the diagnostics text (a selectable list of labelled statistics
// the engine client fills in) and the short debug summary.
#include "client/native/NativeDiagnosticsText.h"

#include "client/native/NativeVN.h"
#include "osa/OSAStrings.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace VorteluneConnection {

// Rows appear in the text in this order. The middle value is a set of group bits, and a row is
// shown when it shares at least one bit with the requested mask: PingLast (0x03) comes with b0 or
// b1, LastInputTime (0x41) with b0 or b5. The two version rows (0x20) are shown only while b5 is
// false, because DiagnosticsGroupMask sets 0x20 in that case alone.
const DiagnosticsRow kDiagnosticsRows[kDiagnosticsRowCount] = {
    {"QVLib Client", 0x20, "%MYVERSION%"},
    {"QVLib Server", 0x20, "%SERVERVERSION%"},
    {"PingAverage", 0x02, "%AVGPING%"},
    {"PingLast", 0x03, "%LASTPING%"},
    {"PingMax", 0x02, "%MAXPING%"},
    {"BandwidthIn", 0x10, "%BANDWIDTHIN%"},
    {"BandwidthOut", 0x10, "%BANDWIDTHOUT%"},
    {"BandwidthPeakIn", 0x10, "%BANDWIDTHPEAKIN%"},
    {"BandwidthPeakOut", 0x10, "%BANDWIDTHPEAKOUT%"},
    {"VidAllAvgBytes", 0x10, "%AVGVIDBYTESIN%"},
    {"VidTotalBytes", 0x10, "%TOTBYTESIN%"},
    {"VidAllMaxBytes", 0x10, "%MAXVIDBYTESIN%"},
    {"VidAllDecodeTime", 0x10, "%AVGVIDDECTIME%"},
    {"VidAllMaxDecodeTime", 0x10, "%MAXVIDDECTIME%"},
    {"AudAllAvgBytes", 0x08, "%AVGAUDBYTESIN%"},
    {"AudAllMaxBytes", 0x08, "%MAXAUDBYTESIN%"},
    {"AudAllDecodeTime", 0x08, "%AVGAUDDECTIME%"},
    {"AudAllMaxDecodeTime", 0x08, "%MAXAUDDECTIME%"},
    {"VidRecentAvgBytes", 0x05, "%ROLLAVGVIDBYTESIN%"},
    {"AudRecentAvgBytes", 0x08, "%ROLLAVGAUDBYTESIN%"},
    {"VidFPSMin", 0x04, "%MINDISPLAYFPS%"},
    {"VidFPSAvg", 0x04, "%AVGDISPLAYFPS%"},
    {"VidFPSMax", 0x04, "%MAXDISPLAYFPS%"},
    {"VidEfficiency", 0x04, "%VIDEFFICIENCY%"},
    {"Burstiness", 0x06, "%BURSTINESS%"},
    {"VidDecodeFPSMin", 0x04, "%MINVIDFPS%"},
    {"VidDecodeFPSAvg", 0x04, "%AVGVIDFPS%"},
    {"VidDecodeFPSMax", 0x04, "%MAXVIDFPS%"},
    {"DecodeEfficiency", 0x04, "%VIDDECODEEFFICIENCY%"},
    {"VidLagMin", 0x04, "%VIDEOLAGMIN%"},
    {"VidLagAvg", 0x04, "%VIDEOLAGAVG%"},
    {"VidLagMax", 0x04, "%VIDEOLAGMAX%"},
    {"InputLagMin", 0x06, "%INPUTLAGMIN%"},
    {"InputLagAvg", 0x06, "%INPUTLAGAVG%"},
    {"InputLagMax", 0x06, "%INPUTLAGMAX%"},
    {"VidStampRollingAvgDelta", 0x05, "%ROLLAVGVIDSTAMPDELTA%"},
    {"AudFPSAvg", 0x08, "%AVGAUDFPS%"},
    {"AudStampRollingAvgDelta", 0x08, "%ROLLAVGAUDSTAMPDELTA%"},
    {"VidPktRolAvgArrivalDelta", 0x05, "%ROLLAVGVIDPKTARRIVALDELTA%"},
    {"AudPktRolAvgArrivalDelta", 0x08, "%ROLLAVGAUDPKTARRIVALDELTA%"},
    {"ConnectionType", 0x02, "%CONNECTIONTYPE%"},
    {"JitterStatus", 0x10, "%JITTERSTATUS%"},
    {"PacketsReceived", 0x02, "%PACKETSRECEIVED%"},
    {"ConnectionRating", 0x02, "%CONNECTIONHEALTH%"},
    {"PacketsLost", 0x02, "%PACKETSLOST%"},
    {"LastInputTime", 0x41, "%LASTINPUTTIME%"},
    {"VidPktRolAvgJitInDelta", 0x10, "%ROLLAVGVIDPKTQUEUEDELTA%"},
    {"VidPktRolAvgJitOutDelta", 0x10, "%ROLLAVGVIDPKTDELIVERYDELTA%"},
    {"FrameGenFPS", 0x10, "%FRAMEGENFPS%"},
    {"FrameArrivalFPS", 0x10, "%FRAMEARRFPS%"},
    {"FrameJitterInFPS", 0x10, "%FRAMEQUEFPS%"},
    {"FrameJitterOutFPS", 0x10, "%FRAMEDELFPS%"},
    {"JitterLatency", 0x10, "%JITTERLATENCY%"},
};

// b0 to b4 each add their own bit, while b5 chooses between 0x40 and 0x20, so the mask is never 0.
// With b1 and b2 alone it is 0x02 | 0x04 | 0x20 = 0x26; with no flag it is 0x20, which selects
// just the two version rows.
int DiagnosticsGroupMask(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5) {
    return (b0 ? 0x01 : 0) | (b1 ? 0x02 : 0) | (b2 ? 0x04 : 0) | (b3 ? 0x08 : 0) | (b4 ? 0x10 : 0) | (b5 ? 0x40 : 0x20);
}

// Produces one line per selected row, with the placeholder still in it, so the result depends on
// the mask alone and can be cached. A row that matches through two bits is still added once.
std::string BuildDiagnosticsTemplate(int groupMask) {
    std::string text;
    for (const DiagnosticsRow& row : kDiagnosticsRows) {
        if ((row.groups & groupMask) == 0)
            continue;
        text += row.label;
        text += "            ";
        text += row.placeholder;
        text += '\n';
    }
    return text;
}

// Picks the template for the mask and has the engine put the current values into it. Six flags
// allow 64 masks, which bounds the cache. Without an engine the text is empty.
std::wstring NativeVN::getDiagnosticsText(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5) {
    if (!m_engine)
        return std::wstring();
    // Built once per mask for the program's life; kite thread only.
    static std::unordered_map<int, std::string> templates;
    const int mask = DiagnosticsGroupMask(b0, b1, b2, b3, b4, b5);
    auto found = templates.find(mask);
    if (found == templates.end())
        found = templates.emplace(mask, BuildDiagnosticsTemplate(mask)).first;
    if (found->second.empty())
        return std::wstring();
    // The values read the test card's coder statistics too.
    CritSectScope scope(&m_testcardCoder.StatisticsLock());
    return toWstring(m_engine->DiagCreateString(found->second, true));
}

std::string NativeVN::getDebugStats(int tick, int fps, int gameFrame) {
    std::string percent = "??%";
    if (m_engine) {
        float codecFps = 0.0f;
        {
            // Held for this one read, so the test card's thread is not kept waiting while the text
            // is formatted.
            CritSectScope scope(&m_testcardCoder.StatisticsLock());
            codecFps = m_engine->DiagGetCodecFPS();
        }
        // No decoded frames yet (rate 0): no percentage rather than a
        // division by zero.
        if (codecFps > 0.0f && std::isfinite(codecFps)) {
            char text[32];
            // The cast drops the fraction: 50 fps against a codec rate of 60 is 83.3 and prints as
            // 83%.
            std::snprintf(text, sizeof text, "%d%%", static_cast<int>(static_cast<float>(fps) * 100.0f / codecFps));
            percent = text;
        }
    }
    std::string text;
    // Label and value each get a line of their own, so a tick of 120 gives "Tick: " and then
    // "120". Anything that splits this text must take the lines in pairs.
    auto entry = [&text](const char* label, const std::string& value) {
        text += label;
        text += '\n';
        text += value;
        text += '\n';
    };
    entry("Tick: ", std::to_string(tick));
    entry("Game Frame: ", std::to_string(gameFrame));
    entry("Health: ", toString(GetConnectionHealthAsString()));
    entry("Controller map: ", toString(m_mappingDescription));
    entry("FPS: ", std::to_string(fps));
    entry("SkippedFrames: ", std::to_string(m_framesWithoutPicture));
    entry("FPS %: ", percent);
    return text;
}

} // namespace VorteluneConnection
