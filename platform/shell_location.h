// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// "Media location": an address opens in the desktop's handler, a file is shown selected in the
// file manager. Only web addresses are handed on; other schemes (file:, smb:, javascript:...)
// coming from a playlist are not opened.
struct MediaLocationAction {
    enum Kind { kNone, kOpenUrl, kShowInFolder };
    Kind kind = kNone;
    QUrl target;  // the address, or the file's URL
};

MediaLocationAction ClassifyMediaLocation(const QString& location);

// Carries the action out: the file manager's ShowItems over D-Bus, else the folder opened.
bool OpenMediaLocation(const QString& location);
