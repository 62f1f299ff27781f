// Engine client HUD items: setup and update packets (engine thread) and the
// copy into the display target's model, made by the video path just before a
// decoded picture is drawn.
#include "engine/QVEngineClient.h"

#include "osa/OSAClock.h"

#include <cstdlib>

int CQVEngineClient::ProcessReceiveDataDisplaySetup(CQVConnection*, const tQVNetHeader*,
                                                    const tQVPacketDataDisplaySetup* setup) {
    if (!setup)
        return 0;
    return m_hudItems.Setup(*setup) ? 1 : 0;
}

int CQVEngineClient::ProcessReceiveDataDisplayUpdate(CQVConnection*, const tQVNetHeader* header,
                                                     const unsigned char* data) {
    if (!header || !data)
        return 0;
    return m_hudItems.Update(data, header->dataSize, OSA_ReadMillisecondTimer()) ? 1 : 0;
}

void CQVEngineClient::SyncHUDDataWithDisplay() {
    CritSectScope scope(&m_videoLock);
    if (!m_pVideoTarget)
        return;
    m_pVideoTarget->GetDataDisplay().UpdateDataDisplayItems(m_hudItems.BuildDisplayItems());
    m_hudItems.ClearDirty();
}

void CQVEngineClient::SynchroniseHUDWithDisplay() {
    if (m_hudItems.IsDirty())
        SyncHUDDataWithDisplay();
}

void CQVEngineClient::fakeHUDData() {
    struct {
        signed char index, type;
        const char* title;
    } const items[] = {{0, 2, "Time Left"}, {1, 3, "Thugs"}};
    for (const auto& item : items) {
        unsigned char* payload = malloctQVPacketDataDisplaySetup(0, item.index, item.type, item.title);
        if (!payload)
            continue;
        tQVPacketDataDisplaySetup setup;
        if (QVParseDataDisplaySetup(payload, tQVPacketDataDisplaySetupSize(item.title), setup))
            ProcessReceiveDataDisplaySetup(nullptr, nullptr, &setup);
        std::free(payload);
    }
    SyncHUDDataWithDisplay();
}
