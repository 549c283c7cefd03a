// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_target.h"

// An engine that records what the commands asked of it.
class FakeCommandEngine : public ICommandEngine {
public:
    // TogglePause flips the 2 bit, which starts clear.
    int state = 1 | 4 | 64;
    std::vector<CommandTrack> tracks;
    // Indexed by media type 0 to 3. Each slot holds a position in tracks, or -1 when that type is
    // off.
    int current[4] = {-1, -1, -1, -1};
    std::vector<CommandChapter> chapters;
    std::vector<CommandProgram> programs;
    // Filled by AddTrack. A later track with the same stream number replaces the earlier type: in
    // the handler tests, film.srt on stream 0 makes stream 0 read as type 3.
    std::map<int, int> streamTypes;
    bool attachedPicture = false;
    // Position is in seconds, while duration and start time are in microseconds: 60'000'000 is the
    // one minute that the OSD shows as 00:01:00.
    double position = 12.0;
    std::int64_t duration = 60'000'000;
    std::int64_t startTime = 0;
    // -1 means no seek is pending. Only SeekChapter changes it, to 3725.
    double pendingSeek = -1;
    bool stepResult = true;
    bool canRecord = true;
    bool recording = false;

    // Calls, in order.
    std::vector<std::string> calls;
    // INT64_MIN marks "SeekTo not called"; tests put it back to check that a later command does
    // not seek.
    std::int64_t seekTo = INT64_MIN;
    double seekRelative = 0;
    float speed = 1.0f;
    int volume = 128;
    bool mute = false;
    int audioDevice = 0;
    int visualMode = 0;
    int showMode = -1;
    int aspect = 1;
    int flip = 0;
    int scaleQuality = 1;
    float zoom = 1.0f;
    std::int64_t subtitleDelay = 0;
    int subtitleOffset = 0;
    bool loop = false;

    // When current_ is set, the new track becomes current for its type. A non-empty external path
    // marks a subtitle file outside the media.
    void AddTrack(int type, int stream, std::string name, bool current_ = false, double rate = 25.0,
                  std::string external = {})
    {
        tracks.push_back({type, stream, std::move(name), std::move(external), rate});
        if (current_) current[type] = static_cast<int>(tracks.size()) - 1;
        streamTypes[stream] = type;
    }

    int State() const override { return state; }
    void TogglePause() override
    {
        calls.push_back("TogglePause");
        state ^= 2;
    }
    bool StepFrame() override
    {
        calls.push_back("StepFrame");
        return stepResult;
    }
    void SeekRelative(double s) override
    {
        calls.push_back("SeekRelative");
        seekRelative = s;
    }
    void SeekTo(std::int64_t t) override
    {
        calls.push_back("SeekTo");
        seekTo = t;
    }
    // Ignores the time and records only the direction of the chapter step.
    void SeekChapter(double, int step) override
    {
        calls.push_back(step > 0 ? "SeekChapter+" : "SeekChapter-");
        pendingSeek = 3725;
    }
    double PendingSeekTarget() const override { return pendingSeek; }
    double Position() const override { return position; }
    std::int64_t Duration() const override { return duration; }
    std::int64_t StartTime() const override { return startTime; }
    std::vector<CommandTrack> Tracks() const override { return tracks; }
    int CurrentTrack(int type) const override { return current[type]; }
    // Accepts any position without a range check and always reports success.
    bool SwitchTrack(int type, int position_) override
    {
        calls.push_back("SwitchTrack");
        current[type] = position_;
        return true;
    }
    void CloseTrack(int type) override
    {
        calls.push_back("CloseTrack");
        current[type] = -1;
    }
    int OpenExternalSubtitle(const std::string&, int, int) override { return 0; }
    bool HasAttachedPicture() const override { return attachedPicture; }
    std::vector<CommandChapter> Chapters() const override { return chapters; }
    std::vector<CommandProgram> Programs() const override { return programs; }
    int StreamMediaType(int stream) const override
    {
        const auto it = streamTypes.find(stream);
        return it == streamTypes.end() ? -1 : it->second;
    }
    void SetSpeed(float s) override { speed = s; }
    void SetVolume(int v) override { volume = v; }
    void SetMute(bool m) override { mute = m; }
    void SetAudioDevice(int i) override
    {
        calls.push_back("SetAudioDevice");
        audioDevice = i;
    }
    void SetVisualMode(int m) override { visualMode = m; }
    void SetShowMode(int m) override { showMode = m; }
    void SetAspectMode(int m) override { aspect = m; }
    void SetFlip(int f) override { flip = f; }
    void SetScaleQuality(int q) override { scaleQuality = q; }
    void SetZoom(float z) override { zoom = z; }
    void SetSubtitleDelay(std::int64_t d) override { subtitleDelay = d; }
    std::int64_t SubtitleDelay() const override { return subtitleDelay; }
    void SetSubtitleOffset(int p) override { subtitleOffset = p; }
    void SetLoop(bool l) override { loop = l; }
    int RequestRedraw() override { return 0; }
    // NaN means that end of the loop is not set.
    double abStart = NAN, abEnd = NAN;
    std::int64_t audioDelay = 0;
    int deinterlace = 0;
    bool normalize = false;
    bool toneMap = true;
    // An end before the start is swapped in: A 91.4, B 83.2 gives 83.2 to 91.4. An end equal to
    // the start, or a NaN start, leaves the end as NaN, so the loop has no B.
    void SetAbLoop(double start, double end) override
    {
        if (!std::isnan(end) && end < start) std::swap(start, end);
        abStart = start;
        abEnd = std::isnan(start) || end == start ? NAN : end;
    }
    double AbLoopStart() const override { return abStart; }
    double AbLoopEnd() const override { return abEnd; }
    // Clamped to plus or minus 10000, the same unit as the "ms" shown on the OSD.
    void SetAudioDelay(std::int64_t d) override { audioDelay = std::clamp<std::int64_t>(d, -10000, 10000); }
    std::int64_t AudioDelay() const override { return audioDelay; }
    void SetDeinterlace(int m) override { deinterlace = m; }
    void SetNormalizeVolume(bool on) override { normalize = on; }
    void SetToneMapping(bool on) override { toneMap = on; }
    int secondary = -1;
    int SetSecondarySubtitle(int position) override
    {
        secondary = position;
        return 0;
    }
    int SecondarySubtitle() const override { return secondary; }
    bool CanRecord() const override { return canRecord; }
    bool IsRecording() const override { return recording; }
    bool StartRecording(const std::string&) override
    {
        recording = true;
        return true;
    }
    void StopRecording() override { recording = false; }
    // A fixed path; the handlers show only its file name on the OSD.
    std::string RecordingPath() const override { return "/videos/plm_clip.mkv"; }
    bool CanSeek() const override { return canSeek; }
    bool canSeek = true;
};

// A main window that records what the commands asked of it.
class FakeCommandTarget : public ICommandTarget {
public:
    // A null engine stands for "nothing open", and the handlers then skip engine commands.
    ICommandEngine* engine = nullptr;
    CAppSettings settings;
    QString currentPath;
    int playlistCount = 0;
    int playlistSettingsChanges = 0;
    int playlistItem = -1;
    QString playlistItemPath;
    QStringList recent;
    QStringList devices;
    // kLanguageBase + i picks entry i of this list. An index past its end is ignored.
    std::vector<int> languages{0x0409, 0x0407};
    int language = 0x0409;
    int storedLanguage = 0;
    bool fullScreen = false;
    std::map<int, bool> bars;
    bool byExtension = false;

    std::vector<std::string> calls;
    QStringList osd;
    QString opened;
    // -2 means OpenMedia was never called, kept apart from the -1 that the handlers themselves
    // pass.
    int openedItem = -2;
    // Commands the handlers pass on to the main window rather than carrying out themselves.
    std::vector<int> frameCommands;
    QStringList subtitlesAdded;

    ICommandEngine* CommandEngine() override { return engine; }
    CAppSettings& Settings() override { return settings; }
    QString CurrentPath() const override { return currentPath; }
    bool OpenMedia(const QString& path, int item) override
    {
        calls.push_back("OpenMedia");
        opened = path;
        openedItem = item;
        return true;
    }
    void CloseMedia(bool ended) override { calls.push_back(ended ? "CloseMedia(true)" : "CloseMedia(false)"); }
    bool OpenByExtension(const QString&, bool, bool) override
    {
        calls.push_back("OpenByExtension");
        return byExtension;
    }
    bool AddSubtitleFile(const QString& path, int, bool) override
    {
        subtitlesAdded << path;
        return true;
    }
    int PlaylistCount() const override { return playlistCount; }
    // Writes through path without a null check, so callers must pass a valid pointer.
    int PlaylistCurrentItem(QString* path) const override
    {
        *path = playlistItemPath;
        return playlistItem;
    }
    void PlayNext() override { calls.push_back("PlayNext"); }
    void PlayPrevious() override { calls.push_back("PlayPrevious"); }
    void ClearPlaylist() override { calls.push_back("ClearPlaylist"); }
    void PlaylistSettingsChanged() override { ++playlistSettingsChanges; }
    QStringList RecentFiles() const override { return recent; }
    QStringList AudioDevices() const override { return devices; }
    std::vector<int> InterfaceLanguages() const override { return languages; }
    int CurrentLanguage() const override { return language; }
    void StoreLanguage(int id) override { storedLanguage = id; }
    bool IsFullScreen() const override { return fullScreen; }
    // An id never set counts as hidden.
    bool IsBarVisible(int id) const override
    {
        const auto it = bars.find(id);
        return it != bars.end() && it->second;
    }
    void SetAlwaysOnTop(bool) override { calls.push_back("SetAlwaysOnTop"); }
    void ShowOSD(const QString& text) override { osd << text; }
    // Both OSD calls go to the same list, so a test reads either through osd.back().
    void ShowInformation(const QString& text) override { osd << text; }
    void RefreshStatus() override {}
    void Repaint() override {}
    void ShowVolume(int) override {}
    void ShowButtons() override {}
    void StartThumbnails(int) override { calls.push_back("StartThumbnails"); }
    void StopThumbnails() override { calls.push_back("StopThumbnails"); }
    QString VideosFolder() const override { return QStringLiteral("/tmp"); }
    void FrameCommand(int id) override { frameCommands.push_back(id); }
};

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
