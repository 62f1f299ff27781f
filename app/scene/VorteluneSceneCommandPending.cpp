// Scene operations the page's commands and the session states call whose
// areas have not filled them yet (stored values and
// platform commands, the store, save state and user details, scene input,
// the virtual keyboard). Each area deletes
// its operations here when it brings their real bodies. Kite thread.

#include "app/scene/VorteluneScene.h"

// Save state and user details.
void VorteluneScene::saveGame(const std::wstring&) {}
void VorteluneScene::UpdateUserDetails(const std::wstring&) {}
void VorteluneScene::UpdateTournamentPosition(const std::wstring&) {}

// Stored values and platform commands.
void VorteluneScene::setViewMode(const std::wstring&) {}
void VorteluneScene::BeginPlatformServiceLogin() {}
void VorteluneScene::RequestPlatformToken(const std::wstring&) {}
void VorteluneScene::SetStoredValue(const std::wstring&) {}
void VorteluneScene::ClearStoredValue(const std::wstring&) {}
void VorteluneScene::openURL(const std::wstring&) {}
void VorteluneScene::bringToFront() {}

// The store.
void VorteluneScene::makePurchase(const std::wstring&) {}
void VorteluneScene::RequestStoreCatalogue() {}
void VorteluneScene::StoreCustomerInfoRequest(const std::wstring&) {}
void VorteluneScene::KochavaJSONEvent(const std::wstring&) {}
void VorteluneScene::KochavaEvent(const std::wstring&) {}
void VorteluneScene::KochavaIdentityLink(const std::wstring&) {}
void VorteluneScene::SetFakeStore(const std::wstring&) {}

