// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/commands/command_target.h"

namespace MediaPlayer {
class Pelmora;
}

// The commands' view of a playback engine. Operations the engine does not offer yet
// (external subtitle files, the loop switch while playing, the pending seek target)
// answer as "not done".
class CPelmoraCommandEngine : public ICommandEngine {
public:
    // The engine may be left null here and supplied later through Attach. Most overrides
    // dereference it without checking, so none may be called before that.
    explicit CPelmoraCommandEngine(MediaPlayer::Pelmora* engine = nullptr) : m_engine(engine) {}
    // Replaces the engine the commands act on; the old pointer is simply dropped, not deleted.
    void Attach(MediaPlayer::Pelmora* engine) { m_engine = engine; }
    MediaPlayer::Pelmora* Engine() const { return m_engine; }

    int State() const override;
    void TogglePause() override;
    bool StepFrame() override;
    void SeekRelative(double seconds) override;
    void SeekTo(std::int64_t targetUs) override;
    bool CanSeek() const override;
    void SeekChapter(double increment, int step) override;
    double PendingSeekTarget() const override;
    double Position() const override;
    std::int64_t Duration() const override;
    std::int64_t StartTime() const override;
    std::vector<CommandTrack> Tracks() const override;
    int CurrentTrack(int mediaType) const override;
    bool SwitchTrack(int mediaType, int position) override;
    void CloseTrack(int mediaType) override;
    // Never opens anything; always answers with an error.
    int OpenExternalSubtitle(const std::string& path, int position, int streamIndex) override;
    bool HasAttachedPicture() const override;
    std::vector<CommandChapter> Chapters() const override;
    std::vector<CommandProgram> Programs() const override;
    int StreamMediaType(int streamIndex) const override;
    void SetSpeed(float speed) override;
    void SetVolume(int volume) override;
    void SetMute(bool mute) override;
    void SetAudioDevice(int index) override;
    void SetVisualMode(int mode) override;
    void SetShowMode(int mode) override;
    void SetAspectMode(int mode) override;
    void SetFlip(int flip) override;
    void SetScaleQuality(int quality) override;
    void SetZoom(float zoom) override;
    void SetSubtitleDelay(std::int64_t delayMs) override;
    std::int64_t SubtitleDelay() const override;
    void SetSubtitleOffset(int pixels) override;
    // Ignored while playing; see the definition.
    void SetLoop(bool loop) override;
    int RequestRedraw() override;
    void SetAbLoop(double start, double end) override;
    double AbLoopStart() const override;
    double AbLoopEnd() const override;
    void SetAudioDelay(std::int64_t delayMs) override;
    std::int64_t AudioDelay() const override;
    void SetDeinterlace(int mode) override;
    void SetNormalizeVolume(bool on) override;
    void SetToneMapping(bool on) override;
    int SetSecondarySubtitle(int position) override;
    int SecondarySubtitle() const override;
    // Always true for this adapter.
    bool CanRecord() const override;
    bool IsRecording() const override;
    bool StartRecording(const std::string& folder) override;
    void StopRecording() override;
    std::string RecordingPath() const override;

private:
    // Not owned, since no member deletes it. May be null until Attach.
    MediaPlayer::Pelmora* m_engine;
};
