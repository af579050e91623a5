#pragma once
// An INI text in memory, read and edited the way the Windows profile functions do it.
//
// Sections ("[name]") and keys ("name=value") match case-insensitively (ASCII letters) and without
// their surrounding blanks. A value is the text after the first "=", blanks trimmed, and one pair of
// enclosing single or double quotes removed, as the Windows profile functions document. Lines that
// begin with ";" are comments. Lines end in CR LF, LF or a lone CR. Edits touch only the lines
// they must: every other byte (comments, blank lines, keys the program never wrote, a UTF-8
// byte-order mark, each line's own line end) is kept as it was. New lines take the line end of
// the file's first line, CR LF in a file that has none yet.
//
// Standard library only: the fuzzer builds this file on its own.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

class ProfileFile {
public:
    // A settings file larger than this is not loaded: it reads as missing and cannot be written.
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

    ProfileFile() = default;
    static ProfileFile Parse(std::string_view bytes) { return ProfileFile(std::string(bytes)); }
    const std::string& Serialise() const { return text_; }

    // The value of the first matching key in the sections of that name; nullopt when there is none.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Names as written, in file order, each once (case-insensitively); empty names are left out,
    // since the enumeration buffers of the profile functions end at an empty string.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Whether Set can store these so that they read back as given: no line break or NUL anywhere,
    // no "]" in the section name, no "=" in the key, and no key that would read as a comment or
    // a section header. Windows writes such texts raw, which plants other keys in the file.
    static bool CanStore(std::string_view section, std::string_view key, std::string_view value);

    // Each edit returns whether the text changed.
    // Set replaces the value of the first matching key in place, else adds the key after the last
    // entry of the first section of that name, else appends the section at the end. Refuses (and
    // returns false) what CanStore refuses. A value with blanks at either end, or one enclosed in
    // a pair of quotes, is written in double quotes, so that it reads back as given.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every matching key of every section of that name.
    bool RemoveKey(std::string_view section, std::string_view key);
    // Removes every section of that name: its header and its lines up to its last entry. Blank
    // lines and comments after the last entry stay: they usually introduce the next section.
    bool RemoveSection(std::string_view section);

private:
    explicit ProfileFile(std::string text) : text_(std::move(text)) {}
    std::string_view Newline() const;

    std::string text_;
};

} // namespace win
