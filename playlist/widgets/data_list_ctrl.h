// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QString>
#include <QTableView>
#include <QTimer>

#include "playlist/widgets/data_list_row_delegate.h"

class CPlayList;
class CPlaylistTableModel;
class PersistViewConfig;
class PersistViewConfigProfiles;
class QMenu;

// The playlist list control: a table over the playlist model with sorting, search filtering,
// type-ahead, deleting and moving rows, drag and drop, clipboard copies and a remembered column
// layout. Playing goes through the model (PlayItemAt), which asks the main frame to open the media.
class CDataListCtrl : public QTableView, public IDataListRows {
    Q_OBJECT
public:
    static constexpr int kRowHeight = CDataListRowDelegate::kRowHeight;
    static constexpr const char* kViewName = "List_DataListCtrl";
    static constexpr int kDragScrollDelayMs = 100;

    // What is remembered of a column besides the header's own state.
    struct ColumnState {
        bool visible = true;
        int width = 0;      // width to restore when a hidden column is shown again
        int position = -1;  // display position before it was hidden; -1 until first hidden
    };

    explicit CDataListCtrl(CPlayList* list, QWidget* parent = nullptr);
    ~CDataListCtrl() override;  // saves the column layout into the attached store
    Q_DISABLE_COPY_MOVE(CDataListCtrl)

    CPlayList* List() const { return m_list; }
    CPlaylistTableModel* TableModel() const { return m_model; }

    // The list changed (rows added, cleared, loaded): show it again.
    void RefreshCount();
    // Thread-safe: a scan worker finished an entry; the rows are repainted on the UI thread.
    void NotifyMetadataUpdated();

    void SetSearchText(const QString& text);
    bool SortByColumn(int column, bool ascending);
    void DeleteSelected();
    bool MoveSelectedTo(int target);
    void MoveSelectedUp();
    void MoveSelectedDown();
    void PlaySelectionMark();
    std::vector<int> SelectedRows() const;

    // Visible columns in header order, TAB-separated; row -1 is the header. Rows joined by CR LF.
    QString RowText(int row) const;
    QString SelectedRowsText(bool withHeader) const;
    void CopyTitleToClipboard() const;
    void CopyLocationToClipboard() const;

    // Colours: the rows' text and the list's own background (the theme replaces the latter).
    QColor RowTextColor() const override { return m_rowTextColor; }
    void SetRowTextColor(const QColor& color);
    QColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const QColor& color);
    // Everything a theme sets at once; the light colours are the list's own.
    static const QColor kLightBackground;
    static const QColor kLightText;
    static DataListColors LightColors();
    void SetColors(const DataListColors& colors);
    QColor RowColor() const override { return m_rowColor; }
    QColor CurrentRowColor() const override { return m_currentRowColor; }
    QColor SelectedRowColor() const override { return m_selectedRowColor; }
    // The rows' states as the delegate draws them.
    bool IsCurrentRow(int row) const override;
    bool IsMissingRow(int row) const override;
    int FocusRow() const override { return currentIndex().row(); }
    bool RowsEnabled() const override { return isEnabled(); }

    // --- Columns and their remembered layout
    bool IsColumnVisible(int column) const;
    const ColumnState& StateOfColumn(int column) const { return m_columns.at(column); }
    void SetColumnVisible(int column, bool visible);
    void SaveColumnLayout(PersistViewConfig& store) const;
    void LoadColumnLayout(PersistViewConfig& store);
    // Takes the store: the first time, the built-in layout becomes its defaults and the profiles
    // "Default" and "Special" are added; then the active profile's layout is loaded.
    void AttachLayoutStore(std::unique_ptr<PersistViewConfigProfiles> store);
    PersistViewConfigProfiles* LayoutStore() const { return m_store.get(); }
    void ResetColumns();                      // the defaults over the active profile
    void SelectProfile(const QString& name);  // saves the current layout, then loads `name`'s

    void keyboardSearch(const QString& search) override;

    // The context menus: the header's lists the profiles and the columns to show or hide; the
    // rows' carries the playlist commands. Commands that need the main frame's dialogs are handed
    // on as signals.
    QMenu* BuildHeaderMenu(QWidget* parent);
    QMenu* BuildRowMenu(QWidget* parent);

    // The row under a drag (-1 when none).
    int HotRow() const { return m_hotRow; }

signals:
    void AddFilesRequested();
    void AddFolderRequested();
    // The location of the selection-mark row, to open (addresses) or show in the file manager.
    void MediaLocationRequested(const QString& location);
    // Subtitle files dropped on the list: for the playing media, not entries.
    void SubtitleFilesDropped(const QStringList& paths);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void InitColumns();
    void OnHeaderClicked(int column);
    void ShowSortMark();
    void OnSectionMoved(int column, int oldVisual, int newVisual);
    int HiddenColumnCount() const;
    void SelectRows(int first, int last);
    // -1 when a drag at `pos` should scroll up, +1 down, 0 not at all.
    int DragScrollDirection(const QPoint& pos) const;
    void DragScrollStep();
    void EndDragOver();

    CPlayList* m_list;
    CPlaylistTableModel* m_model;
    int m_sortColumn = 0;
    bool m_ascending = true;
    bool m_dragging = false;  // a drag that started here is on its way
    QColor m_rowTextColor{105, 105, 105};
    QColor m_backgroundColor{255, 250, 250};
    QColor m_rowColor{255, 255, 255};
    QColor m_currentRowColor{240, 248, 255};
    QColor m_selectedRowColor{211, 211, 211};
    std::vector<ColumnState> m_columns;
    bool m_arrangingColumns = false;  // our own section moves are not user drags
    std::unique_ptr<PersistViewConfigProfiles> m_store;
    QTimer m_dragScrollTimer;
    QPoint m_dragScrollPos;
    int m_hotRow = -1;
    bool m_typeAhead = false;  // letters go to type-ahead: the focus was given, not clicked
};
