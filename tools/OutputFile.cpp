/*
 * Sends a finished buffer to standard output or a named file and turns errno values into text.
 * Both routes share one write loop; only the file route syncs, closes and cleans up after an
 * error.
 */
#include "tools/OutputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes all of bytes to fd; 0 or the errno of the failure.
int WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // Without this, a write that takes nothing would repeat forever, since the span would
        // never shrink.
        if (written == 0)
            return EIO;
        bytes = bytes.subspan(std::size_t(written));
    }
    return 0;
}

} // namespace

std::string WriteOutput(const std::string& path, std::span<const std::uint8_t> bytes, bool sync)
{
    if (path == "-") {
        if (const int error = WriteAll(STDOUT_FILENO, bytes))
            return Reason(error);
        return {};
    }
    bool made = true;
    // O_EXCL makes success prove that this call created the file, which decides between removing
    // and emptying it later.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0)
        return Reason(errno);
    int error = WriteAll(fd, bytes);
    if (!error && sync && ::fsync(fd) != 0)
        error = errno;
    // Closing can report a delayed write error; an earlier error is kept.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        return {};
    if (made)
        ::unlink(path.c_str());
    else
        (void)::truncate(path.c_str(), 0);
    return Reason(error);
}
