// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "app/dialogs/property_sheet.h"

class UpdateChecker;

// Versions of the libraries in use as the running process sees them: a root text and the texts
// beneath it ("FFmpeg: 5.1.4" with "libavcodec: Lavc59.37.100", ...).
std::vector<std::pair<QString, QStringList>> LibraryVersions();

// "About Pelmora...": the product version and build time, the codecs FFmpeg offers, and the
// library versions.
class AboutInfoSheet : public CPropertySheet {
    Q_OBJECT
public:
    explicit AboutInfoSheet(UpdateChecker* updater, QWidget* parent = nullptr);
};
