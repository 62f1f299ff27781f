/*
 * Backs the Keychain interface with a map and a call log, both public so that a test can preset
 * and inspect them. Each method logs before it acts, so a refused or fruitless call leaves its
 * trace too.
 */
#pragma once
// A keychain in memory that records each call ("copy k", "add k", ...), and
// can be made to fail its look-ups with a given status.

#include "client/settings/Keychain.h"

#include <map>
#include <string>
#include <vector>

class RecordingKeychain : public Keychain {
public:
    int CopyMatching(const std::string& account, std::string* data) override {
        calls.push_back("copy " + account);
        // A forced status wins over the map and hides items that are held; the other methods
        // ignore it.
        if (lookupStatus != KEYCHAIN_SUCCESS)
            return lookupStatus;
        auto it = items.find(account);
        if (it == items.end())
            return KEYCHAIN_ITEM_NOT_FOUND;
        if (data)
            *data = it->second;
        return KEYCHAIN_SUCCESS;
    }
    int Add(const std::string& account, const std::string& data) override {
        calls.push_back("add " + account);
        items[account] = data;
        return KEYCHAIN_SUCCESS;
    }
    int Update(const std::string& account, const std::string& data) override {
        calls.push_back("update " + account);
        // Creates a missing item instead of reporting it, just as Add overwrites a held one.
        items[account] = data;
        return KEYCHAIN_SUCCESS;
    }
    int Delete(const std::string& account) override {
        calls.push_back("delete " + account);
        return items.erase(account) ? KEYCHAIN_SUCCESS : KEYCHAIN_ITEM_NOT_FOUND;
    }

    std::map<std::string, std::string> items;
    std::vector<std::string> calls;
    int lookupStatus = KEYCHAIN_SUCCESS;
};
