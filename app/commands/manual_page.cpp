// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/manual_page.h"

#include <QKeySequence>
#include <QString>

#include "app/command_line_parser.h"
#include "app/commands/command_table.h"

namespace {

// Text as roff prints it: backslashes escaped, a leading dot or quote not taken for a request,
// hyphens as minus signs where they are part of a switch.
std::string Roff(const std::string& text, bool minus = false)
{
    // The "\&" prefix is a zero-width escape, so a text such as ".hidden" becomes "\&.hidden" and
    // roff does not read it as a request. A backslash becomes "\e", which prints a backslash.
    std::string out;
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && minus)
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// The menu text without its mnemonic marks and its key part.
std::string PlainCommandText(const CommandInfo& info)
{
    // For example, "&Open File...\tCtrl+O" is cut at the tab, loses its "&", then its trailing
    // dots, giving "Open File".
    QString text = CommandSourceText(info);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) text.truncate(tab);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text.toStdString();
}

}  // namespace

std::string ManualPage(const char* version)
{
    // The date field is left empty, and the version passes through Roff like any other text.
    std::string page = ".TH PELMORA 1 \"\" \"Pelmora " + Roff(version) + "\" \"User Commands\"\n";
    page +=
        ".SH NAME\n"
        "pelmora \\- desktop media player for files, folders, streams and capture devices\n"
        ".SH SYNOPSIS\n"
        ".B pelmora\n"
        "[\\fIswitches\\fR] [\\fIFILE-OR-URL\\fR...]\n"
        ".SH DESCRIPTION\n"
        "Pelmora plays video and audio files, folders, network streams and capture devices. It keeps a\n"
        "playlist, resumes a media where it was stopped, shows subtitles from files or online services,\n"
        "records what is played and takes snapshots.\n"
        ".PP\n"
        "Switches are written with \\fB/\\fR or \\fB\\-\\fR and compared without case; an argument that\n"
        "starts with \\fB/\\fR and has none of the forms below is an absolute path.\n"
        ".SH OPTIONS\n";
    // Each switch becomes a tagged paragraph, with its form in bold and its hyphens printed as
    // minus signs.
    for (const CommandLineSwitch& s : CommandLineSwitches()) {
        page += ".TP\n.B " + Roff(s.form, true) + "\n" + Roff(s.text) + "\n";
    }
    page += ".SH KEYS\nThe default keys of the main window; Preferences \\(fc Shortcuts changes them.\n";
    // Only commands with a default key are listed; PortableText gives key names that do not depend
    // on the locale.
    for (const CommandInfo& info : CommandTable()) {
        if (info.key.key() == Qt::Key_unknown) continue;
        const QString key = QKeySequence(info.key).toString(QKeySequence::PortableText);
        page += ".TP\n.B " + Roff(key.toStdString()) + "\n" + Roff(PlainCommandText(info)) + "\n";
    }
    page +=
        ".SH FILES\n"
        ".TP\n"
        ".I ~/.config/Pelmora/Pelmora.conf\n"
        "settings and keys (below \\fB$XDG_CONFIG_HOME\\fR when it is set)\n"
        ".TP\n"
        ".I ~/.local/share/Pelmora/\n"
        "the media library, the playlist and the start-up settings (below \\fB$XDG_DATA_HOME\\fR when it is set)\n"
        ".SH SEE ALSO\n"
        ".BR ffmpeg (1)\n";
    return page;
}
