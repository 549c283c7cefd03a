#pragma once

#include <QWidget>

class CDataListCtrl;
class CPlayList;
class QLineEdit;
class QSettings;

// The playlist pane's content: a search box at the top right and the list control below it. The
// main frame puts it in a dock widget titled "Playlist".
class CPlayListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchBoxWidth = 225;

    // `layout` (may be null) holds the saved column layout, loaded now and saved on destruction.
    CPlayListView(CPlayList* list, QSettings* layout, QWidget* parent = nullptr);
    ~CPlayListView() override;

    CDataListCtrl* ListCtrl() const { return m_list; }
    QLineEdit* SearchBox() const { return m_search; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();

    CDataListCtrl* m_list;
    QLineEdit* m_search;
    QSettings* m_layout;
};
