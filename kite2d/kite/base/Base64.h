#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding) for engine callers that
// trade malloc'ed buffers: sprites from base64 text, legacy user-default
// blobs, console uploads, avatars. Pure functions, any thread.

namespace kite2d {

// Decodes `inLength` bytes of text. Bytes outside the alphabet (line breaks,
// spaces, anything else) are skipped; the first "=" ends the text; one to
// three trailing digits without "=" are dropped. On success *out is a malloc
// buffer of (inLength / 4) * 3 + 1 bytes that the caller frees, and the
// result is the number of bytes decoded (which may be 0). On failure (a
// lone digit before "=", or no memory) *out is null and the result is 0;
// a decoding error is reported on standard error and standard output.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Encodes `inLength` bytes without line breaks. *out is a malloc buffer of
// the text and a NUL that the caller frees; the result is the text's length,
// 4 * ((inLength + 2) / 3). When memory runs out *out is null (the length is
// still returned, so callers test the pointer).
int base64Encode(const unsigned char* in, unsigned int inLength, char** out);

} // namespace kite2d
