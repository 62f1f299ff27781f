// Feeds image and texture-container parsing. The first byte picks a road:
//   0  the bytes as a file (PNG and JPEG through the outside-image limits,
//      since their sizes are not bounded by the input; gzip and KTZ skipped,
//      they have their own fuzzer);
//   1  the bytes as an outside image (the avatar road);
//   2-6 a DDS, KTX, PVR 2, PVR 3 or PKM header built from the next bytes,
//      with the rest as payload, so the level walks run deep;
//   7  a PNG built chunk by chunk with valid CRCs (size, depth, colour type,
//      interlace, PLTE and tRNS from the input; the rest deflated as IDAT).
// The second byte chooses what the GPU takes. After a successful load every
// byte of the data and of every level is read, so the address sanitizer
// sees a length that lies.

#include "kite/base/ZipUtils.h"
#include "kite/platform/Image.h"
#include "kite/platform/TextureSupport.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns fuzz input into an image file in memory, loads it through one of the Image entry points
// and then reads back all that the loaded Image reports. One cursor over the input feeds the
// header builders, which take their few fields first and append what is left as payload. Header
// fields are drawn apart from the payload's real size, so files that promise more data than they
// carry are common. A refused load ends the run quietly; an accepted one must pass the read-back
// and then be empty after Reset.
class Input {
public:
    Input(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    // Past the end this gives 0 and the cursor stays put, so the builders need no length checks: a
    // short input just yields zero fields.
    uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    uint32_t u16() { return uint32_t(byte()) | (uint32_t(byte()) << 8); }
    uint32_t u32() { return u16() | (u16() << 16); }
    // Copies the remaining bytes without moving the cursor, so a later byte() or u16() reads the
    // same bytes again. pvr2 depends on this.
    Bytes rest() { return Bytes(_data + (_at < _size ? _at : _size), _data + _size); }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

// Overwrites four bytes in place, low byte first, so the buffer must already reach at + 4. The
// builders size their header before calling it.
void le32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

// Appends four bytes, high byte first, as PNG stores its numbers; unlike le32 it grows the buffer.
void be32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        b.push_back(uint8_t(v >> (8 * i)));
    }
}

// Small sides keep the decoded sizes modest; 0 stays possible.
uint32_t side(Input& in) { return in.u16() % 513; }

Bytes dds(Input& in) {
    static const char* kFourCC[] = {"DXT1", "DXT3", "DXT5", "DXT2"};
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    le32(b, 12, side(in));
    le32(b, 16, side(in));
    // The level count runs from 0 to 19 whatever the sides are, so it can ask for more levels than
    // the picture or the payload has.
    le32(b, 28, in.byte() % 20);
    std::memcpy(b.data() + 84, kFourCC[in.byte() % 4], 4);
    const Bytes payload = in.rest();
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes ktx(Input& in) {
    static const uint32_t kFormats[] = {0x8C92, 0x8C93, 0x87EE, 0x83F1};
    Bytes b(64, 0);
    const uint8_t id[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(b.data(), id, 12);
    le32(b, 28, kFormats[in.byte() % 4]);
    le32(b, 36, side(in));
    le32(b, 40, side(in));
    le32(b, 56, in.byte() % 20);
    // The key/value length is 0 to 63, but no such block is written. A reader that skips it skips
    // into the payload, or past its end when the payload is shorter.
    le32(b, 60, in.byte() % 64);
    const Bytes payload = in.rest();
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes pvr2(Input& in) {
    Bytes b(52, 0);
    le32(b, 4, side(in));
    le32(b, 8, side(in));
    le32(b, 16, 0x10 + in.byte() % 13);
    const Bytes payload = in.rest();
    // rest() left the cursor in place, so the first two payload bytes also serve as the length.
    const uint32_t length = in.u16();
    // The claimed length can pass the real one by up to 7 bytes: with a 100-byte payload it is 0
    // to 107. The added 8 also keeps the divisor above zero when the payload is empty.
    le32(b, 20, length % (uint32_t(payload.size()) + 8));
    std::memcpy(b.data() + 44, "PVR!", 4);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes pvr3(Input& in) {
    static const uint64_t kFormats[] = {0,
                                        1,
                                        2,
                                        3,
                                        6,
                                        7,
                                        0x0808080861726762ULL,
                                        0x0808080861626772ULL,
                                        0x0404040461626772ULL,
                                        0x0105050561626772ULL,
                                        0x0005060500626772ULL,
                                        0x0008080800626772ULL,
                                        0x0000000800000061ULL,
                                        0x000000080000006CULL,
                                        0x000008080000616CULL,
                                        0x0808080861626773ULL};
    Bytes b(52, 0);
    le32(b, 0, 0x03525650);
    le32(b, 4, in.byte());
    const uint64_t format = kFormats[in.byte() % 16];
    // The 64-bit format goes in as two words, low half first: 0x0808080861726762 puts 0x61726762
    // at offset 8 and 0x08080808 at offset 12.
    le32(b, 8, uint32_t(format));
    le32(b, 12, uint32_t(format >> 32));
    le32(b, 24, side(in));
    le32(b, 28, side(in));
    le32(b, 44, in.byte() % 20);
    le32(b, 48, in.byte() % 40);
    const Bytes payload = in.rest();
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes pkm(Input& in) {
    const uint32_t w = side(in), h = side(in);
    const uint32_t slackW = in.byte() % 5, slackH = in.byte() % 5;
    Bytes b = {'P', 'K', 'M', ' ', '1', '0', 0, uint8_t(in.byte() % 2)};
    // The padded sides are the real ones rounded up to a multiple of 4, plus 0 to 3. Slack 0 and 1
    // both add nothing, so an exact fit comes up more often. For w = 5 and slackW = 3 the result
    // is 8 + 3 - 1 = 10, which is no multiple of 4.
    const uint32_t fields[4] = {((w + 3) & ~3u) + slackW - (slackW ? 1 : 0),
                                ((h + 3) & ~3u) + slackH - (slackH ? 1 : 0), w, h};
    // PKM stores its sides as 16-bit numbers, high byte first. The largest possible value is 512 +
    // 3 = 515, so the casts lose nothing.
    for (uint32_t f : fields) {
        b.push_back(uint8_t(f >> 8));
        b.push_back(uint8_t(f));
    }
    const Bytes payload = in.rest();
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Appends one PNG chunk: length, kind, body, CRC. The length counts the body alone while the CRC
// covers kind and body, hence the joined copy. kind must have at least four characters. A right
// CRC matters because a decoder may drop a chunk with a bad one before looking at its content.
void chunk(Bytes& png, const char* kind, const Bytes& body) {
    be32(png, uint32_t(body.size()));
    Bytes typed(kind, kind + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    be32(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes png(Input& in) {
    static const uint8_t kTypes[] = {0, 2, 3, 4, 6};
    static const uint8_t kDepths[] = {1, 2, 4, 8, 16};
    Bytes ihdr;
    be32(ihdr, 1 + in.byte() % 64);
    be32(ihdr, 1 + in.byte() % 64);
    // Depth and colour type are drawn independently, so pairs that PNG forbids, such as 1 bit with
    // type 2, also reach the decoder.
    ihdr.push_back(kDepths[in.byte() % 5]);
    ihdr.push_back(kTypes[in.byte() % 5]);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(in.byte() % 2); // Adam7 or none
    const uint8_t extras = in.byte();
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", ihdr);
    if (extras & 1) {
        // Takes 1 to 256 colours of three bytes, so the chunk length is always a multiple of 3. It
        // is written before tRNS and IDAT, the order PNG requires.
        Bytes palette(3 * (1 + in.byte() % 256));
        for (auto& v : palette) {
            v = in.byte();
        }
        chunk(png, "PLTE", palette);
    }
    if (extras & 2) {
        Bytes trns(in.byte() % 8);
        for (auto& v : trns) {
            v = in.byte();
        }
        chunk(png, "tRNS", trns);
    }
    // The pixel bytes are not fitted to the size in IHDR, so the inflated rows may end early or
    // run over.
    const Bytes raw = in.rest();
    // compressBound gives room for the worst case; compress then sets packedLen to the bytes
    // really used, and the buffer is cut to that before it becomes a chunk.
    uLongf packedLen = compressBound(uLong(raw.size()));
    Bytes packed(packedLen);
    if (compress(packed.data(), &packedLen, raw.data(), uLong(raw.size())) != Z_OK) {
        return png;
    }
    packed.resize(packedLen);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

// Reads every byte the Image claims to hold.
void touchEverything(const kite2d::Image& image) {
    // Being volatile, the sink keeps the compiler from dropping reads whose result nobody uses.
    volatile uint8_t sink = 0;
    if (!image.getData() || image.getDataLen() <= 0 || image.getWidth() <= 0 || image.getHeight() <= 0) {
        std::abort();
    }
    for (ssize_t i = 0; i < image.getDataLen(); ++i) {
        sink = sink ^ image.getData()[i];
    }
    // The count is checked before it is used to index the level array.
    if (image.getNumberOfMipmaps() < 0 || image.getNumberOfMipmaps() > kite2d::Image::MIPMAP_MAX) {
        std::abort();
    }
    for (int level = 0; level < image.getNumberOfMipmaps(); ++level) {
        const auto& m = image.getMipmaps()[level];
        if (!m.address || m.len <= 0) {
            std::abort();
        }
        for (int i = 0; i < m.len; ++i) {
            sink = sink ^ m.address[i];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t road = data[0] % 8, gpu = data[1];
    kite2d::TextureSupport support;
    // Each of the low six bits switches one format family, so gpu = 5 means pvrtc and s3tc only;
    // the top two bits have no effect.
    support.pvrtc = gpu & 1;
    support.etc = gpu & 2;
    support.s3tc = gpu & 4;
    support.atitc = gpu & 8;
    support.npot = gpu & 16;
    support.bgra8888 = gpu & 32;
    // The object has a name so that it lives until the function returns; an unnamed temporary
    // would be gone before the image is loaded.
    kite2d::ScopedTextureSupport scoped(support);

    Input in(data + 2, size - 2);
    Bytes file;
    switch (road) {
    case 0:
    case 1: file = in.rest(); break;
    case 2: file = dds(in); break;
    case 3: file = ktx(in); break;
    case 4: file = pvr2(in); break;
    case 5: file = pvr3(in); break;
    case 6: file = pkm(in); break;
    default: file = png(in); break;
    }
    const auto length = ssize_t(file.size());
    kite2d::Image image;
    bool ok;
    if (road == 1) {
        ok = image.initWithExternalImageData(file.data(), length);
    } else if (road == 0) {
        const auto format = kite2d::Image::detectFormat(file.data(), length);
        if (kite2d::ZipUtils::isKTZBuffer(file.data(), length) || kite2d::ZipUtils::isGZipBuffer(file.data(), length)) {
            return 0;
        }
        // Formats other than PNG and JPEG, unknown ones included, take the ordinary loader.
        ok = format == kite2d::Image::Format::PNG || format == kite2d::Image::Format::JPG
                 ? image.initWithExternalImageData(file.data(), length)
                 : image.initWithImageData(file.data(), length);
    } else {
        ok = image.initWithImageData(file.data(), length);
    }
    if (ok) {
        touchEverything(image);
        image.Reset();
        // The same Image decodes again after Reset.
        if (image.getData() || image.getNumberOfMipmaps() != 0) {
            std::abort();
        }
    }
    return 0;
}
