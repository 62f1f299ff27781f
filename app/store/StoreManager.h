#pragma once
// The application store behind the page's subscription commands: the
// catalogue, purchases, the customer's information and analytics events.
// This desktop has no application store: its manager (WebsiteStoreManager)
// answers every request at once as not available, buys nothing and sends
// no analytics anywhere.
//
// Kite thread. Callbacks are plain functions, called within the request by
// the website's manager.

#include "app/scene/StoreTypes.h"

#include <string>
#include <vector>

class StoreManager {
public:
    using CatalogueCallback = void (*)(const std::vector<CatalogueEntry>& entries, const std::wstring& error);
    using PurchaseCallback = void (*)(const std::wstring& requestId, StoreResult result,
                                      const std::wstring& supplementary, const std::wstring& sku);
    using CustomerInfoCallback = void (*)(const std::wstring& id, const std::wstring& error);

    virtual ~StoreManager() = default;
    virtual std::wstring GetStoreName() = 0;
    virtual void GetAvailableSkus(CatalogueCallback callback) = 0;
    virtual void PurchaseSku(const std::wstring& requestId, const std::wstring& sku, PurchaseCallback callback) = 0;
    // The token is the customer's secret: never logged.
    virtual void GetStoreCustomerInfo(const std::wstring& token, const std::wstring& user,
                                      CustomerInfoCallback callback) = 0;
    virtual void KochavaEvent(const std::wstring& name) = 0;
    virtual void KochavaJSONEvent(const std::wstring& eventName, const std::wstring& json) = 0;
    virtual void KochavaIdentityLink(const std::wstring& id) = 0;

    // The platform's one manager (a static WebsiteStoreManager), or the one
    // a test installed.
    static StoreManager* GetStoreManager();
    // Tests: replaces the manager (borrowed); null restores the website's.
    static void SetStoreManagerForTests(StoreManager* manager);
};

class WebsiteStoreManager : public StoreManager {
public:
    std::wstring GetStoreName() override; // "vortelune"
    // An empty list and "WebsiteStoreManager: No catalogue available from
    // native".
    void GetAvailableSkus(CatalogueCallback callback) override;
    // Logged at ERROR; result process_error for the request id.
    void PurchaseSku(const std::wstring& requestId, const std::wstring& sku, PurchaseCallback callback) override;
    // An empty id and "WebsiteStoreManager: Customer info not available".
    void GetStoreCustomerInfo(const std::wstring& token, const std::wstring& user,
                              CustomerInfoCallback callback) override;
    void KochavaEvent(const std::wstring&) override {}
    void KochavaJSONEvent(const std::wstring&, const std::wstring&) override {}
    void KochavaIdentityLink(const std::wstring&) override {}
};
