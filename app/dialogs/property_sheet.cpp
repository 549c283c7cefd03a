// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/property_sheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

// Builds the sheet: a names list at most 160 pixels wide, left of a page stack that takes all
// spare width, and below them an OK button that accepts the dialog.
CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    setFont(font);
    resize(720, 480);

    m_names = new QListWidget(this);
    m_names->setMaximumWidth(160);
    m_pages = new QStackedWidget(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_names);
    row->addWidget(m_pages, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Choosing a name shows the page at the same index; AddPage keeps the two in step by adding to
    // both at once.
    connect(m_names, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

void CPropertySheet::AddPage(QWidget* page, const QString& title)
{
    m_pages->addWidget(page);
    m_names->addItem(title);
    // The first page added becomes current, so the sheet opens with a name selected and its page
    // showing.
    if (m_names->count() == 1) m_names->setCurrentRow(0);
}

int CPropertySheet::PageCount() const
{
    return m_pages->count();
}

QWidget* CPropertySheet::Page(int index) const
{
    return m_pages->widget(index);
}

void CPropertySheet::SetActivePage(int index)
{
    m_names->setCurrentRow(index);
}
