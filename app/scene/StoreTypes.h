#pragma once
// What the store hands the scene: purchase outcomes, catalogue entries and
// their subscription terms. Texts are wide strings, one character a byte of
// UTF-8 (as toWstring makes them).

#include <string>

// Outcome of a purchase; the names are those the page receives.
enum StoreResult : int {
    STORE_RESULT_SUBSCRIBED = 0,
    STORE_RESULT_ALREADY_SUBSCRIBED = 1,
    STORE_RESULT_ABANDONED = 2,
    STORE_RESULT_PROCESS_ERROR = 3,
};

enum SubscriptionTerm : int {
    SUBSCRIPTION_TERM_MONTHLY = 0,
    SUBSCRIPTION_TERM_ANNUAL = 1,
};

// "monthly", "annual"; "invalid" for any other value.
std::wstring toWstring(SubscriptionTerm term);

// One item of the store's catalogue.
struct CatalogueEntry {
    std::wstring title;
    std::wstring sku;
    std::wstring description;
    // As the store writes it ("1,99 EUR", "$4.99", "free").
    std::wstring price;
    std::wstring currencyString;
    SubscriptionTerm term = SUBSCRIPTION_TERM_MONTHLY;
};
