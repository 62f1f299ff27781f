/*
 * Keeps typed settings in a map and stores them as an XML property list in the user's
 * configuration folder. The constructor fills the map through load and parse; setters and remove
 * change only the map and mark it dirty; synchronize, also called by the destructor, writes the
 * whole map to a temporary file and renames it over the old one. A file that cannot be read blocks
 * writing for the life of the store, while one with wrong content is moved aside. Getters convert
 * between kinds and leave the caller's value alone when they return false.
 */
#include "kite/platform/linux/UserDefaultsStore.h"

#include "kite/base/Base64.h"
#include "log/QVLog.h"
#include "osa/OSAFile.h"

#include <tinyxml2.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kite2d {
namespace {

// Far beyond any settings file; a larger one is not ours.
constexpr off_t kMaxFileBytes = off_t(16) << 20;
constexpr const char* kFolderName = "vortelune";
constexpr const char* kFileName = "UserDefaults.plist";
constexpr const char* kBase64 = "base64";

// Text that tinyxml2 writes and reads back byte for byte: valid UTF-8 (so
// no stray bytes), no NUL, and of the control characters only tab and line
// feed (a carriage return would be normalised away by the parser).
bool isPlainXmlText(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n') {
                return false;
            }
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the length and the top bits, and each continuation byte adds six
        // more: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. A stray continuation byte ends in the
        // last branch.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
        // inside the string.
        if (i + len > n) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Rejects longer forms than needed, such as C0 80 for NUL, then values past U+10FFFF,
        // surrogates, and FFFE and FFFF, which XML does not allow.
        const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
            return false;
        }
        i += len;
    }
    return true;
}

// The encoder allocates its result and it is freed here. No result gives an empty text.
std::string toBase64(const std::string& bytes) {
    char* out = nullptr;
    const int n = base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<unsigned int>(bytes.size()), &out);
    std::string text = out != nullptr ? std::string(out, static_cast<size_t>(n)) : std::string();
    std::free(out);
    return text;
}

// Leaves *bytes untouched when it returns false. A null text, which tinyxml2 gives for an element
// without text, counts as empty bytes.
bool fromBase64(const char* text, std::string* bytes) {
    if (text == nullptr) {
        bytes->clear();
        return true;
    }
    unsigned char* out = nullptr;
    const int n =
        base64Decode(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(strlen(text)), &out);
    if (out == nullptr) {
        return false;
    }
    bytes->assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    std::free(out);
    return true;
}

// The shortest decimal text that reads back as the same value.
std::string realText(double value, bool single) {
    // NaN is unequal to itself, so the loop below could not recognise it. strtod in parse reads
    // these words back.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[40];
    // Adds digits until the text reads back equal; 17 are enough for a double and 9 for a float.
    // The float 0.1 held as a double is 0.10000000149011612 and needs all 17 digits when compared
    // as a double, but compared as a float it already matches at "0.1".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (single ? std::strtof(buffer, nullptr) == static_cast<float>(value)
                   : std::strtod(buffer, nullptr) == value) {
            break;
        }
    }
    return buffer;
}

int clampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// The limits are tested before the cast, since converting a double outside the range of int is
// undefined. Within it the fraction is cut off: 2.9 gives 2 and -2.9 gives -2.
int realToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    return v >= 2147483647.0 ? INT_MAX : v <= -2147483648.0 ? INT_MIN : static_cast<int>(v);
}

// Leading decimal number of a text, as the platform's string objects read
// one: white space skipped, then an optional sign and digits; 0 when none.
int64_t leadingInteger(const std::string& s) {
    errno = 0;
    // Text after the digits is ignored, so "42px" gives 42. Numbers beyond 64 bits stop at the
    // limits of long long, and the callers then clamp to int.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<int64_t>(v);
}

// Works the same way for reals: "3.5px" gives 3.5, and text without a number gives 0.
double leadingReal(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// True for text that starts (after white space, a sign and zeros) with Y, y,
// T, t or a digit 1 to 9.
bool textAsBool(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    // Skipping zeros makes "007" true, while "0" runs off the end and is false. "0.5" stops at the
    // point and is false as well.
    while (i < s.size() && s[i] == '0') {
        ++i;
    }
    if (i >= s.size()) {
        return false;
    }
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// write may take only part of the data or be interrupted by a signal; the loop goes on from where
// it stopped. On false, errno still holds the reason.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes `dir` and its missing parents with mode 0700 (XDG asks for 0700 on
// folders it makes) and brings our own folder to 0700.
bool makePrivateFolder(const std::string& dir) {
    // Makes each prefix that ends before a slash, then the whole path: "/home/u/.config" gives
    // "/home", "/home/u" and "/home/u/.config". Parents come first because mkdir makes one level
    // only. Starting at 1 skips the root.
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') {
            continue;
        }
        const std::string prefix = dir.substr(0, at);
        // EEXIST is accepted whatever has that name; the stat below finds out whether the last one
        // is a folder.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            QVLogLine(WARNING, "UserDefault: cannot make folder %s: %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        QVLogLine(WARNING, "UserDefault: %s is not a folder", dir.c_str());
        return false;
    }
    // Parents that already exist keep their mode. A failed chmod is logged but does not stop the
    // write.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        QVLogLine(WARNING, "UserDefault: cannot make %s private: %s", dir.c_str(), std::strerror(errno));
    }
    return true;
}

// "/a/b" gives "/a", "/b" gives "/", and a bare name gives ".", the current folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// With an empty path, which defaultPath returns when it finds no home folder, the store works in
// memory only.
UserDefaultsStore::UserDefaultsStore(std::string path) : _path(std::move(path)) { load(); }

// Values set and not yet written are written now, as the platform's store
// does at exit.
UserDefaultsStore::~UserDefaultsStore() {
    if (_dirty) {
        synchronize();
    }
}

// Tries XDG_CONFIG_HOME, then HOME, then the password database, and takes absolute folders only.
// The result is empty when none of them gives one.
std::string UserDefaultsStore::defaultPath() {
    std::string config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home != nullptr && home[0] == '/' ? home : "";
        if (homeDir.empty()) {
            struct passwd pw;
            struct passwd* found = nullptr;
            // The strings in pw point into this buffer, so the folder is copied to homeDir before
            // the buffer goes out of scope.
            std::vector<char> buffer(16384);
            if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
                found->pw_dir != nullptr && found->pw_dir[0] == '/') {
                homeDir = found->pw_dir;
            }
        }
        if (homeDir.empty()) {
            return std::string();
        }
        config = homeDir + "/.config";
    }
    // Drops trailing slashes, so "/cfg/" and "/cfg" lead to the same path.
    while (config.size() > 1 && config.back() == '/') {
        config.pop_back();
    }
    return config + "/" + kFolderName + "/" + kFileName;
}

// Has three outcomes besides success. With no file, the store starts empty and may write later. A
// file that cannot be opened, read or moved aside goes to keepFile, which blocks writing. A file
// with wrong content is renamed, so its name is free for a new one.
void UserDefaultsStore::load() {
    if (_path.empty()) {
        return;
    }
    // A FIFO under the file's name cannot hang start-up, and a link is not
    // followed (synchronize would replace it by a file anyway).
    bool absent = false;
    std::string problem;
    off_t size = 0;
    const int fd = OSAOpenRegularFile(_path, &absent, &problem, &size);
    if (fd < 0) {
        // No file there (or a file where a folder of the path belongs):
        // nothing to keep.
        if (!absent) {
            keepFile(problem);
        }
        return;
    }
    std::string text;
    std::string why;
    // Tested before memory is taken for the content. An oversized file then goes the same way as a
    // corrupt one.
    if (size > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        text.resize(static_cast<size_t>(size));
        size_t got = 0;
        // The file may have shrunk since its size was taken; read then returns 0 early, and the
        // resize after the loop cuts off the part that was not filled.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                // close may change errno, so the reason is saved first.
                const int readErrno = errno;
                ::close(fd);
                keepFile(std::string("cannot be read: ") + std::strerror(readErrno));
                return;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);

    // parse may fail halfway with some entries already added, so _entries is replaced only after
    // it succeeds.
    std::map<std::string, Entry> entries;
    if (why.empty() && parse(text, &entries, &why)) {
        _entries = std::move(entries);
        return;
    }
    // A file that was read and is not a property list of ours: kept aside
    // for the user (rename keeps its mode and owner), and a new one begins.
    const std::string aside = _path + ".corrupt";
    // rename replaces an earlier file of that name, so only the latest corrupt file is kept.
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        keepFile("is corrupt (" + why + ") and cannot be moved aside: " + std::strerror(errno));
        return;
    }
    QVLogLine(WARNING, "UserDefault: %s is corrupt (%s); moved to %s, starting empty", _path.c_str(), why.c_str(),
              aside.c_str());
}

// From here on synchronize refuses to write, and values set later last only as long as the store.
void UserDefaultsStore::keepFile(const std::string& problem) {
    _keepFile = true;
    QVLogLine(WARNING, "UserDefault: %s %s; running on defaults, leaving the file as it is", _path.c_str(),
              problem.c_str());
}

// Reads the children of the top dict in pairs, a key and then its value. On false, *why names the
// problem and *entries may be partly filled.
bool UserDefaultsStore::parse(const std::string& text, std::map<std::string, Entry>* entries, std::string* why) {
    // White space is preserved because it can be part of a stored string.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        *why = std::string("XML error: ") + doc.ErrorStr();
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "plist") != 0) {
        *why = "no plist element";
        return false;
    }
    const tinyxml2::XMLElement* dict = root->FirstChildElement();
    if (dict == nullptr || std::strcmp(dict->Name(), "dict") != 0) {
        *why = "no top-level dict";
        return false;
    }
    entries->clear();
    for (const tinyxml2::XMLElement* k = dict->FirstChildElement(); k != nullptr;) {
        // Each round steps from a value to the next key, so any other element here means the pairs
        // are out of step.
        if (std::strcmp(k->Name(), "key") != 0) {
            *why = std::string("<") + k->Name() + "> where a key belongs";
            return false;
        }
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (v == nullptr) {
            *why = "a key without a value";
            return false;
        }
        std::string key = k->GetText() != nullptr ? k->GetText() : "";
        // serialize marks a key this way when it is not plain XML text. Attribute with a second
        // argument returns non-null only if the value matches it.
        if (k->Attribute("encoding", kBase64) != nullptr && !fromBase64(k->GetText(), &key)) {
            *why = "bad base64 key";
            return false;
        }
        const char* name = v->Name();
        // GetText is null for an element without text, such as an empty string; the C functions
        // below need a real pointer.
        const char* body = v->GetText() != nullptr ? v->GetText() : "";
        Entry e;
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            e.kind = Kind::Bool;
            e.boolean = name[0] == 't';
        } else if (std::strcmp(name, "integer") == 0) {
            char* end = nullptr;
            errno = 0;
            e.kind = Kind::Integer;
            e.integer = std::strtoll(body, &end, 10);
            // The whole body has to be a number that fits: "12x", a body without digits or a value
            // beyond 64 bits makes the entire file count as corrupt. Getters are more lenient with
            // numbers held in strings.
            if (end == body || *end != '\0' || errno == ERANGE) {
                *why = "bad integer \"" + std::string(body) + "\" for key \"" + key + "\"";
                return false;
            }
        } else if (std::strcmp(name, "real") == 0) {
            char* end = nullptr;
            e.kind = Kind::Real;
            e.real = std::strtod(body, &end);
            if (end == body || *end != '\0') {
                *why = "bad real \"" + std::string(body) + "\" for key \"" + key + "\"";
                return false;
            }
        } else if (std::strcmp(name, "string") == 0) {
            e.kind = Kind::String;
            e.text = body;
            if (v->Attribute("encoding", kBase64) != nullptr && !fromBase64(body, &e.text)) {
                *why = "bad base64 string for key \"" + key + "\"";
                return false;
            }
        } else if (std::strcmp(name, "data") == 0) {
            e.kind = Kind::Bytes;
            if (!fromBase64(body, &e.text)) {
                *why = "bad data for key \"" + key + "\"";
                return false;
            }
        } else {
            // Arrays, dictionaries and dates are never stored by this engine.
            QVLogLine(WARNING, "UserDefault: value <%s> of key \"%s\" ignored", name, key.c_str());
            // Steps over the value as well as its key, so the next round starts at a key again.
            k = v->NextSiblingElement();
            continue;
        }
        (*entries)[key] = std::move(e);
        // For a key that occurs twice the later value stays.
        k = v->NextSiblingElement();
    }
    return true;
}

// Writes the form that parse reads. std::map iterates in key order, so equal entries give equal
// text.
std::string UserDefaultsStore::serialize(const std::map<std::string, Entry>& entries) {
    // Without a FILE the printer collects its output in memory.
    tinyxml2::XMLPrinter printer(nullptr, false);
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    printer.OpenElement("dict");
    // Used for keys and string values alike. The attribute has to be pushed before the text, while
    // the start tag is still open.
    auto pushText = [&printer](const char* element, const std::string& text) {
        printer.OpenElement(element);
        if (isPlainXmlText(text)) {
            printer.PushText(text.c_str());
        } else {
            printer.PushAttribute("encoding", kBase64);
            printer.PushText(toBase64(text).c_str());
        }
        printer.CloseElement();
    };
    for (const auto& [key, e] : entries) {
        pushText("key", key);
        switch (e.kind) {
        case Kind::Bool:
            // A property list writes a boolean as an empty element whose name is the value.
            printer.OpenElement(e.boolean ? "true" : "false");
            printer.CloseElement();
            break;
        case Kind::Integer:
            printer.OpenElement("integer");
            printer.PushText(std::to_string(e.integer).c_str());
            printer.CloseElement();
            break;
        case Kind::Real:
            printer.OpenElement("real");
            printer.PushText(realText(e.real, e.single).c_str());
            printer.CloseElement();
            break;
        case Kind::String: pushText("string", e.text); break;
        case Kind::Bytes:
            printer.OpenElement("data");
            printer.PushText(toBase64(e.text).c_str());
            printer.CloseElement();
            break;
        }
    }
    printer.CloseElement();
    printer.CloseElement();
    // CStrSize counts the closing NUL, which must not end up in the file.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// Returns true when there is nothing to write. _dirty is cleared only at the very end, so after a
// failure the next call tries again with the whole map.
bool UserDefaultsStore::synchronize() {
    if (!_dirty) {
        return true;
    }
    if (_keepFile) {
        return false; // said once, by load
    }
    if (_path.empty()) {
        QVLogLine(WARNING, "UserDefault: no home folder, values are kept in memory only");
        return false;
    }
    const std::string folder = folderOf(_path);
    if (!makePrivateFolder(folder)) {
        return false;
    }
    // The temporary file lies in the target's folder because rename does not work across file
    // systems. Within one it swaps the files in a single step, so a reader sees the old content or
    // the new, not a half-written file.
    std::string temp = _path + ".XXXXXX";
    // mkstemp makes the file 0600 and never follows a planted link.
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        QVLogLine(WARNING, "UserDefault: cannot write in %s: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    const std::string text = serialize(_entries);
    // Stops at the first step that fails. fsync has to come before the rename, or a power loss
    // could leave the final name on a file whose data had not reached the disk.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    // close stands first so that it runs even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), _path.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        QVLogLine(WARNING, "UserDefault: cannot write %s: %s", _path.c_str(),
                  std::strerror(savedErrno ? savedErrno : errno));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable only once the folder is.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, since the complete new file is already
    // in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    _dirty = false;
    return true;
}

// The pointer leads into the map and stays valid until that entry is removed.
const UserDefaultsStore::Entry* UserDefaultsStore::find(const std::string& key) const {
    const auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

bool UserDefaultsStore::contains(const std::string& key) const { return find(key) != nullptr; }

// Numbers are true unless they equal zero. Bytes have no conversion here or in the number and
// string getters, which treat them like a missing key; contains still reports them.
bool UserDefaultsStore::getBool(const std::string& key, bool* value) const {
    const Entry* e = find(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->kind) {
    case Kind::Bool: *value = e->boolean; return true;
    case Kind::Integer: *value = e->integer != 0; return true;
    case Kind::Real: *value = e->real != 0; return true;
    case Kind::String: *value = textAsBool(e->text); return true;
    case Kind::Bytes: return false;
    }
    return false;
}

// Values out of range are clamped, not refused: 3000000000 in the file gives 2147483647.
bool UserDefaultsStore::getInteger(const std::string& key, int* value) const {
    const Entry* e = find(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->kind) {
    case Kind::Bool: *value = e->boolean ? 1 : 0; return true;
    case Kind::Integer: *value = clampToInt(e->integer); return true;
    case Kind::Real: *value = realToInt(e->real); return true;
    case Kind::String: *value = clampToInt(leadingInteger(e->text)); return true;
    case Kind::Bytes: return false;
    }
    return false;
}

bool UserDefaultsStore::getDouble(const std::string& key, double* value) const {
    const Entry* e = find(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->kind) {
    case Kind::Bool: *value = e->boolean ? 1.0 : 0.0; return true;
    // A double holds integers exactly up to 2^53; larger ones may be rounded.
    case Kind::Integer: *value = static_cast<double>(e->integer); return true;
    case Kind::Real: *value = e->real; return true;
    case Kind::String: *value = leadingReal(e->text); return true;
    case Kind::Bytes: return false;
    }
    return false;
}

// Uses the conversions of getDouble and narrows the result. d is set whenever getDouble returns
// true.
bool UserDefaultsStore::getFloat(const std::string& key, float* value) const {
    double d;
    if (!getDouble(key, &d)) {
        return false;
    }
    *value = static_cast<float>(d);
    return true;
}

// Numbers come out as the same text that serialize writes. A boolean gives "1" or "0", which
// textAsBool would turn back into the same value.
bool UserDefaultsStore::getString(const std::string& key, std::string* value) const {
    const Entry* e = find(key);
    if (e == nullptr) {
        return false;
    }
    switch (e->kind) {
    case Kind::Bool: *value = e->boolean ? "1" : "0"; return true;
    case Kind::Integer: *value = std::to_string(e->integer); return true;
    case Kind::Real: *value = realText(e->real, e->single); return true;
    case Kind::String: *value = e->text; return true;
    case Kind::Bytes: return false;
    }
    return false;
}

// Strings are not converted; only an entry of kind Bytes is returned.
bool UserDefaultsStore::getBytes(const std::string& key, std::string* value) const {
    const Entry* e = find(key);
    if (e == nullptr || e->kind != Kind::Bytes) {
        return false;
    }
    *value = e->text;
    return true;
}

// The setters all end here. The old entry is replaced whole, kind included, and the store is
// marked dirty even if the value is the same. The file is not touched until synchronize runs.
void UserDefaultsStore::set(const std::string& key, Entry entry) {
    _entries[key] = std::move(entry);
    _dirty = true;
}

void UserDefaultsStore::setBool(const std::string& key, bool value) {
    Entry e;
    e.kind = Kind::Bool;
    e.boolean = value;
    set(key, std::move(e));
}

void UserDefaultsStore::setInteger(const std::string& key, int value) {
    Entry e;
    e.kind = Kind::Integer;
    e.integer = value;
    set(key, std::move(e));
}

void UserDefaultsStore::setFloat(const std::string& key, float value) {
    Entry e;
    e.kind = Kind::Real;
    e.real = value;
    // Tells realText to compare as a float, so 0.1 is written as "0.1" and not with 17 digits.
    e.single = true;
    set(key, std::move(e));
}

void UserDefaultsStore::setDouble(const std::string& key, double value) {
    Entry e;
    e.kind = Kind::Real;
    e.real = value;
    set(key, std::move(e));
}

void UserDefaultsStore::setString(const std::string& key, const std::string& value) {
    Entry e;
    e.kind = Kind::String;
    e.text = value;
    set(key, std::move(e));
}

void UserDefaultsStore::setBytes(const std::string& key, const unsigned char* bytes, size_t length) {
    Entry e;
    e.kind = Kind::Bytes;
    // A null pointer or zero length still stores an entry, with no bytes in it, so the key exists
    // afterwards.
    if (bytes != nullptr && length > 0) {
        e.text.assign(reinterpret_cast<const char*>(bytes), length);
    }
    set(key, std::move(e));
}

void UserDefaultsStore::remove(const std::string& key) {
    // Removing a key that is not there does not mark the store dirty, so it causes no write.
    if (_entries.erase(key) > 0) {
        _dirty = true;
    }
}

} // namespace kite2d
