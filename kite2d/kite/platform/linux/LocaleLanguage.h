#pragma once
// The user's language on Linux, in place of the platform's preferred
// languages list: the language part of the message locale, chosen the way
// gettext chooses it (the first usable entry of LANGUAGE unless the locale
// is C or POSIX, else LC_ALL, LC_MESSAGES, LANG).
//
// Any thread (reads the environment only).

#include <string>

namespace kite2d {

struct LocaleEnvironment {
    std::string language; // LANGUAGE, entries separated by ':'
    std::string lcAll;
    std::string lcMessages;
    std::string lang;

    static LocaleEnvironment fromProcess();
};

// The lower-case ISO 639 code ("de" for "de_DE.UTF-8@euro", "fil" for
// "fil_PH"); "en" when the locale is unset, C, POSIX or not a language name.
std::string localeLanguageCode(const LocaleEnvironment& environment);

// localeLanguageCode of the process's environment.
std::string currentLocaleLanguageCode();

} // namespace kite2d
