// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "playlist/formats/playlist_parser.h"

// The XML formats that are only read: ASX, WPL and B4S.
namespace playlistParser_ {

// One ASX entry. The location comes from the last SourceURL param or ref href, and fields that
// have no source stay empty.
struct ASXInfo_ {
    std::string location;
    std::string artist;
    std::string title;
    std::string author;
};

struct WPLInfo_ {
    std::string location;
    std::string title;
};

// length is the integer in the Length element, 0 when that element is absent or holds no number.
struct B4SInfo_ {
    std::string location;
    std::string title;
    int64_t length = 0;
};

class playlistParserASX : public playlistParser<ASXInfo_> {
public:
    bool Read(std::string_view data) override;
    // These formats are only read; writing gives an empty string.
    std::string Write() const override { return {}; }
};

class playlistParserWPL : public playlistParser<WPLInfo_> {
public:
    bool Read(std::string_view data) override;
    std::string Write() const override { return {}; }
};

class playlistParserB4S : public playlistParser<B4SInfo_> {
public:
    bool Read(std::string_view data) override;
    std::string Write() const override { return {}; }
};

}  // namespace playlistParser_
