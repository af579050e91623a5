// Filling the file list from a folder of 100,000 names, half of them bitmaps: the platform's
// listing, mask and case-insensitive sort against a bare readdir + fnmatch of the same folder.
#include "platform/win/Drives.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kNames = 100000;
fs::path gFolder;  // the folder of names, on drive C: as C:\NAMES

// Empty files: half bitmaps in both cases of extension, the rest metafiles and text files.
bool MakeFolder(const fs::path& folder)
{
    fs::create_directory(folder);
    static const char* const kForms[] = {"IMG%06d.BMP", "IMG%06d.WMF", "img%06d.bmp", "doc%06d.txt"};
    char name[32];
    for (int i = 0; i < kNames; ++i) {
        std::snprintf(name, sizeof name, kForms[i % 4], i);
        int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

void FileListFill(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        for (win::DirectoryEntry& entry : win::ListDirectory("C:\\NAMES"))
            if (!entry.isDirectory && win::MatchesMask(entry.name, "*.BMP"))
                names.push_back(std::move(entry.name));
        std::sort(names.begin(), names.end(), win::NameLessIgnoreCase);
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = double(count);
}
BENCHMARK(FileListFill)->Unit(benchmark::kMillisecond);

void BareReaddirFnmatch(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(gFolder.c_str());
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' && ::fnmatch("*.BMP", entry->d_name, FNM_CASEFOLD) == 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = double(count);
}
BENCHMARK(BareReaddirFnmatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string base = (fs::temp_directory_path() / "pictavo-bench-dirlist-XXXXXX").string();
    if (!::mkdtemp(base.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    gFolder = fs::path(base) / "NAMES";
    bool made = MakeFolder(gFolder);
    if (made) {
        win::SetDrives(win::DriveTable::Parse("C=" + base));
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::perror("creating the folder of names");
    }
    benchmark::Shutdown();
    fs::remove_all(base);
    return made ? 0 : 1;
}
