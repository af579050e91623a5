// Filling the file list from a folder of 100,000 names, half of them bitmaps: the platform's
// listing, mask and case-insensitive sort against a bare readdir + fnmatch of the same folder.
#include "platform/win/Drives.h"

#include <benchmark/benchmark.h>

#include "bench/NameFolder.h"

#include <string>
#include <vector>

namespace {

void FileListFill(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        for (win::DirectoryEntry& entry : win::ListDirectory("C:\\NAMES"))
            if (!entry.isDirectory && win::MatchesMask(entry.name, "*.BMP"))
                names.push_back(std::move(entry.name));
        win::SortNamesIgnoreCase(names);
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = double(count);
}
BENCHMARK(FileListFill)->Unit(benchmark::kMillisecond);

BENCHMARK(namefolder::BareReaddirFnmatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return namefolder::RunWithFolder(argc, argv, "dirlist");
}
