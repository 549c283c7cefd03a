// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The name a subtitle from a service or an archive may take on disk: its last path component ("/"
// and "\" both separate), or "" when that is empty, ".", "..", hidden (leading ".") or holds a
// control character.
std::string SafeSubtitleName(const std::string& name);

// Writes `data` into the existing folder `folder` as `name` (made safe first), through a temporary
// file in that folder renamed into place. An existing file is never replaced: the second file of a
// name gets " (2)" before its extension, the third " (3)", and so on. Returns the path written, or
// "" with the reason in `error`.
std::string SaveSubtitleFile(const std::string& folder, const std::string& name, const std::string& data,
                             std::string& error);
