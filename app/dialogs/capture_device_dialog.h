// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "platform/capture_devices.h"

class CCustomTopbar;
class QComboBox;

// The input text of a capture choice: "desktop" in mode 1; in mode 0 "video=" + video device,
// "audio=" + audio device, or both joined by ":" ("None" or an empty text leaves a part out).
// Empty when there is nothing to open.
QString ComposeCaptureInput(int captureMode, const QString& videoDevice, const QString& audioDevice);

// "Open capture device": the mode ("DirectShow" for the machine's devices, or "Desktop") and one
// video and one audio source, each box ending in "None".
class CCaptureDeviceDialog : public QDialog {
    Q_OBJECT
public:
    enum Control { kTopBar = 1070, kModeBox = 1057, kVideoBox = 1071, kAudioBox = 1072 };

    // The device lists are the machine's unless given (tests).
    explicit CCaptureDeviceDialog(QWidget* parent = nullptr);
    CCaptureDeviceDialog(const std::vector<CaptureDevice>& video, const std::vector<CaptureDevice>& audio,
                         QWidget* parent = nullptr);

    int CaptureMode() const { return m_captureMode; }
    // The device names behind the chosen entries ("None" when that entry is chosen).
    QString VideoDevice() const { return m_videoDevice; }
    QString AudioDevice() const { return m_audioDevice; }
    QString InputText() const { return ComposeCaptureInput(m_captureMode, m_videoDevice, m_audioDevice); }
    CCustomTopbar& TopBar() { return *m_topBar; }
    QComboBox& ModeBox() { return *m_modeBox; }
    QComboBox& VideoBox() { return *m_videoBox; }
    QComboBox& AudioBox() { return *m_audioBox; }

    void accept() override;

private:
    void Build();
    static void Fill(QComboBox& box, const std::vector<CaptureDevice>& devices);
    static QString DeviceOf(const QComboBox& box);

    int m_captureMode = 0;
    QString m_videoDevice;
    QString m_audioDevice;
    CCustomTopbar* m_topBar = nullptr;
    QComboBox* m_modeBox = nullptr;
    QComboBox* m_videoBox = nullptr;
    QComboBox* m_audioBox = nullptr;
};
