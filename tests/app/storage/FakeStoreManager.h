#pragma once
// A store manager for tests: a scripted catalogue or error, purchase
// results and customer answers, handed to the callbacks at once as the
// website's manager does; records the analytics calls it was given.

#include "app/store/StoreManager.h"

#include <string>
#include <vector>

namespace storagetest {

class FakeStoreManager : public StoreManager {
public:
    std::wstring name = L"fake";
    std::vector<CatalogueEntry> catalogue;
    std::wstring catalogueError;
    StoreResult purchaseResult = STORE_RESULT_SUBSCRIBED;
    std::wstring customerId = L"cust-1", customerError;
    std::vector<std::wstring> analytics; // "event:<name>", "json:<name>:<json>", "link:<id>"
    std::vector<std::wstring> customerRequests; // "<token>|<user>"

    std::wstring GetStoreName() override { return name; }
    void GetAvailableSkus(CatalogueCallback callback) override { callback(catalogue, catalogueError); }
    void PurchaseSku(const std::wstring& requestId, const std::wstring& sku, PurchaseCallback callback) override {
        callback(requestId, purchaseResult, L"", sku);
    }
    void GetStoreCustomerInfo(const std::wstring& token, const std::wstring& user,
                              CustomerInfoCallback callback) override {
        customerRequests.push_back(token + L"|" + user);
        callback(customerId, customerError);
    }
    void KochavaEvent(const std::wstring& n) override { analytics.push_back(L"event:" + n); }
    void KochavaJSONEvent(const std::wstring& n, const std::wstring& json) override {
        analytics.push_back(L"json:" + n + L":" + json);
    }
    void KochavaIdentityLink(const std::wstring& id) override { analytics.push_back(L"link:" + id); }
};

} // namespace storagetest
