// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SubtitleProvider;

// Random access to a media file that is not a plain local file; used instead of the file when present.
class MediaReader {
public:
    virtual ~MediaReader() = default;
    // Reads up to `size` bytes at `offset`; the byte count, or a negative value on failure.
    virtual int64_t ReadAt(int64_t offset, void* buffer, int64_t size) = 0;
};

// One media file on its way into the subtitle services, or one found subtitle on its way out.
// Text fields are UTF-8; numbers are −1 when unknown.
struct SubtitleInfo {
    int32_t id = -1;    // given to a found subtitle when it is listed
    int32_t score = 0;  // ranking of a found subtitle
    std::shared_ptr<SubtitleProvider> provider;
    int32_t season = -1;
    int32_t episode = -1;
    int32_t cdNumber = -1;  // this file's disc number
    int32_t year = -1;
    int32_t cdCount = -1;    // number of discs of the subtitle
    int32_t downloads = -1;  // download count reported by the service
    int32_t bad = 0;         // −1 when the service flags the subtitle as bad
    int32_t unused1 = -1;
    double frameRate = -1.0;
    int64_t unused2 = -1;
    int64_t fileSize = -1;         // size of the media file in bytes
    int32_t hearingImpaired = -1;  // −1 unknown, 0 no, 1 yes
    std::string mediaPath;         // full path of the local media file (native form)
    std::string mediaPathUtf8;
    std::string fileName;  // media: its file name; result: the subtitle's file name
    std::string format;    // media: extension with its dot; result: subtitle format such as "srt"
    std::string data;      // downloaded subtitle bytes, or the bytes to upload
    std::string hash;      // the provider's hash of the media
    std::shared_ptr<MediaReader> reader;
    std::string title;
    std::string country;
    std::string episodeToken;  // the season/episode text of the name, such as S01E02
    std::string episodeTitle;
    std::string resolution;
    std::string source;
    std::string audioCodec;
    std::string videoCodec;
    std::string releaseGroup;
    std::string subtitleId;  // the service's id of the subtitle file
    std::string movieId;     // IMDb number (media) or the service's movie id (result)
    std::string languageCode;
    std::string languageName;
    std::string downloadLink;
    std::vector<std::string> releaseNames;
};
