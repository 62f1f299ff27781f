/*
 * Builds real archives at run time with the zip command and Python's zipfile, then reads them back
 * through ZipFile, opened from a path or from a memory buffer. Small helpers turn the raw results
 * into values that can be compared: readEntry for one entry's contents and walkNames for the order
 * of names. Expected results come from unzip's listing and from payloadBytes, which regenerates
 * the same bytes from a length and a seed. The later tests damage or cut archives and check that a
 * bad entry is refused as a whole. The zip, unzip and Python programs must be installed for these
 * tests to run.
 */
#include "kite/base/ZipFile.h"
#include "kite/base/Data.h"
#include "kite/platform/FileUtils.h"

#include "CompressedDataFixtures.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using kite2d::ZipFile;
using kitetest::payloadBytes;
using kitetest::readFileBytes;

namespace {

// The outcome of one read. The size starts at -1, so a 0 after a failed read proves that
// getFileData wrote it.
struct Entry {
    bool found = false;
    ssize_t size = -1;
    std::string bytes;
};

// Success is judged by the pointer, not the size: an empty entry and a missing one both report
// size 0, but only the empty one gives a buffer. That buffer belongs to the caller and is given
// back with free().
Entry readEntry(ZipFile& zip, const std::string& name) {
    Entry e;
    unsigned char* p = zip.getFileData(name, &e.size);
    e.found = p != nullptr;
    if (p != nullptr) {
        e.bytes.assign(reinterpret_cast<char*>(p), static_cast<size_t>(e.size));
        std::free(p);
    }
    return e;
}

// The position of the walk is kept inside the ZipFile, so two walks over one object cannot be
// interleaved. An empty name ends the walk, and the cap of 1000 names stops a walk that never
// reaches its end.
std::vector<std::string> walkNames(ZipFile& zip) {
    std::vector<std::string> names;
    for (std::string n = zip.getFirstFilename(); !n.empty() && names.size() < 1000; n = zip.getNextFilename()) {
        names.push_back(n);
    }
    return names;
}

// getline drops the newline and gives no extra empty line after a final one, so the count of lines
// in a listing equals its count of entries.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Takes ownership of the raw pointer. A refused buffer comes back as a null unique_ptr, so callers
// check it before use.
std::unique_ptr<ZipFile> fromMemory(const std::string& bytes) {
    return std::unique_ptr<ZipFile>(ZipFile::createWithBuffer(bytes.data(), bytes.size()));
}

// A tree for Info-ZIP's zip: a stored and a deflated file, a sub-directory, an empty file.
std::string makeTreeWithZip(const vltest::TempDir& dir) {
    const std::string tree = dir.File("tree");
    EXPECT_TRUE(vltest::RunCommand("mkdir -p '" + tree + "/images/icons' '" + tree + "/fonts'", nullptr));
    dir.WriteFile("tree/readme.txt", "hello zip\n");
    dir.WriteFile("tree/images/atlas.bin", payloadBytes(300000, 3));
    dir.WriteFile("tree/images/icons/a.png", payloadBytes(777, 4));
    dir.WriteFile("tree/fonts/empty.ttf", "");
    const std::string archive = dir.File("tree.zip");
    // The first zip run packs the whole tree, directories included. The second replaces readme.txt
    // in the same archive, with -0 forcing it to be stored without compression, so both kinds of
    // entry are present.
    EXPECT_TRUE(vltest::RunCommand(
        "cd '" + tree + "' && zip -q -r -X '" + archive + "' . && zip -q -0 '" + archive + "' readme.txt", nullptr));
    return archive;
}

} // namespace

// Index, names and contents of an Info-ZIP archive, opened from the path and
// from memory, against unzip's own listing.
TEST(ZipFile, ReadsArchivesMadeByZip) {
    vltest::TempDir dir("vl-zip");
    const std::string archive = makeTreeWithZip(dir);
    std::string listing;
    ASSERT_TRUE(vltest::RunCommand("unzip -Z1 '" + archive + "'", &listing));

    ZipFile fromPath(archive);
    auto inMemory = fromMemory(readFileBytes(archive));
    ASSERT_NE(inMemory, nullptr);
    // Both ways of opening have to pass the same checks, so a difference between file and memory
    // access shows up here.
    for (ZipFile* zip : {&fromPath, inMemory.get()}) {
        // Compares order as well as names: the walk must follow the archive's own listing.
        EXPECT_EQ(walkNames(*zip), lines(listing));
        EXPECT_TRUE(zip->fileExists("images/icons/a.png"));
        EXPECT_TRUE(zip->fileExists("images/")) << "directory entries are indexed as the archive lists them";
        EXPECT_FALSE(zip->fileExists("Readme.txt")) << "names are case-sensitive";
        EXPECT_FALSE(zip->fileExists("images"));

        Entry e = readEntry(*zip, "images/atlas.bin");
        EXPECT_TRUE(e.found);
        EXPECT_EQ(e.size, 300000);
        // Compared with == inside EXPECT_TRUE so that a mismatch does not print 300000 bytes.
        EXPECT_TRUE(e.bytes == payloadBytes(300000, 3));
        e = readEntry(*zip, "readme.txt");
        EXPECT_EQ(e.bytes, "hello zip\n") << "a stored entry";
        e = readEntry(*zip, "fonts/empty.ttf");
        EXPECT_TRUE(e.found) << "an empty entry is found";
        EXPECT_EQ(e.size, 0);
        e = readEntry(*zip, "missing.txt");
        EXPECT_FALSE(e.found);
        EXPECT_EQ(e.size, 0);
        e = readEntry(*zip, "");
        EXPECT_FALSE(e.found);
        EXPECT_EQ(e.size, 0);
    }
}

// The filter narrows what fileExists and getFileData can see, while the name walk ignores it.
// Setting a new filter replaces the old index rather than adding to it.
TEST(ZipFile, FilterIndexesOnlyThePrefix) {
    vltest::TempDir dir("vl-zip");
    const std::string archive = makeTreeWithZip(dir);
    ZipFile zip(archive, "images/");
    EXPECT_TRUE(zip.fileExists("images/atlas.bin"));
    EXPECT_TRUE(zip.fileExists("images/icons/a.png"));
    EXPECT_FALSE(zip.fileExists("readme.txt"));
    EXPECT_FALSE(zip.fileExists("fonts/empty.ttf"));
    EXPECT_FALSE(readEntry(zip, "readme.txt").found) << "entries outside the filter are not read";
    // Only the counts are compared. The lambda runs unzip at this point and returns its output as
    // the expected listing.
    EXPECT_EQ(walkNames(zip).size(), lines([&] {
                                         std::string s;
                                         vltest::RunCommand("unzip -Z1 '" + archive + "'", &s);
                                         return s;
                                     }())
                                         .size())
        << "the name walk covers the whole archive";

    // The filter is a plain prefix of the name and needs no trailing slash: "fonts" matches
    // "fonts/empty.ttf". The images entries, visible a moment ago, drop out.
    EXPECT_TRUE(zip.setFilter("fonts"));
    EXPECT_TRUE(zip.fileExists("fonts/empty.ttf"));
    EXPECT_FALSE(zip.fileExists("images/atlas.bin"));
    EXPECT_TRUE(zip.setFilter(""));
    EXPECT_TRUE(zip.fileExists("readme.txt"));
}

namespace {

// Python zipfile archives: deflated and stored entries, a name longer than
// any fixed name buffer, zip64 records, and a name written twice.
const char* kPythonArchive = R"PY(
import zipfile, warnings
warnings.simplefilter('ignore')
def payload(n, seed):
    x, out = (seed * 2654435761 + 1) & 0xffffffff, bytearray(n)
    for i in range(n):
        x = (x * 1103515245 + 12345) & 0xffffffff
        out[i] = ord('a') + ((x >> 16) % 11)
    return bytes(out)
with zipfile.ZipFile('py.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('stored.txt'), b'stored bytes')
    z.writestr('deflated.bin', payload(50000, 5), compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('d/' * 150 + 'long.txt', b'a long name', compress_type=zipfile.ZIP_DEFLATED)
    with z.open('zip64.bin', 'w', force_zip64=True) as f:
        f.write(payload(4096, 6))
    z.writestr('twice.txt', b'first')
    z.writestr('twice.txt', b'second')
    z.writestr('unicode/\u00e9t\u00e9.txt', 'summer'.encode())
)PY";

} // namespace

TEST(ZipFile, ReadsArchivesMadeByPythonZipfile) {
    vltest::TempDir dir("vl-zip");
    ASSERT_TRUE(kitetest::runPython(dir, kPythonArchive));
    auto zip = fromMemory(readFileBytes(dir.File("py.zip")));
    ASSERT_NE(zip, nullptr);

    EXPECT_EQ(readEntry(*zip, "stored.txt").bytes, "stored bytes");
    // The script's payload() and payloadBytes() must yield the same bytes for the same length and
    // seed. Changing one generator without the other breaks this check and the zip64 one.
    EXPECT_TRUE(readEntry(*zip, "deflated.bin").bytes == payloadBytes(50000, 5));
    // Builds the same name as the script: 150 times "d/" is 300 bytes, and "long.txt" adds 8.
    const std::string longName = [] {
        std::string s;
        for (int i = 0; i < 150; ++i) {
            s += "d/";
        }
        return s + "long.txt";
    }();
    // Guards the fixture itself: with a shorter name the next checks would still pass but would no
    // longer test long names.
    ASSERT_GT(longName.size(), 256u);
    EXPECT_TRUE(zip->fileExists(longName)) << "a 308-byte name is indexed whole";
    EXPECT_EQ(readEntry(*zip, longName).bytes, "a long name");
    EXPECT_TRUE(readEntry(*zip, "zip64.bin").bytes == payloadBytes(4096, 6)) << "zip64 records";
    EXPECT_EQ(readEntry(*zip, "twice.txt").bytes, "second") << "the later entry of a name wins";
    // Each accented letter is two bytes in UTF-8, C3 A9. The hex escapes end where they should
    // because neither 't' nor '.' is a hex digit.
    EXPECT_EQ(readEntry(*zip, "unicode/\xc3\xa9t\xc3\xa9.txt").bytes, "summer") << "UTF-8 names";

    const std::vector<std::string> names = walkNames(*zip);
    // The script writes seven entries, and the walk reports the repeated name both times, at
    // positions 4 and 5. Lookup by name gives only one of the two.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[2], longName);
    EXPECT_EQ(names[4], "twice.txt");
    EXPECT_EQ(names[5], "twice.txt");
}

namespace {

// Patches one entry of a one-entry archive: the central directory's CRC or
// sizes, or a byte of the stored data.
std::string patchedArchive(const vltest::TempDir& dir, const std::string& patch) {
    // An entry written from a bare ZipInfo is stored, so its 1000 digits appear unchanged in the
    // file and a patch can find them by searching. The name cd is the offset of the entry's
    // central directory header, from which the patches count.
    std::string program = R"PY(
import struct, zipfile
with zipfile.ZipFile('one.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('data.bin'), b'0123456789' * 100)
b = bytearray(open('one.zip', 'rb').read())
cd = b.rfind(b'PK\x01\x02')
)PY";
    // The patch is a Python statement working on b and cd. With no patch the archive is written
    // back as it was.
    program += patch + "\nopen('one.zip', 'wb').write(b)\n";
    EXPECT_TRUE(kitetest::runPython(dir, program)) << patch;
    return readFileBytes(dir.File("one.zip"));
}

} // namespace

TEST(ZipFile, DamagedEntriesAreRefused) {
    vltest::TempDir dir("vl-zip");
    // Offsets 16 and 24 in a central directory header hold the CRC-32 and the uncompressed size.
    // The true size is 1000, so 1001 and 999 miss it by one on each side. The last case claims
    // 4294967280 bytes, just below the value that marks a zip64 size.
    struct Case {
        const char* name;
        const char* patch;
    } cases[] = {
        {"data byte flipped", "b[b.find(b'0123456789')] ^= 1"},
        {"wrong CRC", "b[cd + 16] ^= 0xff"},
        {"recorded size too large", "struct.pack_into('<I', b, cd + 24, 1001)"},
        {"recorded size too small", "struct.pack_into('<I', b, cd + 24, 999)"},
        {"bomb size", "struct.pack_into('<I', b, cd + 24, 0xfffffff0)"},
    };
    // The control case: it shows that the fixture reads well, so the refusals below come from the
    // patches.
    const std::string intact = patchedArchive(dir, "");
    {
        auto zip = fromMemory(intact);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(readEntry(*zip, "data.bin").size, 1000) << "the unpatched archive reads";
    }
    for (const auto& c : cases) {
        auto zip = fromMemory(patchedArchive(dir, c.patch));
        ASSERT_NE(zip, nullptr) << c.name;
        // The damage does not stop the archive from opening or the name from being indexed. It is
        // noticed only when the entry is read, so fileExists does not promise that a read
        // succeeds.
        ASSERT_TRUE(zip->fileExists("data.bin")) << c.name;
        const Entry e = readEntry(*zip, "data.bin");
        EXPECT_FALSE(e.found) << c.name;
        EXPECT_EQ(e.size, 0) << c.name;
    }
}

TEST(ZipFile, UnreadableArchivesGiveNothing) {
    vltest::TempDir dir("vl-zip");
    const std::string archive = makeTreeWithZip(dir);
    const std::string bytes = readFileBytes(archive);

    EXPECT_EQ(ZipFile::createWithBuffer(nullptr, 10), nullptr);
    EXPECT_EQ(ZipFile::createWithBuffer(bytes.data(), 0), nullptr);
    // Starts with the signature of a local file header, which alone must not be enough to open it.
    const std::string junk = "PK\x03\x04 certainly not an archive";
    EXPECT_EQ(ZipFile::createWithBuffer(junk.data(), junk.size()), nullptr);
    // Without the end-of-directory record nothing opens.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 22, size_t(22)}) {
        // An end-of-directory record without a comment takes 22 bytes, so the second cut removes
        // exactly that record. The third keeps 22 bytes from the front: long enough for a record,
        // but not holding one.
        EXPECT_EQ(ZipFile::createWithBuffer(bytes.data(), cut), nullptr) << "cut to " << cut << " bytes";
    }
    // Cut anywhere, an entry either reads whole and right or is refused.
    ZipFile whole(archive);
    // Tries 86 cuts, from 1 to 596 bytes off the end, in steps of 7. The subtraction is unsigned,
    // so the archive has to be longer than 600 bytes for the loop to run as meant.
    for (size_t cut = bytes.size() - 1; cut > bytes.size() - 600; cut -= 7) {
        auto zip = fromMemory(bytes.substr(0, cut));
        // Refusing the whole archive is an allowed outcome. Only a successful read with different
        // bytes would be an error.
        if (zip == nullptr) {
            continue;
        }
        for (const char* name : {"readme.txt", "images/atlas.bin", "images/icons/a.png", "fonts/empty.ttf"}) {
            const Entry e = readEntry(*zip, name);
            if (e.found) {
                EXPECT_TRUE(e.bytes == readEntry(whole, name).bytes) << name << " from an archive cut to " << cut;
            }
        }
    }

    // The constructor has no return value to report a failed open, so the failure shows in the
    // later calls, each of which has to cope with an archive that never opened.
    ZipFile missing(dir.File("no-such.zip"));
    EXPECT_FALSE(missing.setFilter(""));
    EXPECT_FALSE(missing.fileExists("readme.txt"));
    EXPECT_FALSE(readEntry(missing, "readme.txt").found);
    EXPECT_EQ(missing.getFirstFilename(), "");
    EXPECT_EQ(missing.getNextFilename(), "");
}

// The archive opened from memory is a copy: the caller may drop its buffer.
TEST(ZipFile, BufferArchiveOutlivesTheCallersBytes) {
    vltest::TempDir dir("vl-zip");
    auto bytes = std::make_unique<std::string>(readFileBytes(makeTreeWithZip(dir)));
    std::unique_ptr<ZipFile> zip(ZipFile::createWithBuffer(bytes->data(), bytes->size()));
    ASSERT_NE(zip, nullptr);
    // Overwriting before freeing makes the test strict: a ZipFile that had kept the caller's
    // pointer would meet zeros, not old bytes that happen to survive in freed memory.
    std::memset(&(*bytes)[0], 0, bytes->size());
    bytes.reset();
    EXPECT_EQ(readEntry(*zip, "readme.txt").bytes, "hello zip\n");
}

TEST(ZipFile, ReadsIntoTheCallersBuffer) {
    vltest::TempDir dir("vl-zip");
    ZipFile zip(makeTreeWithZip(dir));

    // Twelve characters, longer than the ten that are read, so the result also shows that the
    // buffer shrinks to the entry's size.
    std::string text = "old contents";
    kite2d::ResizableBufferAdapter<std::string> intoText(&text);
    EXPECT_TRUE(zip.getFileData("readme.txt", &intoText));
    EXPECT_EQ(text, "hello zip\n");

    kite2d::Data data;
    kite2d::ResizableBufferAdapter<kite2d::Data> intoData(&data);
    EXPECT_TRUE(zip.getFileData("images/atlas.bin", &intoData));
    // Must stop the test on a mismatch, because the next line reads 300000 bytes from the buffer.
    ASSERT_EQ(data.getSize(), 300000);
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(data.getBytes()), 300000) == payloadBytes(300000, 3));

    EXPECT_TRUE(zip.getFileData("fonts/empty.ttf", &intoText));
    EXPECT_EQ(text, "") << "an empty entry empties the buffer";

    text = "untouched";
    EXPECT_FALSE(zip.getFileData("missing", &intoText));
    EXPECT_EQ(text, "untouched") << "a name not in the index leaves the buffer alone";
    // The cast picks the overload: a bare nullptr would fit both the size pointer and the
    // ResizableBuffer pointer and would not compile.
    EXPECT_FALSE(zip.getFileData("readme.txt", static_cast<kite2d::ResizableBuffer*>(nullptr)));
}

// Unlike a missing name, which leaves the buffer as it was, an entry that fails while being read
// leaves it empty. The caller cannot mistake the old text or partial data for the entry's
// contents.
TEST(ZipFile, DamagedEntryLeavesTheCallersBufferEmpty) {
    vltest::TempDir dir("vl-zip");
    auto zip = fromMemory(patchedArchive(dir, "b[b.find(b'0123456789')] ^= 1"));
    ASSERT_NE(zip, nullptr);
    std::string text = "before";
    kite2d::ResizableBufferAdapter<std::string> into(&text);
    EXPECT_FALSE(zip->getFileData("data.bin", &into));
    EXPECT_EQ(text, "");
}
