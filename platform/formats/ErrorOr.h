#pragma once
// A decoder's result: the value, or an error that says exactly what is wrong with the input. A
// value may come from damaged input (cut short, or pointing outside itself) that the decoder drew
// as far as it goes: then damage() says what is missing, so that the caller never passes the
// value off as the whole picture.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace formats {

class Error {
public:
    // What failed: the bytes, or the file itself while it was opened or while it was read.
    enum class Stage { Content, Opening, Reading };

    explicit Error(std::string message) : message_(std::move(message)) {}
    // An error of the file, not of its bytes: reason says what happened to it ("it is not a
    // file"), for a message that names the file on its own.
    Error(Stage stage, std::string reason, std::string message)
        : message_(std::move(message)), stage_(stage), reason_(std::move(reason)) {}
    const std::string& message() const { return message_; }
    Stage stage() const { return stage_; }
    const std::string& reason() const { return reason_; }

private:
    std::string message_;
    Stage stage_ = Stage::Content;
    std::string reason_;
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

    // Empty when the input was whole; the first damage noted otherwise.
    const std::string& damage() const { return damage_; }
    void noteDamage(std::string note)
    {
        if (damage_.empty())
            damage_ = std::move(note);
    }

private:
    std::variant<T, Error> state_;
    std::string damage_;
};

} // namespace formats
