/*
 * Turns the locale's language code into the engine's language number. getCurrentLanguage takes its
 * code from getCurrentLanguageCode and searches kLanguages from the top, so both answers rest on
 * the same locale lookup. A code that does not fit the two-letter buffer becomes empty, matches no
 * row and ends as ENGLISH.
 */
#include "kite/platform/Application.h"
#include "kite/platform/linux/LocaleLanguage.h"

#include <cstring>

namespace kite2d {

namespace {

struct LanguageRow {
    const char* code;
    ApplicationProtocol::LanguageType language;
};

// Matched in this order; the first match wins.
constexpr LanguageRow kLanguages[] = {
    {"zh", ApplicationProtocol::LanguageType::CHINESE},   {"en", ApplicationProtocol::LanguageType::ENGLISH},
    {"fr", ApplicationProtocol::LanguageType::FRENCH},    {"it", ApplicationProtocol::LanguageType::ITALIAN},
    {"de", ApplicationProtocol::LanguageType::GERMAN},    {"es", ApplicationProtocol::LanguageType::SPANISH},
    {"nl", ApplicationProtocol::LanguageType::DUTCH},     {"ru", ApplicationProtocol::LanguageType::RUSSIAN},
    {"ko", ApplicationProtocol::LanguageType::KOREAN},    {"ja", ApplicationProtocol::LanguageType::JAPANESE},
    {"hu", ApplicationProtocol::LanguageType::HUNGARIAN}, {"pt", ApplicationProtocol::LanguageType::PORTUGUESE},
    {"ar", ApplicationProtocol::LanguageType::ARABIC},    {"nb", ApplicationProtocol::LanguageType::NORWEGIAN},
    {"pl", ApplicationProtocol::LanguageType::POLISH},    {"tr", ApplicationProtocol::LanguageType::TURKISH},
    {"uk", ApplicationProtocol::LanguageType::UKRAINIAN}, {"ro", ApplicationProtocol::LanguageType::ROMANIAN},
    {"bg", ApplicationProtocol::LanguageType::BULGARIAN},
};
// LanguageType runs from 0 to 18, hence 19 rows; a new language needs its enum value, its row and
// this count changed together.
static_assert(sizeof(kLanguages) / sizeof(kLanguages[0]) == 19, "one row per engine language");

} // namespace

const char* Application::getCurrentLanguageCode() {
    // Two letters and the terminator; static because the caller is handed a pointer into it.
    static char code[3];
    const std::string language = currentLocaleLanguageCode();
    // Only a two-letter code fits; a three-letter one is not cut down to
    // two, which would name another language.
    const size_t length = language.size() <= 2 ? language.size() : 0;
    // Clears what an earlier call left: after "de", a three-letter code copies nothing and the
    // buffer must read as empty, not as "de".
    memset(code, 0, sizeof code);
    memcpy(code, language.data(), length);
    code[2] = '\0';
    return code;
}

ApplicationProtocol::LanguageType Application::getCurrentLanguage() {
    const char* code = getCurrentLanguageCode();
    for (const LanguageRow& row : kLanguages) {
        if (strcmp(code, row.code) == 0)
            return row.language;
    }
    // Reached by the empty code and by a two-letter code without a row, such as "sv".
    return LanguageType::ENGLISH;
}

} // namespace kite2d
