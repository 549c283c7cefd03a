// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

class ICommandTarget;
class ICommandEngine;
struct CommandChapter;

// What each command does to the engine of the moment, the settings and the window.
class CCommandHandlers {
public:
    explicit CCommandHandlers(ICommandTarget& target);
    virtual ~CCommandHandlers() = default;

    // Carries out one command (fixed or dynamic number).
    void Execute(int id);

    // Speed and zoom handed to every new engine.
    float Speed() const { return m_speed; }
    float Zoom() const { return m_zoom; }

    // Volume step on the 0..256 scale (direction +1 or -1), 0.75 dB a step.
    static int VolumeStep(int volume, int direction);
    static float SpeedUp(float speed);
    static float SpeedDown(float speed);
    // OSD texts: string 387 with a target in seconds, string 217 with a volume (128 is 100 %).
    static QString SeekToText(long long seconds);
    // The OSD text of a seek to a chapter: its title, or its time (from the input's start) without one.
    static QString ChapterText(const CommandChapter& chapter, std::int64_t inputStartUs);
    // The chapter whose start lies at the whole second `seconds` from the input's start; -1 for none.
    static int ChapterAt(const std::vector<CommandChapter>& chapters, std::int64_t inputStartUs, int seconds);
    static QString VolumeText(int volume);
    // Where a relative chapter step goes instead of a chapter: position + increment, kept inside
    // 0..duration (microseconds from the input's start; a negative duration is unknown).
    static std::int64_t ChapterFallbackTarget(double positionSeconds, double increment, std::int64_t durationUs);
    // The chapter a step from the position lands on, or -1 when it lands outside every chapter
    // (chapter times on the input's own time line, like the position in microseconds).
    // File dialogs: the media, playlist and subtitle types before "All Files" (subtitles from the
    // `SubtitleSearchFilter` list), and the folder they open in: the one last used, else the
    // Videos folder, else home (never the program's folder, which is the current directory).
    static QString OpenFileFilters(const QString& subtitleExtensions);
    static QString SubtitleFileFilters(const QString& subtitleExtensions);
    static QString StartFolder(const QString& lastUsed, const QString& videos);
    static int ChapterStep(const std::vector<std::int64_t>& startsUs, std::int64_t positionUs, int step);

protected:
    // File dialogs (tests replace them).
    virtual QString AskForFile();
    virtual QStringList AskForSubtitleFiles(const QString& initialName);

private:
    ICommandEngine* Open() const;
    void OpenFile();
    void PlayPause();
    void Record();
    void SetSpeed(float speed);
    void SeekChapter(double increment, int step);
    void SeekToChapter(int index);
    ICommandEngine* Seekable();
    void SwitchToTrack(int position);
    void SwitchToProgramStream(int streamIndex);
    void DisableTrack(int mediaType);
    void ChangeVolume(int direction);
    void SetVolume(int volume);
    void ToggleMute();
    void ToggleRepeat();
    void ToggleShuffle();
    void ShowTime();
    void ChangeSubtitleDelay(int direction);
    void MoveSubtitle(int direction);
    void StepAbLoop();
    void ChangeAudioDelay(int direction);
    void SetDeinterlace(int mode);
    void ChooseAudioDevice(int index);
    void ChooseLanguage(int index);
    void OpenRecentFile(int index);
    void AddSubtitleFiles();
    void ShowSeekTarget(double seconds);
    bool VideoUsable(ICommandEngine* engine) const;

    ICommandTarget& m_target;
    QString m_lastFolder;  // of the last file chosen in a file dialog
    float m_speed = 1.0f;
    float m_zoom = 1.0f;
};
