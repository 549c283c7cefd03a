// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "playlist/formats/playlist_parser.h"

namespace playlistParser_ {

struct XSPFInfo_ {
    std::string location;
    std::string title;
    std::string creator;
    std::string album;
    int64_t duration = 0;  // microseconds after reading, milliseconds before writing
    int32_t trackNumber = 0;
};

class playlistParserXSPF : public playlistParser<XSPFInfo_> {
public:
    bool Read(std::string_view data) override;
    // Locations are written as they stand: the caller turns paths into file URIs (LocationToXspf).
    std::string Write() const override;

    unsigned version = 1;
};

// How a location is written into an exported file: addresses as they are, paths as file URIs.
std::string LocationToXspf(std::string_view location);
// The reverse: file URIs become paths (decoded once), addresses stay untouched.
std::string LocationFromXspf(std::string_view location);

}  // namespace playlistParser_
