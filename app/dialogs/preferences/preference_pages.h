// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/preferences/preference_page.h"

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The nine pages of the preferences sheet, in the sheet's order.

class CPropertyPageGeneral : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageGeneral(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

private:
    QCheckBox* m_oneInstance = nullptr;
};

class CPropertyPageVideo : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageVideo(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

private:
    QComboBox* m_driver = nullptr;
};

class CPropertyPageAudio : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageAudio(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

private:
    QComboBox* m_device = nullptr;
    QComboBox* m_visual = nullptr;
};

class CPropertyPageSubtitle : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageSubtitle(QWidget* parent = nullptr);
    bool Apply(IPreferencesHost& host) override;
};

class CPropertyPageFont : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageFont(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;
    // "Automatic" and the character sets the subtitles can be read in.
    static QStringList Encodings();

private:
    QComboBox* m_font = nullptr;
    QComboBox* m_encoding = nullptr;
};

class CPropertyPageShortcuts : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageShortcuts(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

    // The command rows of the list: command number and the string that names it.
    struct Row {
        int command;
        int nameId;
    };
    static const std::vector<Row>& Rows();
    // A row's command text; the seek commands name the step of the settings.
    static QString RowText(int nameId, int seekSeconds);
    // The actions of the buttons and the context menu, on the selected row.
    void Assign();
    void Remove();
    void ResetAll();  // asks first
    void ResetRowToDefault();

private:
    void Fill();
    int SelectedCommand() const;

    IPreferencesHost* m_host = nullptr;
    QTreeWidget* m_list = nullptr;
    QKeySequenceEdit* m_key = nullptr;
};

class CPropertyPageAppearance : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageAppearance(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

private:
    // The logo keys are written as soon as they change.
    void StoreLogo();

    IPreferencesHost* m_host = nullptr;
    QCheckBox* m_useLogo = nullptr;
    QLineEdit* m_logoPath = nullptr;
    QComboBox* m_preset = nullptr;  // Custom, Light, Dark
};

class CPropertyPageYouTube : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageYouTube(QWidget* parent = nullptr);
};

class CPropertyPageOther : public CPreferencePage {
    Q_OBJECT
public:
    explicit CPropertyPageOther(QWidget* parent = nullptr);
    void Load(IPreferencesHost& host) override;
    bool Apply(IPreferencesHost& host) override;

    // The context menu's items on a service row.
    enum ProviderAction { kSetup = 4096, kReset = 4097, kOpenUrl = 4098, kCopyUrl = 4099 };
    void RunProviderAction(int row, int action);

private:
    void ShowProviderMenu(const QPoint& pos);

    IPreferencesHost* m_host = nullptr;
    QTreeWidget* m_providers = nullptr;
};
