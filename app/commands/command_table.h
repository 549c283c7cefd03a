// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

#include <QKeyCombination>
#include <QString>

// How a command's menu item shows state.
enum class CommandCheck { None, Check, Radio };

// One command of the main window: its menu text (translated in context "Pelmora"; a "\t" part
// names the default key the way the menu shows it), its default shortcut, and whether its item
// carries a check mark. Radio items of one range share a group number.
struct CommandInfo {
    int id;
    const char* text;
    QKeyCombination key;  // Qt::Key_unknown: none
    CommandCheck check = CommandCheck::None;
    int group = 0;       // radio group (0: none)
    bool inMenu = true;  // false for accelerator-only commands
};

// Every command with a fixed number, sorted by number.
std::span<const CommandInfo> CommandTable();
// The entry of a fixed command number, or null.
const CommandInfo* FindCommand(int id);

// The translated menu text without its key part.
QString CommandMenuText(const CommandInfo& info);
// The English text as written in the table.
QString CommandSourceText(const CommandInfo& info);

// Radio groups.
enum CommandGroup {
    kGroupNone = 0,
    kGroupSpeed,
    kGroupAfterPlayback,
    kGroupAspect,
    kGroupFlip,
    kGroupScaleQuality,
    kGroupZoom,
    kGroupVisual,
    kGroupDeinterlace,
};

// Value behind the items of the value ranges; -1 for an id outside them.
int AspectValueOf(int id);
int AspectCommandOf(int value);
float SpeedValueOf(int id);  // 0 outside the range
float ZoomValueOf(int id);   // 1.0 for any id of the range without its own value
