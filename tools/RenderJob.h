#pragma once
// One picture's way through pictavo-render: read, decoded as its content says, drawn at the
// size asked for, encoded and written. Jobs run on the worker pool side by side; what they have
// to say is kept in their outcome for the main thread to print in the order of the command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QSize>

#include "platform/formats/Limits.h"

struct RenderJob {
    std::string input;  // as given, bytes; "-" is standard input
    const std::vector<std::uint8_t>* standardInput = nullptr;  // its bytes, read beforehand
    std::string output;  // "-" is standard output; empty: the size only
    QByteArray format;   // the writer's, for an output
    std::optional<QSize> box;
    bool sync = false;
    bool intoFolder = false;  // printed as "OUT: W x H" rather than "W x H"
    // The memory the picture may take; a job run beside others gets its share of the whole.
    formats::Limits limits = formats::defaultLimits();
};

struct RenderOutcome {
    // NeedsFonts: a metafile with text, which cannot be drawn before the toolkit that makes the
    // fonts runs; the main thread starts it and runs the job again.
    enum Status { Done, Failed, NeedsFonts };
    Status status = Failed;
    bool damaged = false;               // drawn from a damaged file as far as it goes
    std::string printed;                // for standard output
    std::vector<std::string> messages;  // for standard error, one line each, without the prefix
};

// fontsReady: the toolkit runs, so that text can be drawn. Never throws.
RenderOutcome RunRenderJob(const RenderJob& job, bool fontsReady);

// The input's bytes from standard input, at most maxBytes; the reason as a message otherwise.
std::optional<std::string> ReadStandardInput(std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes);
