// kite2d::StringUtils::StringUTF8: text held as a sequence of UTF-8 characters
// so that it can be edited by character index (the edit box's text). Not
// thread-safe; one owner at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kite2d {
namespace StringUtils {

class StringUTF8 {
public:
    // The one to four bytes of one UTF-8 character.
    struct UTF8Char {
        std::string bytes;
    };
    using CharUTF8Store = std::vector<UTF8Char>;

    StringUTF8() = default;
    explicit StringUTF8(const std::string& text);
    ~StringUTF8() = default;

    // Replaces the content by the characters of text. Text that is not
    // well-formed UTF-8 leaves the store empty; the text ends at its first NUL.
    void replace(const std::string& text);

    std::size_t length() const { return _str.size(); }

    // All characters' bytes in order.
    std::string getAsCharSequence() const;

    // False when pos >= length().
    bool deleteChar(std::size_t pos);

    // Inserts the characters of text before pos (pos == length() appends);
    // false when pos > length(). Text that is not well-formed adds nothing.
    bool insert(std::size_t pos, const std::string& text);
    bool insert(std::size_t pos, const StringUTF8& text);

private:
    CharUTF8Store _str;
};

} // namespace StringUtils
} // namespace kite2d
