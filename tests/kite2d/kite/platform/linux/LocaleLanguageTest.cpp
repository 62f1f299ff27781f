// The user's language from the locale environment, chosen as gettext
// chooses the message locale, and the application's language number and
// two-letter code built on it (through the process environment).

#include "kite/platform/Application.h"
#include "kite/platform/linux/LocaleLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace kite2d;

namespace {

struct LocaleCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST(LocaleLanguageTest, LanguageCodeFollowsTheMessageLocale) {
    const LocaleCase cases[] = {
        {"", "", "", "de_DE.UTF-8", "de"},
        {"", "", "", "de_DE.UTF-8@euro", "de"},
        {"", "", "", "ja_JP", "ja"},
        {"", "", "", "pt-BR", "pt"},
        {"", "", "", "fil_PH.UTF-8", "fil"},
        {"", "", "", "", "en"},
        {"", "", "", "C", "en"},
        {"", "", "", "C.UTF-8", "en"},
        {"", "", "", "POSIX", "en"},
        {"", "", "", "x_Y", "en"}, // no language of 2 or 3 letters
        {"", "", "", "german", "en"}, // a word, not a code
        {"", "", "", "de1_DE", "en"},
        {"", "fr_FR.UTF-8", "it_IT", "de_DE", "fr"}, // LC_ALL first
        {"", "", "it_IT", "de_DE", "it"}, // then LC_MESSAGES
        {"nb:en", "", "", "de_DE", "nb"}, // LANGUAGE above them all
        {"C:xx1:ko_KR", "", "", "de_DE", "ko"}, // unusable entries skipped
        {"::", "", "", "ru_RU", "ru"},
        {"de", "", "", "C", "en"}, // gettext ignores LANGUAGE in the C locale
        {"de", "C.UTF-8", "", "fr_FR", "en"},
        {"", "", "", "ZH_cn", "zh"}, // lower-cased
    };
    for (const LocaleCase& c : cases) {
        LocaleEnvironment environment{c.language, c.lcAll, c.lcMessages, c.lang};
        EXPECT_EQ(localeLanguageCode(environment), c.expected) << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll
                                                               << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
    }
}

class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Sets the four variables for one case and puts back what was there.
class LocaleScope {
public:
    explicit LocaleScope(const char* lang) {
        for (const char* name : kNames) {
            const char* value = getenv(name);
            _saved.emplace_back(name, value != nullptr ? std::string(value) : std::string(), value != nullptr);
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    ~LocaleScope() {
        for (const auto& [name, value, present] : _saved) {
            if (present)
                setenv(name, value.c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::tuple<const char*, std::string, bool>> _saved;
};

TEST(ApplicationLanguageTest, LanguageNumberAndCodeFromTheEnvironment) {
    struct Case {
        const char* lang;
        const char* code;
        ApplicationProtocol::LanguageType language;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "ja", ApplicationProtocol::LanguageType::JAPANESE},
        {"zh_TW.UTF-8", "zh", ApplicationProtocol::LanguageType::CHINESE},
        {"en_GB.UTF-8", "en", ApplicationProtocol::LanguageType::ENGLISH},
        {"bg_BG.UTF-8", "bg", ApplicationProtocol::LanguageType::BULGARIAN},
        {"nb_NO.UTF-8", "nb", ApplicationProtocol::LanguageType::NORWEGIAN},
        {"uk_UA.UTF-8", "uk", ApplicationProtocol::LanguageType::UKRAINIAN},
        {"sv_SE.UTF-8", "sv", ApplicationProtocol::LanguageType::ENGLISH}, // outside the table
        {"C", "en", ApplicationProtocol::LanguageType::ENGLISH},
        // Three letters do not fit the code's buffer; nothing is cut to two
        // ("fi" would be Finnish).
        {"fil_PH.UTF-8", "", ApplicationProtocol::LanguageType::ENGLISH},
    };
    TestApplication app;
    for (const Case& c : cases) {
        LocaleScope scope(c.lang);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << "LANG=" << c.lang;
        EXPECT_EQ(static_cast<int>(app.getCurrentLanguage()), static_cast<int>(c.language)) << "LANG=" << c.lang;
    }
    // One static buffer, overwritten by every call.
    LocaleScope first("de_DE");
    const char* code = app.getCurrentLanguageCode();
    LocaleScope second("ko_KR");
    EXPECT_EQ(app.getCurrentLanguageCode(), code);
    EXPECT_STREQ(code, "ko");
}

} // namespace
