#include "playlist/widgets/play_list_view.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QStyle>

#include "platform/string_table.h"
#include "playlist/widgets/data_list_ctrl.h"

CPlayListView::CPlayListView(CPlayList* list, QSettings* layout, QWidget* parent)
    : QWidget(parent), m_list(new CDataListCtrl(list, this)), m_search(new QLineEdit(this)), m_layout(layout)
{
    setFocusPolicy(Qt::StrongFocus);
    m_list->setObjectName(QStringLiteral("32000"));
    m_search->setObjectName(QStringLiteral("5000"));
    const QString cue = Str(138);
    m_search->setPlaceholderText(cue.isEmpty() ? QStringLiteral("Search in playlist...") : cue);
    QAction* browse = m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
    connect(m_search, &QLineEdit::textChanged, m_list, &CDataListCtrl::SetSearchText);
    connect(browse, &QAction::triggered, this, [this] { m_list->SetSearchText(m_search->text()); });
    m_search->installEventFilter(this);
    if (m_layout)
        m_list->LoadColumnLayout(*m_layout);
    Layout();
}

CPlayListView::~CPlayListView()
{
    if (m_layout)
        m_list->SaveColumnLayout(*m_layout);
}

void CPlayListView::Layout()
{
    // The search box keeps its width at the right edge, also when the pane is narrower.
    const QRect area = rect();
    const int h = m_search->sizeHint().height();
    m_search->setGeometry(area.right() + 1 - kSearchBoxWidth, area.top(), kSearchBoxWidth, h);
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
    m_list->setFocus();
}

bool CPlayListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_list->PlaySelectionMark();
            return false;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_list->setFocus();  // the selection stays where it is
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
