// The file list pointed at a folder of 100,000 names, half of them bitmaps: TFileListBox's
// SetDirectory (enter, list, mask, sort, one model reset), also with the list on screen and
// scrolled to its end, against a bare readdir + fnmatch of the same folder.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QListView>

#include "platform/vcl/FileCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Drives.h"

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

void FileListSetDirectory(benchmark::State& state)
{
    vcl::TFileListBox list(nullptr);
    list.SetMask("*.BMP");
    for (auto _ : state)
        list.SetDirectory("C:\\NAMES");
    state.counters["names"] = list.Count();
}
BENCHMARK(FileListSetDirectory)->Unit(benchmark::kMillisecond);

// On screen: the view lays the rows out and paints the last page after a jump to the end.
void FileListSetDirectoryShown(benchmark::State& state)
{
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 300, 300);
    auto* list = new vcl::TFileListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 145, 167);
    list->SetMask("*.BMP");
    form.Show();
    auto* view = static_cast<QListView*>(list->Handle());
    for (auto _ : state) {
        list->SetDirectory("C:\\NAMES");
        view->scrollToBottom();
        view->repaint();
    }
    state.counters["names"] = list->Count();
}
BENCHMARK(FileListSetDirectoryShown)->Unit(benchmark::kMillisecond);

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
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vcl::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string base = (fs::temp_directory_path() / "pictavo-bench-filelist-XXXXXX").string();
    if (!::mkdtemp(base.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    gFolder = fs::path(base) / "NAMES";
    const bool made = MakeFolder(gFolder);
    if (made) {
        win::SetDrives(win::DriveTable::Parse("C=" + base));
        win::ChangeDirectory("C:\\");
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::perror("creating the folder of names");
    }
    benchmark::Shutdown();
    fs::remove_all(base);
    return made ? 0 : 1;
}
