// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QStackedWidget;

// A property sheet: a list of page names beside the pages, and an OK button.
class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr);

    void AddPage(QWidget* page, const QString& title);
    int PageCount() const;
    QWidget* Page(int index) const;
    void SetActivePage(int index);

private:
    QListWidget* m_names = nullptr;
    QStackedWidget* m_pages = nullptr;
};
