// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist model with 100,000 entries: sorting by title (natural order) and by duration, and
// filtering by a search text, as the list control does on a header click or a typed search.
#include <benchmark/benchmark.h>

#include <string>

#include "playlist/play_list.h"

namespace {

constexpr int kEntries = 100000;

void Fill(CPlayList& list)
{
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i * 7919 % kEntries);
        CPlayListItem item = CPlayListItem::ForLocation("/home/user/Music/track " + n + ".flac");
        item.SetTitle("Artist " + std::to_string(i % 113) + " - Episode " + n);
        item.SetDuration(int64_t{1000000} * (i * 31 % 600));
        list.AddItem(item);
    }
}

void SortBench(benchmark::State& state, int column)
{
    CPlayList list;
    Fill(list);
    bool ascending = true;
    for (auto _ : state) {
        list.SortByColumn(column, ascending);
        ascending = !ascending;
    }
}

void FilterBench(benchmark::State& state)
{
    CPlayList list;
    Fill(list);
    const char* texts[] = {"episode 12", "artist 7 ", "zzz", "EPISODE"};
    int n = 0;
    for (auto _ : state) {
        list.SetFilter(texts[n++ % 4]);
        benchmark::DoNotOptimize(list.DisplayedCount());
        list.SetFilter("");
    }
}

}  // namespace

BENCHMARK_CAPTURE(SortBench, Title_100k, static_cast<int>(CPlayList::kColumnTitle))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortBench, Duration_100k, static_cast<int>(CPlayList::kColumnDuration))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FilterBench)->Unit(benchmark::kMillisecond);
