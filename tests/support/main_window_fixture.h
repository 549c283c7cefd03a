// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/frame/main_frame.h"
#include "app/settings/app_settings.h"
#include "support/app_test_doubles.h"

namespace pelmora_test {

// The real main window on an X server (tests/support/run_on_x.sh): a quiet application whose power
// requests go to Power(), started afresh for each test.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_qt = std::make_unique<QApplication>(m_argc, m_argv);
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "runs on an X server (tests/support/run_on_x.sh)";
        ASSERT_TRUE(StartApp());
    }

    void TearDown() override
    {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        m_qt.reset();
    }

    // Ends the application (which stores the settings) and starts it again in the same home.
    bool Restart()
    {
        m_app->ExitInstance();
        return StartApp();
    }

    virtual IPowerActions& Power() { return m_noPower; }
    CAppSettings& Settings() { return *m_app->Settings(); }

    CMainFrame* frame = nullptr;
    std::unique_ptr<QuietApp> m_app;

private:
    bool StartApp()
    {
        m_app = std::make_unique<QuietApp>();
        if (!m_app->InitInstance({"pelmora"})) return false;
        frame = m_app->MainFrame();
        frame->SetPowerActions(&Power());
        return QTest::qWaitForWindowExposed(frame);
    }

    int m_argc = 1;
    char m_name[8] = "pelmora";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_qt;
    NoPower m_noPower;
};

}  // namespace pelmora_test
