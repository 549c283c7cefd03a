// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The multiple-file dialog: every selected file, in the order the dialog gives them; empty on Cancel.
QStringList AskForMultipleFiles(QWidget* owner);

// The playlist dialog ("Open playlist..."): one playlist file of a format the player reads; empty on Cancel.
QString AskForPlaylist(QWidget* owner);

// The folder dialog with its "Add sub folders" box (checked at the start); false on Cancel.
bool AskForFolder(QWidget* owner, QString* folder, bool* subFolders);
