// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QObject>
#include <QTimer>

class CCommandHandlers;
class CCommandUpdate;
class ICommandTarget;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar (menu 128), the context menu (457) and the keyboard shortcuts (accelerators 128)
// built from the command table: one QAction per fixed command number, shared by both menus and
// added to the window so its shortcut works wherever the focus is, menu bar shown or not.
// Dynamic items (tracks, chapters, programs, recent files, audio devices, languages) carry their
// number in QAction::data() and are rebuilt whenever a menu opens.
class CMainMenu : public QObject {
    Q_OBJECT
public:
    CMainMenu(QWidget& window, ICommandTarget& target, CCommandHandlers& handlers, CCommandUpdate& update);
    ~CMainMenu() override;
    Q_DISABLE_COPY_MOVE(CMainMenu)

    void BuildMenuBar(QMenuBar& bar);
    QMenu& ContextMenu() { return *m_context; }

    QAction* Action(int id) const;
    // Carries out a command and brings every item up to date.
    void Trigger(int id);
    // Enabled and checked state of every fixed item.
    void RefreshAll();
    // Rebuilds the dynamic popups (done whenever a menu opens).
    void RebuildDynamic();
    // RefreshAll at the end of the idle period; several requests make one refresh.
    void ScheduleRefresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Dynamic items of a popup kind as last built (for tests).
    enum class Dynamic {
        VideoTracks,
        AudioTracks,
        SubtitleTracks,
        Chapters,
        Programs,
        AudioDevices,
        RecentFiles,
        Languages,
        SecondarySubtitles
    };
    std::vector<QAction*> DynamicItems(Dynamic kind) const;

private:
    struct DynamicPopup {
        QMenu* menu;
        Dynamic kind;
    };

    void CreateActions();
    QMenu* AddPopup(QMenu& parent, const char* title);
    void Add(QMenu& menu, std::initializer_list<int> ids);
    void AddRange(QMenu& menu, int first, int last);
    void AddSpeedPopup(QMenu& parent);
    QMenu* AddDynamic(QMenu& parent, const char* title, Dynamic kind);
    void WatchOpening(QMenu& menu);
    void Fill(const DynamicPopup& popup);
    QAction* AddDynamicItem(QMenu& menu, int id, const QString& text, bool checkable, bool checked);
    // The popups of the main menu, each added by `addTop` (to the menu bar or the context menu).
    void FillMainMenus(const std::function<QMenu*(const QString&)>& addTop);
    void FillMenuBar(QMenuBar& bar);
    void FillContextMenu();

    QWidget& m_window;
    ICommandTarget& m_target;
    CCommandHandlers& m_handlers;
    CCommandUpdate& m_update;
    std::map<int, QAction*> m_actions;
    std::map<int, QActionGroup*> m_groups;
    std::vector<DynamicPopup> m_dynamic;
    std::vector<QMenu*> m_speedMenus;
    QMenu* m_context = nullptr;
    QTimer m_idle;
};
