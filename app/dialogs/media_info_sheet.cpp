// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/media_info_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include "engine/pelmora.h"
#include "platform/string_table.h"

namespace {

// Keeps the tags in the container's iteration order and converts keys and values from UTF-8.
std::vector<std::pair<QString, QString>> Entries(const MediaPlayer::InputTags& tags)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [key, value] : tags)
        entries.emplace_back(QString::fromStdString(key), QString::fromStdString(value));
    return entries;
}

QString TypeName(int mediaType)
{
    // Media types other than video, audio and subtitle give an empty name. The sheet then skips
    // the type row, and a metadata group gets an empty title.
    switch (mediaType) {
        case AVMEDIA_TYPE_VIDEO:
            return Str(212);
        case AVMEDIA_TYPE_AUDIO:
            return Str(213);
        case AVMEDIA_TYPE_SUBTITLE:
            return Str(214);
        default:
            return {};
    }
}

QTreeWidgetItem* Root(QTreeWidget* tree, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    tree->addTopLevelItem(item);  // the tree owns it
    return item;
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    parent->addChild(item);  // the parent owns it
    return item;
}

}  // namespace

// Gathers plain data for the sheet from the engine's track snapshot and input overview;
// CMediaInfoSheet never touches the engine itself.
MediaInfo CollectMediaInfo(const MediaPlayer::Pelmora& engine)
{
    MediaInfo info;
    // A copy: the read thread may add streams to the input while the sheet is made.
    const std::shared_ptr<const MediaPlayer::InputOverview> input = engine.Overview();
    for (const MediaPlayer::CStreamList& entry : engine.Tracks().Snapshot()) {
        MediaInfoTrack track;
        track.mediaType = entry.media_type;
        track.name = QString::fromStdString(entry.display_name);
        track.codec = QString::fromStdString(entry.codec_name);
        track.language = QString::fromStdString(entry.language);
        track.frameRate = entry.frame_rate;
        track.width = entry.width;
        track.height = entry.height;
        // av_get_pix_fmt_name returns null for an unknown format, which leaves pixelFormat empty
        // so the sheet omits that row.
        if (const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(entry.pixel_format)))
            track.pixelFormat = QString::fromUtf8(format);
        track.sampleRate = entry.sample_rate;
        track.channels = entry.channels;
        // A track is matched to a stream of the main input only when it has no file path of its
        // own, an overview exists, and its index lies inside the overview's streams. That bounds
        // check guards the indexing below.
        const bool mainStream = entry.file_path.empty() && input && entry.stream_index >= 0 &&
                                entry.stream_index < static_cast<int>(input->streams.size());
        if (mainStream) {
            const MediaPlayer::StreamOverview& stream = input->streams[entry.stream_index];
            // Tracks not opened yet have no decoder name nor format; the stream's parameters say what they hold.
            if (track.codec.isEmpty())
                track.codec = QString::fromUtf8(avcodec_get_name(static_cast<AVCodecID>(stream.codec_id)));
            // Only missing values are filled in. Width and height are replaced together, so a size
            // never mixes a track value with a stream value.
            if (track.sampleRate <= 0) track.sampleRate = stream.sample_rate;
            if (track.channels <= 0) track.channels = stream.channels;
            if (track.width <= 0 || track.height <= 0) {
                track.width = stream.width;
                track.height = stream.height;
            }
            // The bit rate comes only from the input's stream overview.
            track.bitRate = stream.bit_rate;
            // Missing parameters count as unspecified. Only the SMPTE 2084 (PQ) and ARIB STD-B67
            // (HLG) transfer characteristics add a dynamic-range row.
            const int transfer = stream.parameters ? stream.parameters->color_trc : AVCOL_TRC_UNSPECIFIED;
            if (transfer == AVCOL_TRC_SMPTE2084)
                track.dynamicRange = Str(33111);
            else if (transfer == AVCOL_TRC_ARIB_STD_B67)
                track.dynamicRange = Str(33112);
        }
        info.tracks.push_back(track);
    }
    if (input) {
        // The first group holds the whole input's metadata. One group follows for each stream of
        // the input, in stream order, whether or not that stream appears among the tracks.
        info.metadata.push_back({Str(369), Entries(input->metadata)});
        for (const MediaPlayer::StreamOverview& stream : input->streams)
            info.metadata.push_back({TypeName(stream.media_type), Entries(stream.metadata)});
    }
    return info;
}

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    // Each line of the tree is a single text without a header, which is what CopySelected copies.
    setHeaderHidden(true);
    setColumnCount(1);
}

void CTreeCtrlEx::CopySelected() const
{
    // Copies column 0 of the current item, and nothing when there is no current item.
    if (const QTreeWidgetItem* item = currentItem()) QApplication::clipboard()->setText(item->text(0));
}

void CTreeCtrlEx::contextMenuEvent(QContextMenuEvent* event)
{
    // itemAt works in viewport coordinates, so the global position is mapped there. A right-click
    // on empty space shows no menu.
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!item) return;
    // The clicked item is made current before the menu opens, so "Copy Info" copies that line.
    setCurrentItem(item);
    QMenu menu(this);
    menu.addAction(tr("Copy Info"), this, &CTreeCtrlEx::CopySelected);
    menu.exec(event->globalPos());
}

CMediaInfoSheet::CMediaInfoSheet(const MediaInfo& info, QWidget* parent) : CPropertySheet(Str(367), parent)
{
    m_streams = new CTreeCtrlEx(this);
    m_streams->setObjectName(QStringLiteral("CMediaInfoStreamPage"));
    // Painting is held off while all the track items are added.
    m_streams->setUpdatesEnabled(false);
    for (size_t i = 0; i < info.tracks.size(); ++i) {
        const MediaInfoTrack& track = info.tracks[i];
        // Roots are numbered from 0 by position in info.tracks, not by stream index.
        QTreeWidgetItem* root = Root(m_streams, Str(203) + QStringLiteral(" %1").arg(i));
        Child(root, Str(204) + QStringLiteral(": ") + track.name);
        if (!track.codec.isEmpty()) Child(root, Str(206) + QStringLiteral(": ") + track.codec);
        if (const QString type = TypeName(track.mediaType); !type.isEmpty())
            Child(root, Str(205) + QStringLiteral(": ") + type);
        if (track.mediaType == AVMEDIA_TYPE_VIDEO) {
            // "%f" prints six decimals, for example 23.976024 for a rate of 24000/1001.
            Child(root, Str(208) + QString::asprintf(": %f", track.frameRate));
            // The size row is always added for video, even when width or height is zero.
            Child(root, Str(207) + QString::asprintf(": %d x %d", track.width, track.height));
            if (!track.pixelFormat.isEmpty()) Child(root, Str(209) + QStringLiteral(": ") + track.pixelFormat);
            if (!track.dynamicRange.isEmpty()) Child(root, track.dynamicRange);
        } else if (track.mediaType == AVMEDIA_TYPE_AUDIO) {
            Child(root, Str(211) + QString::asprintf(": %d", track.sampleRate));
            Child(root, Str(210) + QString::asprintf(": %d", track.channels));
        }
        if (!track.language.isEmpty()) Child(root, tr("Language") + QStringLiteral(": ") + track.language);
        // Integer division truncates: 1,499,999 b/s shows as "1499 kb/s". A rate of zero or less
        // adds no row.
        if (track.bitRate > 0) Child(root, tr("Bit rate") + QStringLiteral(": %1 kb/s").arg(track.bitRate / 1000));
        root->setExpanded(true);
    }
    m_streams->setUpdatesEnabled(true);

    m_metadata = new CTreeCtrlEx(this);
    m_metadata->setObjectName(QStringLiteral("CMediaInfoMetadataPage"));
    for (const MediaInfoMetadata& group : info.metadata) {
        QTreeWidgetItem* root = Root(m_metadata, group.group);
        for (const auto& [key, value] : group.entries) {
            // Each key is a child of its group, and its value is a child of the key. Both levels
            // are expanded so the value shows without clicking.
            QTreeWidgetItem* keyItem = Child(root, key);
            Child(keyItem, value);
            keyItem->setExpanded(true);
        }
        root->setExpanded(true);
    }

    // The streams page comes first and the metadata page second.
    AddPage(m_streams, tr("Streams"));
    AddPage(m_metadata, Str(369));
}
