/*
 * Hands out one process-wide store manager and answers store requests without a store behind them.
 * GetStoreManager prefers an installed test manager over the built-in one. The catalogue, purchase
 * and customer requests report their refusal through the callback, when one is given, before they
 * return.
 */
#include "app/store/StoreManager.h"

#include "log/QVLog.h"

namespace {

StoreManager* s_testManager = nullptr;

} // namespace

StoreManager* StoreManager::GetStoreManager() {
    // Built on the first call and kept until the program exits, so callers may hold the pointer
    // but must not delete it.
    static WebsiteStoreManager website;
    return s_testManager != nullptr ? s_testManager : &website;
}

void StoreManager::SetStoreManagerForTests(StoreManager* manager) { s_testManager = manager; }

std::wstring WebsiteStoreManager::GetStoreName() { return L"vortelune"; }

void WebsiteStoreManager::GetAvailableSkus(CatalogueCallback callback) {
    if (callback != nullptr)
        callback({}, L"WebsiteStoreManager: No catalogue available from native");
}

void WebsiteStoreManager::PurchaseSku(const std::wstring& requestId, const std::wstring& /*sku*/,
                                      PurchaseCallback callback) {
    QVLogLine(ERROR, "WebsiteStoreManager: Purchase call not supported");
    if (callback != nullptr)
        callback(requestId, STORE_RESULT_PROCESS_ERROR, L"", L"");
}

void WebsiteStoreManager::GetStoreCustomerInfo(const std::wstring& /*token*/, const std::wstring& /*user*/,
                                               CustomerInfoCallback callback) {
    if (callback != nullptr)
        callback(L"", L"WebsiteStoreManager: Customer info not available");
}
