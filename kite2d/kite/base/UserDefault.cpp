#include "kite/base/UserDefault.h"

#include "kite/base/Base64.h"
#include "kite/platform/AtomicFileWrite.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/linux/UserDefaultsStore.h"
#include "log/QVLog.h"

#include <tinyxml2.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

namespace kite2d {

UserDefault* UserDefault::_userDefault = nullptr;
std::string UserDefault::_filePath;
bool UserDefault::_isFilePathInitialized = false;

namespace {

// Legacy numbers were written with '.' whatever the user's locale.
double parseReal(const char* text) {
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return cLocale != static_cast<locale_t>(0) ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

// One look into "UserDefault.xml": the document stays loaded while the
// caller decides what to do with the entry it found.
class LegacyFile {
public:
    LegacyFile() : _doc(true, tinyxml2::PRESERVE_WHITESPACE) {}

    // The first child of the root named `key`, or null. A file whose root has
    // no children is removed.
    tinyxml2::XMLElement* find(const char* key) {
        if (key == nullptr || !UserDefault::isXMLFileExist()) {
            return nullptr;
        }
        const std::string& path = UserDefault::getXMLFilePath();
        const std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (text.empty()) {
            QVLogLine(WARNING, "can not read xml file");
            return nullptr;
        }
        _doc.Parse(text.data(), text.size());
        tinyxml2::XMLElement* root = _doc.RootElement();
        if (root == nullptr) {
            QVLogLine(WARNING, "read root node error");
            return nullptr;
        }
        tinyxml2::XMLElement* child = root->FirstChildElement();
        if (child == nullptr) {
            std::remove(path.c_str());
            return nullptr;
        }
        for (; child != nullptr; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), key) == 0) {
                return child;
            }
        }
        return nullptr;
    }

    // Removes the entry and writes the rest back over the file, or removes
    // the file with its last entry.
    void erase(tinyxml2::XMLElement* entry) {
        tinyxml2::XMLNode* root = entry->Parent();
        root->DeleteChild(entry);
        const std::string& path = UserDefault::getXMLFilePath();
        if (root->FirstChildElement() == nullptr) {
            std::remove(path.c_str());
            return;
        }
        tinyxml2::XMLPrinter printer(nullptr, false);
        _doc.Print(&printer);
        if (!writeFileAtomically(path, printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1))) {
            QVLogLine(WARNING, "UserDefault: cannot rewrite %s", path.c_str());
        }
    }

    // Removes the key's entry when there is one.
    void eraseKey(const char* key) {
        if (tinyxml2::XMLElement* entry = find(key)) {
            erase(entry);
        }
    }

private:
    tinyxml2::XMLDocument _doc;
};

// The entry's text (its first child node), or null when it has none.
const char* entryText(tinyxml2::XMLElement* entry) {
    const tinyxml2::XMLNode* first = entry->FirstChild();
    return first != nullptr ? first->Value() : nullptr;
}

// A key still in the legacy file moves to the store on its first read:
// `move` parses the entry's text and keeps the value in the store, then the
// entry leaves the file. An entry without text only leaves the file. True
// when `move` ran.
template <class Move> bool takeLegacyEntry(const char* key, Move move) {
    LegacyFile legacy;
    tinyxml2::XMLElement* entry = legacy.find(key);
    if (entry == nullptr) {
        return false;
    }
    const char* text = entryText(entry);
    if (text != nullptr) {
        move(text);
    }
    legacy.erase(entry);
    return text != nullptr;
}

} // namespace

UserDefault::UserDefault() : _store(new UserDefaultsStore(UserDefaultsStore::defaultPath())) {}

UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    if (_userDefault == nullptr) {
        initXMLFilePath();
        _userDefault = new (std::nothrow) UserDefault();
    }
    return _userDefault;
}

void UserDefault::destroyInstance() {
    delete _userDefault;
    _userDefault = nullptr;
}

void UserDefault::initXMLFilePath() {
    if (!_isFilePathInitialized) {
        // Without a writable folder there is no legacy file: a bare name would
        // be looked up among the resources.
        FileUtils* files = FileUtils::getInstance();
        const std::string folder = files != nullptr ? files->getWritablePath() : std::string();
        _filePath = folder.empty() ? std::string() : folder + "UserDefault.xml";
        _isFilePathInitialized = true;
    }
}

bool UserDefault::isXMLFileExist() {
    FileUtils* files = FileUtils::getInstance();
    return !_filePath.empty() && files != nullptr && files->isFileExist(_filePath);
}

const std::string& UserDefault::getXMLFilePath() { return _filePath; }

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    bool value = defaultValue;
    if (takeLegacyEntry(key, [&](const char* text) {
            value = std::strcmp(text, "true") == 0;
            _store->setBool(key, value);
            flush();
        })) {
        return value;
    }
    return key != nullptr && _store->getBool(key, &value) ? value : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int value = defaultValue;
    if (takeLegacyEntry(key, [&](const char* text) {
            value = std::atoi(text);
            _store->setInteger(key, value);
            flush();
        })) {
        return value;
    }
    return key != nullptr && _store->getInteger(key, &value) ? value : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    float value = defaultValue;
    if (takeLegacyEntry(key, [&](const char* text) {
            value = static_cast<float>(parseReal(text));
            _store->setFloat(key, value);
            flush();
        })) {
        return value;
    }
    return key != nullptr && _store->getFloat(key, &value) ? value : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double value = defaultValue;
    if (takeLegacyEntry(key, [&](const char* text) {
            value = parseReal(text);
            _store->setDouble(key, value);
            flush();
        })) {
        return value;
    }
    return key != nullptr && _store->getDouble(key, &value) ? value : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string value;
    if (takeLegacyEntry(key, [&](const char* text) {
            value = text;
            _store->setString(key, value);
            flush();
        })) {
        return value;
    }
    return key != nullptr && _store->getString(key, &value) ? value : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    LegacyFile legacy;
    if (tinyxml2::XMLElement* entry = legacy.find(key)) {
        if (const char* text = entryText(entry)) {
            unsigned char* bytes = nullptr;
            const int length = base64Decode(reinterpret_cast<const unsigned char*>(text),
                                            static_cast<unsigned int>(std::strlen(text)), &bytes);
            // Text that does not decode stays in the file; the store answers.
            if (bytes != nullptr) {
                _store->setBytes(key, bytes, static_cast<size_t>(length));
                flush();
                legacy.erase(entry);
                Data value;
                value.fastSet(bytes, length);
                return value;
            }
        } else {
            legacy.erase(entry);
        }
    }
    std::string bytes;
    if (key == nullptr || !_store->getBytes(key, &bytes)) {
        return defaultValue;
    }
    Data value;
    value.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    return value;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setBool(key, value);
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setInteger(key, value);
}

void UserDefault::setFloatForKey(const char* key, float value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setFloat(key, value);
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setDouble(key, value);
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setString(key, value);
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    if (key == nullptr) {
        return;
    }
    LegacyFile().eraseKey(key);
    _store->setBytes(key, value.getBytes(), value.isNull() ? 0 : static_cast<size_t>(value.getSize()));
}

void UserDefault::flush() { _store->synchronize(); }

void UserDefault::deleteValueForKey(const char* key) {
    if (key == nullptr) {
        return;
    }
    // The legacy entry goes too, or the next read would bring the value back.
    LegacyFile().eraseKey(key);
    _store->remove(key);
    flush();
}

} // namespace kite2d
