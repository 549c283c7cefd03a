// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>

#include <QIcon>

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
    // The seek bar's row on top, the buttons' row (the 48-pixel play button) below it.
    static constexpr int kHeight = 76;
    // Narrower than this, the centred buttons would run into the left and right groups.
    static constexpr int kMinimumWidth = 490;

    CObjectHolder(CAppSettings& settings, QObject* frame, QWidget* parent = nullptr);

    CSliderCtrlEx& SeekBar() { return *m_seek; }
    CSliderCtrlEx& VolumeSlider() { return *m_volume; }
    QWidget* Control(int id) const;
    // The geometry rule of the table, for a bar `width` pixels wide.
    static QRect PlaceOf(int id, int width, int height);

    void SetElapsed(std::int64_t microseconds);
    void SetTotal(std::int64_t microseconds);
    void SetVolumeLabel(int volume);
    // The play button: the pause picture while playing, the play picture otherwise.
    void SetPlaying(bool playing);
    // Mute, repeat and shuffle buttons from the settings.
    void ShowSettingsState();
    // Every button picture in this one colour (the theme's contrast with the bar).
    void SetIconColor(const QColor& color);
    QColor IconColor() const { return m_iconColor; }
    // The record button: usable while media is open, pressed while a recording runs.
    void SetRecording(bool mediaOpen, bool recording);
    // What a two- or three-state button shows (play: 1 while playing; repeat: 0, 1 or 2).
    int ShownState(int id) const;

signals:
    // A button was pressed: the command number the frame carries out.
    void Command(int command);
    // The total-time label was clicked (it toggles between total and remaining time).
    void TotalTimeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* AddButton(int id, int command, QStyle::StandardPixmap picture, const QString& tooltip,
                               bool checkable);
    QLabel* AddLabel(int id, const QString& tooltip);
    void ShowState(int id, int state);
    // The style's picture, made once (each is a theme lookup and image reads).
    const QIcon& StandardIcon(QStyle::StandardPixmap picture);
    // What a button shows in its present state.
    QIcon PictureOf(int id);
    // Gives every button its picture. The pictures cost more than the rest of the bar, so they are
    // made once the event loop runs (with the media already opening), not while the window is built.
    void ShowPictures();

    CAppSettings& m_settings;
    CSliderCtrlEx* m_seek = nullptr;
    CSliderCtrlEx* m_volume = nullptr;
    std::map<int, QWidget*> m_controls;
    std::map<int, int> m_shown;                        // state shown by the buttons that have more than one picture
    std::map<int, QStyle::StandardPixmap> m_pictures;  // the picture of each button in its first state
    std::map<QStyle::StandardPixmap, QIcon> m_icons;
    bool m_picturesShown = false;
    QIcon m_repeatOne;   // made the first time repeat-one is shown
    QColor m_iconColor;  // invalid: the style's own pictures
};
