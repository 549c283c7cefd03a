#pragma once

#include <QString>
#include <QStringList>

class ICommandTarget;
class ICommandEngine;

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
    void ChooseAudioDevice(int index);
    void ChooseLanguage(int index);
    void OpenRecentFile(int index);
    void AddSubtitleFiles();
    void ShowSeekTarget(double seconds);
    bool VideoUsable(ICommandEngine* engine) const;

    ICommandTarget& m_target;
    float m_speed = 1.0f;
    float m_zoom = 1.0f;
};
