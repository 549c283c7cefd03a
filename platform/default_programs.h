// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Makes the player the desktop's default program for its media types through `xdg-mime`.
namespace DefaultPrograms {

// The desktop entry the types are given to.
inline constexpr char kDesktopEntry[] = "pelmora.desktop";

// The MIME types of the media and playlist files the player opens.
QStringList MediaTypes();

struct Result {
    bool ok = false;
    QString message;  // what was done, or why it failed, for the user
};

// Runs `xdg-mime default pelmora.desktop TYPE...` (found on PATH; an argument list, no shell)
// and waits for it.
Result AssociateMediaTypes();

}  // namespace DefaultPrograms
