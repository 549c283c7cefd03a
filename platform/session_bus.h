// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>

// The user's session bus when one runs; otherwise a connection that is not connected. Without an
// address or the runtime-folder socket, libdbus would autolaunch a private session bus that
// outlives the process and serves nobody.
QDBusConnection SessionBusIfRunning();
