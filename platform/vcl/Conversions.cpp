#include "platform/vcl/Conversions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h> // newlocale, and strtold_l in <cstdlib>

#include "platform/vcl/SysUtils.h"

namespace vcl {
namespace {

constexpr int kSignificantDigits = 15;
// Fixed notation for decimal exponents inside (kLowestFixed - 1, kSignificantDigits).
constexpr int kLowestFixed = -4;

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at text[pos...].
std::size_t DigitsAt(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - pos;
}

// The whole of text is [sign] digits [. digits] [(E|e) [sign] digits], with a digit somewhere
// before the exponent.
bool IsDecimalNumber(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t digits = DigitsAt(text, pos);
    pos += digits;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t fraction = DigitsAt(text, pos);
        pos += fraction;
        digits += fraction;
    }
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        const std::size_t exponent = DigitsAt(text, pos);
        if (exponent == 0) return false;
        pos += exponent;
    }
    return pos == text.size();
}

// strtold follows the process's locale (Qt sets it from the environment); the settings file
// must not, so the reading always happens in the "C" locale.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

} // namespace

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int64_t StrToInt(std::string_view text) {
    const std::string_view number = TrimBlanks(text);
    const bool hasSign = !number.empty() && (number.front() == '+' || number.front() == '-');
    const std::string_view digits = number.substr(hasSign ? 1 : 0);
    if (!digits.empty() && DigitsAt(digits, 0) == digits.size()) {
        // from_chars takes a "-" but no "+".
        const std::string_view parsed = number.front() == '+' ? digits : number;
        std::int64_t value = 0;
        const auto [end, error] =
            std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
        if (error == std::errc{} && end == parsed.data() + parsed.size()) return value;
    }
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

std::string FloatToStr(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0L) return "0";

    // "d.dddddddddddddde-XX": the value correctly rounded to 15 significant digits.
    // The longest form, "-d.dddddddddddddde-4951", fits the buffer many times over.
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kSignificantDigits - 1).ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));

    const std::size_t ePos = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + ePos + 1 + (scientific[ePos + 1] == '+'), end, exponent);
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (char c : scientific.substr(0, ePos))
        if (IsDigit(c)) digits += c;
    digits.erase(digits.find_last_not_of('0') + 1); // the first digit is never 0

    std::string text = negative ? "-" : "";
    if (exponent < kLowestFixed || exponent >= kSignificantDigits) {
        text += digits.front();
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            text += digits + std::string(intDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return text;
}

bool TextToFloat(std::string_view text, long double& out) {
    const std::string number(TrimBlanks(text));
    if (!IsDecimalNumber(number)) return false;
    errno = 0;
    const long double value = strtold_l(number.c_str(), nullptr, CLocale());
    // ERANGE with a finite result is an underflow: the tiny value stands.
    if (errno == ERANGE && std::isinf(value)) return false;
    out = value;
    return true;
}

long double StrToFloat(std::string_view text) {
    long double value = 0.0L;
    if (!TextToFloat(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

} // namespace vcl
