// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <variant>
#include <vector>

#include <QString>
#include <QWidget>

class CAppSettings;
class IPreferencesHost;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class CColorButton;

// One page of the preferences sheet: controls bound to settings members. Load fills the controls
// from the settings, Apply stores them (then pushes what changes at run time) and returns false
// when the sheet must stay open. Any change of a control emits Modified.
class CPreferencePage : public QWidget {
    Q_OBJECT
public:
    CPreferencePage(int dialogId, const QString& caption, QWidget* parent = nullptr);

    int DialogId() const { return m_dialogId; }
    QString Caption() const { return m_caption; }
    virtual void Load(IPreferencesHost& host);
    virtual bool Apply(IPreferencesHost& host);

    // The control of a resource number on this page ("c1019").
    QWidget* Control(int id) const;
    static QString ControlName(int id) { return QStringLiteral("c%1").arg(id); }

signals:
    void Modified();

protected:
    using IntKey = int CAppSettings::*;
    using TextKey = QString CAppSettings::*;

    // Controls added to `form` and bound to a key; an index list stores `noneValue` when nothing is chosen.
    QCheckBox* AddCheck(QFormLayout& form, int id, const QString& text, IntKey key);
    QSpinBox* AddNumber(QFormLayout& form, int id, const QString& label, IntKey key, int minimum = -2147483647 - 1,
                        int maximum = 2147483647);
    QComboBox* AddIndexList(QFormLayout& form, int id, const QString& label, const QStringList& items, IntKey key,
                            int noneValue = 0);
    // A list whose chosen text is stored; `editable` also takes typed text.
    QComboBox* AddTextList(QFormLayout& form, int id, const QString& label, const QStringList& items, TextKey key,
                           bool editable = false);
    QLineEdit* AddText(QFormLayout& form, int id, const QString& label, TextKey key);
    CColorButton* AddColor(QFormLayout& form, int id, const QString& label, IntKey key);
    // The "Advanced" group at the bottom of `form`: the decoder's and demuxer's own knobs, apart
    // from the everyday settings. Add its rows after every other row of the page.
    QFormLayout& AddAdvancedGroup(QFormLayout& form);
    // Unbound controls: named and watched for changes.
    void Watch(QWidget* control, int id);
    static void SetTip(QWidget* control, int stringId);

    // Every bound control's value into its key.
    void StoreBindings(CAppSettings& settings) const;
    void LoadBindings(const CAppSettings& settings);

private:
    enum class Kind { Check, Number, Index, Text, LineText, Color };
    struct Binding {
        QWidget* control;
        Kind kind;
        std::variant<IntKey, TextKey> key;
        int noneValue = 0;
    };

    int m_dialogId;
    QString m_caption;
    std::vector<Binding> m_bindings;
};
