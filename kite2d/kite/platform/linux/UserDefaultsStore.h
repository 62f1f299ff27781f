#pragma once
// kite2d::UserDefaultsStore: the per-user defaults store that UserDefault
// keeps its values in (on macOS the standard user defaults). Here it is one
// XML property-list file, by default $XDG_CONFIG_HOME/vortelune/UserDefaults.plist
// (~/.config when the variable is unset or relative).
//
// Values are held in memory and written by synchronize: to a temporary file
// in the same folder, fsync'ed and renamed over the old one, so a crash never
// leaves half a file. The file is mode 0600 in a 0700 folder; values may be
// tokens the application keeps unencrypted.
//
// A file that was read and is not a property list of ours is logged, renamed
// aside to "<name>.corrupt" (keeping its mode) and the store starts empty. A
// file that cannot be read (no permission, a read error, a FIFO, a folder or
// a symbolic link in its place) is never written over: the store says so
// once, starts empty and keeps new values in memory only.
//
// Reads convert between kinds as the platform's number and string objects
// do: numbers read as bools, integers or reals, and as decimal text; text
// reads as a number by its leading digits; bytes read only as bytes.
//
// Kite thread only; no lock of its own.

#include <cstdint>
#include <map>
#include <string>

namespace kite2d {

class UserDefaultsStore {
public:
    // Opens the store at `path` and loads it (a missing file is an empty
    // store). An empty path keeps the values in memory only.
    explicit UserDefaultsStore(std::string path);
    // Writes values not yet written.
    ~UserDefaultsStore();
    UserDefaultsStore(const UserDefaultsStore&) = delete;
    UserDefaultsStore& operator=(const UserDefaultsStore&) = delete;

    // $XDG_CONFIG_HOME/vortelune/UserDefaults.plist, or under $HOME/.config;
    // empty when no home folder is known.
    static std::string defaultPath();
    const std::string& path() const { return _path; }

    // Each getter answers false, leaving *value alone, when the key is absent
    // or its value has no such reading (bytes as a number, text as bytes).
    bool getBool(const std::string& key, bool* value) const;
    bool getInteger(const std::string& key, int* value) const;
    bool getFloat(const std::string& key, float* value) const;
    bool getDouble(const std::string& key, double* value) const;
    // Text, or a number as decimal text.
    bool getString(const std::string& key, std::string* value) const;
    bool getBytes(const std::string& key, std::string* value) const;

    void setBool(const std::string& key, bool value);
    void setInteger(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setBytes(const std::string& key, const unsigned char* bytes, size_t length);
    void remove(const std::string& key);
    bool contains(const std::string& key) const;

    // Writes the values when they changed since the last write (atomically,
    // as above). False, with a logged reason, when the file could not be
    // written; the values stay in memory and a later call tries again.
    // Always false over a file that could not be read (logged once, when
    // the store was opened).
    bool synchronize();

    enum class Kind : uint8_t { Bool, Integer, Real, String, Bytes };
    struct Entry {
        Kind kind = Kind::Integer;
        bool boolean = false;
        int64_t integer = 0;
        double real = 0;
        // Text for String, the bytes for Bytes.
        std::string text;
        // A float real keeps the shortest text that reads back as that float.
        bool single = false;
    };

    // The whole file text for `entries` and back; exposed for the tests and
    // the fuzz target. parse answers false with the reason in *why.
    static std::string serialize(const std::map<std::string, Entry>& entries);
    static bool parse(const std::string& text, std::map<std::string, Entry>* entries, std::string* why);

private:
    void load();
    // The file is left as it is for the rest of the store's life.
    void keepFile(const std::string& problem);
    void set(const std::string& key, Entry entry);
    const Entry* find(const std::string& key) const;

    std::string _path;
    std::map<std::string, Entry> _entries;
    bool _dirty = false;
    bool _keepFile = false;
};

} // namespace kite2d
