// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/update_checker.h"

// Only stores the values; nothing in this class sends them anywhere.
void UpdateChecker::SetAppDetails(const QString& company, const QString& application, const QString& version)
{
    m_company = company;
    m_application = application;
    m_version = version;
}
