#pragma once
// An open file descriptor, closed when it goes out of scope; Close() says whether the close
// itself succeeded, which a writer must know (a delayed write error shows only there).
#include <utility>

#include <unistd.h>

namespace base {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Close()
    {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace base
