// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/command_handlers.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_table.h"
#include "app/commands/command_target.h"
#include "platform/path_is_url.h"
#include "platform/string_table.h"

using namespace CommandId;

namespace {

// Media-type numbers as CurrentTrack, SwitchTrack and CloseTrack take them and as
// CommandTrack::mediaType holds them.
constexpr int kVideo = 0;
constexpr int kAudio = 1;
constexpr int kSubtitle = 3;

// Negative input shows as zero, and hours do not wrap. For example, 3725 gives "01:02:05" and
// 360000 gives "100:00:00".
QString HoursMinutesSeconds(long long seconds)
{
    seconds = std::max(0LL, seconds);
    return QString::asprintf("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                             static_cast<int>(seconds % 60));
}

// Texts of the string table that carry a printf conversion: the value takes its place.
QString Formatted(int stringId, const char* conversion, const QString& value)
{
    QString text = Str(stringId);
    const QString token = QLatin1String(conversion);
    return text.contains(token) ? text.replace(token, value) : text + value;
}

}  // namespace

CCommandHandlers::CCommandHandlers(ICommandTarget& target) : m_target(target) {}

// The whole "%02d:%02d:%02d" token of string 387 is replaced by the already formatted time.
QString CCommandHandlers::SeekToText(long long seconds)
{
    return Formatted(387, "%02d:%02d:%02d", HoursMinutesSeconds(seconds));
}

// A chapter without a title shows its start relative to the input's start, clamped at zero. A
// chapter with a title shows the title.
QString CCommandHandlers::ChapterText(const CommandChapter& chapter, std::int64_t inputStartUs)
{
    if (chapter.title.empty()) return SeekToText(std::max<std::int64_t>(chapter.startUs - inputStartUs, 0) / 1000000);
    return Formatted(33200, "%s", QString::fromStdString(chapter.title));
}

// Compares whole seconds, with the fraction dropped. A chapter at 5.9 s with the input starting at
// 0 matches 5. Returns the first chapter that matches, or -1.
int CCommandHandlers::ChapterAt(const std::vector<CommandChapter>& chapters, std::int64_t inputStartUs, int seconds)
{
    for (int i = 0; i < static_cast<int>(chapters.size()); ++i)
        if (std::max<std::int64_t>(chapters[i].startUs - inputStartUs, 0) / 1000000 == seconds) return i;
    return -1;
}

// The percentage is relative to 128, so the top of the 0..256 scale shows 200% and 96 shows 75%.
QString CCommandHandlers::VolumeText(int volume)
{
    return Str(217) + QString::asprintf(": %.0f", volume / 128.0 * 100.0) + QLatin1Char('%');
}

int CCommandHandlers::VolumeStep(int volume, int direction)
{
    const double level = volume > 0 ? 20.0 * std::log10(volume / 256.0) : -1000.0;
    int next = static_cast<int>(std::lround(256.0 * std::pow(10.0, (level + 0.75 * direction) / 20.0)));
    if (next == volume) next = volume + direction;
    return std::clamp(next, 0, 256);
}

// Speeds move in steps of 0.05; rounding to hundredths keeps float error from piling up.
static float RoundSpeed(float speed)
{
    return std::round(speed * 100.0f) / 100.0f;
}

// The result is capped at 4. From 0.25, one step up gives 0.30, which jumps to 0.5, so the usable
// speeds are 0.25 and then 0.5 to 4 in steps of 0.05.
float CCommandHandlers::SpeedUp(float speed)
{
    speed = RoundSpeed(speed + 0.05f);
    if (speed >= 4.0f) return 4.0f;
    if (speed > 0.25f && speed < 0.5f) return 0.5f;
    return speed;
}

// Anything below 0.5 lands on 0.25: 0.5 gives 0.45, which becomes 0.25, and 0.25 stays 0.25.
float CCommandHandlers::SpeedDown(float speed)
{
    speed = RoundSpeed(speed - 0.05f);
    return speed < 0.5f ? 0.25f : speed;
}

// Returns the engine only when it reports an input is open, otherwise null. Commands that need a
// loaded input go through this; others call CommandEngine directly.
ICommandEngine* CCommandHandlers::Open() const
{
    ICommandEngine* engine = m_target.CommandEngine();
    return (engine && engine->IsOpen()) ? engine : nullptr;
}

// True when a video track is selected and the engine reports no attached picture.
bool CCommandHandlers::VideoUsable(ICommandEngine* engine) const
{
    return engine && engine->CurrentTrack(kVideo) >= 0 && !engine->HasAttachedPicture();
}

// Dynamic menu ranges are tested first, and each passes its offset from its range's base. Fixed
// ranges come next, then the single ids. Any id not handled here goes to the frame through
// FrameCommand. Settings are changed even without an engine, and the engine is told only when one
// exists.
void CCommandHandlers::Execute(int id)
{
    CAppSettings& settings = m_target.Settings();
    ICommandEngine* engine = m_target.CommandEngine();

    if (IsTrack(id)) return SwitchToTrack(id - kTrackBase);
    if (IsChapter(id)) return SeekToChapter(id - kChapterBase);
    if (IsProgram(id)) return SwitchToProgramStream(id - kProgramBase);
    if (IsAudioDevice(id)) return ChooseAudioDevice(id - kAudioDeviceBase);
    if (IsLanguage(id)) return ChooseLanguage(id - kLanguageBase);
    if (IsRecentFile(id)) return OpenRecentFile(id - kRecentFileFirst);
    if (IsSecondarySubtitle(id) || id == kSecondarySubtitleNone) {
        // "None" is passed as -1; any other item passes its offset from the base.
        if (engine) engine->SetSecondarySubtitle(id == kSecondarySubtitleNone ? -1 : id - kSecondarySubtitleBase);
        return;
    }
    if (id >= kSpeedFirst && id <= kSpeedLast) {
        // Menu speeds act only with an engine, while the step commands below also set the stored
        // speed without one.
        if (engine) SetSpeed(SpeedValueOf(id));
        return;
    }
    if (id >= kAfterPlaybackFirst && id <= kAfterPlaybackLast) {
        settings.AfterPlaybackAction = id - kAfterPlaybackFirst;
        return;
    }
    // A negative result marks an id that is not an aspect item.
    if (AspectValueOf(id) >= 0) {
        settings.AspectRatio = AspectValueOf(id);
        if (engine) engine->SetAspectMode(settings.AspectRatio);
        return;
    }
    if (id >= kFlipFirst && id <= kFlipLast) {
        settings.Flip = id - kFlipFirst;
        if (engine) engine->SetFlip(settings.Flip);
        return;
    }
    if (id >= kScaleQualityFirst && id <= kScaleQualityLast) {
        settings.ScaleQuality = id - kScaleQualityFirst;
        if (engine) engine->SetScaleQuality(settings.ScaleQuality);
        return;
    }
    if (id >= kZoomFirst && id <= kZoomLast) {
        m_zoom = ZoomValueOf(id);
        if (engine) engine->SetZoom(m_zoom);
        return;
    }
    // SetDeinterlace clamps the mode to 0..2 and stores it.
    if (id >= kDeinterlaceFirst && id <= kDeinterlaceLast) return SetDeinterlace(id - kDeinterlaceFirst);

    switch (id) {
        case kOpenFile:
            return OpenFile();
        case kExitEndOfPlaylist:
            settings.ExitEndOfPlaylist = !settings.ExitEndOfPlaylist;
            return m_target.PlaylistSettingsChanged();
        case kPlayPause:
            return PlayPause();
        case kStop:
            return m_target.CloseMedia(false);
        case kNext:
            return m_target.PlayNext();
        case kPrevious:
            return m_target.PlayPrevious();
        case kRecord:
            return Record();
        case kNextChapter:
            // The ±600 seconds is used only when no chapter step is possible, as a relative seek
            // that SeekChapter keeps inside the input.
            return SeekChapter(600, +1);
        case kPreviousChapter:
            return SeekChapter(-600, -1);
        case kJumpForward:
        case kJumpBackward:
            // Seekable shows a message and returns null when the input cannot seek; otherwise the
            // stored increment is added or subtracted.
            if (ICommandEngine* open = Seekable())
                open->SeekRelative(id == kJumpForward ? settings.SeekIncrVal : -settings.SeekIncrVal);
            return;
        case kStepFrame:
            if (engine && engine->StepFrame()) m_target.ShowButtons();
            return;
        case kDisableVideo:
            return DisableTrack(kVideo);
        case kDisableAudio:
            return DisableTrack(kAudio);
        case kDisableSubtitle:
            return DisableTrack(kSubtitle);
        case kAlwaysOnTop:
            settings.VideoAlwaysOnTop = !settings.VideoAlwaysOnTop;
            return m_target.SetAlwaysOnTop(settings.VideoAlwaysOnTop != 0);
        case kVisualNone:
        case kVisualWaves:
        case kVisualSpectrum:
            // None stores -1, waves 1 and spectrum 2. The repaint happens whether or not an engine
            // exists.
            settings.AudioShowMode = id == kVisualNone ? -1 : (id == kVisualWaves ? 1 : 2);
            if (engine) engine->SetVisualMode(settings.AudioShowMode);
            return m_target.Repaint();
        case kVolumeUp:
            return ChangeVolume(+1);
        case kVolumeDown:
            return ChangeVolume(-1);
        case kMute:
            return ToggleMute();
        case kAddSubtitleFile:
            return AddSubtitleFiles();
        case kSubtitlesOnline:
            // Only with a usable video track and a local path; the frame carries out the command.
            if (VideoUsable(engine) && !PathIsURL(m_target.CurrentPath())) m_target.FrameCommand(id);
            return;
        case kUploadSubtitle: {
            // The current subtitle index is checked against the track list before use. Uploading
            // needs that track to come from an external file and the media to be local.
            const int current = engine ? engine->CurrentTrack(kSubtitle) : -1;
            const auto tracks = engine ? engine->Tracks() : std::vector<CommandTrack>();
            if (current >= 0 && current < static_cast<int>(tracks.size()) && !tracks[current].externalFile.empty() &&
                !PathIsURL(m_target.CurrentPath()))
                m_target.FrameCommand(id);
            return;
        }
        case kEffects:
        case kMediaInformation:
        case kMediaLocation:
            if (Open()) m_target.FrameCommand(id);
            return;
        case kLeaveFullScreen:
            // Full screen is only ever left this way, never entered.
            if (m_target.IsFullScreen()) m_target.FrameCommand(kFullScreen);
            return;
        case kClearPlaylist:
            return m_target.ClearPlaylist();
        case kSpeedUp:
        case kSpeedUpAlt:
            return SetSpeed(SpeedUp(m_speed));
        case kSpeedDown:
        case kSpeedDownAlt:
            return SetSpeed(SpeedDown(m_speed));
        case kSpeedNormal:
        case kSpeedNormalAlt:
            return SetSpeed(1.0f);
        case kToggleRepeat:
            return ToggleRepeat();
        case kToggleShuffle:
            return ToggleShuffle();
        case kShowTime:
            return ShowTime();
        case kSubtitleDelayUp:
            return ChangeSubtitleDelay(+1);
        case kSubtitleDelayDown:
            return ChangeSubtitleDelay(-1);
        case kAbLoop:
            return StepAbLoop();
        case kAudioDelayUp:
            return ChangeAudioDelay(+1);
        case kAudioDelayDown:
            return ChangeAudioDelay(-1);
        case kAudioDelayReset:
            return ChangeAudioDelay(0);
        case kDeinterlaceCycle:
            // Cycles 0, 1, 2, then back to 0.
            return SetDeinterlace((settings.DeinterlaceMode + 1) % 3);
        case kNormalizeVolume:
            settings.NormalizeVolume = !settings.NormalizeVolume;
            if (engine) engine->SetNormalizeVolume(settings.NormalizeVolume != 0);
            return m_target.ShowOSD(Str(settings.NormalizeVolume ? 33107 : 33108));
        case kToneMapHdr:
            settings.ToneMapHDR = !settings.ToneMapHDR;
            if (engine) engine->SetToneMapping(settings.ToneMapHDR != 0);
            return m_target.ShowOSD(Str(settings.ToneMapHDR ? 33109 : 33110));
        case kSubtitleUp:
            return MoveSubtitle(+1);
        case kSubtitleDown:
            return MoveSubtitle(-1);
        default:
            return m_target.FrameCommand(id);
    }
}

namespace {

constexpr const char* kMediaPatterns =
    "*.mp4 *.m4v *.mkv *.webm *.avi *.mov *.wmv *.asf *.flv *.mpg *.mpeg *.ts *.m2ts *.mts *.vob *.3gp *.ogv "
    "*.mp3 *.m4a *.aac *.flac *.wav *.ogg *.oga *.opus *.wma *.ac3 *.dts *.mka";
constexpr const char* kPlaylistPatterns = "*.plml *.xspf *.m3u *.m3u8 *.pls *.asx *.wpl *.b4s";

// For example, "srt, ass,,vtt" gives "*.srt *.ass *.vtt". An empty list gives an empty string,
// which Filter then drops.
QString SubtitlePatterns(const QString& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = extension.trimmed();
        if (!trimmed.isEmpty()) patterns << QStringLiteral("*.") + trimmed;
    }
    return patterns.join(QLatin1Char(' '));
}

// Each entry ends with the ";;" separator that QFileDialog uses. Empty patterns produce no entry
// at all.
QString Filter(const QString& name, const QString& patterns)
{
    return patterns.isEmpty() ? QString() : QStringLiteral("%1 (%2);;").arg(name, patterns);
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

}  // namespace

// "All Files" comes last with no trailing separator, so the filter string ends cleanly.
QString CCommandHandlers::OpenFileFilters(const QString& subtitleExtensions)
{
    return Filter(Tr("Media files"), QLatin1String(kMediaPatterns)) +
           Filter(Tr("Playlists"), QLatin1String(kPlaylistPatterns)) +
           Filter(Tr("Subtitles"), SubtitlePatterns(subtitleExtensions)) + Tr("All Files (*)");
}

QString CCommandHandlers::SubtitleFileFilters(const QString& subtitleExtensions)
{
    return Filter(Tr("Subtitles"), SubtitlePatterns(subtitleExtensions)) + Tr("All Files (*)");
}

// Returns the first of the two folders that exists as a directory, otherwise the home folder.
QString CCommandHandlers::StartFolder(const QString& lastUsed, const QString& videos)
{
    for (const QString& folder : {lastUsed, videos}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return QDir::homePath();
}

// Returns an empty string when the dialog is cancelled; OpenFile checks for this.
QString CCommandHandlers::AskForFile()
{
    return QFileDialog::getOpenFileName(nullptr, QString(), StartFolder(m_lastFolder, m_target.VideosFolder()),
                                        OpenFileFilters(m_target.Settings().SubtitleSearchFilter));
}

QStringList CCommandHandlers::AskForSubtitleFiles(const QString& initialName)
{
    return QFileDialog::getOpenFileNames(nullptr, QString(), initialName,
                                         SubtitleFileFilters(m_target.Settings().SubtitleSearchFilter));
}

// The chosen folder is remembered for the next dialog. Opening by extension is tried first, and
// only when it declines is the path opened as plain media with no playlist item.
void CCommandHandlers::OpenFile()
{
    const QString path = AskForFile();
    if (path.isEmpty()) return;
    m_lastFolder = QFileInfo(path).absolutePath();
    if (!m_target.OpenByExtension(path, true, true)) m_target.OpenMedia(path, -1);
}

// With an engine, this toggles pause. With nothing opened before, it issues the
// open-multiple-files command instead. Otherwise it reopens the current path, passing the
// playlist's current item only when that item is the same path, so the playlist position is kept.
void CCommandHandlers::PlayPause()
{
    if (ICommandEngine* engine = m_target.CommandEngine()) {
        engine->TogglePause();
        m_target.ShowButtons();
        return;
    }
    const QString path = m_target.CurrentPath();
    if (path.isEmpty()) {
        Execute(kOpenMultipleFiles);
        return;
    }
    QString itemPath;
    const int item = m_target.PlaylistCurrentItem(&itemPath);
    m_target.OpenMedia(path, (item >= 0 && itemPath == path) ? item : -1);
}

// A second press stops recording and names the written file on the OSD. Starting needs CanRecord
// and a known videos folder; the OSD reports success or failure.
void CCommandHandlers::Record()
{
    ICommandEngine* engine = Open();
    if (!engine) return;
    if (engine->IsRecording()) {
        engine->StopRecording();
        m_target.ShowButtons();
        const QString name = QFileInfo(QString::fromStdString(engine->RecordingPath())).fileName();
        m_target.ShowOSD(Formatted(33207, "%s", name));
        return;
    }
    if (!engine->CanRecord()) return;
    const QString folder = m_target.VideosFolder();
    if (folder.isEmpty()) return;
    if (engine->StartRecording(folder.toStdString())) {
        m_target.ShowButtons();
        m_target.ShowOSD(Str(33206));
    } else {
        m_target.ShowOSD(QCoreApplication::translate("Pelmora", "Could not record into %1").arg(folder));
    }
}

// The speed is stored and shown even without an engine, for example "1.25X".
void CCommandHandlers::SetSpeed(float speed)
{
    m_speed = speed;
    m_target.ShowOSD(Str(402) + QString::asprintf(": %.2fX", speed));
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetSpeed(speed);
}

// NaN and negative targets show nothing, and the fraction is dropped.
void CCommandHandlers::ShowSeekTarget(double seconds)
{
    if (std::isnan(seconds) || seconds < 0) return;
    m_target.ShowOSD(SeekToText(static_cast<long long>(seconds)));
}

// For example, with starts {0, 60 s, 120 s} and position 61 s, two starts are at or before 61.5 s,
// so the current chapter is 1: next gives 2 and previous gives 0. At 119.7 s all three count, so i
// becomes count; next gives 4, which is out of range, and previous gives 2. Before the first
// start, next gives 0.
int CCommandHandlers::ChapterStep(const std::vector<std::int64_t>& startsUs, std::int64_t positionUs, int step)
{
    const int count = static_cast<int>(startsUs.size());
    if (count <= 1) return -1;
    // Paused on a chapter's start, the clock reads a little before it (the sound buffered, rounding):
    // that chapter is the current one, so Next moves on instead of staying put.
    constexpr std::int64_t kChapterSlackUs = 500000;
    int i = 0;
    while (i < count && startsUs[i] <= positionUs + kChapterSlackUs) ++i;
    i = (i < count ? i - 1 : count) + step;
    return (i < 0 || i >= count) ? -1 : i;
}

// A NaN position counts as 0. The target is capped at a known duration and floored at 0, then
// returned in microseconds. For example, 100 s + 600 s with a 300 s input gives 300000000.
std::int64_t CCommandHandlers::ChapterFallbackTarget(double positionSeconds, double increment, std::int64_t durationUs)
{
    double target = (std::isnan(positionSeconds) ? 0.0 : positionSeconds) + increment;
    if (durationUs > 0) target = std::min(target, durationUs / 1e6);
    return static_cast<std::int64_t>(std::max(0.0, target) * 1e6);
}

// Without chapters there is nothing to step through. Past the first or last chapter (or with a
// single one) the step becomes a relative seek that stays inside the input: a seek beyond its end
// would throw the playback away.
// The open engine when it can seek; otherwise the OSD says why nothing happens.
ICommandEngine* CCommandHandlers::Seekable()
{
    // A null engine is passed on with no message; only an open engine that cannot seek gets the
    // OSD text.
    ICommandEngine* engine = Open();
    if (engine && !engine->CanSeek()) {
        m_target.ShowOSD(Str(33208));
        return nullptr;
    }
    return engine;
}

void CCommandHandlers::SeekChapter(double increment, int step)
{
    ICommandEngine* engine = Seekable();
    if (!engine) return;
    const auto chapters = engine->Chapters();
    if (chapters.empty()) return;
    std::vector<std::int64_t> starts;
    starts.reserve(chapters.size());
    for (const CommandChapter& chapter : chapters) starts.push_back(chapter.startUs);
    const double position = engine->Position();
    const std::int64_t origin = engine->StartTime();
    // Converts the position (seconds from the input's start) to the input's own time line, where
    // chapter starts are kept. A NaN position counts as the origin.
    const std::int64_t positionUs = std::isnan(position) ? origin : origin + static_cast<std::int64_t>(position * 1e6);
    if (const int next = ChapterStep(starts, positionUs, step); next >= 0) {
        SeekToChapter(next);
        return;
    }
    const std::int64_t target = ChapterFallbackTarget(position, increment, engine->Duration());
    engine->SeekTo(target);
    // The OSD shows the fallback target, which SeekChapter has kept inside the input.
    ShowSeekTarget(target / 1e6);
}

void CCommandHandlers::SeekToChapter(int index)
{
    ICommandEngine* engine = Seekable();
    if (!engine) return;
    const auto chapters = engine->Chapters();
    // The index is checked against the chapter list as it is now, since menu ids can outlive it.
    if (index < 0 || index >= static_cast<int>(chapters.size())) return;
    // SeekTo counts from the input's start; chapter times are on the input's own time line.
    engine->SeekTo(chapters[index].startUs - engine->StartTime());
    m_target.ShowOSD(ChapterText(chapters[index], engine->StartTime()));
}

// `position` indexes the engine's track list. After a successful video switch, thumbnails restart
// for the new stream when previews are on, and stop when no video is selected. The show mode is
// reset whether or not the switch worked. An external subtitle goes back through AddSubtitleFile
// with its position. A repaint always follows.
void CCommandHandlers::SwitchToTrack(int position)
{
    ICommandEngine* engine = m_target.CommandEngine();
    if (!engine) return;
    const auto tracks = engine->Tracks();
    if (position < 0 || position >= static_cast<int>(tracks.size())) return;
    const CommandTrack& track = tracks[position];
    switch (track.mediaType) {
        case kVideo:
            if (engine->SwitchTrack(kVideo, position)) {
                m_target.RefreshStatus();
                const int current = engine->CurrentTrack(kVideo);
                if (current >= 0 && m_target.Settings().ThumbnailPreview)
                    m_target.StartThumbnails(engine->Tracks()[current].streamIndex);
                else if (current < 0)
                    m_target.StopThumbnails();
            }
            engine->SetShowMode(0);
            break;
        case kAudio:
            if (engine->SwitchTrack(kAudio, position)) m_target.RefreshStatus();
            break;
        case kSubtitle:
            if (!track.externalFile.empty())
                m_target.AddSubtitleFile(QString::fromStdString(track.externalFile), position, false);
            else
                engine->SwitchTrack(kSubtitle, position);
            break;
        default:
            break;
    }
    m_target.Repaint();
}

// Acts only when the input has programs and the stream has a known type. It selects the first
// embedded (not external-file) track for that stream.
void CCommandHandlers::SwitchToProgramStream(int streamIndex)
{
    ICommandEngine* engine = Open();
    if (!engine || engine->Programs().empty() || engine->StreamMediaType(streamIndex) < 0) return;
    const auto tracks = engine->Tracks();
    for (int position = 0; position < static_cast<int>(tracks.size()); ++position) {
        if (tracks[position].streamIndex == streamIndex && tracks[position].externalFile.empty()) {
            SwitchToTrack(position);
            return;
        }
    }
}

// Closing video also stops thumbnails and reapplies the stored visual mode before repainting. The
// other types only refresh the status.
void CCommandHandlers::DisableTrack(int mediaType)
{
    ICommandEngine* engine = m_target.CommandEngine();
    if (!engine) return;
    engine->CloseTrack(mediaType);
    if (mediaType == kVideo) m_target.StopThumbnails();
    m_target.RefreshStatus();
    if (mediaType == kVideo) {
        engine->SetVisualMode(m_target.Settings().AudioShowMode);
        m_target.Repaint();
    }
}

// The OSD reads the volume back from the settings, which SetVolume has just written.
void CCommandHandlers::ChangeVolume(int direction)
{
    SetVolume(VolumeStep(m_target.Settings().nVolume, direction));
    m_target.ShowOSD(VolumeText(m_target.Settings().nVolume));
}

// The setting, the volume display and the engine (when there is one) get the same value.
void CCommandHandlers::SetVolume(int volume)
{
    m_target.Settings().nVolume = volume;
    m_target.ShowVolume(volume);
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetVolume(volume);
}

// The mute state lives in the settings; the engine, the OSD and the buttons follow it.
void CCommandHandlers::ToggleMute()
{
    CAppSettings& settings = m_target.Settings();
    settings.VolumeMute = !settings.VolumeMute;
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetMute(settings.VolumeMute != 0);
    m_target.ShowOSD(settings.VolumeMute ? QCoreApplication::translate("Pelmora", "Mute on")
                                         : QCoreApplication::translate("Pelmora", "Mute off"));
    m_target.ShowButtons();
}

// Cycles 0, 1, 2, then back to 0. Only mode 1 makes the engine loop the input; modes 0 and 2
// switch the loop off.
void CCommandHandlers::ToggleRepeat()
{
    CAppSettings& settings = m_target.Settings();
    settings.Repeat = (settings.Repeat + 1) % 3;
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetLoop(settings.Repeat == 1);
    m_target.PlaylistSettingsChanged();
    m_target.ShowOSD(Str(settings.Repeat == 1 ? 393 : (settings.Repeat == 2 ? 394 : 392)));
    m_target.ShowButtons();
}

void CCommandHandlers::ToggleShuffle()
{
    CAppSettings& settings = m_target.Settings();
    settings.Shuffle = !settings.Shuffle;
    m_target.PlaylistSettingsChanged();
    m_target.ShowOSD(Str(settings.Shuffle ? 390 : 391));
    m_target.ShowButtons();
}

// Shows the position and duration in whole seconds. An unknown duration shows as 00:00:00.
void CCommandHandlers::ShowTime()
{
    ICommandEngine* engine = Open();
    if (!engine) return;
    const double position = engine->Position();
    if (std::isnan(position) || position < 0) return;
    const std::int64_t duration = engine->Duration();
    m_target.ShowOSD(HoursMinutesSeconds(static_cast<long long>(position)) + QStringLiteral(" - ") +
                     HoursMinutesSeconds(duration > 0 ? duration / 1000000 : 0));
}

// The OSD shows the delay read back from the engine, so any limit the engine applies is what
// appears.
void CCommandHandlers::ChangeSubtitleDelay(int direction)
{
    ICommandEngine* engine = Open();
    if (!engine) return;
    const std::int64_t delay =
        engine->SubtitleDelay() + direction * std::int64_t{m_target.Settings().SubtitleDelayStep};
    engine->SetSubtitleDelay(delay);
    m_target.ShowOSD(Formatted(409, "%lld", QString::number(engine->SubtitleDelay())));
}

// L: the first press sets A, the second B (a B before A swaps them, a B at A is ignored), the
// third clears the loop.
void CCommandHandlers::StepAbLoop()
{
    ICommandEngine* engine = Open();
    if (!engine) return;
    const double position = engine->Position();
    // Both ends set means this press clears the loop.
    const double start = engine->AbLoopStart(), end = engine->AbLoopEnd();
    if (!std::isnan(start) && !std::isnan(end)) {
        engine->SetAbLoop(NAN, NAN);
        m_target.ShowOSD(Str(33102));
        return;
    }
    if (std::isnan(position) || position < 0) return;
    if (std::isnan(start)) {
        engine->SetAbLoop(position, NAN);
        m_target.ShowOSD(Formatted(33100, "%s", HoursMinutesSeconds(static_cast<long long>(position))));
        return;
    }
    engine->SetAbLoop(start, position);
    // If the engine did not accept B (its end is still NaN), nothing is shown. Otherwise the two
    // "%s" are filled in order with A and B as the engine stored them.
    if (std::isnan(engine->AbLoopEnd())) return;
    QString text = Str(33101);
    text.replace(text.indexOf(QLatin1String("%s")), 2,
                 HoursMinutesSeconds(static_cast<long long>(engine->AbLoopStart())));
    text.replace(text.indexOf(QLatin1String("%s")), 2,
                 HoursMinutesSeconds(static_cast<long long>(engine->AbLoopEnd())));
    m_target.ShowOSD(text);
}

// K and J move the sound by the step; direction 0 puts it back in place.
void CCommandHandlers::ChangeAudioDelay(int direction)
{
    ICommandEngine* engine = Open();
    if (!engine) return;
    // The OSD value is read back from the engine after setting it.
    const std::int64_t delay =
        direction == 0 ? 0 : engine->AudioDelay() + direction * std::int64_t{m_target.Settings().AudioDelayStep};
    engine->SetAudioDelay(delay);
    m_target.ShowOSD(Formatted(33103, "%lld", QString::number(engine->AudioDelay())));
}

// The three OSD strings follow one another, one for each mode 0..2.
void CCommandHandlers::SetDeinterlace(int mode)
{
    CAppSettings& settings = m_target.Settings();
    settings.DeinterlaceMode = std::clamp(mode, 0, 2);
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetDeinterlace(settings.DeinterlaceMode);
    m_target.ShowOSD(Str(33104 + settings.DeinterlaceMode));
}

void CCommandHandlers::MoveSubtitle(int direction)
{
    CAppSettings& settings = m_target.Settings();
    // The stored position changes by one each press and is handed to the engine as it is.
    settings.FontStyle_SubPos += direction;
    if (ICommandEngine* engine = m_target.CommandEngine()) engine->SetSubtitleOffset(settings.FontStyle_SubPos);
}

// Choosing the device already in use does nothing. With an audio track playing, the new device is
// set, then the same track is closed and reopened, and the status is refreshed after each step.
void CCommandHandlers::ChooseAudioDevice(int index)
{
    CAppSettings& settings = m_target.Settings();
    if (index == settings.AudioDeviceIndex) return;
    settings.AudioDeviceIndex = index;
    ICommandEngine* engine = Open();
    const int position = engine ? engine->CurrentTrack(kAudio) : -1;
    if (position >= 0) {
        engine->SetAudioDevice(index);
        engine->CloseTrack(kAudio);
        m_target.RefreshStatus();
        engine->SwitchTrack(kAudio, position);
        m_target.RefreshStatus();
    }
    m_target.Repaint();
}

void CCommandHandlers::ChooseLanguage(int index)
{
    const std::vector<int> languages = m_target.InterfaceLanguages();
    if (index < 0 || index >= static_cast<int>(languages.size())) return;
    // The choice is only stored; the message built from strings 102 and 57344 is shown.
    m_target.StoreLanguage(languages[index]);
    m_target.ShowInformation(Str(102).arg(Str(57344)));
}

void CCommandHandlers::OpenRecentFile(int index)
{
    const QStringList recent = m_target.RecentFiles();
    if (index < 0 || index >= recent.size()) return;
    const QString& entry = recent[index];
    // URLs skip opening by extension. A local entry is tried that way first, and otherwise it is
    // opened as plain media.
    if (!PathIsURL(entry) && m_target.OpenByExtension(entry, true, false)) return;
    m_target.OpenMedia(entry, -1);
}

void CCommandHandlers::AddSubtitleFiles()
{
    const QString path = m_target.CurrentPath();
    QString initial = QStringLiteral("*");
    if (!PathIsURL(path)) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // The dialog starts in the folder of the current media: "/v/a.mkv" gives "/v/". A path
        // without a slash gets "/" appended, and an empty path gives "/".
        initial = (slash < 0 ? path : path.left(slash)) + QLatin1Char('/');
    }
    // A URL or root-level start falls back to the last folder, the videos folder or home. Each
    // chosen file is then added with position -1.
    if (initial == QLatin1String("*") || initial == QLatin1String("/"))
        initial = StartFolder(m_lastFolder, m_target.VideosFolder()) + QLatin1Char('/');
    for (const QString& file : AskForSubtitleFiles(initial)) m_target.AddSubtitleFile(file, -1, true);
}
