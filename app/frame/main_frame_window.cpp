// SPDX-License-Identifier: GPL-3.0-or-later
// Window state of the main frame: full screen, minimise and restore, placement, title.
#include <QAbstractButton>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include "app/settings/app_settings.h"
#include "app/frame/main_frame.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/app_services.h"
#include "app/view/pelmora_view.h"
#include "engine/pelmora.h"
#include "platform/profile_store.h"
#include "platform/string_table.h"
#include "platform/window_message.h"

namespace {

// RestorePlacement and SavePlacement must use this same pair of keys under the workspace section,
// or saved placements are no longer found.
const QString kGeometryKey = QStringLiteral("MainFrameGeometry");
const QString kStateKey = QStringLiteral("MainFrameState");

void CheckButton(QWidget* button, bool on)
{
    // qobject_cast yields null for a widget that is no QAbstractButton, or for a null control, so
    // such a control is left unchanged.
    if (auto* toggle = qobject_cast<QAbstractButton*>(button)) toggle->setChecked(on);
}

}  // namespace

void CMainFrame::ToggleFullScreen()
{
    // Entering needs an engine; leaving is always possible.
    if (m_fullScreen)
        LeaveFullScreen();
    else if (m_engine)
        EnterFullScreen();
}

// The video widget keeps its native window: the bars around it hide and the frame itself covers
// the screen, so SDL keeps drawing into the same window.
void CMainFrame::EnterFullScreen()
{
    // Visibility, maximised state and geometry are captured before anything is hidden; read after
    // the hide calls, the bars would be recorded as hidden and LeaveFullScreen would never bring
    // them back.
    m_menuBarWasVisible = menuBar()->isVisible();
    m_statusBarWasVisible = statusBar()->isVisible();
    m_controlBarWasVisible = m_controlBar->isVisible();
    m_wasMaximized = isMaximized();
    m_normalGeometry = geometry();
    menuBar()->hide();
    statusBar()->hide();
    m_controlBar->hide();
    HidePlaylistPaneForFullScreen();
    m_fullScreen = true;
    SetFullScreenChrome(true);
    m_view->SetFullScreen(true);
    showFullScreen();
    // Without a window manager nobody else sizes the window to the screen.
    if (QScreen* monitor = screen()) setGeometry(monitor->geometry());
    // Keeps the button's checked state in step even when full screen was entered by a menu or a
    // shortcut.
    CheckButton(m_controlBar->Control(CObjectHolder::kFullScreen), true);
    m_view->setFocus();  // the bars that may have had it are hidden
    PostWindowMessage(this, WindowMessages::kRedraw);
}

void CMainFrame::LeaveFullScreen()
{
    m_fullScreen = false;
    SetFullScreenChrome(false);
    m_view->SetFullScreen(false);
    // A maximised window needs only showMaximized; a normal one gets the saved geometry, applied
    // after showNormal has taken the window out of full screen.
    if (m_wasMaximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(m_normalGeometry);
    }
    // Each bar returns to its state at entry, so a bar hidden before full screen stays hidden.
    menuBar()->setVisible(m_menuBarWasVisible);
    statusBar()->setVisible(m_statusBarWasVisible);
    m_controlBar->setVisible(m_controlBarWasVisible);
    RestorePlaylistPaneAfterFullScreen();
    // Drops any cursor set on the view so it shows its parent's cursor again.
    m_view->unsetCursor();
    CheckButton(m_controlBar->Control(CObjectHolder::kFullScreen), false);
    m_view->setFocus();
    PostWindowMessage(this, WindowMessages::kRedraw);
}

void CMainFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // Only transitions count: minimised to maximised fires OnRestore once, while a change that
        // stays minimised fires neither handler.
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (isMinimized() && !(old & Qt::WindowMinimized))
            OnMinimise();
        else if (!isMinimized() && (old & Qt::WindowMinimized))
            OnRestore();
    }
    // The base class sees every event, including those handled above.
    CustomFrameWnd::changeEvent(event);
}

void CMainFrame::OnMinimise()
{
    // Acts only with the setting on, a usable engine, no user pause and no earlier pause by this
    // path, so minimising twice cannot send the command twice.
    if (m_settings.PlayBack && m_engine && m_engine->Usable() &&
        !(m_engine->State() & MediaPlayer::kStatePausedByUser) && !m_pausedByMinimise) {
        // OnRestore sends the same command number, and m_pausedByMinimise pairs the two so a
        // restore only answers a minimise that acted.
        OnCommand(32860);
        m_pausedByMinimise = true;
    }
    m_view->OSD().Hide();
}

void CMainFrame::OnRestore()
{
    // Needs both the paused state and the flag; without the paused state nothing is sent and the
    // flag stays set until a later restore finds it.
    if (m_settings.PlayBack && m_engine && m_engine->Usable() &&
        (m_engine->State() & MediaPlayer::kStatePausedByUser) && m_pausedByMinimise) {
        OnCommand(32860);
        m_pausedByMinimise = false;
    }
    PostWindowMessage(this, WindowMessages::kRedraw);
}

void CMainFrame::RestorePlacement()
{
    const CProfileStore* profile = m_app.Profile();
    if (!profile) return;
    const QString geometry = profile->GetProfileString(CAppSettings::kWorkspaceSection, kGeometryKey);
    // The profile stores text, so the bytes were saved as Base64 in Latin-1; an empty entry on a
    // first run keeps the constructor's size.
    if (!geometry.isEmpty()) restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
    const QString state = profile->GetProfileString(CAppSettings::kWorkspaceSection, kStateKey);
    // The state covers the layout of docks such as the playlist pane.
    if (!state.isEmpty()) restoreState(QByteArray::fromBase64(state.toLatin1()));
}

void CMainFrame::SavePlacement()
{
    CProfileStore* profile = m_app.Profile();
    if (!profile) return;
    // Mirrors RestorePlacement: the same keys and the same Base64 encoding.
    profile->WriteProfileString(CAppSettings::kWorkspaceSection, kGeometryKey,
                                QString::fromLatin1(saveGeometry().toBase64()));
    profile->WriteProfileString(CAppSettings::kWorkspaceSection, kStateKey,
                                QString::fromLatin1(saveState().toBase64()));
}

// The wheel over the frame: volume or position by `MouseWheelAction`.
void CMainFrame::wheelEvent(QWheelEvent* event)
{
    // A typical notch is 120; any nonzero size sends exactly one command, so 240 from a fast spin
    // still counts once, and a purely horizontal scroll gives 0 and sends nothing.
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        // Any other MouseWheelAction value sends no command.
        if (m_settings.MouseWheelAction == 1)
            OnCommand(delta > 0 ? 32854 : 32859);
        else if (m_settings.MouseWheelAction == 2)
            OnCommand(delta > 0 ? 32856 : 32858);
    }
    // The event goes on to QMainWindow whether or not a command was sent.
    QMainWindow::wheelEvent(event);
}

void CMainFrame::SetTitle(const QString& title)
{
    // The title comes first, then " - ", then string 57344, the same entry the constructor uses as
    // the bare title.
    setWindowTitle(QStringLiteral("%1 - %2").arg(title, Str(57344)));
}

void CMainFrame::SetIdleMessage(const QString& text)
{
    m_idlePane->setText(text);
}
