// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Base of every format parser: records in file order, read from bytes and written to bytes.
// The parsers never touch files; the callers read and write them.
namespace playlistParser_ {

template <typename Record>
class playlistParser {
public:
    virtual ~playlistParser() = default;
    // Parses the whole document into entries; false when the document is not of this format or
    // holds no entry the format requires.
    virtual bool Read(std::string_view data) = 0;
    // The document for the entries; "" for a format without a writer or with no entries.
    virtual std::string Write() const = 0;

    std::vector<Record> entries;
    std::string error;  // set by Read when it returns false for a reason worth telling
};

}  // namespace playlistParser_
