#pragma once
// CINIdata: the sections and key/value strings of one INI settings file.
//
// The reader is strict: it accepts only comment lines ("#" or ";" first),
// section headers "[name]", key lines "key = value" whose value starts with
// a double quote, a single quote, "(" or "[", and it skips lines starting
// with anything but a letter. The first line it cannot accept ends the
// load with false, keeping what was read before it. Matching quotes around
// a value are removed. Names are case-sensitive; lines before any header
// belong to the section named "". A repeated key keeps its last value.
// Physical lines longer than 2046 bytes are read as several lines.
// Not locked: one thread at a time (the engine reads it at set-up).

#include <map>
#include <string>

class CINIdata {
public:
    using Section = std::map<std::string, std::string>;

    CINIdata() = default;
    ~CINIdata() = default;

    // Removes all sections (the file name stays).
    void Clear();

    // Replaces the contents with the file's. True when the whole file was
    // read. False for a null path (errno EFAULT), a file that cannot be
    // opened (errno from fopen), a refused line or a read error. The file
    // name is stored whenever the file was opened.
    bool LoadFromFile(const char* path);

    // The stored value, or `defaultValue` (the empty string for null) when
    // the section or the key is missing. `section` and `key` must not be
    // null (a null one reads as missing).
    std::string GetValue(const char* section, const char* key, const char* defaultValue) const;

    // The section's keys and values, or null when there is no such section.
    // Valid until the next Clear or LoadFromFile.
    const Section* GetSection(const char* section) const;

    const std::string& GetFileName() const { return m_fileName; }

private:
    // Parses one line; false refuses it. Runs during LoadFromFile.
    bool ParseLine(std::string line, std::string& currentSection);

    std::map<std::string, Section> m_sections;
    std::string m_fileName;
};
