// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Update checks. By default nothing is checked: the calls only record their values, so start-up
// and the About dialog can make them unconditionally. Never downloads or runs anything.
class UpdateChecker {
public:
    void SetAppcastUrl(const QString& url) { m_appcastUrl = url; }
    void SetAppDetails(const QString& company, const QString& application, const QString& version);
    void SetAutomaticCheckForUpdates(bool on) { m_automatic = on; }
    void SetLangId(int langId) { m_langId = langId; }
    void Init() { m_initialised = true; }
    void Cleanup() { m_initialised = false; }
    void CheckUpdateWithUi() {}

    bool IsInitialised() const { return m_initialised; }
    // Whether there is a service to ask (an appcast address); without one nothing is checked.
    bool HasService() const { return !m_appcastUrl.isEmpty(); }
    bool AutomaticCheck() const { return m_automatic; }
    QString Version() const { return m_version; }

private:
    QString m_appcastUrl;
    QString m_company;
    QString m_application;
    QString m_version;
    bool m_automatic = false;
    int m_langId = 0;
    bool m_initialised = false;
};
