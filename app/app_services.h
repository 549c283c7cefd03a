// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CMediaLibrary;
class CMRUFileAndURLList;
class CProfileStore;
class UpdateChecker;

// What the main window and its commands need of the application object; the window never sees
// the application class itself.
class IAppServices {
public:
    virtual ~IAppServices() = default;

    virtual void AddToRecentFileList(const QString& path) = 0;
    virtual CMediaLibrary& Database() = 0;
    virtual CMRUFileAndURLList& RecentFileList() = 0;
    virtual CProfileStore* Profile() const = 0;
    virtual int LanguageId() const = 0;
    virtual QString DataFolder() const = 0;
    virtual UpdateChecker& Updater() = 0;
};
