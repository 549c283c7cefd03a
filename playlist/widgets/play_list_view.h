// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

class CClassToolBar;
class CCustomEditButton;
class CDataListCtrl;
class CPlayList;
class CProfileStore;
class CSearchBoxButton;

// The playlist pane's content: a toolbar at the top right whose one button is the search box, and
// the list control below it. The main frame puts it in a dock widget titled "Playlist".
class CPlayListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListCtrlId = 32000;
    static constexpr int kSearchBoxWidth = 225;

    // `profile` (may be null) keeps the column layout; the list loads it now and saves it when it
    // is destroyed, so the profile store must outlive the pane.
    CPlayListView(CPlayList* list, CProfileStore* profile, QWidget* parent = nullptr);
    ~CPlayListView() override;
    Q_DISABLE_COPY_MOVE(CPlayListView)

    CDataListCtrl* ListCtrl() const { return m_list; }
    CClassToolBar* ToolBar() const { return m_toolbar; }
    // Null when the search box's edit could not be made.
    CCustomEditButton* SearchBox() const;

    // The theme's background colour, painted behind the children.
    void SetBackgroundColor(const QColor& color);
    // After a system setting change: the search box takes the toolbar's font again.
    void RefreshSearchBoxFont();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();
    void WireSearchBox(CCustomEditButton* edit);

    CDataListCtrl* m_list;
    CClassToolBar* m_toolbar;
    CSearchBoxButton* m_searchButton;
    QColor m_background{0x69, 0x69, 0x69};
};
