// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QString>
#include <QTreeWidget>

#include "app/dialogs/property_sheet.h"

namespace MediaPlayer {
class Pelmora;
}

// What the sheet shows of one track-list entry.
struct MediaInfoTrack {
    int mediaType = -1;  // 0 video, 1 audio, 3 subtitle
    QString name;
    QString codec;
    QString language;
    std::int64_t bitRate = 0;  // bits per second; 0 when unknown
    double frameRate = 0;
    int width = 0;
    int height = 0;
    QString pixelFormat;   // empty when FFmpeg does not know the format
    QString dynamicRange;  // "HDR (PQ)" or "HDR (HLG)"; empty for SDR
    int sampleRate = 0;
    int channels = 0;
};

// One group of metadata: the container's ("Metadata") or a stream's ("Video", "Audio", ...).
struct MediaInfoMetadata {
    QString group;
    std::vector<std::pair<QString, QString>> entries;  // key, value in dictionary order
};

struct MediaInfo {
    std::vector<MediaInfoTrack> tracks;
    std::vector<MediaInfoMetadata> metadata;  // empty when the main input is not open
};

// Reads the tracks and metadata of the engine's input; call on the UI thread while the engine is usable.
MediaInfo CollectMediaInfo(const MediaPlayer::Pelmora& engine);

// A tree whose context menu copies the selected item's text.
class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    void CopySelected() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// "Media Information": a stream page and a metadata page, each one tree.
class CMediaInfoSheet : public CPropertySheet {
    Q_OBJECT
public:
    explicit CMediaInfoSheet(const MediaInfo& info, QWidget* parent = nullptr);

    CTreeCtrlEx& StreamTree() { return *m_streams; }
    CTreeCtrlEx& MetadataTree() { return *m_metadata; }

private:
    CTreeCtrlEx* m_streams = nullptr;
    CTreeCtrlEx* m_metadata = nullptr;
};
