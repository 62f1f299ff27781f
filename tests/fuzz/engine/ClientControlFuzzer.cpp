// Feeds server-sent control payloads to the client engine's handlers: HUD
// item setups and updates (then copied into the display's model and read
// back), frame debug info, game event parts, save answers and pause
// confirmations. The first byte picks the packet; no thread runs.
#include "engine/QVEngineClient.h"
#include "engine/QVPackets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Pictures are dropped and video counts as never received; the inherited data display is the part
// used here.
class FuzzDisplay : public CQVDisplayBase {
public:
    void DrawScreen(CVideoBuffer*, const FRAME_TYPE&) override {}
    bool WasVideoReceived() override { return false; }
};

struct Fixture {
    Fixture() : reporting(nullptr) {
        client.SetVideoTarget(&display);
        client.SetReportingTarget(&reporting);
        client.ClientTakeOverPauseControl();
    }
    FuzzDisplay display;
    CQVReportingBase reporting;
    CQVEngineClient client;
};

// Asks each player for items from -1 up to and including the count, so the getters also meet one
// index before the start and one past the end: with n = 2, items -1, 0, 1 and 2. The answers are
// dropped; what matters is that the calls return.
void ReadModel(CQVDataDisplay& model) {
    for (int p = 0; p < 4; ++p) {
        int n = model.GetDataDisplayCount(HUDPlayerIndex(p));
        for (int i = -1; i <= n; ++i) {
            HUDPlayerIndex player(p);
            HUDItemIndex item(i);
            model.GetDataDisplayItemType(player, item);
            model.GetDataDisplayItemTitle(player, item);
            CQVDataDisplay::TimeAsString(model.GetDataDisplayItemAsTime(player, item), true);
            model.GetDataDisplayItemAsUInt(player, item);
            model.GetDataDisplayItemAsString(player, item);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept, so state carries over between inputs: a HUD setup taken from one input
    // can be met by an update or a copy in a later one.
    static Fixture* f = new Fixture;
    if (size < 1)
        return 0;
    const uint8_t kind = data[0];
    const uint8_t* d = data + 1;
    const size_t n = size - 1;
    tQVNetHeader header;
    header.dataSize = static_cast<uint32_t>(n);
    std::vector<uint8_t> copy(d, d + n); // handlers get exactly n bytes
    // An empty payload becomes null. The parsers get it with a length of 0, while the two cases
    // that hand raw bytes straight to a handler skip it.
    const uint8_t* p = copy.empty() ? nullptr : copy.data();
    switch (kind % 7) {
    case 0: {
        tQVPacketDataDisplaySetup setup;
        if (QVParseDataDisplaySetup(p, n, setup))
            f->client.ProcessReceiveDataDisplaySetup(nullptr, &header, &setup);
        break;
    }
    case 1:
        if (p)
            f->client.ProcessReceiveDataDisplayUpdate(nullptr, &header, p);
        break;
    case 2:
        if (p)
            f->client.ProcessReceiveFrameDebugInfoPacket(nullptr, &header, p);
        break;
    case 3: {
        tQVPacketGameEvent event;
        if (QVParseGameEvent(p, n, event))
            f->client.ProcessReceiveGameEvent(nullptr, &header, &event);
        break;
    }
    case 4: {
        _tQVPacketSaveResponse response;
        if (QVParseSaveResponse(p, n, response))
            f->client.ProcessReceiveSaveResponse(nullptr, &header, &response);
        break;
    }
    case 5: {
        _tQVPacketPauseConfirm confirm;
        if (QVParsePauseConfirm(p, n, confirm))
            f->client.ProcessReceivePauseConfirm(nullptr, &header, &confirm);
        break;
    }
    // Reached when kind % 7 is 6, as for 6 or 13. The copy comes before the freeze, so a freeze
    // made here can bear only on later inputs; it is undone by an input of this kind whose second
    // byte is even or absent.
    default:
        f->client.SyncHUDDataWithDisplay();
        if (n > 0 && (d[0] & 1))
            f->display.GetDataDisplay().Freeze();
        else
            f->display.GetDataDisplay().Unfreeze();
        ReadModel(f->display.GetDataDisplay());
        break;
    }
    return 0;
}
