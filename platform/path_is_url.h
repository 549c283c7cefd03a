// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The URL test used where the Windows code asked PathIsURLW: the text parses as a URI and has
// a scheme of at least two characters (so "/home/x" and "C:x" are not URLs).
bool PathIsURL(const QString& text);
