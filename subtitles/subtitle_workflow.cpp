// SPDX-License-Identifier: GPL-3.0-or-later
#include "subtitles/subtitle_workflow.h"

#include <algorithm>
#include <atomic>

namespace {

// Process-wide: each fetch_add hands out one id even when threads race; the first id is 0.
std::atomic<int32_t> g_resultIds{0};
// Each thread has its own value, 0 until SetReportingSearch runs on it.
thread_local uint32_t t_reportingSearch = 0;

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::string> IgnoreWordPieces(const std::string& setting)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The `<=` lets the text after the last bar be read too: "a| b ||c" gives "a", "b" and "c"; an
    // empty setting gives none.
    while (start <= setting.size()) {
        const std::size_t bar = std::min(setting.find('|', start), setting.size());
        const std::string raw = setting.substr(start, bar - start);
        if (!raw.empty()) {
            const std::string piece = Trim(raw);
            if (!piece.empty()) pieces.push_back(piece);
        }
        start = bar + 1;
    }
    return pieces;
}

uint32_t ReportingSearch()
{
    return t_reportingSearch;
}

void SetReportingSearch(uint32_t search)
{
    t_reportingSearch = search;
}

int32_t NextResultId()
{
    int32_t id = g_resultIds.fetch_add(1);
    // −1 is never returned: the fetch that hands it out leaves the counter at 0, which the
    // exchange moves to 1 while this call takes 0.
    if (id == -1) {
        // The counter wrapped to −1, which means "no id": start again at 0.
        int32_t expected = 0;
        g_resultIds.compare_exchange_strong(expected, 1);
        id = 0;
    }
    return id;
}
