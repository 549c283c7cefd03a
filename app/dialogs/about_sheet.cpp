// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/about_sheet.h"

#include <SDL.h>
#include <archive.h>
#include <ass/ass.h>
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <sqlite3.h>
#include <tinyxml2.h>
#include <uriparser/UriBase.h>
#include <zlib.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtGlobal>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "app/pelmora_app.h"
#include "app/desktop/update_checker.h"
#include "media/filter_library.h"
#include "platform/capture_library.h"
#include "platform/string_table.h"

namespace {

// The identification text of an FFmpeg library ("Lavc59.37.100") from its run-time version.
QString Ident(const char* prefix, unsigned version)
{
    // The AV_VERSION macros split the packed version integer into major, minor and micro parts.
    return QStringLiteral("%1%2.%3.%4")
        .arg(QLatin1String(prefix))
        .arg(AV_VERSION_MAJOR(version))
        .arg(AV_VERSION_MINOR(version))
        .arg(AV_VERSION_MICRO(version));
}

QWidget* AboutPage(UpdateChecker* updater)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("CAboutDlg"));
    auto* layout = new QVBoxLayout(page);
    auto* version = new QLabel(
        QStringLiteral("Pelmora, ") + Str(161) + QLatin1Char(' ') + QLatin1String(CPelmoraApp::kVersion), page);
    version->setObjectName(QStringLiteral("1046"));
    auto* built = new QLabel(AboutInfoSheet::tr("Compiled on") + QStringLiteral(" " __DATE__ ", " __TIME__), page);
    built->setObjectName(QStringLiteral("1159"));
    auto* update = new QPushButton(AboutInfoSheet::tr("Check for updates"), page);
    update->setObjectName(QStringLiteral("1"));
    // With no checker the button is disabled. Without an appcast address it is also hidden.
    update->setEnabled(updater != nullptr);
    // A button that would give no answer is not shown.
    update->setVisible(updater && updater->HasService());
    QObject::connect(update, &QPushButton::clicked, page, [updater] {
        if (updater) updater->CheckUpdateWithUi();
    });
    layout->addWidget(version);
    layout->addWidget(built);
    layout->addStretch(1);
    layout->addWidget(update, 0, Qt::AlignLeft);
    return page;
}

QWidget* CodecsPage()
{
    // The table has three columns: a 1-based row number, the codec name and its long name.
    auto* list = new QTableWidget(0, 3);
    list->setObjectName(QStringLiteral("SupportedCodecsDlg"));
    list->setHorizontalHeaderLabels({QStringLiteral("#"), Str(218), Str(219)});
    list->setColumnWidth(0, 75);
    list->setColumnWidth(1, 150);
    list->setColumnWidth(2, 450);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setSectionsMovable(true);
    // Repainting is off while one row per codec is inserted, and turned back on once the table is
    // full.
    list->setUpdatesEnabled(false);
    void* opaque = nullptr;
    int row = 0;
    // av_codec_iterate walks every registered codec through the opaque cursor and returns null at
    // the end. A missing long name shows as empty text.
    while (const AVCodec* codec = av_codec_iterate(&opaque)) {
        list->insertRow(row);
        list->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        list->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(codec->name)));
        list->setItem(row, 2, new QTableWidgetItem(QString::fromUtf8(codec->long_name ? codec->long_name : "")));
        ++row;
    }
    list->setUpdatesEnabled(true);
    return list;
}

QWidget* ComponentsPage()
{
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("1128"));
    tree->setHeaderHidden(true);
    tree->setUpdatesEnabled(false);
    // Each pair becomes an expanded root item with its strings as children; only the FFmpeg entry
    // has any.
    for (const auto& [root, children] : LibraryVersions()) {
        auto* item = new QTreeWidgetItem(tree, QStringList{root});
        for (const QString& child : children) new QTreeWidgetItem(item, QStringList{child});
        item->setExpanded(true);
    }
    tree->setUpdatesEnabled(true);
    return tree;
}

}  // namespace

// Lists one entry per library as a name-and-version line plus a list of sub-entries. Most versions
// are read at run time through each library's own call.
std::vector<std::pair<QString, QStringList>> LibraryVersions()
{
    std::vector<std::pair<QString, QStringList>> versions;
    versions.emplace_back(QStringLiteral("FFmpeg: %1").arg(QString::fromUtf8(av_version_info())),
                          QStringList{
                              QStringLiteral("libavcodec: ") + Ident("Lavc", avcodec_version()),
                              QStringLiteral("libavformat: ") + Ident("Lavf", avformat_version()),
                              QStringLiteral("libavutil: ") + Ident("Lavu", avutil_version()),
                              QStringLiteral("libavdevice: ") + Ident("Lavd", CaptureLibrary::Version()),
                              QStringLiteral("libavfilter: ") + Ident("Lavfi", FilterLibrary::Version()),
                              QStringLiteral("libswresample: ") + Ident("SwR", swresample_version()),
                              QStringLiteral("libswscale: ") + Ident("SwS", swscale_version()),
                          });
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    versions.emplace_back(QStringLiteral("SDL: %1.%2.%3 (%4)")
                              .arg(sdl.major)
                              .arg(sdl.minor)
                              .arg(sdl.patch)
                              .arg(QString::fromUtf8(SDL_GetRevision())),
                          QStringList{});
    // Only the top three bytes of the packed libass version are printed, each in hex; the low byte
    // is dropped.
    const unsigned ass = static_cast<unsigned>(ass_library_version());
    versions.emplace_back(
        QString::asprintf("libass: %2x.%2x.%2x", (ass >> 24) & 0xFF, (ass >> 16) & 0xFF, (ass >> 8) & 0xFF),
        QStringList{});
    versions.emplace_back(QStringLiteral("Qt: %1").arg(QString::fromUtf8(qVersion())), QStringList{});
    versions.emplace_back(QStringLiteral("SQLite: %1").arg(QString::fromUtf8(sqlite3_libversion())), QStringList{});
    // A null answer or a missing version string prints as empty text.
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    versions.emplace_back(QStringLiteral("cURL: %1").arg(QString::fromUtf8(curl && curl->version ? curl->version : "")),
                          QStringList{});
    versions.emplace_back(QStringLiteral("OpenSSL: %1").arg(QString::fromUtf8(OpenSSL_version(OPENSSL_VERSION))),
                          QStringList{});
    versions.emplace_back(QStringLiteral("zlib: %1").arg(QString::fromUtf8(zlibVersion())), QStringList{});
    versions.emplace_back(QStringLiteral("libarchive: %1").arg(QString::fromUtf8(archive_version_string())),
                          QStringList{});
    // Neither library reports its version at run time; these are the headers it was built with.
    versions.emplace_back(QStringLiteral("tinyxml2: %1.%2.%3")
                              .arg(TIXML2_MAJOR_VERSION)
                              .arg(TIXML2_MINOR_VERSION)
                              .arg(TIXML2_PATCH_VERSION),
                          QStringList{});
    versions.emplace_back(QStringLiteral("uriparser: %1").arg(QString::fromUtf8(URI_VER_ANSI)), QStringList{});
    return versions;
}

// The three pages appear in this order: About, Codecs, Components.
AboutInfoSheet::AboutInfoSheet(UpdateChecker* updater, QWidget* parent) : CPropertySheet(Str(420), parent)
{
    AddPage(AboutPage(updater), tr("About"));
    AddPage(CodecsPage(), tr("Codecs"));
    AddPage(ComponentsPage(), tr("Components"));
}
