// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include <QString>

class CAppSettings;

// The table of stored keys that drives load and save: name, member and section.
struct AppSettingsKey {
    const char* name;
    int CAppSettings::*intMember;         // null for a string key
    QString CAppSettings::*stringMember;  // null for an integer key
    bool workspace;                       // stored in "Workspace" instead of "v2"
};

std::span<const AppSettingsKey> AppSettingsKeys();
