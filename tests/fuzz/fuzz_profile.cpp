// Settings files come from anywhere: parse, look up, edit once and check that the edit did what
// it says and nothing else.
#include "ProportionalMemory.h"
#include "platform/win/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using win::ProfileFile;

// Splits each input into settings text and one edit, and aborts when the edited file does not read
// back as expected. Exercise parses the text, samples its entries, applies the edit, then parses
// the serialised result and compares it with the sample.
struct Entry {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

void Require(bool condition)
{
    // An abort is what libFuzzer records as a crash, and unlike assert it stays in builds with
    // NDEBUG.
    if (!condition)
        std::abort();
}

// Names compare without regard to ASCII case.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

void Exercise(const std::uint8_t* data, std::size_t size)
{
    // The last byte chooses the edit; the rest is the file.
    const std::uint8_t choice = data[size - 1];
    const std::string_view text(reinterpret_cast<const char*>(data), size - 1);

    ProfileFile file = ProfileFile::Parse(text);
    // Text that was not edited must come back byte for byte.
    Require(file.Serialise() == text);

    // A bounded sample of what the file holds.
    std::vector<Entry> entries;
    const std::vector<std::string> sections = file.SectionNames();
    // At most 8 sections of 8 keys, so 64 entries, keep the look-ups and the final comparison
    // short.
    for (std::size_t s = 0; s < sections.size() && s < 8; ++s) {
        const std::vector<std::string> keys = file.KeyNames(sections[s]);
        for (std::size_t k = 0; k < keys.size() && k < 8; ++k) {
            entries.push_back({sections[s], keys[k], file.Value(sections[s], keys[k])});
            Require(entries.back().value.has_value());
        }
    }

    Entry target{"Fuzz Section", "Fuzz Key", std::nullopt};
    // With choice 0x89 the top bit asks for an existing entry, (0x89 >> 2) & 0x1f is 2, and the
    // low two bits, 01, mean Set with the value "v137".
    if (!entries.empty() && (choice & 0x80))
        target = entries[(choice >> 2 & 0x1f) % entries.size()];
    const std::string value = "v" + std::to_string(choice);

    switch (choice & 3) {
    case 0:
    case 1:
        // CanStore and Set must agree: what the one rejects, the other has to refuse.
        if (!ProfileFile::CanStore(target.section, target.key, value)) {
            Require(!file.Set(target.section, target.key, value));
            return;
        }
        file.Set(target.section, target.key, value);
        break;
    case 2:
        file.RemoveKey(target.section, target.key);
        break;
    case 3:
        file.RemoveSection(target.section);
        break;
    }

    // Checking a fresh parse tests the text that would be written, not just the object in memory.
    const ProfileFile reread = ProfileFile::Parse(file.Serialise());
    const std::optional<std::string> now = reread.Value(target.section, target.key);
    switch (choice & 3) {
    case 0:
    case 1:
        Require(now == value);
        break;
    case 2:
        Require(!now);
        break;
    case 3:
        Require(!now && reread.KeyNames(target.section).empty());
        break;
    }
    for (const Entry& entry : entries) {
        // Entries whose names match the target are left out of the comparison, since the edit may
        // change them; removing a section excuses all its keys.
        const bool edited = Same(entry.section, target.section) &&
                            ((choice & 3) == 3 || Same(entry.key, target.key));
        if (!edited)
            Require(reread.Value(entry.section, entry.key) == entry.value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exercise reads data[size - 1], so an empty input must stop here.
    if (size == 0 || size > ProfileFile::kMaxBytes)
        return 0;
    fuzzmemory::requireProportionate(size, [&]() -> std::size_t {
        Exercise(data, size);
        return 0;
    });
    return 0;
}
