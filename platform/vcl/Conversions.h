#pragma once
// The class library's text conversions of integers and reals.
//
// Reals are written in the general format with 15 significant digits: the shortest text of the
// value rounded to 15 digits, fixed notation while the decimal exponent e (value = d.ddd x 10^e)
// lies in -5 < e < 15, otherwise "1.5E20" / "1E-5" (no "+", no leading zeros in the exponent).
// The decimal point is always "."; the user's locale plays no part, so that a settings file reads
// the same everywhere. Every text that FloatToStr or IntToStr produces reads back with
// StrToFloat (and IntToStr's with StrToInt) as the value it was made from, up to those 15 digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

std::string IntToStr(std::int64_t value);
// Blanks around the number, an optional sign and decimal digits; anything else, or a value outside
// the 64-bit range, throws EConvertError "'abc' is not a valid integer value".
std::int64_t StrToInt(std::string_view text);
std::int64_t StrToIntDef(std::string_view text, std::int64_t fallback);

// "0" for zero (either sign); "INF", "-INF" and "NAN" for values that are no number, which no
// reading accepts.
std::string FloatToStr(long double value);
// Accepts blanks around the number, a sign, digits with an optional ".", and an optional exponent
// "E"/"e" with a sign and at least one digit; at least one digit before the exponent. Rejects
// everything else ("12abc", "", "1e", hex, inf, nan) and values beyond the extended range; values
// too small for it become the nearest the type holds (down to 0).
bool TextToFloat(std::string_view text, long double& out);
// As TextToFloat, throwing EConvertError "'x' is not a valid floating point value" on failure.
long double StrToFloat(std::string_view text);

} // namespace vcl
