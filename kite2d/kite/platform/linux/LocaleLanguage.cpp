/*
 * Picks the user's language code from the locale environment variables. The variables are first
 * copied into a LocaleEnvironment, and the choice is made from that copy alone, so it can be run
 * on made-up values. The result is a lower-case code of two or three letters, "en" when nothing
 * usable is set.
 */
#include "kite/platform/linux/LocaleLanguage.h"

#include <cstdlib>

namespace kite2d {

namespace {

// An unset variable and an empty one both come out as "".
std::string environmentValue(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The language of a locale name "ll[_CC][.charset][@modifier]" (also
// "ll-CC"), lower case; empty when the name starts with no 2- or 3-letter
// language.
std::string languageOf(const std::string& name) {
    // "pt_BR.UTF-8" stops at '_' with end = 2 and gives "pt"; "english" runs to 7 letters and
    // gives "".
    size_t end = 0;
    while (end < name.size() && isAsciiLetter(name[end]))
        end++;
    if (end < 2 || end > 3)
        return std::string();
    if (end < name.size()) {
        const char next = name[end];
        if (next != '_' && next != '-' && next != '.' && next != '@')
            return std::string();
    }
    std::string code = name.substr(0, end);
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return code;
}

// The "C." prefix covers names such as "C.UTF-8".
bool isPortableLocale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

} // namespace

LocaleEnvironment LocaleEnvironment::fromProcess() {
    LocaleEnvironment environment;
    environment.language = environmentValue("LANGUAGE");
    environment.lcAll = environmentValue("LC_ALL");
    environment.lcMessages = environmentValue("LC_MESSAGES");
    environment.lang = environmentValue("LANG");
    return environment;
}

std::string localeLanguageCode(const LocaleEnvironment& environment) {
    const std::string& locale = !environment.lcAll.empty()        ? environment.lcAll
                                : !environment.lcMessages.empty() ? environment.lcMessages
                                                                  : environment.lang;
    // gettext ignores LANGUAGE in the C locale: the programme speaks English.
    if (isPortableLocale(locale))
        return "en";
    // Takes the first usable entry of the colon-separated list: in "x:de_AT:fr", "x" is too short,
    // start moves to 2, and "de_AT" gives "de".
    size_t start = 0;
    while (start < environment.language.size()) {
        size_t end = environment.language.find(':', start);
        if (end == std::string::npos)
            end = environment.language.size();
        const std::string code = languageOf(environment.language.substr(start, end - start));
        if (!code.empty())
            return code;
        start = end + 1;
    }
    // Reached when LANGUAGE is empty or has no usable entry.
    const std::string code = languageOf(locale);
    return code.empty() ? std::string("en") : code;
}

std::string currentLocaleLanguageCode() { return localeLanguageCode(LocaleEnvironment::fromProcess()); }

} // namespace kite2d
