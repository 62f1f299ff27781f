#pragma once
// OSAGuid: a 16-byte identifier (device id, client run id) with a fixed text
// form of 32 lower-case hex digits grouped 8-4-4-4-12, a tolerant parser and
// a factory for new random identifiers. A plain value type: any thread, no
// locks; nothing here throws or logs.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

class OSAGuid {
public:
    // All zero: "no identifier" (isValid() false).
    OSAGuid();
    explicit OSAGuid(const std::array<unsigned char, 16>& bytes);
    // Copies 16 bytes from `bytes`, which must point at 16 readable bytes.
    explicit OSAGuid(const unsigned char* bytes);
    // Parses the text form; dashes anywhere are skipped and hex digits may be
    // upper case. Anything else, or other than exactly 32 digits, gives the
    // zero GUID.
    explicit OSAGuid(const std::string& text);
    OSAGuid(const OSAGuid& other);
    OSAGuid& operator=(const OSAGuid& other);

    void swap(OSAGuid& other);
    void zeroify();

    // The 16 bytes, byte 0 first; valid as long as this object lives.
    const unsigned char* bytes() const;
    bool isValid() const;

    bool operator==(const OSAGuid& other) const;
    bool operator!=(const OSAGuid& other) const;

    // 36 characters, e.g. 00112233-4455-6677-8899-aabbccddeeff.
    std::string str() const;
    operator std::string() const;

private:
    std::array<unsigned char, 16> m_bytes;
};

// Byte-wise, byte 0 first, as unsigned values: lets GUIDs key ordered maps.
bool operator<(const OSAGuid& a, const OSAGuid& b);
// Writes the text form; the stream's format flags are left as they were.
std::ostream& operator<<(std::ostream& out, const OSAGuid& guid);

// A new random (version 4) GUID from the kernel's random source (getrandom,
// else /dev/urandom); the result is always valid.
OSAGuid newGuid();

// Value of one hex digit (either case); 0 for any other character.
unsigned char hexDigitToChar(char c);
bool isValidHexChar(char c);
// 16 * value(high) + value(low).
unsigned char hexPairToChar(char high, char low);
