// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QStringList>

// LANGIDs of the interface languages menu: the built-in language, then one per translation
// file "pelmora.<xx>.qm" found in the folders (in file-name order, each language once).
std::vector<int> InterfaceLanguagesIn(const QStringList& folders);
