/*
 * Maps numeric string identifiers to user-interface texts and returns them translated. The texts
 * live in one constant table of id/text pairs kept in ascending id order. Each text is wrapped in
 * QT_TRANSLATE_NOOP with one fixed context, which leaves the literal unchanged at compile time but
 * lets Qt's extraction tools collect it for translation files. StrSource finds the untranslated
 * literal by binary search, and Str passes it to QCoreApplication::translate with the same
 * context. A lookup is only translated when the context string agrees at both places, and an id
 * absent from the table gives an empty result from both functions rather than an error.
 */
#include "platform/string_table.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>

namespace {

// One table row: the number a caller asks for and the source-language literal. As an aggregate of
// an int and a pointer to a string literal, it can be built at compile time, which the constexpr
// table needs.
struct Entry {
    // Each id appears once in the table. The binary search depends on the rows being in ascending
    // order of this field, so a new row must be inserted at its place by number, not appended at
    // the end.
    int id;
    // Points to a string literal with static storage, so the pointer handed out by StrSource stays
    // valid for the whole program. It is also the key translate looks up in the catalogs, so
    // editing a text here leaves translate with no entry for it, and the source text is shown
    // until the catalogs are updated.
    const char* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {100, QT_TRANSLATE_NOOP("Pelmora",
                            "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {102, QT_TRANSLATE_NOOP("Pelmora", "Please restart %1.")},
    {106, QT_TRANSLATE_NOOP("Pelmora", "Track")},
    {107, QT_TRANSLATE_NOOP("Pelmora", "None")},
    {125, QT_TRANSLATE_NOOP("Pelmora", "Customize...")},
    {129, QT_TRANSLATE_NOOP("Pelmora", "Toggle Full Screen")},
    {130, QT_TRANSLATE_NOOP("Pelmora", "Toggle Mute")},
    {132, QT_TRANSLATE_NOOP("Pelmora", "Step to next frame")},
    {133, QT_TRANSLATE_NOOP("Pelmora", "Seek forward 10 seconds")},
    {138, QT_TRANSLATE_NOOP("Pelmora", "Search in playlist...")},
    {143, QT_TRANSLATE_NOOP("Pelmora", "Stop")},
    {144, QT_TRANSLATE_NOOP("Pelmora", "Toggle Shuffle")},
    {154, QT_TRANSLATE_NOOP("Pelmora", "Seek backward 10 seconds")},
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
    {171, QT_TRANSLATE_NOOP("Pelmora", "Do you really want to reset the keyboard assignments?")},
    {172, QT_TRANSLATE_NOOP("Pelmora", "Open an existing media file")},
    {173, QT_TRANSLATE_NOOP("Pelmora", "Play next item on the list.")},
    {174, QT_TRANSLATE_NOOP("Pelmora", "Play previous item on the list")},
    {175, QT_TRANSLATE_NOOP("Pelmora", "Take a snapshot from the current frame")},
    {176, QT_TRANSLATE_NOOP("Pelmora", "Open preferences window")},
    {177, QT_TRANSLATE_NOOP("Pelmora", "Open font settings window")},
    {178, QT_TRANSLATE_NOOP("Pelmora", "Command")},
    {179, QT_TRANSLATE_NOOP("Pelmora", "Current Key")},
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
    {196, QT_TRANSLATE_NOOP("Pelmora", "Open folder")},
    {197, QT_TRANSLATE_NOOP("Pelmora", "Open network stream from clipboard")},
    {198, QT_TRANSLATE_NOOP("Pelmora", "Open capture device")},
    {199, QT_TRANSLATE_NOOP("Pelmora", "Save playlist to file")},
    {200, QT_TRANSLATE_NOOP("Pelmora", "Clear playlist")},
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
    {223, QT_TRANSLATE_NOOP("Pelmora", "Subtitle Position Up")},
    {224, QT_TRANSLATE_NOOP("Pelmora", "Subtitle Position Down")},
    {305, QT_TRANSLATE_NOOP("Pelmora", "Explorer")},
    {306, QT_TRANSLATE_NOOP("Pelmora", "Edit")},
    {334, QT_TRANSLATE_NOOP("Pelmora", "Increase volume level")},
    {335, QT_TRANSLATE_NOOP("Pelmora", "Decrease volume level")},
    {336, QT_TRANSLATE_NOOP("Pelmora", "Previous chapter")},
    {337, QT_TRANSLATE_NOOP("Pelmora", "Next chapter")},
    {338, QT_TRANSLATE_NOOP("Pelmora", "Play/Pause")},
    {346, QT_TRANSLATE_NOOP("Pelmora", "Toggle Repeat")},
    {347, QT_TRANSLATE_NOOP("Pelmora", "Take a snapshot from the application window")},
    {367, QT_TRANSLATE_NOOP("Pelmora", "Media Information")},
    {369, QT_TRANSLATE_NOOP("Pelmora", "Metadata")},
    {370, QT_TRANSLATE_NOOP("Pelmora", "Show online subtitles dialog")},
    {371, QT_TRANSLATE_NOOP("Pelmora", "Increment playback speed")},
    {372, QT_TRANSLATE_NOOP("Pelmora", "Normal playback speed")},
    {373, QT_TRANSLATE_NOOP("Pelmora", "Decrement playback speed")},
    {385, QT_TRANSLATE_NOOP("Pelmora", "Upload subtitle")},
    {386, QT_TRANSLATE_NOOP("Pelmora", "Subtitle track added")},
    {387, QT_TRANSLATE_NOOP("Pelmora", "Seek to: %02d:%02d:%02d")},
    {388, QT_TRANSLATE_NOOP("Pelmora", "Snapshot saved successfully")},
    {389, QT_TRANSLATE_NOOP("Pelmora", "Show current position")},
    {390, QT_TRANSLATE_NOOP("Pelmora", "Shuffle on")},
    {391, QT_TRANSLATE_NOOP("Pelmora", "Shuffle off")},
    {392, QT_TRANSLATE_NOOP("Pelmora", "Repeat off")},
    {393, QT_TRANSLATE_NOOP("Pelmora", "Repeat one")},
    {394, QT_TRANSLATE_NOOP("Pelmora", "Repeat all")},
    {395,
     QT_TRANSLATE_NOOP("Pelmora", "Comma-separated ISO 639 language codes in order of preference, e.g. \"eng,fre\"")},
    {396,
     QT_TRANSLATE_NOOP("Pelmora", "Comma-separated words; results whose file name contains one of them are skipped")},
    {397, QT_TRANSLATE_NOOP("Pelmora", "The stream number in the media; -1 chooses automatically")},
    {398, QT_TRANSLATE_NOOP("Pelmora", "Reset to default key")},
    {402, QT_TRANSLATE_NOOP("Pelmora", "Playback speed")},
    {404, QT_TRANSLATE_NOOP("Pelmora", "Open YouTube page settings.")},
    {405, QT_TRANSLATE_NOOP("Pelmora", "Comma-separated file extensions that are never opened, e.g. \"txt,nfo\"")},
    {406, QT_TRANSLATE_NOOP("Pelmora", "Lets the audio output use 32-bit float samples when the device supports them")},
    {407, QT_TRANSLATE_NOOP("Pelmora", "Subtitle delay +")},
    {408, QT_TRANSLATE_NOOP("Pelmora", "Subtitle delay -")},
    {409, QT_TRANSLATE_NOOP("Pelmora", "Subtitle delay: %lld ms")},
    {410, QT_TRANSLATE_NOOP("Pelmora", "Video effects dialog")},
    {413, QT_TRANSLATE_NOOP("Pelmora", "Setup provider")},
    {414, QT_TRANSLATE_NOOP("Pelmora", "Reset provider")},
    {415, QT_TRANSLATE_NOOP("Pelmora", "Open provider URL")},
    {416, QT_TRANSLATE_NOOP("Pelmora", "Copy provider URL")},
    {417, QT_TRANSLATE_NOOP("Pelmora", "Enter website credentials")},
    {418, QT_TRANSLATE_NOOP("Pelmora", "Enter your credentials to connect to subtitle provider:")},
    {419, QT_TRANSLATE_NOOP("Pelmora", "Record a media")},
    {420, QT_TRANSLATE_NOOP("Pelmora", "About Pelmora...")},
    {422, QT_TRANSLATE_NOOP("Pelmora", "Uses the hardware decoding mode for the seek-bar previews too")},
    {32882, QT_TRANSLATE_NOOP("Pelmora", "Open a network based connection.")},
    {33200, QT_TRANSLATE_NOOP("Pelmora", "Chapter: %s")},
    {57344, QT_TRANSLATE_NOOP("Pelmora", "Pelmora")},
};

}  // namespace

// Returns the untranslated literal for an id, or an empty C string when the id has no row.
// std::lower_bound finds the first row whose id is not less than the one asked for, in logarithmic
// time; that row is a match only when its id equals the request.
const char* StrSource(int id)
{
    // The comparator takes the row first and the wanted id second, as lower_bound requires for
    // this mixed-type search. Asking for 140 stops at the row for 143, because 138 < 140 but 143
    // is not; asking for 60000 runs past the last row, 57344, to the end.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int wanted) { return e.id < wanted; });
    // Both checks are needed: the end test keeps an id above every row from being dereferenced,
    // and the equality test rejects the nearest larger row, so 140 yields "" instead of the text
    // of 143. The empty literal has static storage too.
    return (it != std::end(kStrings) && it->id == id) ? it->text : "";
}

// Translated text for an id in the current application language; when no installed translator has
// an entry, QCoreApplication::translate returns the source literal itself. Placeholders survive
// translation: %1 is meant for QString::arg, while %02d, %lld and %s follow printf conventions,
// and the caller supplies the values.
QString Str(int id)
{
    const char* text = StrSource(id);
    // An unknown id yields a null QString without calling translate, so callers can test the
    // result with isEmpty. Checking the first character is enough because every row's literal is
    // non-empty.
    return *text ? QCoreApplication::translate("Pelmora", text) : QString();
}
