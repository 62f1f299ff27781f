/*
 * Checks ZipUtils by unpacking data made by independent tools: gzip, pigz and Python for gzip and
 * zlib streams, and a Python writer for KTZ containers. Wrapper functions call the engine, copy
 * its malloc'd result into a string, free it, and record separately whether a buffer was handed
 * out. Lengths are chosen around the points where output buffers fill up and grow. Failure is
 * reported differently by the two families: inflateMemory gives length 0 and a null buffer, while
 * the KTZ and file functions return -1. The KTZ key is static state shared by all tests, so a test
 * that sets it has to put it back to zero.
 */
#include "kite/base/ZipUtils.h"

#include "CompressedDataFixtures.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using kite2d::ZipUtils;
using kitetest::payloadBytes;
using kitetest::readFileBytes;

namespace {

// hasBuffer is kept apart from length because length 0 is ambiguous: an empty stream gives 0 with
// a buffer, a failure gives 0 without one.
struct Inflated {
    ssize_t length = 0;
    bool hasBuffer = false;
    std::string bytes;
};

// Takes the input by value because the engine wants a pointer to non-const bytes, so the caller's
// string stays out of reach. A hint of 0 selects the call without a hint.
Inflated inflate(std::string input, ssize_t hint = 0) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1); // must be overwritten
    Inflated r;
    auto* in = reinterpret_cast<unsigned char*>(input.data());
    r.length = hint > 0 ? ZipUtils::inflateMemoryWithHint(in, static_cast<ssize_t>(input.size()), &out, hint)
                        : ZipUtils::inflateMemory(in, static_cast<ssize_t>(input.size()), &out);
    r.hasBuffer = out != nullptr;
    if (out != nullptr) {
        r.bytes.assign(reinterpret_cast<char*>(out), static_cast<size_t>(r.length));
        std::free(out);
    }
    return r;
}

// Compresses `plain` with a shell command reading stdin and writing stdout.
std::string compressWith(const vltest::TempDir& dir, const std::string& command, const std::string& plain) {
    // Both file names are fixed, so each call overwrites the files of the one before. That is why
    // the packed bytes are returned and not a path.
    const std::string in = dir.WriteFile("plain.bin", plain);
    const std::string out = dir.File("packed.bin");
    EXPECT_TRUE(vltest::RunCommand(command + " < '" + in + "' > '" + out + "'", nullptr)) << command;
    return readFileBytes(out);
}

} // namespace

// gzip and zlib streams go through the same call, with nothing telling it which one it gets, so
// the format has to be recognised from the data.
TEST(ZipUtilsInflate, UnpacksWhatRealToolsMake) {
    vltest::TempDir dir("vl-inflate");
    struct Tool {
        const char* name;
        std::string command;
    } tools[] = {
        {"gzip", "gzip -c -9"},
        {"gzip -1", "gzip -c -1"},
        {"pigz", "pigz -c -p 2"},
        {"pigz zlib", "pigz -c -z -p 2"},
        {"python zlib",
         std::string(vltest::kSystemPython) +
             " -c 'import sys,zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 6))'"},
        {"python gzip", std::string(vltest::kSystemPython) +
                            " -c 'import sys,gzip; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))'"},
    };
    // Around the 256 KiB first buffer (exactly full, one byte over) and a few doublings.
    for (size_t length : {size_t(0), size_t(1), size_t(1000), size_t(262144), size_t(262145), size_t(3u << 20)}) {
        // Seeding with the length gives each size its own contents, so stale files from the
        // previous round could not pass. The largest size, 3 MiB, needs four doublings from 256
        // KiB: 512 KiB, 1, 2 and 4 MiB.
        const std::string plain = payloadBytes(length, static_cast<unsigned>(length));
        for (const auto& tool : tools) {
            const Inflated r = inflate(compressWith(dir, tool.command, plain));
            // Holds for length 0 too: unpacking an empty stream is a success, and the caller still
            // gets a buffer to free.
            ASSERT_TRUE(r.hasBuffer) << tool.name << ", " << length << " bytes";
            EXPECT_EQ(r.length, static_cast<ssize_t>(length)) << tool.name;
            EXPECT_TRUE(r.bytes == plain) << tool.name << ", " << length << " bytes differ";
        }
    }
}

TEST(ZipUtilsInflate, SmallHintGrowsToTheWholeOutput) {
    vltest::TempDir dir("vl-inflate");
    const std::string plain = payloadBytes(100000);
    const std::string packed = compressWith(dir, "gzip -c", plain);
    // Two hints far too small, one exact, and one about ten times too large. The returned length
    // must be the real 100000 in each case, not the hint or the size of the buffer.
    for (ssize_t hint : {ssize_t(1), ssize_t(7), ssize_t(100000), ssize_t(1) << 20}) {
        const Inflated r = inflate(packed, hint);
        EXPECT_EQ(r.length, 100000) << "hint " << hint;
        EXPECT_TRUE(r.bytes == plain) << "hint " << hint;
    }
}

TEST(ZipUtilsInflate, RefusesBrokenInput) {
    vltest::TempDir dir("vl-inflate");
    const std::string plain = payloadBytes(600000);
    const std::string gz = compressWith(dir, "gzip -c", plain);
    const std::string zl = compressWith(dir, "pigz -c -z", plain);

    std::string flipped = gz;
    // Changes a byte in the middle of the compressed data and leaves the header and trailer
    // intact.
    flipped[gz.size() / 2] ^= 0x55;
    std::string badCrc = gz;
    // The trailer is 8 bytes, four of CRC-32 and then four of length, so size - 6 is the third CRC
    // byte. The data still unpacks in full, and only the checksum can reveal the change.
    badCrc[gz.size() - 6] ^= 1; // the CRC-32 in the gzip trailer

    // The cuts end at telling places. Dropping 8 bytes leaves the deflate data complete but no
    // gzip trailer, and dropping one byte from the zlib stream damages only its closing checksum.
    // Ten bytes are exactly the gzip header, since input from a pipe or redirect records no file
    // name.
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"gzip cut in half", gz.substr(0, gz.size() / 2)},
        {"gzip without its trailer", gz.substr(0, gz.size() - 8)},
        {"zlib cut short", zl.substr(0, zl.size() - 1)},
        {"header only", gz.substr(0, 10)},
        {"corrupt deflate data", flipped},
        {"wrong gzip CRC", badCrc},
        {"plain text", "this is not compressed at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const Inflated r = inflate(c.input);
        // The same length as for a valid empty stream, so callers have to look at the buffer
        // pointer to tell failure from empty output.
        EXPECT_EQ(r.length, 0) << c.name;
        EXPECT_FALSE(r.hasBuffer) << c.name << ": no buffer may be left to the caller";
    }
}

// A stream of zeros that unpacks past the limit fails instead of eating memory.
TEST(ZipUtilsInflate, RefusesOutputPastTheLimit) {
    vltest::TempDir dir("vl-inflate");
    // The limit in whole MiB plus 8, which is also the number of 1 MiB chunks written. A limit of
    // 100 MiB, for example, would give 108 chunks.
    const size_t mib = (static_cast<size_t>(ZipUtils::kMaxInflatedLength) >> 20) + 8;
    // Compresses chunk by chunk, so the script never holds the full unpacked size in memory
    // either.
    ASSERT_TRUE(kitetest::runPython(dir, "import zlib\n"
                                         "c = zlib.compressobj(1)\n"
                                         "chunk = bytes(1 << 20)\n"
                                         "with open('bomb.z', 'wb') as f:\n"
                                         "    for _ in range(" +
                                             std::to_string(mib) +
                                             "):\n"
                                             "        f.write(c.compress(chunk))\n"
                                             "    f.write(c.flush())\n"));
    const std::string bomb = readFileBytes(dir.File("bomb.z"));
    // Keeps the input small, so that the refusal below can only come from the size of the output.
    ASSERT_LT(bomb.size(), size_t(4) << 20);
    const Inflated r = inflate(bomb);
    EXPECT_EQ(r.length, 0);
    EXPECT_FALSE(r.hasBuffer);
}

TEST(ZipUtilsMagic, GzipAndKtzSignatures) {
    const unsigned char gz[] = {0x1F, 0x8B};
    // The signature is two bytes long, so a length of 1 must be refused even though the bytes
    // behind the pointer would match.
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(reinterpret_cast<const unsigned char*>("\x1F\x8C"), 2));

    // Four signature bytes and twelve zeros make up the 16-byte header. One byte less is refused,
    // whatever the signature says.
    std::string ktz = "KTZ!" + std::string(12, '\0');
    const auto* k = reinterpret_cast<const unsigned char*>(ktz.data());
    EXPECT_TRUE(ZipUtils::isKTZBuffer(k, 16));
    EXPECT_FALSE(ZipUtils::isKTZBuffer(k, 15));
    // Writing through operator[] does not move the string's storage, so k stays valid and sees
    // each change. Both '!' and 'p', the encrypted form, count as KTZ.
    ktz[3] = 'p';
    EXPECT_TRUE(ZipUtils::isKTZBuffer(k, 16));
    ktz[3] = 'x';
    EXPECT_FALSE(ZipUtils::isKTZBuffer(k, 16));
}

namespace {

// Python that writes a KTZ container; `header` may override the version,
// the compression type and the length field, and key encrypts ("KTZp") with
// an XXTEA key stream computed here, independently of the engine.
const char* kKtzWriter = R"PY(
import struct, sys, zlib

def key_stream(key):
    v = [0] * 1024
    n, delta, s, z = 1024, 0x9e3779b9, 0, 0
    z = v[n - 1]
    for _ in range(6 + 52 // n):
        s = (s + delta) & 0xffffffff
        e = (s >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((s ^ y) + (key[(p & 3) ^ e] ^ z))) & 0xffffffff
            v[p] = (v[p] + mx) & 0xffffffff
            z = v[p]
    return v

def ktz(payload, version=0, kind=0, length=None, key=None):
    body = struct.pack('>I', len(payload) if length is None else length) + zlib.compress(payload)
    if key is not None:
        words = len(body) // 4
        w = list(struct.unpack('<%dI' % words, body[:words * 4]))
        ks, k = key_stream(key), 0
        for i in list(range(min(words, 512))) + list(range(512, words, 64)):
            w[i] ^= ks[k]
            k = (k + 1) % 1024
        body = struct.pack('<%dI' % words, *w) + body[words * 4:]
    return (b'KTZp' if key is not None else b'KTZ!') + struct.pack('>HHI', kind, version, 0) + body
)PY";

// args is pasted straight after "payload" in the Python call, so it must be empty or start with a
// comma: ", version=1" gives ktz(payload, version=1). The result goes to out.ktz, which each call
// overwrites.
std::string makeKtz(const vltest::TempDir& dir, const std::string& plainPath, const std::string& args) {
    const std::string out = dir.File("out.ktz");
    std::string program = kKtzWriter;
    program += "payload = open('" + plainPath + "', 'rb').read()\n";
    program += "open('" + out + "', 'wb').write(ktz(payload" + args + "))\n";
    EXPECT_TRUE(kitetest::runPython(dir, program)) << args;
    return readFileBytes(out);
}

struct Unpacked {
    int length = 0;
    bool hasBuffer = false;
    std::string bytes;
};

// The length is copied only when positive, because -1 turned into size_t would ask for a gigantic
// string.
Unpacked unpackKtz(const std::string& container) {
    unsigned char* out = nullptr;
    Unpacked u;
    u.length = ZipUtils::inflateKTZBuffer(reinterpret_cast<const unsigned char*>(container.data()),
                                          static_cast<ssize_t>(container.size()), &out);
    u.hasBuffer = out != nullptr;
    if (out != nullptr) {
        u.bytes.assign(reinterpret_cast<char*>(out), u.length > 0 ? static_cast<size_t>(u.length) : 0);
        std::free(out);
    }
    return u;
}

} // namespace

TEST(ZipUtilsKtz, HeaderRules) {
    vltest::TempDir dir("vl-ktz");
    const std::string plain = payloadBytes(5000);
    const std::string plainPath = dir.WriteFile("plain.bin", plain);
    // A plain container passes with versions 0 to 2 and fails with 3. An encrypted one is refused
    // with version 1, though the same key with version 0 unpacks in a later test. The length field
    // works as room for the output: 4999 is one byte too few for 5000, while 9000 leaves space
    // unused and does not change the result.
    struct Case {
        const char* args;
        int expected;
    } cases[] = {
        {"", 5000},
        {", version=1", 5000},
        {", version=2", 5000},
        {", version=3", -1},
        {", kind=1", -1},
        {", length=4999", -1}, // too little room: zlib fails
        {", length=9000", 5000}, // the length zlib really produced, not the header's
        {", key=[0,0,0,0], version=1", -1},
        {", length=0x7fffffff", -1}, // past the unpack limit
    };
    for (const auto& c : cases) {
        const Unpacked u = unpackKtz(makeKtz(dir, plainPath, c.args));
        EXPECT_EQ(u.length, c.expected) << "ktz(payload" << c.args << ")";
        // A buffer must be handed out exactly when the call succeeds. Otherwise callers would leak
        // it or free something they never received.
        EXPECT_EQ(u.hasBuffer, c.expected >= 0) << c.args;
        if (c.expected > 0) {
            EXPECT_TRUE(u.bytes == plain) << c.args;
        }
    }
    for (size_t cut : {size_t(0), size_t(4), size_t(15)}) {
        // The address 1 is a marker that is never read through. It shows whether *out was written,
        // which a null start value could not. This differs from inflateMemory, which sets its
        // output pointer to null on failure.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const std::string shortOne = makeKtz(dir, plainPath, "").substr(0, cut);
        EXPECT_EQ(ZipUtils::inflateKTZBuffer(reinterpret_cast<const unsigned char*>(shortOne.data()),
                                             static_cast<ssize_t>(cut), &out),
                  -1)
            << cut << " bytes";
        EXPECT_EQ(out, reinterpret_cast<unsigned char*>(1)) << "a refused header leaves *out alone";
    }
}

TEST(ZipUtilsKtz, TruncatedPayloadFails) {
    vltest::TempDir dir("vl-ktz");
    const std::string plainPath = dir.WriteFile("plain.bin", payloadBytes(20000));
    const std::string whole = makeKtz(dir, plainPath, "");
    // The 16-byte header survives and still promises 20000 bytes, so there is room enough for the
    // output. What is missing is the end of the zlib stream, including its checksum.
    const Unpacked u = unpackKtz(whole.substr(0, whole.size() - 20));
    EXPECT_EQ(u.length, -1);
    EXPECT_FALSE(u.hasBuffer);
}

// Encrypted containers from the independent Python writer, with the zero
// key every caller here uses and with a set key; 40000 bytes reach the
// sparse words past 512.
TEST(ZipUtilsKtz, DecryptsKtzpAndLeavesTheInputAlone) {
    vltest::TempDir dir("vl-ktz");
    const std::string plain = payloadBytes(40000, 9);
    const std::string plainPath = dir.WriteFile("plain.bin", plain);

    const std::string zeroKey = makeKtz(dir, plainPath, ", key=[0,0,0,0]");
    // A separate copy to compare against. Decryption is an XOR, so unpacking in place would leave
    // the caller's bytes changed.
    const std::string before = zeroKey;
    Unpacked u = unpackKtz(zeroKey);
    EXPECT_EQ(u.length, 40000);
    EXPECT_TRUE(u.bytes == plain);
    EXPECT_EQ(zeroKey, before) << "the caller's buffer must not be decrypted in place";
    EXPECT_EQ(unpackKtz(zeroKey).length, 40000) << "a second unpack of the same buffer";

    const std::string keyed = makeKtz(dir, plainPath, ", key=[0x12345678, 0x9abcdef0, 0x0badf00d, 0xdeadbeef]");
    // The engine still uses the zero key here. The encrypted part begins with the length field, so
    // a wrong key spoils that as well as the compressed data.
    EXPECT_EQ(unpackKtz(keyed).length, -1) << "the wrong key garbles the stream";

    // The key outlives this test, so it is set back to zero at the end. The checks in between are
    // EXPECTs, which carry on after a failure, so the reset is still reached.
    ZipUtils::setPvrEncryptionKey(0x12345678, 0x9abcdef0, 0x0badf00d, 0xdeadbeef);
    u = unpackKtz(keyed);
    EXPECT_EQ(u.length, 40000);
    EXPECT_TRUE(u.bytes == plain);

    // Back to the zero key: the stream is derived afresh from the key alone.
    ZipUtils::setPvrEncryptionKey(0, 0, 0, 0);
    EXPECT_EQ(unpackKtz(zeroKey).length, 40000);
}

// XOR with zero words leaves the key stream itself in the buffer, so a nonzero word marks a place
// that was touched. From word 512 on, only every 64th word is: 600 words give 512 and 576, as 640
// is past the end, and 1000 words give eight places up to 960.
TEST(ZipUtilsKtz, KeyStreamTouchesDenseThenSparseWords) {
    for (ssize_t count : {ssize_t(600), ssize_t(1000)}) {
        std::vector<unsigned int> words(static_cast<size_t>(count), 0);
        ZipUtils::decodeEncodedPvr(words.data(), count);
        std::vector<ssize_t> changed;
        for (ssize_t i = 512; i < count; ++i) {
            if (words[static_cast<size_t>(i)] != 0) {
                changed.push_back(i);
            }
        }
        size_t denseChanged = 0;
        for (ssize_t i = 0; i < 512; ++i) {
            denseChanged += words[static_cast<size_t>(i)] != 0;
        }
        // The bound is 500 and not 512 because a stream word that happens to be zero looks
        // untouched.
        EXPECT_GE(denseChanged, 500u) << "words 0 to 511 all take a stream word";
        const std::vector<ssize_t> expected = count == 600
                                                  ? std::vector<ssize_t>{512, 576}
                                                  : std::vector<ssize_t>{512, 576, 640, 704, 768, 832, 896, 960};
        EXPECT_EQ(changed, expected) << count << " words";

        // Works only because each call starts again from the first stream word. If the position
        // carried over, the second pass would mix in other words and not cancel the first.
        ZipUtils::decodeEncodedPvr(words.data(), count);
        EXPECT_EQ(words, std::vector<unsigned int>(static_cast<size_t>(count), 0)) << "applying it twice undoes it";
    }
}

// The key has four parts, 0 to 3, so -1 and 4 are the nearest indexes outside it. Equal streams
// before and after show that neither call changed the key.
TEST(ZipUtilsKtz, KeyIndexOutsideTheKeyIsIgnored) {
    std::vector<unsigned int> a(8, 0), b(8, 0);
    ZipUtils::decodeEncodedPvr(a.data(), 8);
    ZipUtils::setPvrEncryptionKeyPart(-1, 77);
    ZipUtils::setPvrEncryptionKeyPart(4, 77);
    ZipUtils::decodeEncodedPvr(b.data(), 8);
    EXPECT_EQ(a, b);
}

namespace {

// Unlike Inflated, the length here is -1 on failure, so 0 can only mean an empty result.
struct FileResult {
    int length = 0;
    bool hasBuffer = false;
    std::string bytes;
};

FileResult inflateGZipFile(const std::string& path) {
    unsigned char* out = nullptr;
    FileResult r;
    r.length = ZipUtils::inflateGZipFile(path.c_str(), &out);
    r.hasBuffer = out != nullptr;
    if (out != nullptr) {
        r.bytes.assign(reinterpret_cast<char*>(out), r.length > 0 ? static_cast<size_t>(r.length) : 0);
        std::free(out);
    }
    return r;
}

} // namespace

// Around the first 512 KiB read and past two growths (1.5 MiB, 3.5 MiB).
TEST(ZipUtilsFiles, InflatesGzipFilesMadeByGzipAndPigz) {
    vltest::TempDir dir("vl-gzfile");
    // 524288 fills the first 512 KiB read exactly, and 524289 forces the first growth. 1572864
    // fills the 1.5 MiB buffer to the last byte, and 3 MiB needs the second growth to 3.5 MiB.
    for (size_t length : {size_t(0), size_t(10), size_t(524288), size_t(524289), size_t(1572864), size_t(3u << 20)}) {
        const std::string plain = payloadBytes(length, static_cast<unsigned>(length) + 1);
        for (const char* tool : {"gzip -c", "pigz -c -p 2"}) {
            const std::string gz = dir.WriteFile("f.gz", compressWith(dir, tool, plain));
            EXPECT_TRUE(ZipUtils::isGZipFile(gz.c_str())) << tool;
            const FileResult r = inflateGZipFile(gz);
            EXPECT_EQ(r.length, static_cast<int>(length)) << tool << ", " << length << " bytes";
            EXPECT_TRUE(r.hasBuffer) << tool << ": an empty stream still gives a buffer";
            EXPECT_TRUE(r.bytes == plain) << tool << ", " << length << " bytes";
        }
    }
}

TEST(ZipUtilsFiles, RefusesBrokenOrMissingGzipFiles) {
    vltest::TempDir dir("vl-gzfile");
    const std::string gz = compressWith(dir, "gzip -c", payloadBytes(700000));
    std::string flipped = gz;
    flipped[gz.size() / 2] ^= 0x40;
    // Cutting 4 bytes removes only the length field at the end of the gzip trailer and leaves the
    // CRC in place, so even a stream whose data is complete must be refused.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in half", gz.substr(0, gz.size() / 2)},
        {"trailer missing", gz.substr(0, gz.size() - 4)},
        {"corrupt", flipped},
    };
    for (const auto& c : cases) {
        const FileResult r = inflateGZipFile(dir.WriteFile("bad.gz", c.bytes));
        EXPECT_EQ(r.length, -1) << c.name;
        EXPECT_FALSE(r.hasBuffer) << c.name;
    }
    // A file that cannot be opened gives the same -1 as a damaged one, so the return value does
    // not tell the two apart.
    EXPECT_EQ(inflateGZipFile(dir.File("missing.gz")).length, -1);
    EXPECT_FALSE(ZipUtils::isGZipFile(dir.File("missing.gz").c_str()));

    // A file without the gzip header is read as it is, as zlib's reader does.
    const FileResult plain = inflateGZipFile(dir.WriteFile("plain.txt", "just text"));
    EXPECT_EQ(plain.length, 9);
    EXPECT_EQ(plain.bytes, "just text");
    // A successful inflateGZipFile therefore does not prove that the file was compressed. Code
    // that needs to know has to ask isGZipFile.
    EXPECT_FALSE(ZipUtils::isGZipFile(dir.File("plain.txt").c_str()));
    const FileResult empty = inflateGZipFile(dir.WriteFile("empty", ""));
    EXPECT_EQ(empty.length, 0);
    // The caller owns this buffer and has to free it, even though the length is 0.
    EXPECT_TRUE(empty.hasBuffer) << "an empty file gives a buffer of the first read's size";
}

TEST(ZipUtilsFiles, KtzFiles) {
    vltest::TempDir dir("vl-ktzfile");
    const std::string plain = payloadBytes(3000);
    // The inner WriteFile has to finish first, because makeKtz hands its path to the Python
    // script, which reads the payload from there.
    const std::string ktz = dir.WriteFile("a.ktz", makeKtz(dir, dir.WriteFile("plain.bin", plain), ""));
    EXPECT_TRUE(ZipUtils::isKTZFile(ktz.c_str()));
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateKTZFile(ktz.c_str(), &out), 3000);
    // Ends the test here if there is no buffer, since the next line reads 3000 bytes through the
    // pointer.
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(out), 3000) == plain);
    std::free(out);

    out = nullptr;
    EXPECT_EQ(ZipUtils::inflateKTZFile(dir.File("missing.ktz").c_str(), &out), -1);
    // out was reset to null just before, so this shows that a failed open hands out nothing to
    // free.
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(ZipUtils::isKTZFile(dir.File("missing.ktz").c_str()));
    // This file has the right signature but only 4 of the 16 header bytes, so the length rule of
    // isKTZBuffer applies to files too.
    EXPECT_FALSE(ZipUtils::isKTZFile(dir.WriteFile("short", "KTZ!").c_str()));
}
