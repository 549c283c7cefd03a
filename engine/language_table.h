// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MediaPlayer {

// One row of the language table: ISO 639-1 code ("" when the language has none), English name,
// ISO 639-2 code.
struct LanguageEntry {
    const char* iso639_1;
    const char* name;
    const char* iso639_2;
};

std::span<const LanguageEntry> LanguageTable();

// The English name of a two- or three-letter code (any case), or none when the table lacks it.
// With `acceptName`, a language name (any case; one of the ";"-separated names of a row) is
// accepted too and comes back unchanged.
std::optional<std::string> LanguageName(std::string_view codeOrName, bool acceptName = false);

}  // namespace MediaPlayer
