// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

class QProcess;
class QTimer;

// One video of a video-site playlist.
struct VideoSiteEntry {
    QString location;  // the video's watch address
    QString title;
    QString artist;  // the uploader
    QString description;
    std::int64_t durationUs = 0;  // 0 when unknown
};

// Playlists of the video site are listed by the resolver program (yt-dlp) with its flat playlist
// listing: one entry per video without resolving the videos themselves.
namespace VideoSitePlaylist {

// True for the site's playlist pages ("https://www.youtube.com/playlist?list=...").
bool IsPlaylistUrl(const QString& url);

// The entries of yt-dlp's "--flat-playlist --dump-single-json" answer; entries without a usable
// video identifier are left out.
std::vector<VideoSiteEntry> ParseFlatPlaylist(const QByteArray& json);

// Runs the resolver on a playlist address, waiting at most `timeoutMs`. Empty when the address is
// no playlist of the site, the resolver is missing or fails, or the playlist is empty.
std::vector<VideoSiteEntry> Fetch(const QString& url, int timeoutMs = 30000);

}  // namespace VideoSitePlaylist

// Runs the resolver on a playlist address without making the calling (user interface) thread wait:
// the entries arrive through the callback on that thread's event loop, empty when the resolver
// failed or took too long; never after Cancel or destruction (both stop the resolver).
class VideoSitePlaylistReader {
public:
    using Done = std::function<void(std::vector<VideoSiteEntry>)>;
    VideoSitePlaylistReader();
    ~VideoSitePlaylistReader();
    VideoSitePlaylistReader(const VideoSitePlaylistReader&) = delete;
    VideoSitePlaylistReader& operator=(const VideoSitePlaylistReader&) = delete;

    // Replaces a reading in progress. False (and no callback) when `url` is no playlist page.
    bool Start(const QString& url, Done done, int timeoutMs = 30000);
    void Cancel();
    bool Running() const { return m_process != nullptr; }

private:
    void Finish(std::vector<VideoSiteEntry> entries);

    std::unique_ptr<QProcess> m_process;  // null when idle
    std::unique_ptr<QTimer> m_timeout;
    QByteArray m_answer;
    Done m_done;
};
