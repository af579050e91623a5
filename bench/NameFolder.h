#pragma once
// The folder the listing benchmarks read: 100,000 empty files (PICTAVO_BENCH_NAMES sets another
// count), half of them bitmaps in both cases of extension, the rest metafiles and text files, on
// drive C: as C:\NAMES; and the bare readdirs of it that they are measured against.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Drives.h"

namespace namefolder {

inline int NameCount()
{
    const char* count = std::getenv("PICTAVO_BENCH_NAMES");
    return count && std::atoi(count) > 0 ? std::atoi(count) : 100000;
}

inline std::filesystem::path& Folder()
{
    static std::filesystem::path folder;
    return folder;
}

inline bool Make(const std::filesystem::path& folder)
{
    std::filesystem::create_directory(folder);
    static const char* const kForms[] = {"IMG%06d.BMP", "IMG%06d.WMF", "img%06d.bmp", "doc%06d.txt"};
    char name[32];
    for (int i = 0, count = NameCount(); i < count; ++i) {
        std::snprintf(name, sizeof name, kForms[i % 4], i);
        int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Every name of the folder, as the system lists it: what one read costs at least.
inline void BareReaddir(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(Folder().c_str());
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = double(count);
}

inline void BareReaddirFnmatch(benchmark::State& state)
{
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(Folder().c_str());
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.' && ::fnmatch("*.BMP", entry->d_name, FNM_CASEFOLD) == 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = double(count);
}

// Makes the folder in a temporary directory, maps it as drive C:, runs the benchmarks and
// removes it again.
inline int RunWithFolder(int argc, char** argv, const char* tag)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string base = (std::filesystem::temp_directory_path() / (std::string("pictavo-bench-") + tag + "-XXXXXX")).string();
    if (!::mkdtemp(base.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    Folder() = std::filesystem::path(base) / "NAMES";
    const bool made = Make(Folder());
    if (made) {
        win::SetDrives(win::DriveTable::Parse("C=" + base));
        win::ChangeDirectory("C:\\");
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::perror("creating the folder of names");
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(base);
    return made ? 0 : 1;
}

} // namespace namefolder
