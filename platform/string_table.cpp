#include "platform/string_table.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {100, QT_TRANSLATE_NOOP("Pelmora",
                            "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {102, QT_TRANSLATE_NOOP("Pelmora", "Please restart %1.")},
    {106, QT_TRANSLATE_NOOP("Pelmora", "Track")},
    {107, QT_TRANSLATE_NOOP("Pelmora", "None")},
    {129, QT_TRANSLATE_NOOP("Pelmora", "Toggle Full Screen")},
    {138, QT_TRANSLATE_NOOP("Pelmora", "Search in playlist...")},
    {156, QT_TRANSLATE_NOOP("Pelmora", "Playlist")},
    {161, QT_TRANSLATE_NOOP("Pelmora", "Version")},
    {162, QT_TRANSLATE_NOOP("Pelmora", "Play a network stream...")},
    {163, QT_TRANSLATE_NOOP("Pelmora", "Network URL...")},
    {164, QT_TRANSLATE_NOOP("Pelmora", "Play/Pause")},
    {165, QT_TRANSLATE_NOOP("Pelmora", "Previous")},
    {166, QT_TRANSLATE_NOOP("Pelmora", "Next")},
    {167, QT_TRANSLATE_NOOP("Pelmora", "Stop")},
    {168, QT_TRANSLATE_NOOP("Pelmora", "Toggle Repeat")},
    {169, QT_TRANSLATE_NOOP("Pelmora", "Toggle Shuffle")},
    {170, QT_TRANSLATE_NOOP("Pelmora", "Toggle Mute")},
    {182, QT_TRANSLATE_NOOP("Pelmora", "Title")},
    {184, QT_TRANSLATE_NOOP("Pelmora", "There are no items to show in playlist.")},
    {185, QT_TRANSLATE_NOOP("Pelmora", "Open a Capture Device...")},
    {186, QT_TRANSLATE_NOOP("Pelmora", "Duration")},
    {187, QT_TRANSLATE_NOOP("Pelmora", "Artist")},
    {188, QT_TRANSLATE_NOOP("Pelmora", "Album")},
    {189, QT_TRANSLATE_NOOP("Pelmora", "Track Number")},
    {190, QT_TRANSLATE_NOOP("Pelmora", "Description")},
    {191, QT_TRANSLATE_NOOP("Pelmora", "Reset Columns")},
    {192, QT_TRANSLATE_NOOP("Pelmora", "Columns")},
    {193, QT_TRANSLATE_NOOP("Pelmora", "Add sub folders")},
    {194, QT_TRANSLATE_NOOP("Pelmora", "Toggle playlist")},
    {195, QT_TRANSLATE_NOOP("Pelmora", "Open multiple files")},
    {201, QT_TRANSLATE_NOOP("Pelmora", "Genre")},
    {202, QT_TRANSLATE_NOOP("Pelmora", "Media Information")},
    {203, QT_TRANSLATE_NOOP("Pelmora", "Stream")},
    {204, QT_TRANSLATE_NOOP("Pelmora", "Stream name")},
    {205, QT_TRANSLATE_NOOP("Pelmora", "Type")},
    {206, QT_TRANSLATE_NOOP("Pelmora", "Codec")},
    {207, QT_TRANSLATE_NOOP("Pelmora", "Resolution")},
    {208, QT_TRANSLATE_NOOP("Pelmora", "Frame rate")},
    {209, QT_TRANSLATE_NOOP("Pelmora", "Pixel format")},
    {210, QT_TRANSLATE_NOOP("Pelmora", "Channels")},
    {211, QT_TRANSLATE_NOOP("Pelmora", "Sample rate")},
    {212, QT_TRANSLATE_NOOP("Pelmora", "Video")},
    {213, QT_TRANSLATE_NOOP("Pelmora", "Audio")},
    {214, QT_TRANSLATE_NOOP("Pelmora", "Subtitle")},
    {215, QT_TRANSLATE_NOOP("Pelmora", "Elapsed Time")},
    {216, QT_TRANSLATE_NOOP("Pelmora", "Total/Remaining Time\rClick to toggle between Total and Remaining time")},
    {217, QT_TRANSLATE_NOOP("Pelmora", "Volume level")},
    {218, QT_TRANSLATE_NOOP("Pelmora", "Name")},
    {219, QT_TRANSLATE_NOOP("Pelmora", "Long Name")},
    {305, QT_TRANSLATE_NOOP("Pelmora", "Explorer")},
    {306, QT_TRANSLATE_NOOP("Pelmora", "Edit")},
    {367, QT_TRANSLATE_NOOP("Pelmora", "Media Information")},
    {369, QT_TRANSLATE_NOOP("Pelmora", "Metadata")},
    {386, QT_TRANSLATE_NOOP("Pelmora", "Subtitle track added")},
    {387, QT_TRANSLATE_NOOP("Pelmora", "Seek to: %02d:%02d:%02d")},
    {388, QT_TRANSLATE_NOOP("Pelmora", "Snapshot saved successfully")},
    {390, QT_TRANSLATE_NOOP("Pelmora", "Shuffle on")},
    {391, QT_TRANSLATE_NOOP("Pelmora", "Shuffle off")},
    {392, QT_TRANSLATE_NOOP("Pelmora", "Repeat off")},
    {393, QT_TRANSLATE_NOOP("Pelmora", "Repeat one")},
    {394, QT_TRANSLATE_NOOP("Pelmora", "Repeat all")},
    {402, QT_TRANSLATE_NOOP("Pelmora", "Playback speed")},
    {409, QT_TRANSLATE_NOOP("Pelmora", "Subtitle delay: %lld ms")},
    {419, QT_TRANSLATE_NOOP("Pelmora", "Record a media")},
    {420, QT_TRANSLATE_NOOP("Pelmora", "About Pelmora...")},
    {57344, QT_TRANSLATE_NOOP("Pelmora", "Pelmora")},
};

}  // namespace

const char* StrSource(int id)
{
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int wanted) { return e.id < wanted; });
    return (it != std::end(kStrings) && it->id == id) ? it->text : "";
}

QString Str(int id)
{
    const char* text = StrSource(id);
    return *text ? QCoreApplication::translate("Pelmora", text) : QString();
}
