// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// Whether a file name has the extension of a video, audio or playlist file the player opens
// (ignoring case). "Add folder" lists only those: a folder's readme.txt or cover.jpg is no entry.
bool IsMediaOrPlaylistName(std::string_view name);
