// Older UTF helpers of namespace kite2d, kept for the code that still calls
// them; each forwards to StringUtils. UTF-16 here is unsigned short units in
// host byte order. Reentrant.
#pragma once

#include <vector>

namespace kite2d {

// Units before the first 0; -1 for a null pointer.
int kt_wcslen(const unsigned short* text);

// getCharacterCountInUTF8String of the text; -1 for a null pointer. The
// length argument is not used.
long kt_utf8_strlen(const char* text, int length);

// A new 0-terminated UTF-16 array (the caller frees it with delete[]) from
// length bytes of UTF-8, or up to the first NUL when length is -1; the unit
// count without the 0 goes to *outLength when it is not null. Null for a null
// text, a negative length other than -1, ill-formed input or no memory.
unsigned short* kt_utf8_to_utf16(const char* text, int length = -1, int* outLength = nullptr);

// A new NUL-terminated UTF-8 array (delete[] by the caller) from length units,
// or up to the first 0 unit when length is negative. The two counters are
// neither read nor written. Null for a null text, ill-formed input or no memory.
char* kt_utf16_to_utf8(const unsigned short* text, int length = -1, long* itemsRead = nullptr,
                       long* itemsWritten = nullptr);

// trimUTF16Vector on the vector; nothing for a null pointer.
void kt_utf8_trim_ws(std::vector<unsigned short>* units);

// getIndexOfLastNotChar16: 0xFFFFFFFF when every unit equals c.
unsigned int kt_utf8_find_last_not_char(const std::vector<unsigned short>& units, unsigned short c);

// Units before the first 0; empty for a null pointer.
std::vector<unsigned short> kt_utf16_vec_from_utf16_str(const unsigned short* text);

bool isspace_unicode(unsigned short ch);
bool iscjk_unicode(unsigned short ch);

} // namespace kite2d
