// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/preferences/preference_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "app/settings/app_settings.h"
#include "app/dialogs/preferences/color_button.h"
#include "app/dialogs/preferences/preferences_host.h"
#include "platform/string_table.h"

// The object name is built from the page number, e.g. "page449" for the Appearance page.
CPreferencePage::CPreferencePage(int dialogId, const QString& caption, QWidget* parent)
    : QWidget(parent), m_dialogId(dialogId), m_caption(caption)
{
    setObjectName(QStringLiteral("page%1").arg(dialogId));
}

void CPreferencePage::Load(IPreferencesHost& host)
{
    LoadBindings(host.Settings());
}

bool CPreferencePage::Apply(IPreferencesHost& host)
{
    StoreBindings(host.Settings());
    return true;
}

// findChild searches every descendant, so a control inside the Advanced group is found too.
QWidget* CPreferencePage::Control(int id) const
{
    return findChild<QWidget*>(ControlName(id));
}

// The control is named "c<id>" whatever its type. Only the five types listed get a Modified
// connection; any other widget is named but not watched.
void CPreferencePage::Watch(QWidget* control, int id)
{
    control->setObjectName(ControlName(id));
    if (auto* check = qobject_cast<QCheckBox*>(control))
        connect(check, &QCheckBox::toggled, this, &CPreferencePage::Modified);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        connect(spin, &QSpinBox::valueChanged, this, &CPreferencePage::Modified);
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An editable combo reports both a picked item and typed text, so a single edit can emit
        // Modified more than once.
        connect(combo, &QComboBox::currentIndexChanged, this, &CPreferencePage::Modified);
        connect(combo, &QComboBox::editTextChanged, this, &CPreferencePage::Modified);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, &CPreferencePage::Modified);
    else if (auto* color = qobject_cast<CColorButton*>(control))
        connect(color, &CColorButton::ColorChanged, this, &CPreferencePage::Modified);
}

void CPreferencePage::SetTip(QWidget* control, int stringId)
{
    control->setToolTip(Str(stringId));
}

// The group is parented to the page and added to the outer form now, so every row added to the
// returned layout appears below all rows already in the form.
QFormLayout& CPreferencePage::AddAdvancedGroup(QFormLayout& form)
{
    auto* group = new QGroupBox(tr("Advanced"), this);
    group->setObjectName(QStringLiteral("Advanced"));
    auto* rows = new QFormLayout(group);
    form.addRow(group);
    return *rows;
}

// Every Add method follows the same steps: create the control with the page as parent, add its
// row, Watch it, and record the binding. m_bindings thus keeps the order of the rows, which is the
// order of load and store.
QCheckBox* CPreferencePage::AddCheck(QFormLayout& form, int id, const QString& text, IntKey key)
{
    auto* check = new QCheckBox(text, this);
    form.addRow(check);
    Watch(check, id);
    m_bindings.push_back({check, Kind::Check, key});
    return check;
}

// The range is set before Load writes a value, so an out-of-range stored number is clamped by
// QSpinBox.
QSpinBox* CPreferencePage::AddNumber(QFormLayout& form, int id, const QString& label, IntKey key, int minimum,
                                     int maximum)
{
    auto* spin = new QSpinBox(this);
    spin->setRange(minimum, maximum);
    form.addRow(label, spin);
    Watch(spin, id);
    m_bindings.push_back({spin, Kind::Number, key});
    return spin;
}

// noneValue is what Apply saves when nothing is selected, e.g. after Load found the stored value
// out of range.
QComboBox* CPreferencePage::AddIndexList(QFormLayout& form, int id, const QString& label, const QStringList& items,
                                         IntKey key, int noneValue)
{
    auto* combo = new QComboBox(this);
    combo->addItems(items);
    form.addRow(label, combo);
    Watch(combo, id);
    m_bindings.push_back({combo, Kind::Index, key, noneValue});
    return combo;
}

QComboBox* CPreferencePage::AddTextList(QFormLayout& form, int id, const QString& label, const QStringList& items,
                                        TextKey key, bool editable)
{
    // Editability is set first; a non-editable list can never hold text outside its items.
    auto* combo = new QComboBox(this);
    combo->setEditable(editable);
    combo->addItems(items);
    form.addRow(label, combo);
    Watch(combo, id);
    m_bindings.push_back({combo, Kind::Text, key});
    return combo;
}

QLineEdit* CPreferencePage::AddText(QFormLayout& form, int id, const QString& label, TextKey key)
{
    auto* edit = new QLineEdit(this);
    form.addRow(label, edit);
    Watch(edit, id);
    m_bindings.push_back({edit, Kind::LineText, key});
    return edit;
}

CColorButton* CPreferencePage::AddColor(QFormLayout& form, int id, const QString& label, IntKey key)
{
    auto* color = new CColorButton(this);
    form.addRow(label, color);
    Watch(color, id);
    m_bindings.push_back({color, Kind::Color, key});
    return color;
}

// Each bound control is set from its key. The key's variant alternative must match the kind, since
// std::get throws on a mismatch.
void CPreferencePage::LoadBindings(const CAppSettings& s)
{
    for (const Binding& b : m_bindings) {
        // Loading is not a change of the user's.
        const QSignalBlocker quiet(b.control);
        switch (b.kind) {
            case Kind::Check:
                static_cast<QCheckBox*>(b.control)->setChecked(s.*std::get<IntKey>(b.key) != 0);
                break;
            case Kind::Number:
                static_cast<QSpinBox*>(b.control)->setValue(s.*std::get<IntKey>(b.key));
                break;
            case Kind::Index: {
                auto* combo = static_cast<QComboBox*>(b.control);
                const int value = s.*std::get<IntKey>(b.key);
                // A stored value outside the list, e.g. 7 in a four-item list, selects nothing,
                // and StoreBindings then saves noneValue.
                combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
                break;
            }
            case Kind::Text: {
                auto* combo = static_cast<QComboBox*>(b.control);
                const QString& value = s.*std::get<TextKey>(b.key);
                const int index = combo->findText(value, Qt::MatchFixedString);
                // An editable list shows the stored text even when no item matches; a fixed list
                // with no match selects nothing (-1).
                if (combo->isEditable())
                    combo->setEditText(value);
                else
                    combo->setCurrentIndex(index);
                // On a case-insensitive match, the item is also selected, so an editable list
                // shows the list's own spelling, e.g. "arial" becomes "Arial".
                if (combo->isEditable() && index >= 0) combo->setCurrentIndex(index);
                break;
            }
            case Kind::LineText:
                static_cast<QLineEdit*>(b.control)->setText(s.*std::get<TextKey>(b.key));
                break;
            case Kind::Color:
                static_cast<CColorButton*>(b.control)->SetColor(s.*std::get<IntKey>(b.key));
                break;
        }
    }
}

// Each control's value is written to its key, except a fixed text list with nothing selected,
// which is skipped.
void CPreferencePage::StoreBindings(CAppSettings& s) const
{
    for (const Binding& b : m_bindings) {
        switch (b.kind) {
            case Kind::Check:
                s.*std::get<IntKey>(b.key) = static_cast<QCheckBox*>(b.control)->isChecked() ? 1 : 0;
                break;
            case Kind::Number:
                s.*std::get<IntKey>(b.key) = static_cast<QSpinBox*>(b.control)->value();
                break;
            case Kind::Index: {
                const int index = static_cast<QComboBox*>(b.control)->currentIndex();
                // No selection (-1) saves the binding's noneValue instead of -1.
                s.*std::get<IntKey>(b.key) = index < 0 ? b.noneValue : index;
                break;
            }
            case Kind::Text: {
                // A fixed list with nothing chosen (a value it does not offer) keeps the stored value.
                const auto* combo = static_cast<QComboBox*>(b.control);
                if (combo->isEditable() || combo->currentIndex() >= 0)
                    s.*std::get<TextKey>(b.key) = combo->currentText();
                break;
            }
            case Kind::LineText:
                s.*std::get<TextKey>(b.key) = static_cast<QLineEdit*>(b.control)->text();
                break;
            case Kind::Color:
                // The colour button's value is stored as the int the key holds.
                s.*std::get<IntKey>(b.key) = static_cast<CColorButton*>(b.control)->Color();
                break;
        }
    }
}
