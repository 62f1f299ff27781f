#pragma once
// The avatar's picture path without GL: the page's base64 text to a decoded,
// circle-cut RGBA picture, as AvatarDisplay shows it.
//
// The text comes from the web page, so it is handled as outside data: at
// most kMaxAvatarBase64Length characters are decoded, and the bytes must be
// a PNG or JPEG (by signature, before anything is decoded) of at most
// kMaxAvatarBytes bytes and kMaxAvatarSide pixels a side (read from the
// file's header before pixel memory is taken).
//
// Pure apart from the engine's image decoders; any thread.

#include <cstddef>
#include <string>

namespace kite2d {
class Image;
}

constexpr size_t kMaxAvatarBytes = size_t(2) << 20;
constexpr size_t kMaxAvatarBase64Length = (kMaxAvatarBytes + 2) / 3 * 4 + 64; // line breaks and padding
constexpr int kMaxAvatarSide = 2048;

enum class AvatarPictureResult {
    kOk,
    kBlank, // empty text
    kNotDecodable, // not base64, no bytes, or text over the limit
    kUnrecognised, // not a PNG or JPEG within the limits, or undecodable
    kCannotCut, // a pixel format that cannot become RGBA8888
};

// Decodes `base64` into *picture (a new Image with one reference for the
// caller; null on failure), 32-bit pixels with everything outside the
// centred circle of the picture's height cleared to transparent black.
AvatarPictureResult DecodeAvatarPicture(const std::string& base64, kite2d::Image** picture);

// Clears the pixels of a width x height RGBA picture (rows of width x 4
// bytes, first row first) outside the circle whose diameter is the height,
// centred horizontally.
void CutAvatarCircle(unsigned char* pixels, int width, int height);
