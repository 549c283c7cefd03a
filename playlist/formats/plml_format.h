// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "playlist/formats/playlist_entry.h"

class CArchive;

// The own playlist file: one archive stream of "CPlayListItem" records.
namespace playlistParser_ {

constexpr const char* kPlmlClassName = "CPlayListItem";
// Saves always use this schema: a file of another (newer or damaged) schema must not make later
// saves drop their entries.
constexpr uint32_t kPlmlSchema = 2;

// One entry's fields after its class reference, in archive order.
void StorePlmlEntry(CArchive& ar, const PlaylistEntry& entry);
void LoadPlmlEntry(CArchive& ar, PlaylistEntry& entry);

std::string WritePlml(const std::vector<PlaylistEntry>& entries);

// Entries read before an archive error are kept: ok is then true when at least one was read, and
// error holds the archive's message. The list schema found in the file is reported in `schema`.
ParseResult ReadPlml(std::string_view data, uint32_t* schema = nullptr);

}  // namespace playlistParser_
