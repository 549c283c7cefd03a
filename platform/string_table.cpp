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
    {100, QT_TRANSLATE_NOOP("Pelmora", "OLE initialization failed.  Make sure that the OLE libraries are the correct version.")},
    {305, QT_TRANSLATE_NOOP("Pelmora", "Explorer")},
    {306, QT_TRANSLATE_NOOP("Pelmora", "Edit")},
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
