#pragma once

#include <cstdint>
#include <map>

#include <QStyle>
#include <QWidget>

class QAbstractButton;
class QLabel;
class CAppSettings;
class CSliderCtrlEx;

// The control bar under the video: buttons, time labels, the seek bar and the volume slider,
// placed as fixed offsets from the left edge, the centre and the right edge.
class CObjectHolder : public QWidget {
    Q_OBJECT
public:
    // Control IDs.
    enum : int {
        kElapsed = 1002,
        kTotal = 1003,
        kVolumeLabel = 1026,
        kSeekBar = 1013,
        kPlaylist = 32836,
        kFullScreen = 1028,
        kRepeat = 1025,
        kShuffle = 1027,
        kRecord = 1040,
        kOpenFiles = 1039,
        kPrevious = 1014,
        kPlayPause = 1005,
        kNext = 1015,
        kStop = 1007,
        kMute = 1008,
        kVolume = 1010,
    };
    static constexpr int kHeight = 56;

    CObjectHolder(CAppSettings& settings, QObject* frame, QWidget* parent = nullptr);

    CSliderCtrlEx& SeekBar() { return *m_seek; }
    CSliderCtrlEx& VolumeSlider() { return *m_volume; }
    QWidget* Control(int id) const;
    // The geometry rule of the table, for a bar `width` pixels wide.
    static QRect PlaceOf(int id, int width, int height);

    void SetElapsed(std::int64_t microseconds);
    void SetTotal(std::int64_t microseconds);
    void SetVolumeLabel(int volume);
    // The play button: pressed while playing.
    void SetPlaying(bool playing);
    // Mute, repeat and shuffle buttons from the settings.
    void ShowSettingsState();
    // The record button: usable while media is open, pressed while a recording runs.
    void SetRecording(bool mediaOpen, bool recording);

signals:
    // A button was pressed: the command number the frame carries out.
    void Command(int command);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* AddButton(int id, int command, QStyle::StandardPixmap picture, const QString& tooltip,
                               bool checkable);
    QLabel* AddLabel(int id, const QString& tooltip);

    CAppSettings& m_settings;
    CSliderCtrlEx* m_seek = nullptr;
    CSliderCtrlEx* m_volume = nullptr;
    std::map<int, QWidget*> m_controls;
};
