// SPDX-License-Identifier: GPL-3.0-or-later
// Identification reads names from the disk and the .nfo beside the media: both are outside input.
// The first line of the data names the media (a file name), the rest is its .nfo; the whole data
// is also identified as a path and normalised as a title.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "subtitles/media_identification.h"
#include "subtitles/subtitle_info.h"

namespace {

const std::string& WorkFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/pelmora-identify-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A usable file name from the first line: no separators, not empty, short enough for the disk.
std::string FileName(const std::string& line)
{
    std::string name;
    for (char c : line.substr(0, 200)) name += (c == '/' || c == '\0') ? '_' : c;
    if (name.empty() || name == "." || name == "..") name = "media";
    return name + ".mkv";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = text.find('\n');
    const std::filesystem::path media = std::filesystem::path(WorkFolder()) / FileName(text.substr(0, eol));
    {
        std::ofstream(media, std::ios::binary) << "media";
        std::ofstream nfo(std::filesystem::path(media).replace_extension(".nfo"), std::ios::binary);
        if (eol != std::string::npos) nfo << text.substr(eol + 1);
    }
    SubtitleInfo info;
    Identify(info, media.string());
    std::filesystem::remove(media);
    std::filesystem::remove(std::filesystem::path(media).replace_extension(".nfo"));

    SubtitleInfo named;
    IdentifyName(named, text);
    (void)NormaliseTitle(text);
    return 0;
}
