#pragma once
// kite2d::UserDefault: the engine's small persistent key/value store for
// settings. Values live in the per-user defaults store (here the XDG file
// store of kite/platform/linux/UserDefaultsStore.h); setters change it in
// memory and flush writes it. The application's settings store keeps its
// unencrypted settings here.
//
// An older engine kept values in "UserDefault.xml" in the writable folder
// (FileUtils::getWritablePath). A value still found there is moved into the
// store the first time its key is read, and any write or delete of a key
// removes it from that file; the file goes once it holds no entries.
//
// Keys are NUL-terminated UTF-8; a null key reads as the default and is not
// stored. Kite thread only; no lock of its own.

#include "kite/base/Data.h"

#include <memory>
#include <string>

namespace kite2d {

class UserDefaultsStore;

class UserDefault {
public:
    // Each answers defaultValue when the key is absent (or its value has no
    // such reading: bytes as a number, text as bytes).
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    // A new Data with a copy of the bytes, or a copy of defaultValue.
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    // Store the value in memory; flush writes it.
    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes the store's file (a failure is logged; values stay in memory).
    virtual void flush();
    // Removes the key from the store and from the legacy file, then flushes.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // Defaults: false, 0, 0.0, 0.0, the empty string, the shared empty Data.
    bool getBoolForKey(const char* key) { return getBoolForKey(key, false); }
    int getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }
    float getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }
    double getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }
    std::string getStringForKey(const char* key) { return getStringForKey(key, std::string()); }
    Data getDataForKey(const char* key) { return getDataForKey(key, Data::Null); }

    // The instance, made on first use over the store at its default path
    // (UserDefaultsStore::defaultPath); null when it cannot be made.
    static UserDefault* getInstance();
    // Writes what is pending and deletes the instance; the next getInstance
    // makes a new one.
    static void destroyInstance();
    static UserDefault* sharedUserDefault() { return getInstance(); }
    static void purgeSharedUserDefault() { destroyInstance(); }

    // Sets the legacy file's path once: the writable folder + "UserDefault.xml".
    static void initXMLFilePath();
    static bool isXMLFileExist();
    static const std::string& getXMLFilePath();
    // Does nothing: the legacy file is never made again.
    static bool createXMLFile() { return false; }

private:
    UserDefault();

    std::unique_ptr<UserDefaultsStore> _store;

    static UserDefault* _userDefault;
    static std::string _filePath;
    static bool _isFilePathInitialized;
};

} // namespace kite2d
