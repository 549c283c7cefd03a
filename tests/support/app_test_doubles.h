// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/pelmora_app.h"
#include "app/desktop/power_actions.h"

namespace pelmora_test {

// The application object with its start-up message boxes kept off the screen.
class QuietApp : public CPelmoraApp {
protected:
    void ShowMessage(const QString&) override {}
};

// Keeps the desktop's power services out of the test.
class NoPower : public IPowerActions {
public:
    bool InhibitIdle(const QString&) override { return true; }
    bool UninhibitIdle() override { return true; }
    bool MonitorOff() override { return true; }
    bool Suspend() override { return true; }
    bool Hibernate() override { return true; }
    bool PowerOff() override { return true; }
    bool LogOff() override { return true; }
    bool Lock() override { return true; }
};

}  // namespace pelmora_test
