// SPDX-License-Identifier: GPL-3.0-or-later
// The Subtitle and Font pages.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "app/settings/app_settings.h"
#include "app/dialogs/preferences/preference_pages.h"
#include "app/dialogs/preferences/preferences_host.h"

// Builds the Subtitle page. Every control is bound, and Apply resends the subtitle settings to the
// host.
CPropertyPageSubtitle::CPropertyPageSubtitle(QWidget* parent) : CPreferencePage(506, QStringLiteral("Subtitle"), parent)
{
    auto* form = new QFormLayout(this);
    AddCheck(*form, 1108, tr("Enable subtitles"), &CAppSettings::EnableSubtitles);
    AddCheck(*form, 1022, tr("Prefer external subtitles over embedded subtitles"),
             &CAppSettings::PreferExternalSubtitles);
    SetTip(AddText(*form, 1134, tr("Preferred subtitle language:"), &CAppSettings::PreferredSubLang), 395);
    AddNumber(*form, 1139, tr("Subtitle delay step(ms):"), &CAppSettings::SubtitleDelayStep);
    // The position is limited to -32768..32767 instead of the full int range.
    AddNumber(*form, 1062, tr("Subtitle position(px):"), &CAppSettings::FontStyle_SubPos, -32768, 32767);
    // noneValue 2 means a stored value outside 0..3 shows nothing and is saved back as Smart
    // search.
    AddIndexList(*form, 1114, tr("Subtitle search level:"),
                 {tr("No search"), tr("Any subtitle file"), tr("Smart search"), tr("Exact match")},
                 &CAppSettings::SubtitleSearchLevel, 2);
    AddText(*form, 1115, tr("Subtitle search filter:"), &CAppSettings::SubtitleSearchFilter);
    AddText(*form, 1116, tr("Subtitle search paths:"), &CAppSettings::SubtitleSearchPaths);
    SetTip(AddNumber(AddAdvancedGroup(*form), 1119, tr("Subtitle stream index:"), &CAppSettings::WantedSubtitleIndex),
           397);
}

// The subtitle settings are resent to the host only after they have been stored.
bool CPropertyPageSubtitle::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    host.ResendSubtitleSettings();
    return true;
}

// FontStyle_Encoding stores a position in this list, so the order matters. Position 0, Automatic,
// is the entry Apply saves with no name.
QStringList CPropertyPageFont::Encodings()
{
    // Names iconv knows, as FFmpeg hands them on.
    return {QStringLiteral("Automatic"),    QStringLiteral("UTF-8"),        QStringLiteral("UTF-16LE"),
            QStringLiteral("UTF-16BE"),     QStringLiteral("WINDOWS-1250"), QStringLiteral("WINDOWS-1251"),
            QStringLiteral("WINDOWS-1252"), QStringLiteral("WINDOWS-1253"), QStringLiteral("WINDOWS-1254"),
            QStringLiteral("WINDOWS-1255"), QStringLiteral("WINDOWS-1256"), QStringLiteral("WINDOWS-1257"),
            QStringLiteral("WINDOWS-1258"), QStringLiteral("ISO-8859-1"),   QStringLiteral("ISO-8859-2"),
            QStringLiteral("ISO-8859-5"),   QStringLiteral("ISO-8859-7"),   QStringLiteral("ISO-8859-9"),
            QStringLiteral("ISO-8859-15"),  QStringLiteral("KOI8-R"),       QStringLiteral("KOI8-U"),
            QStringLiteral("CP866"),        QStringLiteral("SHIFT_JIS"),    QStringLiteral("EUC-JP"),
            QStringLiteral("GB18030"),      QStringLiteral("BIG5"),         QStringLiteral("EUC-KR"),
            QStringLiteral("CP949"),        QStringLiteral("TIS-620"),      QStringLiteral("CP874")};
}

// Builds the Font page. The font and encoding lists are kept as members because Load and Apply
// work on them beyond the bindings.
CPropertyPageFont::CPropertyPageFont(QWidget* parent) : CPreferencePage(313, QStringLiteral("Font"), parent)
{
    auto* form = new QFormLayout(this);
    // The list is editable, so a typed family name is stored even if it is not among the installed
    // families offered.
    m_font = AddTextList(*form, 1030, tr("Font:"), QFontDatabase::families(), &CAppSettings::FontStyle_FontName, true);
    // Both this list and the outline list fall back to position 2 (Normal) when the stored value
    // is out of range, and save 2 when nothing is chosen.
    AddIndexList(*form, 1031, tr("Font size:"), {tr("Smaller"), tr("Small"), tr("Normal"), tr("Large"), tr("Larger")},
                 &CAppSettings::FontStyle_FontSize, 2);
    AddIndexList(*form, 1032, tr("Outline thickness:"), {tr("None"), tr("Thin"), tr("Normal"), tr("Thick")},
                 &CAppSettings::FontStyle_OutlineThickness, 2);
    AddColor(*form, 1033, tr("Text color:"), &CAppSettings::FontStyle_TextColor);
    AddColor(*form, 1034, tr("Outline color:"), &CAppSettings::FontStyle_OutlineColor);
    m_encoding = AddIndexList(*form, 1036, tr("Encoding:"), Encodings(), &CAppSettings::FontStyle_Encoding);
    AddIndexList(*form, 1057, tr("Text justification:"), {tr("Automatic"), tr("Left"), tr("Center"), tr("Right")},
                 &CAppSettings::FontStyle_Justify);
    AddCheck(*form, 1029, tr("Bold"), &CAppSettings::FontStyle_Bold);
    AddCheck(*form, 1022, tr("Italic"), &CAppSettings::FontStyle_Italic);
    AddCheck(*form, 1035, tr("Add a shadow"), &CAppSettings::FontStyle_Shadow);
}

// The base Load selects the encoding by its stored position; a stored name can then override it.
void CPropertyPageFont::Load(IPreferencesHost& host)
{
    CPreferencePage::Load(host);
    // The stored name wins over a stored index from a longer list.
    const QString& name = host.Settings().FontStyle_EncodingName;
    if (!name.isEmpty()) {
        const QSignalBlocker quiet(m_encoding);
        // MatchFixedString matches case-insensitively, so a stored "utf-8" finds UTF-8.
        const int index = m_encoding->findText(name, Qt::MatchFixedString);
        // A match at 0 (Automatic) or no match (-1) keeps the selection made from the stored
        // position.
        if (index > 0) m_encoding->setCurrentIndex(index);
    }
}

bool CPropertyPageFont::Apply(IPreferencesHost& host)
{
    CPreferencePage::Apply(host);
    CAppSettings& s = host.Settings();
    // StoreBindings has just written the typed text; a blank or whitespace-only name becomes
    // Arial.
    if (s.FontStyle_FontName.trimmed().isEmpty()) s.FontStyle_FontName = QStringLiteral("Arial");
    // Only a real encoding keeps its name; Automatic or no selection clears it, so the next Load
    // goes by position alone.
    s.FontStyle_EncodingName = m_encoding->currentIndex() > 0 ? m_encoding->currentText() : QString();
    host.ResendSubtitleSettings();
    return true;
}
