// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <set>
#include <vector>

#include <QDialog>

class CPreferencePage;
class IPreferencesHost;
class QDialogButtonBox;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The preferences: nine pages beside a navigation list, with OK, Cancel and Apply. The pages are
// filled from the settings when the sheet opens; Apply and OK run every page that was shown.
class CCustomPropertySheet : public QDialog {
    Q_OBJECT
public:
    // Page indexes, as the Tools ▸ Preferences commands pass them.
    enum Page { kGeneral, kVideo, kAudio, kSubtitle, kFont, kShortcuts, kAppearance, kYouTube, kOther, kPageCount };
    // The page a preferences command opens; -1 for other commands.
    static int PageOfCommand(int command);

    CCustomPropertySheet(IPreferencesHost& host, int activePage, QWidget* parent = nullptr);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    CPreferencePage* Page(int index) const { return m_pages.at(index); }
    int ActivePage() const;
    void SetActivePage(int index);
    // Runs Apply of every page shown so far; false when a page refused (the sheet stays open).
    bool ApplyChanges();
    QPushButton* ApplyButton() const;

    void accept() override;

private:
    IPreferencesHost& m_host;
    QListWidget* m_names = nullptr;
    QStackedWidget* m_stack = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    std::vector<CPreferencePage*> m_pages;
    std::set<int> m_shown;
};
