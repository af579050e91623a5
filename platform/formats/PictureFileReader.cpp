// readPictureFile: the bytes of a picture file, mapped where the system allows, so that a large
// bitmap is decoded straight from the page cache and its pages go once the decoder is past them.
#include "platform/formats/PictureFormats.h"

#include "platform/base/FileDescriptor.h"

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace formats {
namespace {

class Mapping {
public:
    Mapping(void* data, std::size_t size) : data_(data), size_(size) {}
    ~Mapping() { ::munmap(data_, size_); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(data_); }

private:
    void* data_;
    std::size_t size_;
};

// A file that shrinks while it is mapped turns every read of its lost pages into SIGBUS. While a
// mapping is in use, a SIGBUS inside it, on whichever thread reads it (decoders share large
// pictures out to worker threads), puts zero pages in the mapping's place (the decoder then reads
// zeros, harmlessly) and marks the read as failed; a SIGBUS anywhere else goes to the handler that
// was there before.
struct GuardedRange {
    const std::uint8_t* begin;
    std::size_t size;
    volatile std::sig_atomic_t shrank = 0;
};

// The mappings in use, one slot each; the handler may read them at any instant.
std::atomic<GuardedRange*> guardedRanges[64];
struct sigaction previousBusAction;

void onBusError(int, siginfo_t* info, void*)
{
    const auto* address = static_cast<const std::uint8_t*>(info->si_addr);
    for (std::atomic<GuardedRange*>& slot : guardedRanges) {
        GuardedRange* range = slot.load();
        if (range && address >= range->begin && address < range->begin + range->size &&
            ::mmap(const_cast<std::uint8_t*>(range->begin), range->size, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            range->shrank = 1;
            return;
        }
    }
    // Not ours: the faulting access runs again under the earlier handler.
    ::sigaction(SIGBUS, &previousBusAction, nullptr);
}

void installBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// Holds a slot for a mapping while it is in use; holds none when all are taken.
class GuardScope {
public:
    explicit GuardScope(GuardedRange& range)
    {
        for (std::atomic<GuardedRange*>& slot : guardedRanges) {
            GuardedRange* empty = nullptr;
            if (slot.compare_exchange_strong(empty, &range)) {
                slot_ = &slot;
                return;
            }
        }
    }
    ~GuardScope()
    {
        if (slot_)
            slot_->store(nullptr);
    }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;
    bool holds() const { return slot_ != nullptr; }

private:
    std::atomic<GuardedRange*>* slot_ = nullptr;
};

// Lets go of the whole pages of a read-only file mapping that lie inside part. They hold the
// file's own bytes, not copies: touched again, they are read back from the file.
void releaseMappedPages(std::span<const std::uint8_t> part)
{
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(part.data());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + part.size()) / page * page;
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

std::function<void(const std::string&)>& openedHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

Error openError(std::string_view name, int error)
{
    return Error(Error::Stage::Opening, std::strerror(error), "Cannot open file " + std::string(name) + ": " + std::strerror(error));
}

Error notAFileError(std::string_view name)
{
    return Error(Error::Stage::Opening, "it is not a file", quoted(name) + " is not a file");
}

Error readError(std::string_view name, int error)
{
    return Error(Error::Stage::Reading, std::strerror(error), "Cannot read file " + std::string(name) + ": " + std::strerror(error));
}

Error changedError(std::string_view name)
{
    return Error(Error::Stage::Reading, "it changed while it was read", quoted(name) + " changed while it was read");
}

bool sameStamp(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A read that found other than the size the file had when it was opened: either the file changed,
// or it is one whose size says nothing of what it holds (those under /proc and /sys).
Error sizeError(int fd, const struct stat& opened, std::string_view name, std::size_t got, bool more)
{
    struct stat now;
    if (::fstat(fd, &now) != 0 || !sameStamp(now, opened))
        return changedError(name);
    const std::string size = std::to_string(opened.st_size);
    const std::string reason = more ? "holds more than the " + size + " bytes that its size says"
                                    : "ends after " + std::to_string(got) + " of the " + size + " bytes that its size says";
    return Error(Error::Stage::Reading, "it " + reason, quoted(name) + " " + reason);
}

bool sameSize(int fd, const struct stat& opened)
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_size == opened.st_size;
}

// Reads exactly the buffer's size from the start; the error when the file cannot be read, ends
// sooner or goes on after it.
std::optional<Error> readExactly(int fd, const struct stat& opened, std::string_view name, std::vector<std::uint8_t>& buffer)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return readError(name, errno);
        if (got == 0)
            return sizeError(fd, opened, name, done, false);
        done += static_cast<std::size_t>(got);
    }
    std::uint8_t more;
    ssize_t got;
    while ((got = ::pread(fd, &more, 1, static_cast<off_t>(done))) < 0 && errno == EINTR) {
    }
    if (got < 0)
        return readError(name, errno);
    if (got > 0)
        return sizeError(fd, opened, name, done, true);
    return std::nullopt;
}

} // namespace

void setPictureOpenedHookForTesting(std::function<void(const std::string& hostPath)> hook)
{
    openedHook() = std::move(hook);
}

std::optional<Error> readPictureFile(const std::string& hostPath, std::string_view name, std::uint64_t maxBytes,
                                     const UsePictureBytes& use)
{
    // Without blocking: opening a FIFO waits for a writer otherwise. Anything but a regular file is
    // refused below, before a read could wait.
    const base::FileDescriptor fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        const int error = errno;
        struct stat status;
        if (::stat(hostPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode))  // a socket, for one
            return notAFileError(name);
        return openError(name, error);
    }
    struct stat opened;
    if (::fstat(fd.Get(), &opened) != 0)
        return readError(name, errno);
    if (!S_ISREG(opened.st_mode))
        return notAFileError(name);
    if (openedHook())
        openedHook()(hostPath);
    if (const int flags = ::fcntl(fd.Get(), F_GETFL); flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (size > maxBytes) {
        const std::string reason = "is too large: " + std::to_string(size) + " bytes, the limit is " + std::to_string(maxBytes);
        return Error(Error::Stage::Opening, "it " + reason, quoted(name) + " " + reason);
    }

    std::optional<Mapping> mapping;
    GuardedRange range{nullptr, 0};
    std::optional<GuardScope> guard;
    if (size > 0) {
        // Mapped where the system chooses. Placed a page past a 2 MiB boundary, so that no large
        // folio of the page cache lined up with a page table, the pages released behind the
        // decoder stayed mapped: a 16000 x 16000 24-bit bitmap held 100 MB of its 768 MB file at
        // once, against 25 MB so.
        if (void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd.Get(), 0);
            mapped != MAP_FAILED) {
            mapping.emplace(mapped, size);
            // Where huge pages may back the mapping, a read maps up to 2 MiB of the file around
            // it at once; with a band of rows decoded on each worker thread, that is some 14 MiB
            // mapped beyond the rows being read (an 8-bit 8192 x 8192 bitmap peaked at 94 MiB for
            // its 64 MiB). In small pages, what is mapped stays near the reads and goes after them.
            ::madvise(mapped, size, MADV_NOHUGEPAGE);
            range.begin = mapping->data();
            range.size = static_cast<std::size_t>(size);
            installBusHandler();
            guard.emplace(range);
            if (!guard->holds()) {  // as many reads at once as there are slots: this one reads
                guard.reset();
                mapping.reset();
            }
        }
    }
    std::vector<std::uint8_t> buffer;
    if (!mapping) {  // empty, or on a file system that cannot map it
        buffer.resize(static_cast<std::size_t>(size));
        if (std::optional<Error> failed = readExactly(fd.Get(), opened, name, buffer))
            return failed;
    }
    const std::span<const std::uint8_t> bytes =
        mapping ? std::span(mapping->data(), static_cast<std::size_t>(size)) : std::span<const std::uint8_t>(buffer);

    const auto changed = [&] { return range.shrank || !sameSize(fd.Get(), opened); };
    try {
        use(bytes, mapping ? ConsumedBytes(releaseMappedPages) : ConsumedBytes());
    } catch (...) {
        // What use made of a changed file says nothing about the file.
        if (changed())
            return changedError(name);
        throw;
    }
    if (changed())
        return changedError(name);
    return std::nullopt;
}

} // namespace formats
