/*
 * Turns a bitmap-font description, in text or binary form, into tables of glyph records by
 * character id, kerning amounts by character pair and image paths by page id. Loading runs from
 * create through initWithFNTfile and parseConfigFile to parseConfigData, which picks the form from
 * the first bytes and hands each line or block on. Both forms fill the same members and share
 * addPage, so later lookups do not depend on which one was loaded. A whole-file parse returns a
 * new set of character ids that the caller owns, or null when the data is refused.
 */
#include "kite/2d/BMFontConfiguration.h"

#include "kite/base/Log.h"
#include "kite/base/StringUtils.h"
#include "kite/platform/FileUtils.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace kite2d {

namespace {

// Low byte first, whatever the machine's own byte order: 0x41 0x01 gives 65 + 256 = 321.
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Same two bytes read as signed: 0xFE 0xFF is 65534 unsigned and becomes -2, as offsets and
// kerning need.
int16_t readS16(const unsigned char* p) { return static_cast<int16_t>(readU16(p)); }
uint32_t readU32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would run
    // into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The text after `key` in `line` from `from` on, or null when the key is
// not there; *next gets the position after the key.
const char* after(const std::string& line, const char* key, size_t from = 0, size_t* next = nullptr) {
    // A plain substring search, so callers pass the "=" too. The result points into `line` and is
    // good only while that string is alive and unchanged.
    const size_t at = line.find(key, from);
    if (at == std::string::npos)
        return nullptr;
    const size_t end = at + std::strlen(key);
    if (next)
        *next = end;
    return line.c_str() + end;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto* config = new (std::nothrow) BMFontConfiguration();
    // Only a fully loaded object reaches autorelease(); after a failed load it is deleted here,
    // and deleting null after a failed allocation does nothing.
    if (config && config->initWithFNTfile(fntFile)) {
        config->autorelease();
        return config;
    }
    delete config;
    return nullptr;
}

BMFontConfiguration::~BMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    _atlasName.clear();
}

bool BMFontConfiguration::initWithFNTfile(const std::string& fntFile) {
    std::set<unsigned int>* set = parseConfigFile(fntFile);
    if (!set)
        return false;
    // The member takes over the set that the parser released.
    _characterSet.reset(set);
    return true;
}

std::string BMFontConfiguration::description() const {
    return StringUtils::format("<BMFontConfiguration = %08zX | Glphys:%d Kernings:%d | Image = %s>",
                               reinterpret_cast<size_t>(this), static_cast<int>(_fontDefDictionary.size()),
                               static_cast<int>(_kerningDictionary.size()), _atlasName.c_str());
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string data = files ? files->getStringFromFile(fntFile) : std::string();
    if (data.empty()) {
        log("BMFontConfiguration: %s is empty or cannot be read", fntFile.c_str());
        return nullptr;
    }
    return parseConfigData(data, fntFile);
}

std::set<unsigned int>* BMFontConfiguration::parseConfigData(const std::string& data, const std::string& fntFile) {
    // Binary data must be told apart first, by its three-letter signature, since everything else
    // is read as text lines.
    if (data.size() >= 3 && data.compare(0, 3, "BMF") == 0)
        return parseBinaryConfigFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(), fntFile);
    if (data.empty() || data[0] == 0) {
        log("BMFontConfiguration: %s is not a bitmap-font description", fntFile.c_str());
        return nullptr;
    }

    auto set = std::make_unique<std::set<unsigned int>>();
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size(); // the last line needs no line feed
        std::string line = data.substr(start, end - start);
        // Steps over the line feed. After the last line this lies beyond the data's size, which
        // ends the loop.
        start = end + 1;
        // Files with CR LF line ends leave a carriage return here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        // Lines are recognised by their opening words, and those that match nothing are skipped.
        // "chars c" has to be tested before "char", because a "chars count=" line also starts with
        // "char" and would be taken for a glyph.
        if (line.compare(0, 9, "info face") == 0) {
            parseInfoArguments(line);
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            parseCommonArguments(line);
        } else if (line.compare(0, 7, "page id") == 0) {
            parseImageFileName(line, fntFile);
        } else if (line.compare(0, 7, "chars c") == 0) {
            // The count is not needed.
        } else if (line.compare(0, 4, "char") == 0) {
            parseCharacterDefinition(line);
        } else if (line.compare(0, 13, "kerning first") == 0) {
            parseKerningEntry(line);
        }
    }
    // The ids come from the finished dictionary, so a character defined twice counts once.
    for (const auto& entry : _fontDefDictionary)
        set->insert(entry.second.charID);
    return set.release();
}

void BMFontConfiguration::parseInfoArguments(const std::string& line) {
    // A missing key or an unreadable number leaves the member at its earlier value.
    if (const char* p = after(line, "size="))
        std::sscanf(p, "%d", &_fontSize);
    if (const char* p = after(line, "padding="))
        std::sscanf(p, "%d,%d,%d,%d", &_padding.top, &_padding.right, &_padding.bottom, &_padding.left);
}

void BMFontConfiguration::parseCommonArguments(const std::string& line) {
    if (const char* p = after(line, "lineHeight="))
        std::sscanf(p, "%d", &_commonHeight);
}

void BMFontConfiguration::addPage(int id, const std::string& name, const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    // The image name is resolved relative to the description file; without a FileUtils it is kept
    // as written.
    const std::string path = files ? files->fullPathFromRelativeFile(name, fntFile) : name;
    _pages[id] = path;
    // Once a name is set, only page 0 makes it be looked up again, so pages 1, 2 and so on leave
    // it alone.
    if (id == 0 || _atlasName.empty())
        _atlasName = _pages.begin()->second;
}

void BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    int id = 0;
    if (const char* p = after(line, "page id="))
        std::sscanf(p, "%d", &id);
    // The name is what stands between the first two quotes, so it may contain spaces. A line
    // without both quotes adds no page.
    const size_t open = line.find('"');
    if (open == std::string::npos)
        return;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return;
    addPage(id, line.substr(open + 1, close - open - 1), fntFile);
}

void BMFontConfiguration::parseCharacterDefinition(const std::string& line) {
    BMFontDef def;
    size_t pos = 0;
    const char* p = after(line, "id=", 0, &pos);
    // A glyph without a readable id is dropped, as it would have no key to be stored under.
    if (!p || std::sscanf(p, "%u", &def.charID) != 1)
        return;
    // Each key is looked for after the previous one.
    struct FloatKey {
        const char* key;
        float* value;
    } floats[] = {{"x=", &def.x}, {"y=", &def.y}, {"width=", &def.width}, {"height=", &def.height}};
    // `pos` moves on only when a key is found, so a missing key keeps its default in `def` and the
    // next search starts from the same place. The arrays must therefore list the keys in the order
    // of the line.
    for (const FloatKey& k : floats)
        if ((p = after(line, k.key, pos, &pos)))
            std::sscanf(p, "%f", k.value);
    struct ShortKey {
        const char* key;
        short* value;
    } shorts[] = {{"xoffset=", &def.xOffset}, {"yoffset=", &def.yOffset}, {"xadvance=", &def.xAdvance}};
    for (const ShortKey& k : shorts)
        if ((p = after(line, k.key, pos, &pos)))
            std::sscanf(p, "%hd", k.value);
    if ((p = after(line, "page=", pos, &pos)))
        std::sscanf(p, "%d", &def.page);
    // A later definition of the same id replaces the earlier one.
    _fontDefDictionary[static_cast<int>(def.charID)] = def;
}

void BMFontConfiguration::parseKerningEntry(const std::string& line) {
    int first = 0, second = 0, amount = 0;
    size_t pos = 0;
    const char* p = after(line, "first=", 0, &pos);
    if (p)
        std::sscanf(p, "%d", &first);
    if ((p = after(line, "second=", pos, &pos)))
        std::sscanf(p, "%d", &second);
    if ((p = after(line, "amount=", pos, &pos)))
        std::sscanf(p, "%d", &amount);
    // The first id fills the high 32 bits and the second the low 32, so 65 and 86 give
    // 0x0000004100000056. The casts to uint32_t keep a negative id from spreading its sign bits
    // over the other half. The binary parser builds the same key.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) | static_cast<uint32_t>(second);
    _kerningDictionary[key] = amount;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& fntFile) {
    if (size < 4) {
        log("BMFontConfiguration: %s has a cut-short header", fntFile.c_str());
        return nullptr;
    }
    auto set = std::make_unique<std::set<unsigned int>>();
    // The signature and the byte after it are skipped; blocks follow, each with a type byte and a
    // four-byte size.
    size_t remaining = size - 4;
    const unsigned char* p = data + 4;
    while (remaining > 0) {
        // A file cut short here or inside a block is logged, and what was read before it is kept
        // and returned.
        if (remaining < 5) {
            log("BMFontConfiguration: %s ends inside a block header", fntFile.c_str());
            break;
        }
        const unsigned char type = p[0];
        const uint32_t blockSize = readU32(p + 1);
        p += 5;
        remaining -= 5;
        // Checked before the block is touched, so the reads below stay inside the data and
        // `remaining` cannot wrap below zero.
        if (blockSize > remaining) {
            log("BMFontConfiguration: block %u of %s claims %u bytes, %zu remain", static_cast<unsigned>(type),
                fntFile.c_str(), blockSize, remaining);
            break;
        }
        const unsigned char* block = p;
        switch (type) {
        case 1: // info
            // Padding ends at byte 10, so a shorter block is ignored whole, font size included.
            if (blockSize >= 11) {
                _fontSize = readS16(block);
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2: // common
            if (blockSize >= 2)
                _commonHeight = readU16(block);
            break;
        case 3: { // pages: zero-terminated names, one per page id
            size_t at = 0;
            int id = 0;
            while (at < blockSize) {
                // The search stops at the block's end, so a last name without its zero takes the
                // remaining bytes.
                const void* nul = std::memchr(block + at, 0, blockSize - at);
                const size_t length =
                    nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - (block + at)) : blockSize - at;
                if (length > 0)
                    addPage(id, std::string(reinterpret_cast<const char*>(block + at), length), fntFile);
                // The extra 1 skips the zero. For "a.png" and "b.png" `at` goes 0, 6, 12, giving
                // ids 0 and 1; an empty name adds no page but still uses up an id.
                at += length + 1;
                ++id;
            }
            break;
        }
        case 4: // chars
            // Records are 20 bytes and only whole ones are read: a block of 50 bytes gives two,
            // and the last 10 are ignored.
            for (uint32_t at = 0; at + 20 <= blockSize; at += 20) {
                const unsigned char* r = block + at;
                BMFontDef def;
                def.charID = readU32(r);
                def.x = readU16(r + 4);
                def.y = readU16(r + 6);
                def.width = readU16(r + 8);
                def.height = readU16(r + 10);
                def.xOffset = readS16(r + 12);
                def.yOffset = readS16(r + 14);
                def.xAdvance = readS16(r + 16);
                def.page = r[18];
                _fontDefDictionary[static_cast<int>(def.charID)] = def;
                set->insert(def.charID);
            }
            break;
        case 5: // kerning pairs
            // Ten bytes a pair: two four-byte ids, then a signed amount. A repeated pair keeps its
            // last amount.
            for (uint32_t at = 0; at + 10 <= blockSize; at += 10) {
                const unsigned char* r = block + at;
                const uint64_t key = (static_cast<uint64_t>(readU32(r)) << 32) | readU32(r + 4);
                _kerningDictionary[key] = readS16(r + 8);
            }
            break;
        default: break;
        }
        // Moves by the stated size, not by what was read, so unknown block types and leftover
        // bytes are passed over.
        p += blockSize;
        remaining -= blockSize;
    }
    return set.release();
}

} // namespace kite2d
