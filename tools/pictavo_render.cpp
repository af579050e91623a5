// pictavo-render [OPTIONS] FILE [OUT] | -o DIR FILE...: loads pictures the way Pictavo does and
// writes them in the formats of Qt's image writers. RenderUsageText() tells the whole of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include "platform/base/FontConfiguration.h"
#include "platform/formats/PictureFormats.h"
#include "platform/formats/WorkerPool.h"
#include "tools/OutputFormats.h"
#include "tools/RenderJob.h"
#include "tools/RenderOptions.h"

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "pictavo-render: %s\n", line.c_str()); }

// The tool says what it means to; Qt's own notices (its image plugins' warnings, a missing
// runtime folder) are not for its user.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        Say(message.toStdString());
        std::abort();
    }
}

// The font database comes with a GUI application, whose start reads the whole font
// configuration: only metafiles that create fonts or draw text get one. It lives in main's app,
// so that it ends before the program's static objects do.
void StartFonts(char** argv, bool pluginsNeeded, std::unique_ptr<QGuiApplication>& app)
{
    // No display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int toolkitArgc = 1;
    const base::BackgroundWork fonts(base::ReadFontConfiguration);
    app = std::make_unique<QGuiApplication>(toolkitArgc, argv);
    // Qt asks every image format plugin whether it writes a format, even one it writes itself,
    // and so loads them all, which costs more than drawing a small picture.
    if (!pluginsNeeded)
        QCoreApplication::setLibraryPaths({});
}

// The last name of path without its extension: "bird" for "pictures/bird.bmp".
std::string Stem(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

// Runs the jobs listed in which, the largest files first, so that the last to finish is not a
// large one begun late. Side by side, each job may take its share of the memory that one picture
// may take, so that many large pictures together take no more than one may alone; a job that
// fails or comes out damaged (perhaps for want of memory) is run again alone with the whole of
// it, and that outcome stands, so that what a picture comes to never depends on the others.
void RunAll(const std::vector<RenderJob>& jobs, std::vector<std::size_t> which, bool fontsReady, std::vector<RenderOutcome>& outcomes)
{
    const auto alone = [&](std::size_t i) {
        // Alone, the job's own bands (of pixels to convert or compress) get the workers.
        outcomes[i] = RunRenderJob(jobs[i], fontsReady);
    };
    if (which.size() == 1) {
        alone(which[0]);
        return;
    }
    std::vector<std::uint64_t> sizes(jobs.size());
    for (std::size_t i : which)
        sizes[i] = FileSize(jobs[i].input);
    std::stable_sort(which.begin(), which.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    formats::WorkerPool& pool = formats::WorkerPool::shared();
    const std::uint64_t share = formats::defaultLimits().maxPixelBytes / std::uint64_t(pool.concurrency());
    pool.run(int(which.size()), [&](int k) {
        RenderJob sharing = jobs[which[std::size_t(k)]];
        sharing.limits.maxPixelBytes = share;
        outcomes[which[std::size_t(k)]] = RunRenderJob(sharing, fontsReady);
    });
    for (std::size_t i : which)
        if (outcomes[i].status == RenderOutcome::Failed || outcomes[i].damaged)
            alone(i);
}

struct Plan {
    std::vector<RenderJob> jobs;
    std::vector<RenderOutcome> outcomes;  // those already known: the jobs refused beforehand
    std::vector<bool> refused;
};

// A job whose output is the file of another job's input (-o . --format bmp a.wmf a.bmp) would
// write it while the other may be reading it: that job is refused. An output over its own input
// is written once the input has been read.
void RefuseOutputsOverInputs(Plan& plan)
{
    std::vector<std::pair<dev_t, ino_t>> inputs;
    for (const RenderJob& job : plan.jobs) {
        struct stat st {};
        inputs.emplace_back(::stat(job.input.c_str(), &st) == 0 ? std::pair(st.st_dev, st.st_ino) : std::pair(dev_t(0), ino_t(0)));
    }
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        struct stat st {};
        if (plan.refused[i] || !plan.jobs[i].intoFolder || ::stat(plan.jobs[i].output.c_str(), &st) != 0)
            continue;
        for (std::size_t j = 0; j < plan.jobs.size(); ++j)
            if (j != i && inputs[j] == std::pair(st.st_dev, st.st_ino)) {
                plan.outcomes[i].messages.push_back(plan.jobs[i].input + ": not written: " + plan.jobs[i].output + " is " +
                                                    plan.jobs[j].input + ", another picture of this run");
                plan.refused[i] = true;
                break;
            }
    }
}

// Two inputs that would be written to one name under -o: the later is refused, rather than
// overwrite the earlier's picture.
void RefuseSharedOutputs(Plan& plan)
{
    for (std::size_t i = 0; i < plan.jobs.size(); ++i)
        for (std::size_t j = 0; j < i && plan.jobs[i].intoFolder && !plan.refused[i]; ++j)
            if (!plan.refused[j] && plan.jobs[j].output == plan.jobs[i].output) {
                plan.outcomes[i].messages.push_back(plan.jobs[i].input + ": not written: " + plan.jobs[i].output + " is the output of " +
                                                    plan.jobs[j].input + " already");
                plan.refused[i] = true;
            }
}

// The jobs of the command line, and those refused before they start.
Plan Planned(const RenderOptions& options, const QByteArray& format, const std::vector<std::uint8_t>* standardInput)
{
    Plan plan;
    for (const std::string& input : options.inputs) {
        RenderJob job;
        job.input = input;
        job.standardInput = input == "-" ? standardInput : nullptr;
        job.format = format;
        job.sync = options.sync;
        if (options.width)
            job.box = QSize(*options.width, *options.height);
        job.output = options.output;
        if (!options.outputDir.empty()) {
            job.intoFolder = true;
            job.output = options.outputDir + (options.outputDir.ends_with('/') ? "" : "/") + Stem(input) + "." + format.toStdString();
        }
        plan.jobs.push_back(std::move(job));
    }
    plan.outcomes.resize(plan.jobs.size());
    plan.refused.resize(plan.jobs.size());
    RefuseOutputsOverInputs(plan);
    RefuseSharedOutputs(plan);
    return plan;
}

// The output's format, or the exit code of a command line that names none Qt writes.
std::optional<int> ChooseFormat(const RenderOptions& options, QByteArray& format)
{
    if (!options.format.empty()) {
        format = QByteArray::fromStdString(options.format);
        if (HasWriter(format))
            return std::nullopt;
        Say("no image format '" + options.format + "' (Qt writes " + WriterList() + ")\nTry 'pictavo-render --help'.");
        return 2;
    }
    if (!options.outputDir.empty()) {
        format = "png";
        return std::nullopt;
    }
    if (options.output.empty())
        return std::nullopt;
    format = OutputFormatOf(options.output);
    if (format.isEmpty()) {
        Say(options.output + ": no image format for this extension (Qt writes " + WriterList() + ")");
        return 1;
    }
    return std::nullopt;
}

int Render(const RenderOptions& options, char** argv, std::unique_ptr<QGuiApplication>& app)
{
    QByteArray format;
    if (auto code = ChooseFormat(options, format))
        return *code;
    if (struct stat st {}; !options.outputDir.empty() && (::stat(options.outputDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        Say(options.outputDir + ": not a folder to write into");
        return 1;
    }
    std::vector<std::uint8_t> standardInput;
    if (options.inputs.front() == "-")
        if (auto failed = ReadStandardInput(formats::maxPictureFileBytes(formats::defaultLimits()), standardInput)) {
            Say(*failed);
            return 1;
        }

    Plan plan = Planned(options, format, &standardInput);
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i)
        if (!plan.refused[i])
            waiting.push_back(i);
    RunAll(plan.jobs, waiting, false, plan.outcomes);
    std::erase_if(waiting, [&](std::size_t i) { return plan.outcomes[i].status != RenderOutcome::NeedsFonts; });
    if (!waiting.empty()) {
        StartFonts(argv, !BuiltInWriter(format), app);
        RunAll(plan.jobs, waiting, true, plan.outcomes);
    }

    bool failed = false, damaged = false;
    for (const RenderOutcome& outcome : plan.outcomes) {
        std::fputs(outcome.printed.c_str(), stdout);
        for (const std::string& message : outcome.messages)
            Say(message);
        failed |= outcome.status != RenderOutcome::Done;
        damaged |= outcome.damaged;
    }
    return failed ? 1 : damaged ? 3 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietQt);
    // Qt's main thread is the first that asks for its thread data; a job on a worker may make a
    // QObject (a buffer for a writer) before the toolkit starts here.
    QThread::currentThread();
    const RenderOptions options = ParseRenderOptions(argc, argv);
    switch (options.action) {
    case RenderOptions::ShowHelp: std::fputs(RenderUsageText().c_str(), stdout); return 0;
    case RenderOptions::ShowVersion: std::puts("pictavo-render " PICTAVO_VERSION); return 0;
    case RenderOptions::UsageError: Say(options.error + "\nTry 'pictavo-render --help'."); return 2;
    case RenderOptions::Render: break;
    }
    std::unique_ptr<QGuiApplication> app;
    const int code = Render(options, argv, app);
    std::fflush(stdout);
    if (app) {
        // Taking the font database down again costs about as much as drawing a small picture;
        // the system frees it all with the process.
        std::_Exit(code);
    }
    return code;
}
