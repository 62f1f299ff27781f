#include "osa/INIdata.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

void CINIdata::Clear() { m_sections.clear(); }

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

bool CINIdata::ParseLine(std::string line, std::string& currentSection) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return true;

    const char first = line[0];
    if (first == '#' || first == ';')
        return true;
    if (first == '[') {
        const size_t close = line.find(']');
        if (close == std::string::npos)
            return false;
        currentSection = line.substr(1, close - 1);
        return true;
    }
    if (!std::isalpha(static_cast<unsigned char>(first)))
        return true; // indented lines, digits, underscores: skipped silently

    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    std::string key = line.substr(0, eq);
    while (!key.empty() && IsSpace(key.back()))
        key.pop_back();
    size_t start = eq + 1;
    while (start < line.size() && IsSpace(line[start]))
        ++start;
    std::string value = line.substr(start);
    if (value.empty())
        return false;
    const char open = value[0];
    if (open != '"' && open != '\'' && open != '(' && open != '[')
        return false;
    if ((open == '"' || open == '\'') && value.back() == open)
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();

    m_sections[currentSection][key] = value;
    return true;
}

bool CINIdata::LoadFromFile(const char* path) {
    Clear();
    if (!path) {
        errno = EFAULT;
        return false;
    }
    FILE* f = std::fopen(path, "rte");
    if (!f)
        return false;

    std::string currentSection;
    bool ok = true;
    char buf[2048];
    // A limit of 2047 keeps at most 2046 characters per read, as the files
    // in use expect; longer physical lines become several lines.
    while (std::fgets(buf, 2047, f)) {
        if (!ParseLine(buf, currentSection)) {
            ok = false;
            break;
        }
    }
    if (ok && std::ferror(f))
        ok = false;
    std::fclose(f);
    m_fileName = path;
    return ok;
}

std::string CINIdata::GetValue(const char* section, const char* key, const char* defaultValue) const {
    if (section && key) {
        auto s = m_sections.find(section);
        if (s != m_sections.end()) {
            auto k = s->second.find(key);
            if (k != s->second.end())
                return k->second;
        }
    }
    return defaultValue ? defaultValue : "";
}

const CINIdata::Section* CINIdata::GetSection(const char* section) const {
    if (!section)
        return nullptr;
    auto s = m_sections.find(section);
    return s == m_sections.end() ? nullptr : &s->second;
}
