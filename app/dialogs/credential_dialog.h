// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a user name and a password (shown as dots).
class CCredentialDialog : public QDialog {
    Q_OBJECT
public:
    CCredentialDialog(const QString& caption, const QString& message, const QString& user, QWidget* parent = nullptr);

    QString UserName() const;
    QString Password() const;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};
