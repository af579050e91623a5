/*
 * Keeps either outcome in one variant; callers must test isError() before they read a side.
 */
#pragma once
// A decoder's result: the value, or an error that says exactly what is wrong with the input.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace formats {

class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

template <class T>
class [[nodiscard]] ErrorOr {
public:
    // Implicit, like the Error one below, so a function can return a plain T or Error.
    ErrorOr(T value) : state_(std::move(value)) {}
    ErrorOr(Error error) : state_(std::move(error)) {}

    bool isError() const { return std::holds_alternative<Error>(state_); }
    explicit operator bool() const { return !isError(); }

    // Where NDEBUG removes the assert, std::get still throws std::bad_variant_access on an error.
    const T& value() const& { assert(!isError()); return std::get<T>(state_); }
    T& value() & { assert(!isError()); return std::get<T>(state_); }
    // Leaves a moved-from T behind with isError() still false, so take the value only once.
    T release() { assert(!isError()); return std::move(std::get<T>(state_)); }
    const Error& error() const { assert(isError()); return std::get<Error>(state_); }

private:
    std::variant<T, Error> state_;
};

} // namespace formats
