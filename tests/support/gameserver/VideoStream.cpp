/*
 * Makes H.264 test clips, cuts them into frames and sends the frames as video packets through a
 * game server session, noting in a ledger what went out. A clip runs from MakeH264Clip through
 * SplitAccessUnits to SendFrame, which packetizes one unit, settles the send order and passes each
 * packet to SendPacket. A streamer carries state from frame to frame: the impairment's plans, the
 * duplicates held for the next frame, and the ledger. The order of SendFrame calls therefore
 * matters, and duplicates held after the last frame go out only through FlushLateDuplicates.
 */
#include "support/gameserver/VideoStream.h"

#include <cstring>
#include <set>

#include "support/codecs/CompressTools.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/ServerPackets.h"

namespace gameserver {

namespace {
// Low byte first, whatever the host's own byte order: 0x1234 is appended as 34 12.
void Put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
} // namespace

bool MakeH264Clip(const ClipOptions& o, Bytes* annexB) {
    annexB->clear();
    const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    const std::string command = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=" + size +
                                ":rate=30 -frames:v " + std::to_string(o.frames) + " -pix_fmt " + o.pixelFormat +
                                " -c:v libx264 -preset ultrafast -tune zerolatency -crf " + std::to_string(o.crf) +
                                (o.profile.empty() ? "" : " -profile:v " + o.profile) + " -x264-params " +
                                o.x264Params + " -f h264 -";
    // A run that succeeds but writes nothing counts as a failure too. The clear drops any output a
    // failed run left behind.
    if (!vltest::RunFilter(command, Bytes(), annexB) || annexB->empty()) {
        annexB->clear();
        return false;
    }
    return true;
}

std::vector<Bytes> SplitAccessUnits(const Bytes& s) {
    std::vector<size_t> starts; // start codes, with a leading zero byte when there is one
    for (size_t i = 0; i + 3 <= s.size();) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            // In the four-byte form the match comes one byte late, so the step back keeps the
            // leading zero with its own NAL unit instead of the previous one's end. For 00 00 00
            // 01 at offset 10 the match is at 11 and 10 is stored.
            starts.push_back(i > 0 && s[i - 1] == 0 ? i - 1 : i);
            i += 3;
        } else {
            ++i;
        }
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        // The third byte is 1 only in the three-byte start code; in the four-byte one it is still
        // a zero, and the header byte follows one place later.
        const size_t header = starts[k] + (s[starts[k] + 2] == 1 ? 3 : 4);
        const int type = header < s.size() ? (s[header] & 0x1F) : 0;
        // The first NAL unit opens an access unit whatever its type, so a clip without delimiters
        // comes back as one single unit.
        if (type == 9 || units.empty())
            units.emplace_back();
        units.back().insert(units.back().end(), s.begin() + static_cast<long>(starts[k]),
                            s.begin() + static_cast<long>(end));
    }
    return units;
}

bool ReferenceDecodeRGBA(const Bytes& annexB, int width, int height, std::vector<Bytes>* frames) {
    frames->clear();
    Bytes rgba;
    if (!vltest::RunFilter("ffmpeg -nostdin -loglevel error -f h264 -i - -pix_fmt rgba -f rawvideo -", annexB, &rgba))
        return false;
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Raw output has no frame marks and is cut by size alone, 307200 bytes a frame for 320 x 240.
    // A remainder shows that the given size is not the clip's.
    if (frameBytes == 0 || rgba.size() % frameBytes != 0)
        return false;
    for (size_t at = 0; at < rgba.size(); at += frameBytes)
        frames->emplace_back(rgba.begin() + static_cast<long>(at), rgba.begin() + static_cast<long>(at + frameBytes));
    return true;
}

bool IsKeyFrame(const Bytes& unit) {
    // The three-byte pattern is also the tail of the four-byte start code, so this finds both
    // forms.
    for (size_t i = 0; i + 3 < unit.size(); ++i)
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == 5)
            return true;
    return false;
}

Bytes EncodeVideoSetup(int16_t stream, int16_t width, int16_t height, float aspect, const std::string& method) {
    Bytes out;
    Put16(out, static_cast<uint16_t>(stream));
    Put16(out, static_cast<uint16_t>(width));
    Put16(out, static_cast<uint16_t>(height));
    uint32_t a;
    std::memcpy(&a, &aspect, 4);
    Put32(out, a);
    Put32(out, 30); // frame rate numerator
    Put32(out, 1); // and denominator
    out.insert(out.end(), method.begin(), method.end());
    out.push_back(0);
    return out;
}

std::vector<Bytes> PacketizeFrame(uint16_t frame, uint16_t timestamp, unsigned stream, const Bytes& unit,
                                  size_t chunk) {
    std::vector<Bytes> packets;
    if (chunk == 0)
        return packets;
    // Rounded up: 3000 bytes in chunks of 1412 make 3 packets, the last with 176 bytes. An empty
    // unit still gets one packet, with a header and no data.
    const size_t count = unit.empty() ? 1 : (unit.size() + chunk - 1) / chunk;
    if (count > 128)
        return packets;
    for (size_t i = 0; i < count; ++i) {
        // bit 0 count present, bit 1 frame flag, bits 3-5 stream, bits 9-15 sequence
        const uint16_t flags = static_cast<uint16_t>(0x0001 | 0x0002 | ((stream & 7) << 3) | (i << 9));
        Bytes p;
        Put16(p, frame);
        Put16(p, timestamp);
        Put16(p, flags);
        Put16(p, static_cast<uint16_t>(count));
        const size_t from = i * chunk;
        const size_t to = std::min(unit.size(), from + chunk);
        p.insert(p.end(), unit.begin() + static_cast<long>(from), unit.begin() + static_cast<long>(to));
        packets.push_back(std::move(p));
    }
    return packets;
}

bool VideoStreamer::SendSetup(int16_t stream, int16_t width, int16_t height, const std::string& method) {
    // Setups always go over TCP, as the session start does.
    return m_session.SendTCP(kPacketVideoSetup, EncodeVideoSetup(stream, width, height, 0.0f, method));
}

bool VideoStreamer::SendPacket(const Bytes& packet) {
    const bool ok = m_transport == VideoTransport::TCP ? m_session.SendTCP(kPacketVideo, packet)
                                                       : m_session.SendRTP(kPacketVideo, packet, false, 3000);
    if (ok)
        ++m_sent;
    return ok;
}

void VideoStreamer::SetImpairment(const ImpairmentOptions& options) {
    // A new generator starts again from the seed, so setting the same options twice repeats the
    // same plans.
    m_impairment = std::make_unique<PacketImpairment>(options);
}

void VideoStreamer::ClearImpairment() { m_impairment.reset(); }

bool VideoStreamer::FlushLateDuplicates() {
    // Each held packet is tried even after one has failed, since SendPacket stands before the &&.
    // The list is emptied either way, so a failed duplicate is not tried again.
    bool ok = true;
    for (const Bytes& p : m_late)
        ok = SendPacket(p) && ok;
    m_late.clear();
    return ok;
}

bool VideoStreamer::SendFrame(uint16_t frame, const Bytes& unit, const std::vector<size_t>& order, unsigned stream) {
    const std::vector<Bytes> packets = PacketizeFrame(frame, static_cast<uint16_t>(frame * 33u), stream, unit);
    // A unit that cannot be packetized leaves no ledger entry and draws no impairment plan.
    if (packets.empty())
        return false;
    std::vector<size_t> sequence = order;
    std::vector<size_t> late;
    // An order from the caller wins over the impairment. A plan that drops every packet leaves
    // sequence empty, and the else branch does not refill it, so the frame is lost whole.
    if (sequence.empty() && m_impairment && m_transport == VideoTransport::RTP) {
        FramePlan plan = m_impairment->Plan(packets.size());
        sequence = std::move(plan.order);
        late = std::move(plan.late);
    } else if (sequence.empty()) {
        for (size_t i = 0; i < packets.size(); ++i)
            sequence.push_back(i);
    }
    // Counts packets rather than sends, so a duplicate cannot hide a loss: order 0, 0, 2 of three
    // packets is entered as 2 sent.
    std::set<size_t> distinct;
    bool ok = true;
    // A bad index or a failed send ends the frame early, but the ledger below still gets what went
    // out before it.
    for (size_t i : sequence) {
        if (i >= packets.size() || !SendPacket(packets[i])) {
            ok = false;
            break;
        }
        distinct.insert(i);
        // The previous frame's late duplicates follow this frame's first packet.
        if (distinct.size() == 1 && !m_late.empty())
            ok = FlushLateDuplicates() && ok;
    }
    // Queued only after the loop, or this frame's own first packet would release them at once.
    for (size_t i : late)
        m_late.push_back(packets[i]);
    m_ledger.Add(frame, IsKeyFrame(unit), packets.size(), distinct.size());
    return ok;
}

} // namespace gameserver
