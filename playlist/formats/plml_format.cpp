// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/plml_format.h"

#include "playlist/formats/archive.h"

namespace playlistParser_ {

namespace {

// 0xFFFF introduces a class record; a 16-bit tag with bit 0x8000 set is a class reference whose
// low bits hold the index; 0x7FFF announces a 32-bit tag whose top bit plays that role.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000;

// Reads a class record after its 0xFFFF tag and checks that it names our class; returns its schema.
uint16_t LoadClassRecord(CArchive& ar)
{
    const uint16_t schema = ar.ReadUInt16();
    const uint16_t length = ar.ReadUInt16();
    // The name must match byte for byte; a length past the end makes ReadBytes throw.
    if (ar.ReadBytes(length) != kPlmlClassName) throw CArchiveException("The archive holds a record of another class.");
    return schema;
}

}  // namespace

// The field order must match LoadPlmlEntry exactly, since nothing in the stream marks the fields.
void StorePlmlEntry(CArchive& ar, const PlaylistEntry& entry)
{
    ar.WriteString(entry.title);
    ar.WriteString(entry.location);
    ar.WriteInt64(entry.duration);
    ar.WriteUInt32(static_cast<uint32_t>(entry.trackNumber));
    ar.WriteString(entry.artist);
    ar.WriteString(entry.album);
    ar.WriteString(entry.genre);
    ar.WriteString(entry.description);
}

void LoadPlmlEntry(CArchive& ar, PlaylistEntry& entry)
{
    entry.title = ar.ReadString();
    entry.location = ar.ReadString();
    entry.duration = ar.ReadInt64();
    // The unsigned 32 bits are cast back, so a negative track number written by StorePlmlEntry
    // reads back unchanged.
    entry.trackNumber = static_cast<int32_t>(ar.ReadUInt32());
    entry.artist = ar.ReadString();
    entry.album = ar.ReadString();
    entry.genre = ar.ReadString();
    entry.description = ar.ReadString();
}

std::string WritePlml(const std::vector<PlaylistEntry>& entries)
{
    CArchive ar;
    // The schema goes into the class record as 16 bits and is written again below as the 32-bit
    // list schema.
    ar.WriteClassRecord(static_cast<uint16_t>(kPlmlSchema), kPlmlClassName);
    ar.WriteUInt32(kPlmlSchema);
    ar.WriteUInt32(static_cast<uint32_t>(entries.size()));
    for (const PlaylistEntry& e : entries) {
        // 0x8001 refers back to class index 1, the record written at the start, so each entry
        // needs only this tag.
        ar.WriteUInt16(kClassTag | 1);
        StorePlmlEntry(ar, e);
    }
    return ar.Buffer();
}

ParseResult ReadPlml(std::string_view data, uint32_t* schema)
{
    ParseResult result;
    CArchive ar(data);
    try {
        if (ar.ReadUInt16() != kNewClassTag) throw CArchiveException("The archive does not start with a class record.");
        // This schema applies to every following entry until a later class record replaces it.
        uint16_t classSchema = LoadClassRecord(ar);
        const uint32_t listSchema = ar.ReadUInt32();
        if (schema) *schema = listSchema;
        const uint32_t count = ar.ReadUInt32();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t tag = ar.ReadUInt16();
            if (tag == kNewClassTag) {
                classSchema = LoadClassRecord(ar);
            } else {
                uint32_t index;
                if (tag == kBigObjectTag) {
                    tag = ar.ReadUInt32();
                    if (!(tag & kBigClassTag))
                        throw CArchiveException("The archive holds an object where a class was expected.");
                    index = tag & ~kBigClassTag;
                } else {
                    if (!(tag & kClassTag))
                        throw CArchiveException("The archive holds an object where a class was expected.");
                    index = tag & ~kClassTag;
                }
                // Only index 1 is accepted, since the stream holds just the one class.
                if (index != 1) throw CArchiveException("The archive holds a bad class index.");
            }
            PlaylistEntry entry;
            // For any other schema the entry is added with empty fields, and none of its bytes are
            // read.
            if (classSchema == 1 || classSchema == 2) LoadPlmlEntry(ar, entry);
            result.entries.push_back(std::move(entry));
        }
        result.ok = true;
    } catch (const CArchiveException& e) {
        result.error = e.what();
        // An error after some entries were read still counts as success, with the archive's
        // message kept in error.
        result.ok = !result.entries.empty();
    }
    return result;
}

}  // namespace playlistParser_
