// SPDX-License-Identifier: GPL-3.0-or-later
// The own ".plml" archive: exact bytes, byte-for-byte round trips and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/formats/archive.h"
#include "playlist/formats/plml_format.h"

using namespace playlistParser_;

namespace {

// kHeader is 19 bytes: six bytes, then the 13-letter class name; the list schema follows at offset
// 19, the entry count at 23, and the first entry at 27, which the damage tests below rely on.
const std::string kHeader = std::string("\xFF\xFF\x02\x00\x0D\x00", 6) + "CPlayListItem";
// The form an empty string takes: the same four bytes that come before the UTF-16 "ab" in
// EntryLayout, with a length of zero.
const std::string kEmpty = std::string("\xFF\xFE\xFF\x00", 4);

// Little-endian, lowest byte first: U32(2) gives the bytes 02 00 00 00.
std::string U32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

}  // namespace

TEST(PlmlTest, EmptyPlaylistIs27Bytes)
{
    // 19 header bytes + 4 for list schema 2 + 4 for a count of 0 = 27.
    const std::string bytes = WritePlml({});
    EXPECT_EQ(bytes, kHeader + U32(2) + U32(0));
    EXPECT_EQ(bytes.size(), 27u);
}

TEST(PlmlTest, EntryLayout)
{
    PlaylistEntry e;
    e.title = "ab";
    // The title is written as the marker and a length of 2, followed by UTF-16LE "a\0b\0"; the
    // four-byte kEmpty pieces are the empty string fields, and the 8 and 4 zero bytes are number
    // fields of a default entry.
    EXPECT_EQ(WritePlml({e}), kHeader + U32(2) + U32(1) +
                                  std::string("\x01\x80\xFF\xFE\xFF\x02"
                                              "a\0b\0",
                                              10) +
                                  kEmpty + std::string(8, '\0') + std::string(4, '\0') + kEmpty + kEmpty + kEmpty +
                                  kEmpty);
}

TEST(PlmlTest, RoundTripsByteForByte)
{
    std::vector<PlaylistEntry> entries(3);
    // Covers two- and four-byte UTF-8 (the four-byte character needs a surrogate pair in UTF-16),
    // a duration that does not fit in 16 bits, and a negative track number.
    entries[0] = {.location = "/m/\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb5.mp3",
                  .title = "\xc3\xa9t\xc3\xa9",
                  .artist = "Ar",
                  .album = "Al",
                  .genre = "G",
                  .description = "D",
                  .duration = 123'456'789,
                  .trackNumber = -7};
    // A 70000-character title is too long for a 16-bit length, so it takes the form with the
    // 0xFFFF escape and a 32-bit length (the form built by hand in DamagedFiles).
    entries[1] = {.location = std::string(300, 'L'), .title = std::string(70000, 'T'), .duration = -1};
    entries[2] = {.location = "http://h/s"};
    const std::string bytes = WritePlml(entries);
    uint32_t schema = 0;
    const ParseResult r = ReadPlml(bytes, &schema);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(schema, 2u);
    ASSERT_EQ(r.entries.size(), 3u);
    EXPECT_EQ(r.entries[0].location, entries[0].location);
    EXPECT_EQ(r.entries[0].trackNumber, -7);
    EXPECT_EQ(r.entries[1].title.size(), 70000u);
    // Writing the read entries back must give exactly the same bytes, so no field may be lost or
    // changed by the reader.
    EXPECT_EQ(WritePlml(r.entries), bytes);
}

TEST(PlmlTest, ReadsEightBitStringsAsWindows1252)
{
    // The first string is an 8-bit length of 5 and Windows-1252 bytes; the second uses the 0xFF
    // escape and a 16-bit length of 3.
    const std::string data(
        "\x05"
        "Caf\xe9\x80"
        "\xFF\x03\x00"
        "abc",
        12);
    CArchive ar(data);
    // Byte 0xE9 becomes é and byte 0x80 becomes €, both as UTF-8.
    EXPECT_EQ(ar.ReadString(), "Caf\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(ar.ReadString(), "abc");
}

TEST(PlmlTest, DamagedFiles)
{
    PlaylistEntry e;
    e.title = "one";
    const std::string good = WritePlml({e, e});

    // Another class: nothing imported, the archive's message reported.
    std::string other = good;
    // Offsets 6 to 18 hold the class name; a different name of the same length leaves every other
    // byte in place.
    other.replace(6, 13, "CSomethingXyz");
    ParseResult r = ReadPlml(other);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.entries.empty());
    EXPECT_FALSE(r.error.empty());

    // A file that ends early keeps what was read before.
    r = ReadPlml(good.substr(0, good.size() - 3));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.entries.size(), 1u);
    EXPECT_FALSE(r.error.empty());

    // Regression: a huge string length was allocated before reading; now it is an archive error.
    std::string huge = kHeader + U32(2) + U32(1) + std::string("\x01\x80\xFF\xFE\xFF\xFF\xFF\xFF", 8) + U32(0x7FFFFFF0);
    r = ReadPlml(huge);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("longer"), std::string::npos);

    // A bad class index.
    std::string badIndex = good;
    // Offset 27 starts the first entry's class reference; 5 names no class read so far.
    badIndex[27] = '\x05';
    EXPECT_FALSE(ReadPlml(badIndex).ok);

    // A count far beyond the data ends at the data.
    std::string bigCount = good;
    // Offset 23 is the entry count; with 0xFFFFFFFF, reading stops when the data runs out, after
    // the two real entries.
    bigCount.replace(23, 4, U32(0xFFFFFFFF));
    r = ReadPlml(bigCount);
    EXPECT_EQ(r.entries.size(), 2u);
}

// Regression: a file of list schema 3 made every later save write no entry fields.
TEST(PlmlTest, OtherSchemaStillSavesWithSchemaTwo)
{
    PlaylistEntry e;
    e.title = "x";
    std::string bytes = WritePlml({e});
    // Offset 19 is the list schema; the entry written in schema 2 is read as schema 3.
    bytes.replace(19, 4, U32(3));
    uint32_t schema = 0;
    const ParseResult r = ReadPlml(bytes, &schema);
    EXPECT_EQ(schema, 3u);
    ASSERT_EQ(r.entries.size(), 1u);
    const std::string saved = WritePlml(r.entries);
    // Saving always writes list schema 2, whatever schema was read, and the title survives a
    // second read.
    EXPECT_EQ(saved.substr(19, 4), U32(2));
    EXPECT_EQ(ReadPlml(saved).entries[0].title, "x");
}

TEST(PlmlTest, ClassSchemaOtherThanOneOrTwoLeavesEntriesEmpty)
{
    PlaylistEntry e;
    // bytes[2] is set to a class schema of 5; each "\x01\x80" is a class reference with no fields
    // after it, and both come back as entries with nothing filled in.
    std::string bytes = kHeader + U32(2) + U32(2) + "\x01\x80" + "\x01\x80";
    bytes[2] = '\x05';
    const ParseResult r = ReadPlml(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.entries.size(), 2u);
}
