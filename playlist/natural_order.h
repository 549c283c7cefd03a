// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// File-name order as people expect it: runs of digits compare by their value ("ep2" before "ep10"),
// letters without regard to case. The list control's Qt collator (numeric, case-insensitive) sorts the
// same way; this one serves the Qt-free core.
int NaturalCompare(std::string_view a, std::string_view b);

struct NaturalLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Whether the text after the last "." of `location` occurs, ignoring case, in `list` (a substring
// test, as the extension lists "srt,ass,..." are matched). A location without "." never matches.
bool ExtensionInList(std::string_view location, std::string_view list);

// The file before or after `current` among the files of its folder in natural order, skipping
// subtitle and excluded extensions; past either end the other end when `wrap`. Nothing when the
// folder has fewer than two such files or the end is reached without `wrap`.
std::optional<std::string> AdjacentFileInFolder(const std::string& current, bool forward, bool wrap,
                                                std::string_view subtitleFilter, std::string_view excludeList);
