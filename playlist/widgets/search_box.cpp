// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/widgets/search_box.h"

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>

#include "platform/string_table.h"

// The cue comes from the string table and shows as the placeholder from the start.
CCustomEditButton::CCustomEditButton(QWidget* parent) : QLineEdit(parent), m_cue(Str(138))
{
    setPlaceholderText(m_cue);
    m_browse = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    // Every edit searches, so the list filters as you type; the icon only repeats the current
    // text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { emit SearchRequested(text); });
    connect(m_browse, &QAction::triggered, this, [this] { emit SearchRequested(text()); });
}

void CCustomEditButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit PlayRequested();
            // The key also goes to QLineEdit, so its own return handling still runs after the play
            // request.
            QLineEdit::keyPressEvent(event);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down are consumed here, so the cursor does not move; the pane moves focus to
            // the list.
            emit FocusListRequested();
            event->accept();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

// The cue shows only while the box is empty and unfocused.
void CCustomEditButton::focusInEvent(QFocusEvent* event)
{
    setPlaceholderText(QString());
    QLineEdit::focusInEvent(event);
}

void CCustomEditButton::focusOutEvent(QFocusEvent* event)
{
    setPlaceholderText(m_cue);
    QLineEdit::focusOutEvent(event);
}

CSearchBoxButton::CSearchBoxButton(QObject* parent) : QWidgetAction(parent)
{
    setObjectName(QString::number(kCommandId));
    setEnabled(true);  // always, whatever the list holds
}

QWidget* CSearchBoxButton::createWidget(QWidget* parent)
{
    // Each call makes a new edit and m_edit points to the latest one; EditCreated fires every
    // time, so each edit gets wired.
    m_edit = new CCustomEditButton(parent);
    m_edit->setObjectName(QString::number(kCommandId));
    m_edit->setFixedWidth(kWidth);
    // The edit takes the font of the widget it is placed in.
    m_edit->setFont(parent->font());
    emit EditCreated(m_edit);
    return m_edit;
}

CClassToolBar::CClassToolBar(QWidget* owner) : QToolBar(owner)
{
    setObjectName(QString::number(kToolbarId));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(20, 20));
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    // Together with the zero margins, the style sheet stops the style adding borders or padding,
    // so the toolbar is only as tall as its contents.
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
}
