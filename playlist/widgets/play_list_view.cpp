// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/play_list_view.h"

#include <QPainter>

#include "platform/profile_store.h"
#include "platform/shell_location.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/persist_view_config.h"
#include "playlist/widgets/search_box.h"

// The list, toolbar and search button are children of the pane, so Qt deletes them with it.
CPlayListView::CPlayListView(CPlayList* list, CProfileStore* profile, QWidget* parent)
    : QWidget(parent),
      m_list(new CDataListCtrl(list, this)),
      m_toolbar(new CClassToolBar(this)),
      m_searchButton(new CSearchBoxButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the paint handler covers the whole client area
    m_list->setObjectName(QString::number(kListCtrlId));
    // Without a profile store the list keeps no column layout.
    if (profile)
        m_list->AttachLayoutStore(
            std::make_unique<PersistViewConfigWinApp>(*profile, QString::fromLatin1(CDataListCtrl::kViewName)));
    connect(m_list, &CDataListCtrl::MediaLocationRequested, this,
            [](const QString& location) { OpenMediaLocation(location); });
    // This is connected before the action is added, because adding a widget action to a toolbar
    // makes it create the edit, which emits EditCreated at once.
    connect(m_searchButton, &CSearchBoxButton::EditCreated, this, &CPlayListView::WireSearchBox);
    m_toolbar->addAction(m_searchButton);
    Layout();
}

CPlayListView::~CPlayListView() = default;

CCustomEditButton* CPlayListView::SearchBox() const
{
    return m_searchButton->Edit();
}

void CPlayListView::WireSearchBox(CCustomEditButton* edit)
{
    connect(edit, &CCustomEditButton::SearchRequested, m_list, &CDataListCtrl::SetSearchText);
    // Enter in the search box plays the list's selection mark.
    connect(edit, &CCustomEditButton::PlayRequested, m_list, &CDataListCtrl::PlaySelectionMark);
    // The pane hands the focus on to the list; the selection stays where it is.
    connect(edit, &CCustomEditButton::FocusListRequested, this, [this] { setFocus(); });
}

void CPlayListView::SetBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void CPlayListView::RefreshSearchBoxFont()
{
    // SearchBox can be null, so this is skipped when there is no edit.
    if (CCustomEditButton* edit = SearchBox()) edit->setFont(m_toolbar->font());
}

void CPlayListView::Layout()
{
    // The search box keeps its width at the right edge, also when the pane is narrower.
    const QRect area = rect();
    const int h = m_toolbar->sizeHint().height();
    // The toolbar sits flush right at a fixed width: with the pane 400 wide (right edge 399) its
    // left is 175, and it goes negative when the pane is narrower than 225.
    m_toolbar->setGeometry(area.right() + 1 - kSearchBoxWidth, area.top(), kSearchBoxWidth, h);
    // The list leaves a one-pixel border; a 400x300 pane under a 30-pixel toolbar gives the list
    // (1,31) with size 398x268. max keeps the sizes from going negative in tiny panes.
    m_list->setGeometry(area.left() + 1, area.top() + h + 1, std::max(0, area.width() - 2),
                        std::max(0, area.height() - h - 2));
}

void CPlayListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CPlayListView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The pane only passes focus on to the list.
    m_list->setFocus();
}

void CPlayListView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The fill shows through as the one-pixel border and beside the toolbar.
    painter.fillRect(rect(), m_background);
}
