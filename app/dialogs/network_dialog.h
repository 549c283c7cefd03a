// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include "app/settings/mru_file_and_url_list.h"

class CCustomTopbar;
class CProfileStore;
class QCheckBox;
class QComboBox;
class QPushButton;

// "Network stream": an address typed or taken from the recent URL list, and whether it goes to
// the playlist. The list is read when the dialog is made and written when it goes.
class CNetworkDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CNetworkDialog)

public:
    enum Control { kTopBar = 1063, kUrlBox = 1062, kAddToPlaylist = 1022, kClearList = 1111 };

    explicit CNetworkDialog(CProfileStore* profile, QWidget* parent = nullptr);
    ~CNetworkDialog() override;

    QString Url() const { return m_url; }
    bool AddToPlaylist() const { return m_addToPlaylist; }
    void SetAddToPlaylist(bool add);
    const CMRUFileAndURLList& RecentUrls() const { return m_recentUrls; }
    CCustomTopbar& TopBar() { return *m_topBar; }
    QComboBox& UrlBox() { return *m_urlBox; }

    void OnPlay();
    void OnClearList();
    void reject() override;  // Cancel: the check box state is kept

private:
    void ReadControls();
    void WriteControls();

    CProfileStore* m_profile;
    CMRUFileAndURLList m_recentUrls;
    QString m_url;
    bool m_addToPlaylist = true;
    CCustomTopbar* m_topBar = nullptr;
    QComboBox* m_urlBox = nullptr;
    QCheckBox* m_addBox = nullptr;
};
