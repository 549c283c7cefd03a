// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Bounds on what one download may unpack to: an archive bomb is a failed download, not a full disk.
struct UnpackLimits {
    std::size_t maxTotalBytes = 64u << 20;
    std::size_t maxEntries = 1000;
};

struct UnpackedFile {
    std::string name;  // as the archive or the service gives it: not yet fit for a file system
    std::string data;
};

// True for the extensions of subtitle files taken out of archives (".srt", ".ass", ".idx", ...),
// compared without regard to case with the part from the last ".".
bool HasArchiveSubtitleExtension(const std::string& name);

// Unpacks a downloaded subtitle by its first bytes: gzip, zlib, ZIP and RAR give their contents,
// anything else is one file as it stands. False (with the reason in `error`) when the data is
// empty, exceeds the limits, cannot be read, or yields no subtitle.
bool UnpackSubtitle(const std::string& data, const std::string& name, std::vector<UnpackedFile>& files,
                    std::string& error, const UnpackLimits& limits = {});
