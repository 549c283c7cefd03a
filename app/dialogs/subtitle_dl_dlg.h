// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QString>

#include "subtitles/subtitle_info.h"

class CProfileStore;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SubtitleCheckHeader;

// "Online subtitles": the subtitles found for the open media, in rows that the user checks and
// downloads. Modeless; hides instead of closing. The workers' reports arrive through OnReport on
// the user interface thread; the dialog's requests go out through its Actions.
class SubtitleDlDlg : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubtitleDlDlg)

public:
    enum Control { kList = 1064, kRefresh = 1123, kAbort = 1124, kStatusBar = 1127 };
    enum Column { kFileName, kLanguage, kProvider, kFrameRate, kHearingImpaired, kDownloads, kDisc, kTitles, kStatus };
    static constexpr int kColumns = 9;

    struct Actions {
        std::function<void()> startSearch;
        std::function<void(const SubtitleInfo&)> startDownload;
        std::function<void()> abort;  // the search and the downloads (mask 3)
    };

    // `profile` keeps the column widths and the sort (may be null).
    SubtitleDlDlg(Actions actions, CProfileStore* profile, QWidget* parent = nullptr);
    ~SubtitleDlDlg() override;

    // A report of the workers (4024-4031); `object` is what its lParam points to.
    void OnReport(int message, std::uintptr_t wParam, std::intptr_t lParam, const void* object);

    // The cell texts of a result.
    static QString CellText(const SubtitleInfo& result, int column);
    // The order of two rows' results for a sort column and order (1, -1, 0): true when `a` goes first.
    static bool Before(const SubtitleInfo& a, const SubtitleInfo& b, int column, int order);

    // For the window's owner and tests.
    QTreeWidget& List() const { return *m_list; }
    QString StatusText() const;
    QPushButton& RefreshButton() const { return *m_refresh; }
    QPushButton& AbortButton() const { return *m_abortButton; }
    QPushButton& DownloadButton() const { return *m_download; }
    bool HeaderChecked() const;
    int SortColumn() const { return m_sortColumn; }
    int SortOrder() const { return m_sortOrder; }
    const SubtitleInfo* RowResult(int row) const;
    // A header click on `column`.
    void SortBy(int column);
    // The "Download" button.
    void DownloadChecked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const SubtitleInfo* ResultOf(const QTreeWidgetItem* item) const;
    void SetStatus(const QString& text);
    void ShowRefresh(bool refresh);
    void RemoveRows();
    void AddRows(const std::vector<SubtitleInfo>& results);
    void SortRows();
    void ForRowsWithId(int32_t id, const std::function<void(QTreeWidgetItem*)>& change);
    void RemoveCheckBox(QTreeWidgetItem* item);
    void CheckSelectedAndDownload();
    void UpdateCheckState();
    void ToggleAll();
    void ShowMenu(const QPoint& at);
    void LoadSettings();
    // A column's default width: at least its header's text.
    int DefaultColumnWidth(int column) const;
    void SaveSettings() const;

    Actions m_actions;
    CProfileStore* m_profile;
    QTreeWidget* m_list = nullptr;
    SubtitleCheckHeader* m_header = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_abortButton = nullptr;
    QPushButton* m_download = nullptr;
    int m_sortColumn = 0;
    int m_sortOrder = 0;
    bool m_resultsReceived = false;
    std::vector<std::unique_ptr<SubtitleInfo>> m_results;  // one per row; rows hold their index
};

// Natural order of two texts: runs of digits by value, letters without regard to case.
int NaturalCompare(const QString& a, const QString& b);
