// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/open_dialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

#include "platform/string_table.h"
#include "playlist/formats/playlist_formats.h"

QStringList AskForMultipleFiles(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("CMultiFileOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    // A cancelled dialog gives an empty list; an accepted one gives its selection as returned.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString AskForPlaylist(QWidget* owner)
{
    QStringList patterns;
    // One "*.ext" pattern is built per known playlist format.
    for (const playlistParser_::PlaylistFormat& format : playlistParser_::PlaylistFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format.extension.data(), format.extension.size());
    // Formats that share an extension would otherwise repeat that pattern in the filter.
    patterns.removeDuplicates();
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PlaylistOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The first filter is the caption string followed by every pattern in parentheses, for example
    // "(*.a *.b)" for two formats with extensions a and b; the second filter admits any file.
    dialog.setNameFilters({Str(33158) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
                           QStringLiteral("All Files (*)")});
    // An accepted dialog with no selection still yields an empty string.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

bool AskForFolder(QWidget* owner, QString* folder, bool* subFolders)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // room for the check box
    auto* subFolderBox = new QCheckBox(Str(193), &dialog);
    subFolderBox->setObjectName(QStringLiteral("6000"));
    subFolderBox->setChecked(true);
    // The check box is appended as a new full-width row under the grid's existing rows; if the
    // dialog's layout is not a grid, the box is not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(subFolderBox, grid->rowCount(), 0, 1, -1);
    // On cancel, *folder and *subFolders are left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *folder = dialog.selectedFiles().front();
    *subFolders = subFolderBox->isChecked();
    return true;
}
