#pragma once
// The system keychain: the Secret Service when the session bus has one
// (asked at every call, so a keyring started later is used from then on),
// else the private file (PrivateFileKeychain) under the user's data folder.
// Protected values never go to the plain store.
// Kite thread only.

#include "client/settings/Keychain.h"
#include "client/settings/PrivateFileKeychain.h"
#include "client/settings/SecretServiceKeychain.h"

class SystemKeychain : public Keychain {
public:
    SystemKeychain();

    int CopyMatching(const std::string& account, std::string* data) override;
    int Add(const std::string& account, const std::string& data) override;
    int Update(const std::string& account, const std::string& data) override;
    int Delete(const std::string& account) override;

private:
    Keychain& Current();

    SecretServiceKeychain m_secretService;
    PrivateFileKeychain m_file;
    int m_lastChoice = -1; // 0 Secret Service, 1 file: logged when it changes
};
