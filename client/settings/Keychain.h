#pragma once
// The keychain the encrypted settings store talks to: generic-password
// items, one per account (the setting's key), each holding the value's
// bytes. Statuses follow the keychain's: 0 found or done, -25300 no such
// item, anything else a failure (the item then is neither read nor written).
// Implementations: the Secret Service (SecretServiceKeychain.h), a private
// file (PrivateFileKeychain.h), the two together (SystemKeychain.h).
// Called on the kite thread; implementations need no lock of their own.

#include <string>

constexpr int KEYCHAIN_SUCCESS = 0;
constexpr int KEYCHAIN_ITEM_NOT_FOUND = -25300;
constexpr int KEYCHAIN_FAILED = -1;

class Keychain {
public:
    virtual ~Keychain() = default;
    // The item's data into *data when data is not null.
    virtual int CopyMatching(const std::string& account, std::string* data) = 0;
    virtual int Add(const std::string& account, const std::string& data) = 0;
    virtual int Update(const std::string& account, const std::string& data) = 0;
    virtual int Delete(const std::string& account) = 0;
};
