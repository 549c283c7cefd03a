// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "app/commands/command_target.h"

class CCommandHandlers;

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// What the menus show, gathered once per update pass.
struct CommandContext {
    bool hasEngine = false;
    bool open = false;
    bool fullScreen = false;
    bool attachedPicture = false;
    bool urlPath = false;
    int playlistCount = 0;
    int current[4] = {-1, -1, -1, -1};  // list position by media type
    int trackCount[4] = {0, 0, 0, 0};   // entries by media type
    double videoFrameRate = 0;
    bool externalSubtitle = false;
    bool canRecord = false;
    int recentCount = 0;
    float speed = 1.0f;
    float zoom = 1.0f;
    bool abLoop = false;  // both ends of an A-B loop set
    int secondarySubtitle = -1;
};

// The enable and check rules of the main window's commands.
class CCommandUpdate {
public:
    CCommandUpdate(ICommandTarget& target, const CCommandHandlers& handlers);

    CommandContext Gather() const;
    // State of a fixed command number.
    CommandState StateOf(const CommandContext& context, int id) const;
    CommandState StateOf(int id) const { return StateOf(Gather(), id); }

    // Popups that are disabled as a whole.
    static bool SpeedMenuEnabled(const CommandContext& context);

private:
    ICommandTarget& m_target;
    const CCommandHandlers& m_handlers;
};
