// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/formats/archive.h"

#include "playlist/formats/text_codec.h"

using playlistParser_::Cp1252ToUtf8;
using playlistParser_::Utf16ToUtf8;
using playlistParser_::Utf8ToUtf16;

// A storing archive leaves m_in empty, so Remaining() is 0 and any read on it throws a
// CArchiveException.
CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::string_view data) : m_mode(load), m_in(data) {}

void CArchive::WriteUInt16(uint16_t v)
{
    // Low byte first, so 0x1234 appends the bytes 0x34 then 0x12; ReadUInt16 puts them back in the
    // same order.
    m_out += static_cast<char>(v & 0xFF);
    m_out += static_cast<char>(v >> 8);
}

void CArchive::WriteUInt32(uint32_t v)
{
    // Two 16-bit halves with the low half first keep the whole value in little-endian byte order;
    // the wider writers nest the same way.
    WriteUInt16(static_cast<uint16_t>(v & 0xFFFF));
    WriteUInt16(static_cast<uint16_t>(v >> 16));
}

void CArchive::WriteInt64(int64_t v)
{
    // The unsigned cast keeps the two's-complement bits, so -1 is written as eight 0xFF bytes and
    // ReadInt64 casts them back to -1.
    const auto u = static_cast<uint64_t>(v);
    WriteUInt32(static_cast<uint32_t>(u & 0xFFFFFFFF));
    WriteUInt32(static_cast<uint32_t>(u >> 32));
}

void CArchive::WriteString(std::string_view utf8)
{
    const std::u16string units = Utf8ToUtf16(utf8);
    // The bytes FF FE FF mark a UTF-16 string for ReadString; the length that follows counts
    // 16-bit units, not bytes.
    m_out += '\xFF';
    WriteUInt16(0xFFFE);
    const size_t n = units.size();
    // Example: 200 units take one byte (C8), and 300 units take FF then 2C 01; 0xFFFE and larger
    // go to the 32-bit step, because 0xFFFF at the 16-bit step announces a wider length.
    if (n < 0xFF) {
        m_out += static_cast<char>(n);
    } else if (n < 0xFFFE) {
        m_out += '\xFF';
        WriteUInt16(static_cast<uint16_t>(n));
    } else {
        m_out += '\xFF';
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<uint32_t>(n));
    }
    for (char16_t u : units) WriteUInt16(u);
}

void CArchive::WriteClassRecord(uint16_t schema, std::string_view className)
{
    // LoadClassRecord in the PLML reader expects this order after the 0xFFFF tag: schema, then the
    // name's byte length in 16 bits, then the name bytes.
    WriteUInt16(0xFFFF);
    WriteUInt16(schema);
    WriteUInt16(static_cast<uint16_t>(className.size()));
    m_out.append(className);
}

std::string CArchive::ReadBytes(size_t count)
{
    // The check comes before substr, so a short archive throws instead of returning fewer bytes,
    // and m_pos only moves on success.
    if (count > Remaining()) throw CArchiveException("An attempt was made to read past the end of the archive.");
    std::string out(m_in.substr(m_pos, count));
    m_pos += count;
    return out;
}

uint8_t CArchive::ReadByte()
{
    if (Remaining() < 1) throw CArchiveException("An attempt was made to read past the end of the archive.");
    return static_cast<uint8_t>(m_in[m_pos++]);
}

uint16_t CArchive::ReadUInt16()
{
    // The low byte is read in its own statement because the order of two ReadByte calls inside one
    // expression is unspecified.
    const uint16_t lo = ReadByte();
    return static_cast<uint16_t>(lo | (ReadByte() << 8));
}

uint32_t CArchive::ReadUInt32()
{
    const uint32_t lo = ReadUInt16();
    return lo | (static_cast<uint32_t>(ReadUInt16()) << 16);
}

uint64_t CArchive::ReadUInt64()
{
    const uint64_t lo = ReadUInt32();
    return lo | (static_cast<uint64_t>(ReadUInt32()) << 32);
}

// The stepwise length after a first byte: below 255 it is the length; else 16 bits, 0xFFFF: 32 bits,
// 0xFFFFFFFF: 64 bits. 0xFFFE at the 16-bit step is the UTF-16 marker and is handled by the caller.
size_t CArchive::ReadLength(uint8_t first)
{
    if (first < 0xFF) return first;
    const uint16_t n16 = ReadUInt16();
    if (n16 < 0xFFFF) return n16;
    const uint32_t n32 = ReadUInt32();
    if (n32 < 0xFFFFFFFF) return n32;
    const uint64_t n64 = ReadUInt64();
    // Only the 64-bit step is checked here; ReadString checks the smaller lengths against the
    // remaining bytes.
    if (n64 > Remaining()) throw CArchiveException("A string in the archive is longer than the archive.");
    return static_cast<size_t>(n64);
}

std::string CArchive::ReadString()
{
    bool wide = false;
    size_t length;
    const uint8_t first = ReadByte();
    // The two bytes after FF are only peeked at: if they are not FE FF, that FF is the first byte
    // of an 8-bit string's length.
    if (first == 0xFF && Remaining() >= 2 && static_cast<uint8_t>(m_in[m_pos]) == 0xFE &&
        static_cast<uint8_t>(m_in[m_pos + 1]) == 0xFF) {
        m_pos += 2;
        wide = true;
        length = ReadLength(ReadByte());
    } else {
        length = ReadLength(first);
    }
    // A damaged length must not ask for more than the archive holds.
    const size_t bytes = wide ? length * 2 : length;
    // Comparing length with Remaining()/2 first keeps length*2 from overflowing, so a huge wide
    // length fails here and is never multiplied out.
    if ((wide && length > Remaining() / 2) || bytes > Remaining())
        throw CArchiveException("A string in the archive is longer than the archive.");
    // Strings without the marker are one byte per character and go through Cp1252ToUtf8.
    if (!wide) return Cp1252ToUtf8(ReadBytes(length));
    std::u16string units(length, u'\0');
    // Each UTF-16 unit is stored little-endian, in the same form WriteString writes it.
    for (size_t i = 0; i < length; ++i) units[i] = ReadUInt16();
    return Utf16ToUtf8(units);
}
