// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/object_holder.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "app/settings/app_settings.h"
#include "app/view/slider_ctrl_ex.h"
#include "platform/string_table.h"
#include "platform/window_message.h"

namespace {

// Left and Right use offsets from that edge, Centre uses offsets from the middle, and Stretch
// spans from a left offset to a right margin.
enum class Anchor { Left, Centre, Right, Stretch };

struct Place {
    int id;
    Anchor anchor;
    // For Stretch, `from` is the left offset and `to` the margin kept free at the right.
    int from, to;  // left/centre offsets, or distances from the right edge for Right
    int height;
};

// A button whose look the frame sets from what its command did: a click that did nothing
// (full screen without media, say) leaves it as it was.
class CStateButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // An empty override keeps a click from toggling the check mark. Only setChecked, called from
    // ShowState, ShowSettingsState and SetRecording, changes it.
    void nextCheckState() override {}
};

// The repeat picture with a "1" on it, for repeat one.
QIcon RepeatOneIcon(const QIcon& repeat)
{
    // A 20 by 20 picture, the icon size the buttons use.
    QPixmap picture = repeat.pixmap(20, 20);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A dark box over the lower right of the picture, x 10 to 19 and y 9 to 19, so the white "1"
    // stays readable on any icon.
    painter.fillRect(QRect(10, 9, 10, 11), QColor(30, 30, 30));
    painter.drawText(QRect(10, 9, 10, 11), Qt::AlignCenter, QStringLiteral("1"));
    return QIcon(picture);
}

// Rows: the seek bar and the time labels on top, the buttons under them.
constexpr int kTopRow = 2;
constexpr int kSeekBarHeight = 22;
// The button row starts at y = 2 + 22 + 2 = 26.
constexpr int kButtonRow = kTopRow + kSeekBarHeight + 2;

// x ranges from the layout table; heights are ours.
constexpr Place kPlaces[] = {
    {CObjectHolder::kElapsed, Anchor::Left, 5, 62, 16},       {CObjectHolder::kTotal, Anchor::Right, 60, 5, 16},
    {CObjectHolder::kVolumeLabel, Anchor::Right, 40, 2, 16},  {CObjectHolder::kSeekBar, Anchor::Stretch, 70, 65, 22},
    {CObjectHolder::kPlaylist, Anchor::Left, 10, 34, 24},     {CObjectHolder::kFullScreen, Anchor::Left, 38, 62, 24},
    {CObjectHolder::kRepeat, Anchor::Left, 66, 90, 24},       {CObjectHolder::kShuffle, Anchor::Left, 94, 118, 24},
    {CObjectHolder::kRecord, Anchor::Left, 122, 146, 24},     {CObjectHolder::kOpenFiles, Anchor::Centre, -80, -56, 24},
    {CObjectHolder::kPrevious, Anchor::Centre, -52, -28, 24}, {CObjectHolder::kPlayPause, Anchor::Centre, -24, 24, 48},
    {CObjectHolder::kNext, Anchor::Centre, 28, 52, 24},       {CObjectHolder::kStop, Anchor::Centre, 56, 80, 24},
    {CObjectHolder::kMute, Anchor::Right, 160, 136, 24},      {CObjectHolder::kVolume, Anchor::Right, 135, 45, 22},
};

}  // namespace

CObjectHolder::CObjectHolder(CAppSettings& settings, QObject* frame, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CObjectHolder"));
    // The 76-pixel height is fixed, and PlaceOf centres the button row in what remains of it.
    setFixedHeight(kHeight);
    setMinimumWidth(kMinimumWidth);
    setAutoFillBackground(true);

    AddLabel(kElapsed, Str(215));
    // Carriage returns in the tool tip become newlines. The event filter routes clicks on this
    // label to eventFilter, which emits TotalTimeClicked.
    AddLabel(kTotal, Str(216).replace(QLatin1Char('\r'), QLatin1Char('\n')))->installEventFilter(this);
    AddLabel(kVolumeLabel, Str(217));
    m_seek = new CSliderCtrlEx(CSliderCtrlEx::Kind::Seek, this);
    // The slider reports its changes to the frame as this message.
    m_seek->SetNotify(frame, WindowMessages::kPositionChanged);
    m_controls[kSeekBar] = m_seek;
    m_volume = new CSliderCtrlEx(CSliderCtrlEx::Kind::Volume, this);
    m_volume->SetNotify(frame, WindowMessages::kVolumeChanged);
    m_controls[kVolume] = m_volume;

    // Plain pictures until the themed button images exist.
    AddButton(kPlaylist, 32836, QStyle::SP_FileDialogListView, Str(194), false);
    // The checkable buttons have a check mark, but only this class's setters change it, because
    // CStateButton never toggles it on a click.
    AddButton(kFullScreen, 32810, QStyle::SP_TitleBarMaxButton, Str(129), true);
    AddButton(kRepeat, 32867, QStyle::SP_BrowserReload, Str(168), true);
    AddButton(kShuffle, 32868, QStyle::SP_ArrowRight, Str(169), true);
    AddButton(kRecord, 32891, QStyle::SP_DialogYesButton, Str(419), true);
    AddButton(kOpenFiles, 32890, QStyle::SP_DialogOpenButton, Str(195), false);
    AddButton(kPrevious, 32869, QStyle::SP_MediaSkipBackward, Str(165), false);
    AddButton(kPlayPause, 32860, QStyle::SP_MediaPlay, Str(164), true);
    AddButton(kNext, 32870, QStyle::SP_MediaSkipForward, Str(166), false);
    AddButton(kStop, 32865, QStyle::SP_MediaStop, Str(167), false);
    AddButton(kMute, 32864, QStyle::SP_MediaVolume, Str(170), true);
    // This records state 0 for the play button. No picture exists yet, so only the check mark is
    // set, and ShowPictures later reads the recorded state.
    SetPlaying(false);
    // The zero-delay timer runs ShowPictures once the event loop starts, after the constructor and
    // the window setup have returned.
    QTimer::singleShot(0, this, &CObjectHolder::ShowPictures);

    SetElapsed(0);
    SetTotal(0);
    // The slider and the label start from the saved volume.
    m_volume->setValue(settings.nVolume);
    SetVolumeLabel(settings.nVolume);
    ShowSettingsState();
    SetRecording(false, false);
}

QAbstractButton* CObjectHolder::AddButton(int id, int command, QStyle::StandardPixmap picture, const QString& tooltip,
                                          bool checkable)
{
    auto* button = new CStateButton(this);
    // Every button made here is listed in m_pictures. ShowPictures and SetIconColor give pictures
    // only to buttons in this map, and PictureOf's default case reads it with at().
    m_pictures[id] = picture;
    button->setToolTip(tooltip);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setFocusPolicy(Qt::NoFocus);
    // Each button emits only its own command number. The frame decides what that command does and
    // then sets the button's look.
    connect(button, &QToolButton::clicked, this, [this, command] { emit Command(command); });
    m_controls[id] = button;
    return button;
}

QLabel* CObjectHolder::AddLabel(int id, const QString& tooltip)
{
    // The placeholder text shows until SetElapsed or SetTotal replaces it.
    auto* label = new QLabel(QStringLiteral("00:00:00"), this);
    label->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    label->setToolTip(tooltip);
    m_controls[id] = label;
    return label;
}

QWidget* CObjectHolder::Control(int id) const
{
    const auto it = m_controls.find(id);
    // Unknown ids give nullptr. The setters below cast the result without checking, so they rely
    // on the ids made in the constructor.
    return it == m_controls.end() ? nullptr : it->second;
}

// Example for a bar 600 by 76. The button row is 76 - 26 - 2 = 48 high, so the play button sits at
// y 26 and a 24-pixel button at 26 + 12 = 38. The seek bar is at x 70, 600 - 65 - 70 = 465 wide.
// The total label (Right, 60 to 5) is at x 540, 55 wide. Play (Centre, -24 to 24) is at x 276, 48
// wide.
QRect CObjectHolder::PlaceOf(int id, int width, int height)
{
    for (const Place& p : kPlaces) {
        if (p.id != id) continue;
        // The seek bar and the time labels share the top row; every other control is centred on
        // the row below, which the play button fills, so nothing reaches into the seek bar.
        const bool topRow = id == kSeekBar || id == kElapsed || id == kTotal;
        // The max keeps the row height at 0 for bars shorter than 28 pixels rather than letting it
        // go negative.
        const int rowHeight = std::max(0, height - kButtonRow - 2);
        const int y =
            topRow ? kTopRow + (kSeekBarHeight - p.height) / 2 : kButtonRow + std::max(0, (rowHeight - p.height) / 2);
        switch (p.anchor) {
            case Anchor::Left:
                return QRect(p.from, y, p.to - p.from, p.height);
            case Anchor::Centre:
                return QRect(width / 2 + p.from, y, p.to - p.from, p.height);
            case Anchor::Right:
                return QRect(width - p.from, y, p.from - p.to, p.height);
            case Anchor::Stretch:
                return QRect(p.from, y, std::max(0, width - p.to - p.from), p.height);
        }
    }
    // An id missing from the table gets an empty rectangle.
    return {};
}

void CObjectHolder::resizeEvent(QResizeEvent* event)
{
    // Every control is placed again from the table on each resize. None keeps a position of its
    // own.
    for (const auto& [id, widget] : m_controls) widget->setGeometry(PlaceOf(id, width(), height()));
    QWidget::resizeEvent(event);
}

void CObjectHolder::SetElapsed(std::int64_t microseconds)
{
    static_cast<QLabel*>(Control(kElapsed))->setText(CSliderCtrlEx::FormatTime(microseconds));
}

void CObjectHolder::SetTotal(std::int64_t microseconds)
{
    static_cast<QLabel*>(Control(kTotal))->setText(CSliderCtrlEx::FormatTime(microseconds));
}

bool CObjectHolder::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left press on the total label is taken. Returning true keeps the label from handling
    // it as well.
    if (watched == Control(kTotal) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit TotalTimeClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CObjectHolder::ShowState(int id, int state)
{
    auto* button = static_cast<QAbstractButton*>(Control(id));
    const auto it = m_shown.find(id);
    // A repeated state is ignored. The first call for an id always records it.
    if (it != m_shown.end() && it->second == state) return;
    m_shown[id] = state;
    // Before ShowPictures has run, only the state is stored, and ShowPictures later picks it up
    // from m_shown.
    if (m_picturesShown) button->setIcon(PictureOf(id));
    // Any non-zero state is checked, so repeat states 1 and 2 both show as pressed.
    button->setChecked(state != 0);
}

QIcon CObjectHolder::PictureOf(int id)
{
    // A button whose state was never set reads as state 0.
    const int state = ShownState(id);
    switch (id) {
        case kPlayPause:
            return StandardIcon(state ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay);
        case kMute:
            return StandardIcon(state ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume);
        case kRepeat:
            // States 0 and 2 share the plain picture and differ only in the check mark.
            if (state != 1) return StandardIcon(QStyle::SP_BrowserReload);
            // Made on first use from the possibly tinted picture. SetIconColor clears it so that
            // it is made again in the new colour.
            if (m_repeatOne.isNull()) m_repeatOne = RepeatOneIcon(StandardIcon(QStyle::SP_BrowserReload));
            return m_repeatOne;
        default:
            return StandardIcon(m_pictures.at(id));
    }
}

void CObjectHolder::ShowPictures()
{
    // Runs its work once. Later changes reach the pictures through ShowState and SetIconColor.
    if (m_picturesShown) return;
    m_picturesShown = true;
    for (const auto& [id, picture] : m_pictures) static_cast<QAbstractButton*>(Control(id))->setIcon(PictureOf(id));
}

const QIcon& CObjectHolder::StandardIcon(QStyle::StandardPixmap picture)
{
    // Cached per standard picture until SetIconColor clears the cache. The returned reference is
    // valid only until that clear.
    auto it = m_icons.find(picture);
    if (it == m_icons.end()) {
        QIcon icon = style()->standardIcon(picture);
        if (m_iconColor.isValid()) {
            // The picture's shape in the one colour, so it reads on any bar.
            QPixmap tinted = icon.pixmap(QSize(20, 20));
            QPainter painter(&tinted);
            // SourceIn keeps the picture's alpha and replaces its colours, so the shape is filled
            // in the one colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), m_iconColor);
            painter.end();
            icon = QIcon(tinted);
        }
        it = m_icons.emplace(picture, icon).first;
    }
    return it->second;
}

void CObjectHolder::SetIconColor(const QColor& color)
{
    // Setting the same colour again does nothing, so the caches survive.
    if (color == m_iconColor) return;
    m_iconColor = color;
    m_icons.clear();
    m_repeatOne = QIcon();
    // Before the pictures are first shown, only the caches are cleared, and ShowPictures then
    // tints with the new colour.
    if (!m_picturesShown) return;
    for (const auto& [id, picture] : m_pictures) static_cast<QAbstractButton*>(Control(id))->setIcon(PictureOf(id));
}

int CObjectHolder::ShownState(int id) const
{
    const auto it = m_shown.find(id);
    return it == m_shown.end() ? 0 : it->second;
}

void CObjectHolder::SetPlaying(bool playing)
{
    // Called at every video refresh: the picture changes only with the state.
    const int state = playing ? 1 : 0;
    // Skips the Control lookup and cast inside ShowState on the frequent case where nothing
    // changed.
    if (const auto it = m_shown.find(kPlayPause); it != m_shown.end() && it->second == state) return;
    ShowState(kPlayPause, state);
}

void CObjectHolder::SetVolumeLabel(int volume)
{
    // The volume is read on a scale of 0 to 128: 64 shows "50%" and 128 shows "100%", with "%.0f"
    // rounding.
    static_cast<QLabel*>(Control(kVolumeLabel))->setText(QString::asprintf("%.0f%%", volume / 128.0 * 100.0));
}

void CObjectHolder::ShowSettingsState()
{
    const bool muted = m_settings.VolumeMute != 0;
    ShowState(kMute, muted ? 1 : 0);
    // Out-of-range repeat values show as the nearest of states 0 to 2.
    ShowState(kRepeat, std::clamp(m_settings.Repeat, 0, 2));
    // Shuffle has a single picture, so it keeps no entry in m_shown and only its check mark
    // follows the setting.
    static_cast<QAbstractButton*>(Control(kShuffle))->setChecked(m_settings.Shuffle != 0);
}

void CObjectHolder::SetRecording(bool mediaOpen, bool recording)
{
    auto* button = static_cast<QAbstractButton*>(Control(kRecord));
    // Each setter is called only when its value actually changes.
    if (button->isEnabled() != mediaOpen) button->setEnabled(mediaOpen);
    if (button->isChecked() != recording) button->setChecked(recording);
}
