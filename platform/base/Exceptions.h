#pragma once
// The errors that every layer raises and the error report shows: a base with a message and the
// kinds the program meets. The class library names them as its own (platform/vcl/SysUtils.h).
#include <stdexcept>
#include <string>

namespace base {

// Base of every error the class library raises. Message() is the class library's text, the error
// report's first line; Detail(), where there is one, names the file and says what happened to it
// ("pictavo.ini: No space left on device"), the report's second line.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string detail = {})
        : message_(std::move(message)), detail_(std::move(detail)) {}
    const std::string& Message() const { return message_; }
    const std::string& Detail() const { return detail_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string detail_;
};

// A picture file that is not a valid picture of its kind; Detail() carries the decoder's reason.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EOverflow : public Exception {
public:
    EOverflow() : Exception("Floating point overflow") {}
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public Exception {
public:
    using Exception::Exception;
};

} // namespace base
