// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A little-endian archive stream in the layout of the own playlist file: numbers, class records and
// strings (UTF-16 with a marker when written; 8-bit Windows-1252 strings are read too). It works on
// bytes in memory; the caller reads and writes the file.
class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchive {
public:
    enum Mode { load, store };

    // Storing archive: bytes accumulate in Buffer().
    CArchive();
    // Loading archive over `data`, which must outlive it.
    explicit CArchive(std::string_view data);
    virtual ~CArchive() = default;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    const std::string& Buffer() const { return m_out; }
    size_t Remaining() const { return m_in.size() - m_pos; }

    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt64(int64_t v);
    void WriteString(std::string_view utf8);  // UTF-16 form with the FF FE FF marker
    // Class record: 0xFFFF, schema, name length, name.
    void WriteClassRecord(uint16_t schema, std::string_view className);

    // Each throws CArchiveException when the data ends early or is malformed.
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    uint8_t ReadByte();
    std::string ReadString();  // returns UTF-8
    std::string ReadBytes(size_t count);

private:
    size_t ReadLength(uint8_t first);

    Mode m_mode;
    std::string m_out;
    std::string_view m_in;
    size_t m_pos = 0;
};
