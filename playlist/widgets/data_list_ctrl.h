#pragma once

#include <QString>
#include <QTableView>
#include <vector>

class CPlayList;
class CPlaylistTableModel;
class QMenu;
class QSettings;

// The playlist list control: a table over the playlist model with sorting, search filtering,
// type-ahead, deleting and moving rows, drag and drop, clipboard copies and a remembered column
// layout. Playing goes through the model (PlayItemAt), which asks the main frame to open the media.
class CDataListCtrl : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 45;
    static constexpr const char* kViewName = "List_DataListCtrl";

    explicit CDataListCtrl(CPlayList* list, QWidget* parent = nullptr);
    ~CDataListCtrl() override;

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

    void SetColumnVisible(int column, bool visible);
    void SaveColumnLayout(QSettings& store) const;
    void LoadColumnLayout(QSettings& store);

    void keyboardSearch(const QString& search) override;

    // The context menus: the header's lists the columns to show or hide; the rows' carries the
    // playlist commands. Commands that need the main frame's dialogs are handed on as signals.
    QMenu* BuildHeaderMenu(QWidget* parent);
    QMenu* BuildRowMenu(QWidget* parent);

signals:
    void AddFilesRequested();
    void AddFolderRequested();
    // The location of the selection-mark row, to open (addresses) or show in the file manager.
    void MediaLocationRequested(const QString& location);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHeaderClicked(int column);
    void SelectRows(int first, int last);

    CPlayList* m_list;
    CPlaylistTableModel* m_model;
    int m_sortColumn = 0;
    bool m_ascending = true;
    bool m_dragging = false;  // a drag that started here is on its way
    std::vector<int> m_rememberedWidth;
};
