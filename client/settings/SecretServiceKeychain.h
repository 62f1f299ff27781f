#pragma once
// The keychain on the Secret Service (GNOME Keyring, KWallet...) through
// libsecret: one item per setting, with the attributes service (the
// application's, "com.vortelune.player") and account (the setting's key),
// its value stored as a binary secret. Queries always name both, so items
// of another service are never read or changed. Items stored by
// `secret-tool store service com.vortelune.player account KEY` are found.
//
// Accounts must be UTF-8 without NULs (D-Bus strings); others fail.
// Blocking D-Bus calls, each on a private main context: kite thread only.

#include "client/settings/Keychain.h"

#include <string>

class SecretServiceKeychain : public Keychain {
public:
    static constexpr const char* kDefaultService = "com.vortelune.player";

    explicit SecretServiceKeychain(std::string service = kDefaultService);

    // Whether a session bus is reachable and a Secret Service owns, or can
    // be started for, its name. No item is touched.
    bool IsReachable();

    int CopyMatching(const std::string& account, std::string* data) override;
    int Add(const std::string& account, const std::string& data) override;
    int Update(const std::string& account, const std::string& data) override;
    int Delete(const std::string& account) override;

private:
    std::string m_service;
};
