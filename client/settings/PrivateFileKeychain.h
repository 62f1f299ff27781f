#pragma once
// The keychain where there is no Secret Service: items in one settings file
// only the user can read (mode 0600 in a 0700 folder, replaced atomically;
// see SettingsFile.h). Never the plain store. A malformed file holds no items
// (logged) and is replaced by the next write; a file that cannot be read
// at all fails every call.
// Kite thread only.

#include "client/settings/Keychain.h"
#include "client/settings/SettingsFile.h"

#include <string>

class PrivateFileKeychain : public Keychain {
public:
    // path: the file; empty (no home folder) fails every call.
    explicit PrivateFileKeychain(std::string path);

    int CopyMatching(const std::string& account, std::string* data) override;
    int Add(const std::string& account, const std::string& data) override;
    int Update(const std::string& account, const std::string& data) override;
    int Delete(const std::string& account) override;

    const std::string& Path() const { return m_file.Path(); }

private:
    // The current entries for a change; false when the file cannot be read.
    bool LoadForChange(SettingsFile::Entries* entries);

    SettingsFile m_file;
};
