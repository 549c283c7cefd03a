// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/online/video_site_playlist.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace VideoSitePlaylist {

namespace {

// 64 × 1024 × 1024 = 67,108,864 bytes. Both Fetch and the reader stop the resolver once the
// collected output grows past this.
constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;

bool IsSiteHost(const QString& host)
{
    static const QString kHosts[] = {QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com"),
                                     QStringLiteral("m.youtube.com"), QStringLiteral("music.youtube.com")};
    for (const QString& known : kHosts) {
        if (host.compare(known, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Video identifiers are short runs of letters, digits, "-" and "_"; anything else is not turned
// into an address.
bool IsVideoId(const QString& id)
{
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QChar c : id) {
        // The `< 128` test limits letters and digits to ASCII, so an id containing "é" is
        // rejected.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

}  // namespace

bool IsPlaylistUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    // The path must be exactly "/playlist". A "watch?v=…&list=…" address, or "/playlist/" with a
    // trailing slash, is refused.
    if (!IsSiteHost(parsed.host()) || parsed.path() != QLatin1String("/playlist")) return false;
    return !QUrlQuery(parsed).queryItemValue(QStringLiteral("list")).isEmpty();
}

std::vector<VideoSiteEntry> ParseFlatPlaylist(const QByteArray& json)
{
    std::vector<VideoSiteEntry> entries;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed JSON, or a top-level array, yields an empty list.
    if (!document.isObject()) return entries;
    const QJsonObject playlist = document.object();
    const QString playlistUploader = playlist.value(QStringLiteral("uploader")).toString();
    for (const auto& value : playlist.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject video = value.toObject();
        const QString id = video.value(QStringLiteral("id")).toString();
        if (!IsVideoId(id)) continue;
        VideoSiteEntry entry;
        // The address is built from the checked id only, never from a URL in the answer.
        entry.location = QStringLiteral("https://www.youtube.com/watch?v=") + id;
        entry.title = video.value(QStringLiteral("title")).toString();
        if (entry.title.isEmpty()) entry.title = entry.location;
        // The artist falls back from the video's uploader to its channel and then to the
        // playlist's uploader.
        entry.artist = video.value(QStringLiteral("uploader")).toString();
        if (entry.artist.isEmpty()) entry.artist = video.value(QStringLiteral("channel")).toString();
        if (entry.artist.isEmpty()) entry.artist = playlistUploader;
        entry.description = video.value(QStringLiteral("description")).toString();
        // A missing or non-numeric duration reads as 0 and stays unknown. 212.5 seconds becomes
        // 212,500,000 µs.
        const double seconds = video.value(QStringLiteral("duration")).toDouble();
        if (std::isfinite(seconds) && seconds > 0 && seconds < 1e9)
            entry.durationUs = static_cast<std::int64_t>(std::llround(seconds * 1e6));
        entries.push_back(entry);
    }
    return entries;
}

namespace {

void StartResolver(QProcess& resolver, const QString& url)
{
    resolver.setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard output is collected, so standard error goes to the null device and cannot fill
    // an unread pipe.
    resolver.setStandardErrorFile(QProcess::nullDevice());
    // An argument list: the address never passes through a shell. "--" ends the options.
    resolver.start(QStringLiteral("yt-dlp"), {QStringLiteral("--flat-playlist"), QStringLiteral("--dump-single-json"),
                                              QStringLiteral("--no-warnings"), QStringLiteral("--"), url});
}

}  // namespace

std::vector<VideoSiteEntry> Fetch(const QString& url, int timeoutMs)
{
    // Fetch blocks the calling thread until the resolver ends, fails or runs out of time.
    if (!IsPlaylistUrl(url)) return {};
    QProcess resolver;
    StartResolver(resolver, url);
    if (!resolver.waitForStarted(5000)) return {};
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (resolver.state() != QProcess::NotRunning) {
        // Each pass waits at most 200 ms, so the deadline and size cap are checked at least that
        // often. With 30000 ms allowed and 29900 elapsed, `left` is 100.
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0 || answer.size() > kMaxAnswerBytes) {
            resolver.kill();
            resolver.waitForFinished(2000);
            return {};
        }
        resolver.waitForReadyRead(std::min(left, 200));
        answer += resolver.readAllStandardOutput();
    }
    // This picks up any output written between the last read and the process's exit.
    answer += resolver.readAllStandardOutput();
    // A crash or a non-zero exit code discards whatever output was read.
    if (resolver.exitStatus() != QProcess::NormalExit || resolver.exitCode() != 0) return {};
    return ParseFlatPlaylist(answer);
}

}  // namespace VideoSitePlaylist

VideoSitePlaylistReader::VideoSitePlaylistReader() = default;

VideoSitePlaylistReader::~VideoSitePlaylistReader()
{
    Cancel();
}

bool VideoSitePlaylistReader::Start(const QString& url, Done done, int timeoutMs)
{
    // Cancel drops the previous reading's callback before stopping it, so only the new callback
    // can ever run.
    Cancel();
    if (!VideoSitePlaylist::IsPlaylistUrl(url)) return false;
    m_done = std::move(done);
    m_answer.clear();
    m_process = std::make_unique<QProcess>();
    m_timeout = std::make_unique<QTimer>();
    m_timeout->setSingleShot(true);
    QProcess* process = m_process.get();
    // The process is each connection's context, so the connections end with it. A timeout delivers
    // an empty list.
    QObject::connect(m_timeout.get(), &QTimer::timeout, process, [this] { Finish({}); });
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, process] {
        m_answer += process->readAllStandardOutput();
        if (m_answer.size() > VideoSitePlaylist::kMaxAnswerBytes) Finish({});
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
        // Only a failure to start is handled here. Other errors end through `finished` or the
        // timer.
        if (error == QProcess::FailedToStart) Finish({});
    });
    QObject::connect(process, &QProcess::finished, process, [this, process](int code, QProcess::ExitStatus status) {
        m_answer += process->readAllStandardOutput();
        Finish(status == QProcess::NormalExit && code == 0 ? VideoSitePlaylist::ParseFlatPlaylist(m_answer)
                                                           : std::vector<VideoSiteEntry>{});
    });
    m_timeout->start(timeoutMs);
    VideoSitePlaylist::StartResolver(*process, url);
    return true;
}

void VideoSitePlaylistReader::Cancel()
{
    // With m_done cleared, Finish stops the resolver without calling back.
    m_done = nullptr;
    Finish({});
}

void VideoSitePlaylistReader::Finish(std::vector<VideoSiteEntry> entries)
{
    // Finish runs only once per reading: after the first call m_process is null, so a later
    // timeout or `finished` does nothing.
    if (!m_process) return;
    // Released first: the callback may start the next reading.
    std::unique_ptr<QProcess> process = std::move(m_process);
    std::unique_ptr<QTimer> timeout = std::move(m_timeout);
    Done done = std::move(m_done);
    m_done = nullptr;
    // Disconnecting before the kill keeps `finished` and `errorOccurred` from calling Finish
    // again.
    process->disconnect();
    timeout->disconnect();
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    // Deleted from the event loop: Finish may run inside one of the process's own signals.
    process.release()->deleteLater();
    timeout.release()->deleteLater();
    // The callback comes last, when Running() is already false, so a Start made inside it gets
    // fresh members.
    if (done) done(std::move(entries));
}
