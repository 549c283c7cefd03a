// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "subtitles/provider_registry.h"

class CProfileStore;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Upload subtitle": one row per service that takes uploads, checked from its upload switch, and
// each row's outcome. Modeless; hides instead of closing. Reports arrive through OnReport.
class SubtitleUpDlg : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubtitleUpDlg)

public:
    enum Control { kList = 1064, kAbort = 1124, kStatusBar = 1127 };

    struct Actions {
        std::function<void()> startUpload;
        std::function<void()> abort;  // the upload (mask 4)
    };

    // The rows are made now from `providers` (in list order).
    SubtitleUpDlg(const SubtitleProviderList& providers, Actions actions, CProfileStore* profile,
                  QWidget* parent = nullptr);
    ~SubtitleUpDlg() override = default;

    // A report of the workers (1034-1039); `object` is the provider for 1035 and 1036.
    void OnReport(int message, std::uintptr_t wParam, const void* object);

    QTreeWidget& List() const { return *m_list; }
    QString StatusText() const;
    QPushButton& SendButton() const { return *m_send; }
    QPushButton& AbortButton() const { return *m_abortButton; }
    // The "Send" button: the check boxes become the services' upload switches, then the upload starts.
    void Send();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int RowOf(const void* provider) const;

    Actions m_actions;
    SubtitleProviderList m_providers;  // one per row
    QTreeWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_abortButton = nullptr;
};
