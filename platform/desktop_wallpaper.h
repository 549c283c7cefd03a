// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The desktop's wallpaper, set the way the running desktop ($XDG_CURRENT_DESKTOP) takes it:
// GNOME through gsettings, KDE Plasma through plasmashell's script interface on D-Bus, XFCE
// through xfconf-query. Programs are run from argument lists, never through a shell.
namespace DesktopWallpaper {

// False with a message for the user in `error` when the desktop is not one of those or refused.
bool Set(const QString& imagePath, QString* error);

}  // namespace DesktopWallpaper
