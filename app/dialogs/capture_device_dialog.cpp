// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/capture_device_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/custom_topbar.h"
#include "platform/string_table.h"

// Mode 1 ignores both device names. Any mode other than 0 or 1 gives an empty text, and so does
// mode 0 with neither device chosen. Example: mode 0 with video "Cam" and audio "Mic" gives
// "video=Cam:audio=Mic", while audio alone gives "audio=Mic" with no leading colon.
QString ComposeCaptureInput(int captureMode, const QString& videoDevice, const QString& audioDevice)
{
    if (captureMode == 1) return QStringLiteral("desktop");
    if (captureMode != 0) return {};
    const QString none = Str(107);
    // A device counts as chosen unless it is empty or equals, ignoring case, the Str(107) text
    // that Fill adds as the extra entry of each box. Picking that entry therefore drops its part.
    const auto chosen = [&none](const QString& device) {
        return !device.isEmpty() && device.compare(none, Qt::CaseInsensitive) != 0;
    };
    QString input;
    if (chosen(videoDevice)) input = QStringLiteral("video=") + videoDevice;
    if (chosen(audioDevice)) {
        // The colon is added only when a video part comes before the audio part.
        if (!input.isEmpty()) input += QLatin1Char(':');
        input += QStringLiteral("audio=") + audioDevice;
    }
    return input;
}

// Delegates to the list constructor with the machine's device lists as they are when the dialog is
// made.
CCaptureDeviceDialog::CCaptureDeviceDialog(QWidget* parent)
    : CCaptureDeviceDialog(CaptureDevices::VideoDevices(), CaptureDevices::AudioDevices(), parent)
{}

CCaptureDeviceDialog::CCaptureDeviceDialog(const std::vector<CaptureDevice>& video,
                                           const std::vector<CaptureDevice>& audio, QWidget* parent)
    : QDialog(parent)
{
    // Build has to run first because it creates m_videoBox and m_audioBox, which the Fill calls
    // dereference.
    Build();
    Fill(*m_videoBox, video);
    Fill(*m_audioBox, audio);
}

void CCaptureDeviceDialog::Build()
{
    setWindowTitle(tr("Open capture device"));
    setObjectName(QStringLiteral("321"));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(205, 205, 205));
    setPalette(background);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    m_topBar = new CCustomTopbar(this);
    m_topBar->setObjectName(QString::number(kTopBar));
    m_topBar->SetText(Str(185));
    m_topBar->SetIcon(446);
    layout->addWidget(m_topBar);

    auto* mode = new QFormLayout;
    mode->setContentsMargins(30, 8, 15, 0);
    m_modeBox = new QComboBox(this);
    m_modeBox->setObjectName(QString::number(kModeBox));
    // accept stores the mode box's index as the capture mode, so this item order fixes the numbers
    // ComposeCaptureInput tests: 0 for DirectShow and 1 for Desktop.
    m_modeBox->addItems({QStringLiteral("DirectShow"), QStringLiteral("Desktop")});
    m_modeBox->setCurrentIndex(0);
    mode->addRow(tr("Capture mode:"), m_modeBox);
    layout->addLayout(mode);

    auto* devices = new QGroupBox(tr("Devices"), this);
    auto* form = new QFormLayout(devices);
    m_videoBox = new QComboBox(devices);
    m_videoBox->setObjectName(QString::number(kVideoBox));
    m_videoBox->setMinimumWidth(320);
    m_audioBox = new QComboBox(devices);
    m_audioBox->setObjectName(QString::number(kAudioBox));
    form->addRow(tr("Video device:"), m_videoBox);
    form->addRow(tr("Audio device:"), m_audioBox);
    auto* framed = new QVBoxLayout;
    framed->setContentsMargins(15, 8, 15, 0);
    framed->addWidget(devices);
    layout->addLayout(framed);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* play = buttons->addButton(tr("Play"), QDialogButtonBox::AcceptRole);
    play->setObjectName(QStringLiteral("1"));
    // Play takes the accept role and is the default button, so Enter also ends in this class's
    // accept and stores the choice.
    play->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    buttons->setContentsMargins(0, 0, 15, 0);
    layout->addWidget(buttons);
    // The dialog's own accept override is connected here, so the selections are read before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCaptureDeviceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCaptureDeviceDialog::reject);
}

// The boxes sort: the devices and "None" appear in alphabetical order, and the preselected device
// is the last device in that order (nothing is selected without a device).
void CCaptureDeviceDialog::Fill(QComboBox& box, const std::vector<CaptureDevice>& devices)
{
    std::vector<std::pair<QString, QString>> entries;  // shown text, device name
    entries.reserve(devices.size() + 1);
    for (const CaptureDevice& device : devices) entries.emplace_back(device.description, device.name);
    const auto byText = [](const auto& a, const auto& b) { return a.first.localeAwareCompare(b.first) < 0; };
    // This first sort covers only the devices and serves to find the preselected one. The Str(107)
    // entry is added after it, so that entry can never be preselected.
    std::stable_sort(entries.begin(), entries.end(), byText);
    QString preselected;
    if (!entries.empty()) preselected = entries.back().first;
    entries.emplace_back(Str(107), Str(107));
    // The second sort places the Str(107) entry among the devices by locale order. Because the
    // sort is stable, devices with equal descriptions keep their input order.
    std::stable_sort(entries.begin(), entries.end(), byText);

    // Painting is held off while the items are added and turned back on once the selection is set.
    box.setUpdatesEnabled(false);
    for (const auto& [text, name] : entries) box.addItem(text, name);
    // An empty device list leaves the index at -1, so DeviceOf reports no device rather than the
    // Str(107) entry.
    box.setCurrentIndex(preselected.isEmpty() ? -1 : box.findText(preselected));
    box.setUpdatesEnabled(true);
}

QString CCaptureDeviceDialog::DeviceOf(const QComboBox& box)
{
    // Returns the item data, which is the device name and not the shown description. For the
    // Str(107) entry both are that same text, and ComposeCaptureInput treats it as no device.
    return box.currentIndex() < 0 ? QString() : box.currentData().toString();
}

void CCaptureDeviceDialog::accept()
{
    // The values are read here, before QDialog::accept closes the dialog, so the getters hold them
    // after exec returns. After a cancel they keep their earlier values: mode 0 and empty names on
    // a fresh dialog.
    m_captureMode = m_modeBox->currentIndex();
    m_videoDevice = DeviceOf(*m_videoBox);
    m_audioDevice = DeviceOf(*m_audioBox);
    QDialog::accept();
}
