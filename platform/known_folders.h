// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program keeps things on disk, standing in for the Windows known folders.
namespace KnownFolders {

// The user's data folder for Pelmora (start-up INI, media library); empty when unknown.
QString DataFolder();
// Folder of the profile store (~/.config/Pelmora); empty when unknown.
QString ConfigFolder();
QString PicturesFolder();
QString VideosFolder();
// Per-user runtime folder for sockets and locks ($XDG_RUNTIME_DIR or Qt's fallback).
QString RuntimeFolder();

// Creates `path` with all missing parents; the last component gets mode 0700.
// Returns false (and fills `error`) when it neither exists nor can be made.
bool CreatePrivateFolder(const QString& path, QString* error = nullptr);

}  // namespace KnownFolders
