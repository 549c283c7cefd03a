// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include "subtitles/subtitle_save.h"
#include "subtitles/subtitle_unpack.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file in binary mode, used to load built archives and to compare saved files byte
// for byte.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Entry {
    std::string name;
    std::string data;
    std::size_t zeros = 0;  // MiB of zero bytes instead of data
};

// Raw deflate data of `count` MiB of zeros: one fully flushed block repeated, then the end.
std::string DeflatedZeros(std::size_t mebibytes)
{
    z_stream z{};
    // Level 1 with negative window bits gives raw deflate with no zlib header or trailer, as ZIP
    // entries store it.
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    // Room for the compressed MiB plus the flush marker.
    std::string block(deflateBound(&z, zeros.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    // A full flush ends the output on a byte boundary and drops the dictionary, so copies of the
    // same block can follow each other and each decodes on its own.
    deflate(&z, Z_FULL_FLUSH);
    block.resize(block.size() - z.avail_out);
    std::string tail(64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(tail.data());
    z.avail_out = static_cast<uInt>(tail.size());
    // With no input left, finishing adds only the final block that ends the stream.
    deflate(&z, Z_FINISH);
    tail.resize(tail.size() - z.avail_out);
    deflateEnd(&z);
    std::string out;
    // For example, 1024 copies stand for 1 GiB of zeros while the packed data is only 1024 short
    // blocks.
    for (std::size_t i = 0; i < mebibytes; ++i) out += block;
    return out + tail;
}

// A ZIP archive made with minizip's writer; an entry with `zeros` holds that many MiB of zeros,
// written as ready-made deflate data.
std::string MakeZip(const std::vector<Entry>& entries)
{
    // The archive is built in a temporary folder, read back as bytes, and the folder is then
    // removed.
    const std::string path = pelmora_test::MakeTempDir() + "/a.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const Entry& e : entries) {
        if (e.zeros == 0) {
            // A normal entry, compressed by minizip at level 1.
            zipOpenNewFileInZip64(zip, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
            zipCloseFileInZip(zip);
            continue;
        }
        const std::string packed = DeflatedZeros(e.zeros);
        const std::string mebibyte(1 << 20, '\0');
        // The CRC of one MiB of zeros is combined once for each further MiB. For 2 MiB,
        // crc32_combine(crc, one, 1 MiB) yields the CRC of all 2 MiB without building them.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(mebibyte.data()), static_cast<uInt>(mebibyte.size()));
        const uLong one = crc;
        for (std::size_t i = 1; i < e.zeros; ++i) crc = crc32_combine(crc, one, static_cast<z_off_t>(mebibyte.size()));
        // The final 1 opens the entry raw, so the ready-made deflate data is stored as given.
        zipOpenNewFileInZip2_64(zip, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1, 1);
        zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size()));
        // A raw entry needs its uncompressed size and CRC at close. zeros << 20 turns MiB into
        // bytes, so 2 becomes 2097152.
        zipCloseFileInZipRaw64(zip, static_cast<ZPOS64_T>(e.zeros) << 20, crc);
    }
    zipClose(zip, nullptr);
    const std::string bytes = ReadFile(path);
    fs::remove_all(fs::path(path).parent_path());
    return bytes;
}

// Writes the number little-endian, the byte order ZIP and RAR headers use.
void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint32_t Crc(const std::string& bytes)
{
    // crc32 over the whole string, also used for the RAR header checks.
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// A RAR (1.5 to 4) block: its CRC16 is the low half of the CRC32 of everything after the CRC field.
std::string RarBlock(const std::string& afterCrc)
{
    std::string block;
    Put16(block, Crc(afterCrc) & 0xFFFF);
    return block + afterCrc;
}

// A RAR archive whose entries are stored (method 0x30), as a RAR packer writes them.
std::string MakeStoredRar(const std::vector<Entry>& entries)
{
    // The seven-byte RAR marker; its trailing NUL is why the length is given.
    std::string rar("Rar!\x1A\x07\x00", 7);
    std::string main;
    // Main archive header: type 0x73, no flags, and 13 bytes long (2 CRC, 1 type, 2 flags, 2 size,
    // 6 reserved).
    main += '\x73';
    Put16(main, 0);
    Put16(main, 13);
    Put16(main, 0);
    Put32(main, 0);
    rar += RarBlock(main);
    for (const Entry& e : entries) {
        std::string head;
        // File header; its size of 32 plus the name length counts the fixed fields from the CRC to
        // the attributes, then the name.
        head += '\x74';
        Put16(head, 0x8000);
        Put16(head, static_cast<unsigned>(32 + e.name.size()));
        // Stored data is not packed, so both sizes are the data length.
        Put32(head, static_cast<uint32_t>(e.data.size()));  // packed
        Put32(head, static_cast<uint32_t>(e.data.size()));  // unpacked
        head += '\x00';                                     // MS-DOS
        Put32(head, Crc(e.data));
        Put32(head, 0x5A210000);  // a DOS time
        head += '\x14';           // version 2.0
        head += '\x30';           // stored
        Put16(head, static_cast<unsigned>(e.name.size()));
        Put32(head, 0x20);
        head += e.name;
        // The data follows its header unchanged.
        rar += RarBlock(head) + e.data;
    }
    std::string end;
    // End-of-archive block, 7 bytes: CRC, type, flags and size.
    end += '\x7B';
    Put16(end, 0x4000);
    Put16(end, 7);
    return rar + RarBlock(end);
}

std::string Gzip(const std::string& data, int windowBits)
{
    z_stream z{};
    // windowBits 15 writes a zlib stream and 15 + 16 a gzip stream, the two wrappers the unpack
    // test feeds in.
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // total_out trims the buffer to what deflate wrote.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A one-cue subtitle; each successful case except the single byte and the zeros must come out as
// exactly this.
const std::string kSrt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n";

}  // namespace

// Archives keep only their subtitle entries, with their folder names, while non-archive data comes
// out under the name given as the second argument. Empty data, archives without subtitles,
// oversized or overcrowded archives and broken ones must fail with an error.
TEST(SubtitleUnpack, FormatsAndLimits)
{
    struct Case {
        const char* what;
        std::string data;
        bool ok;
        std::vector<std::string> names;  // of the files that come out
    };
    const Case cases[] = {
        {"gzip", Gzip(kSrt, 15 + 16), true, {"Movie.srt"}},
        {"zlib", Gzip(kSrt, 15), true, {"Movie.srt"}},
        {"zip: only subtitle entries",
         MakeZip({{"readme.nfo", "x"}, {"sub/Movie.srt", kSrt}}),
         true,
         {"sub/Movie.srt"}},
        {"stored rar", MakeStoredRar({{"info.txt.nfo", "x"}, {"Movie.en.srt", kSrt}}), true, {"Movie.en.srt"}},
        {"a single byte as it is", "x", true, {"Movie.srt"}},
        {"empty download", "", false, {}},
        {"zip without subtitles", MakeZip({{"readme.nfo", "x"}}), false, {}},
        {"1 GB zip bomb", MakeZip({{"bomb.srt", "", 1024}}), false, {}},
        {"zeros within the limit", MakeZip({{"big.srt", "", 2}}), true, {"big.srt"}},
        {"5000 entries",
         [] {
             // Five thousand tiny entries, refused for their number rather than their size.
             std::vector<Entry> many;
             for (int i = 0; i < 5000; ++i) many.push_back({std::to_string(i) + ".srt", "x"});
             return MakeZip(many);
         }(),
         false,
         {}},
        {"gzip bomb", Gzip(std::string(80u << 20, '\0'), 15 + 16), false, {}},
        {"broken zip", std::string("PK\x03\x04garbage", 11), false, {}},
    };
    for (const Case& c : cases) {
        std::vector<UnpackedFile> files;
        std::string error;
        EXPECT_EQ(UnpackSubtitle(c.data, "Movie.srt", files, error), c.ok) << c.what << ": " << error;
        std::vector<std::string> names;
        for (const UnpackedFile& f : files) names.push_back(f.name);
        EXPECT_EQ(names, c.names) << c.what;
        // The zeros case is compared by content. The single-byte case is checked only by its name,
        // and every other success must give kSrt.
        if (c.ok && c.names == std::vector<std::string>{"big.srt"}) {
            EXPECT_EQ(files.at(0).data, std::string(2u << 20, '\0'));
        } else if (c.ok && c.data.size() > 1) {
            EXPECT_EQ(files.at(0).data, kSrt) << c.what;
        }
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

// SaveSubtitleFile keeps every name inside the folder, whatever path it carries, and saves under a
// new name rather than replace an existing file.
TEST(SubtitleUnpack, HostileNamesStayInTheFolderAndNothingIsOverwritten)
{
    const fs::path root = pelmora_test::MakeTempDir();
    const fs::path folder = root / "a" / "b" / "Subs";
    fs::create_directories(folder);
    // A file already there, which the archive's Movie.srt must not replace.
    std::ofstream(folder / "Movie.srt") << "mine";

    std::vector<UnpackedFile> files;
    std::string error;
    const std::string zip = MakeZip({{"../../evil.srt", "zip1"}, {"/tmp/abs-evil.srt", "zip2"}, {"Movie.srt", "new"}});
    ASSERT_TRUE(UnpackSubtitle(zip, "x.zip", files, error)) << error;
    const std::string rar = MakeStoredRar({{"..\\..\\rar-evil.srt", "rar1"}});
    std::vector<UnpackedFile> more;
    ASSERT_TRUE(UnpackSubtitle(rar, "x.rar", more, error)) << error;
    files.insert(files.end(), more.begin(), more.end());
    ASSERT_EQ(files.size(), 4u);
    for (const UnpackedFile& f : files) EXPECT_FALSE(SaveSubtitleFile(folder.string(), f.name, f.data, error).empty());

    EXPECT_EQ(ReadFile((folder / "evil.srt").string()), "zip1");
    EXPECT_EQ(ReadFile((folder / "abs-evil.srt").string()), "zip2");
    EXPECT_EQ(ReadFile((folder / "rar-evil.srt").string()), "rar1");
    EXPECT_EQ(ReadFile((folder / "Movie.srt").string()), "mine");
    // The clash is resolved by adding " (2)" before the extension.
    EXPECT_EQ(ReadFile((folder / "Movie (2).srt").string()), "new");
    EXPECT_FALSE(fs::exists(root / "a" / "evil.srt"));
    EXPECT_FALSE(fs::exists("/tmp/abs-evil.srt"));
    // Only the five files, no temporary left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);
    fs::remove_all(root);
}

TEST(SubtitleUnpack, RefusedNames)
{
    // Refused: empty names, dot names, a name ending in a separator, a name that starts with a
    // dot, and names with control characters.
    for (const char* name : {"", ".", "..", "dir/", ".hidden.srt", "a\nb.srt", "x/..", "tab\t.srt"})
        EXPECT_EQ(SafeSubtitleName(name), "") << name;
    // A Windows path keeps only its last part, and non-ASCII letters are kept.
    EXPECT_EQ(SafeSubtitleName("C:\\x\\Film.srt"), "Film.srt");
    EXPECT_EQ(SafeSubtitleName("Filmé.srt"), "Filmé.srt");
    std::string error;
    const std::string dir = pelmora_test::MakeTempDir();
    // A refused name makes SaveSubtitleFile return no path and set error.
    EXPECT_EQ(SaveSubtitleFile(dir, "..", "x", error), "");
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}
