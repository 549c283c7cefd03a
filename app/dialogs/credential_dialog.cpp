// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/credential_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// Builds a single form with the message on top, the user field prefilled with user, a masked
// password field, and OK/Cancel. Nothing is checked on OK; the caller reads UserName and Password
// after exec returns.
CCredentialDialog::CCredentialDialog(const QString& caption, const QString& message, const QString& user,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CCredentialDialog"));
    setWindowTitle(caption);
    auto* form = new QFormLayout(this);
    auto* text = new QLabel(message, this);
    // Plain-text format shows a message holding angle brackets or entities literally instead of as
    // rich text.
    text->setTextFormat(Qt::PlainText);
    form->addRow(text);
    m_user = new QLineEdit(user, this);
    m_user->setObjectName(QStringLiteral("UserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("User name:"), m_user);
    form->addRow(tr("Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString CCredentialDialog::UserName() const
{
    // Reads the field at the time of the call, so after a cancel it still returns whatever was
    // typed.
    return m_user->text();
}

QString CCredentialDialog::Password() const
{
    return m_password->text();
}
