// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

class CAppSettings;

// One entry of the engine's track list, as the menus need it.
struct CommandTrack {
    int mediaType = -1;         // 0 video, 1 audio, 3 subtitle
    int streamIndex = -1;       // stream index in the input (or in the subtitle file)
    std::string name;           // display name, UTF-8
    std::string externalFile;   // path of an external subtitle file; empty for embedded streams
    double frameRate = 0;       // video entries
    bool textSubtitle = false;  // a subtitle entry whose events are text (not bitmaps)
};

// One chapter of the input; times in microseconds on the input's own time line.
struct CommandChapter {
    std::int64_t startUs = 0;
    std::int64_t endUs = 0;
    std::string title;  // empty when the input names none
};

// One program of the input.
struct CommandProgram {
    std::vector<std::pair<std::string, std::string>> metadata;  // key, value
    std::vector<int> streamIndexes;
};

// What the commands need of the engine of the moment. Named as the engine's operations.
class ICommandEngine {
public:
    virtual ~ICommandEngine() = default;

    virtual int State() const = 0;
    bool IsOpen() const { return (State() & 9) == 1; }
    bool IsPausedByUser() const { return (State() & 2) != 0; }

    virtual void TogglePause() = 0;
    virtual bool StepFrame() = 0;
    virtual void SeekRelative(double seconds) = 0;
    virtual void SeekTo(std::int64_t targetUs) = 0;
    // False for an input that cannot seek (a server without byte ranges); its seeks are refused.
    virtual bool CanSeek() const = 0;
    virtual void SeekChapter(double increment, int step) = 0;
    // Target of the pending seek in seconds; negative or NaN when none is known.
    virtual double PendingSeekTarget() const = 0;
    virtual double Position() const = 0;
    virtual std::int64_t Duration() const = 0;   // microseconds; negative when unknown
    virtual std::int64_t StartTime() const = 0;  // microseconds; 0 when unknown

    virtual std::vector<CommandTrack> Tracks() const = 0;
    virtual int CurrentTrack(int mediaType) const = 0;  // list position, -1 for none
    virtual bool SwitchTrack(int mediaType, int position) = 0;
    virtual void CloseTrack(int mediaType) = 0;
    virtual int OpenExternalSubtitle(const std::string& path, int position, int streamIndex) = 0;
    virtual bool HasAttachedPicture() const = 0;
    virtual std::vector<CommandChapter> Chapters() const = 0;
    virtual std::vector<CommandProgram> Programs() const = 0;
    virtual int StreamMediaType(int streamIndex) const = 0;  // -1 when unknown

    virtual void SetSpeed(float speed) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual void SetAudioDevice(int index) = 0;
    virtual void SetVisualMode(int mode) = 0;
    virtual void SetShowMode(int mode) = 0;
    virtual void SetAspectMode(int mode) = 0;
    virtual void SetFlip(int flip) = 0;
    virtual void SetScaleQuality(int quality) = 0;
    virtual void SetZoom(float zoom) = 0;
    virtual void SetSubtitleDelay(std::int64_t delayMs) = 0;
    virtual std::int64_t SubtitleDelay() const = 0;
    virtual void SetSubtitleOffset(int pixels) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual int RequestRedraw() = 0;

    // A-B loop in seconds as Position() counts them (NaN: not set; a start alone does not loop).
    virtual void SetAbLoop(double start, double end) = 0;
    virtual double AbLoopStart() const = 0;
    virtual double AbLoopEnd() const = 0;
    virtual void SetAudioDelay(std::int64_t delayMs) = 0;
    virtual std::int64_t AudioDelay() const = 0;
    virtual void SetDeinterlace(int mode) = 0;  // 0 auto, 1 on, 2 off
    virtual void SetNormalizeVolume(bool on) = 0;
    virtual void SetToneMapping(bool on) = 0;
    // The text subtitle track shown at the top beside the primary; -1 for none.
    virtual int SetSecondarySubtitle(int position) = 0;
    virtual int SecondarySubtitle() const = 0;

    // Whether this engine has a recorder for its input; the record command is disabled without one.
    virtual bool CanRecord() const = 0;
    virtual bool IsRecording() const = 0;
    virtual bool StartRecording(const std::string& folder) = 0;
    virtual void StopRecording() = 0;
    // The file the running (or last) recording writes into; empty before any.
    virtual std::string RecordingPath() const = 0;
};

// What the commands need of the main window. Everything runs on the user-interface thread.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;

    // The engine of the media that is open, or null.
    virtual ICommandEngine* CommandEngine() = 0;
    virtual CAppSettings& Settings() = 0;
    virtual QString CurrentPath() const = 0;

    virtual bool OpenMedia(const QString& path, int playlistItem) = 0;
    virtual void CloseMedia(bool ended) = 0;
    // A playlist file or subtitle file by its extension; false when nothing took it.
    virtual bool OpenByExtension(const QString& path, bool play, bool allowSubtitles) = 0;
    virtual bool AddSubtitleFile(const QString& path, int position, bool withMessage) = 0;

    // Playlist (Part of the playlist model).
    virtual int PlaylistCount() const = 0;
    virtual int PlaylistCurrentItem(QString* path) const = 0;  // -1 when none
    virtual void PlayNext() = 0;
    virtual void PlayPrevious() = 0;
    virtual void ClearPlaylist() = 0;
    // Shuffle, repeat or the end-of-playlist choice changed in the settings.
    virtual void PlaylistSettingsChanged() = 0;

    virtual QStringList RecentFiles() const = 0;
    virtual QStringList AudioDevices() const = 0;
    // LANGIDs of the menu: the built-in language first, then every translation found.
    virtual std::vector<int> InterfaceLanguages() const = 0;
    virtual int CurrentLanguage() const = 0;
    virtual void StoreLanguage(int langId) = 0;

    // Window.
    virtual bool IsFullScreen() const = 0;
    virtual bool IsBarVisible(int commandId) const = 0;
    virtual void SetAlwaysOnTop(bool onTop) = 0;
    virtual void ShowOSD(const QString& text) = 0;
    virtual void ShowInformation(const QString& text) = 0;
    virtual void RefreshStatus() = 0;
    virtual void Repaint() = 0;
    // Volume slider and label; mute, repeat, shuffle, play and record buttons.
    virtual void ShowVolume(int volume) = 0;
    virtual void ShowButtons() = 0;
    virtual void StartThumbnails(int videoStream) = 0;
    virtual void StopThumbnails() = 0;
    virtual QString VideosFolder() const = 0;
    // Commands carried out by other parts of the window (dialogs, full screen, panes, bars).
    virtual void FrameCommand(int id) = 0;
};
