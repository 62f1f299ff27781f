// The page's store commands: relayed to the store manager, whose answers
// come back through the scene's store senders (VorteluneSceneMessages.cpp).
// Nothing is gated by the store. Kite thread.

#include "app/scene/VorteluneScene.h"

#include "app/store/StoreManager.h"
#include "client/native/NativeVN.h"
#include "client/services/CurlSession.h"
#include "log/QVLog.h"

namespace {

// Takes the option out before decoding it, so an escaped separator inside a value cannot be
// mistaken for the start of another option.
std::wstring decodedOption(const std::wstring& command, const wchar_t* name) {
    return decodeURL(VorteluneConnection::NativeVN::GetURLOption(command, name));
}

} // namespace

// No purchase is tried: the page is answered at once with the id it sent and a process error, so
// its request does not stay open.
void VorteluneScene::makePurchase(const std::wstring& command) {
    const std::wstring id = decodedOption(command, L"id");
    QVLogLine(ERROR, "MakePurchase: Store not implemented on this platform");
    ProcessStoreResult(id, STORE_RESULT_PROCESS_ERROR, L"", L"");
}

// Only the callback is handed over, with no scene pointer beside it.
void VorteluneScene::RequestStoreCatalogue() {
    StoreManager::GetStoreManager()->GetAvailableSkus(&VorteluneScene::ProcessStoreCatalogue);
}

void VorteluneScene::StoreCustomerInfoRequest(const std::wstring& command) {
    StoreManager::GetStoreManager()->GetStoreCustomerInfo(
        decodedOption(command, L"token"), decodedOption(command, L"user"), &VorteluneScene::ProcessStoreCustomerInfo);
}

void VorteluneScene::KochavaEvent(const std::wstring& command) {
    StoreManager::GetStoreManager()->KochavaEvent(decodedOption(command, L"name"));
}

// The JSON is passed on as decoded text; it is not parsed or checked here.
void VorteluneScene::KochavaJSONEvent(const std::wstring& command) {
    StoreManager::GetStoreManager()->KochavaJSONEvent(decodedOption(command, L"eventName"),
                                                      decodedOption(command, L"json"));
}

void VorteluneScene::KochavaIdentityLink(const std::wstring& command) {
    StoreManager::GetStoreManager()->KochavaIdentityLink(decodedOption(command, L"id"));
}

// Replaces the name kept in the scene and makes no call to the store manager.
void VorteluneScene::SetFakeStore(const std::wstring& command) { storeName = decodedOption(command, L"fakeStore"); }
