#include "core/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace decimal {

namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when no digit stopped the carry: "99" has become "00" and needs the leading 1
    // to read "100".
    digits.insert(digits.begin(), '1');
}

// ±digits × 10^exponent rounded half away from zero to `places` decimals, written plainly.
std::string quantize(bool negative, std::string digits, int exponent, int places)
{
    // Nothing lies beyond the last kept place, so zeros scale the count: 5 × 10^0 at 2 places
    // becomes "500" hundredths.
    if (exponent >= -places) {
        digits.append(static_cast<size_t>(exponent + places), '0');
    } else {
        const size_t drop = static_cast<size_t>(-places - exponent);
        bool up = false;
        if (drop <= digits.size()) {
            // The first dropped digit alone decides, since a half goes up whatever follows it.
            // 2.675 is "2675" × 10^-3: at 2 places the 5 is dropped and "267" becomes "268".
            up = digits[digits.size() - drop] >= '5';
            digits.resize(digits.size() - drop);
        } else {
            digits.clear(); // every kept digit is a leading zero, the first dropped one too
        }
        // All digits may be dropped and still round up: 0.5 at 0 places leaves "", then "0", then
        // "1".
        if (digits.empty())
            digits = "0";
        if (up)
            increment(digits);
    }
    // `digits` now counts steps of 10^-places.
    const size_t width = static_cast<size_t>(places) + 1;
    // Keeps one digit before the point: 0.05 at 2 places has the count "5", padded to "005" and
    // written "0.05".
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    // For an all-zero count the search gives npos, the largest size_t, so the minimum still leaves
    // `width` digits.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - width);
    digits.erase(0, first);

    std::string text;
    // The sign is settled after rounding, so -0.004 at 2 places gives "0.00".
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        text = "-";
    text.append(digits, 0, digits.size() - static_cast<size_t>(places));
    if (places > 0)
        text.append(".").append(digits, digits.size() - static_cast<size_t>(places));
    return text;
}

} // namespace

Shortest shortest(double value)
{
    // Scientific form of the shortest round-trip text: [-]d[.ddd]e[+-]x.
    std::array<char, 32> buffer{};
    const char* end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific).ptr;
    const char* p = buffer.data();
    Shortest result;
    result.negative = *p == '-';
    if (result.negative)
        ++p;
    int fraction_digits = 0;
    bool after_point = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            after_point = true;
        } else {
            result.digits += *p;
            fraction_digits += after_point;
        }
    }
    int exponent = 0;
    if (p != end) {
        ++p;
        // std::from_chars accepts a minus but no plus, so the plus is stepped over.
        if (*p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    // Moves the point behind the last digit: 2.675e+00 has three fraction digits, giving "2675"
    // and exponent -3.
    result.exponent = exponent - fraction_digits;
    return result;
}

std::string round_half_away_text(double value, int places)
{
    Shortest s = shortest(value);
    return quantize(s.negative, std::move(s.digits), s.exponent, places);
}

std::string round_half_away_text(long long value, int places)
{
    // Negated as unsigned, because the smallest long long has no positive counterpart and negating
    // it signed would overflow.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return quantize(value < 0, std::to_string(magnitude), 0, places);
}

std::string fixed_half_even(double value, int places)
{
    // The standard's fixed form with a precision rounds the exact binary value
    // with ties to even; a double needs at most 309 digits before the point.
    std::array<char, 400> buffer{};
    // With the places held to 0..60, the longest text is a sign, 309 digits, a point and 60
    // decimals: 371 characters, within the buffer.
    const auto res = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                   std::clamp(places, 0, 60));
    std::string text(buffer.data(), res.ptr);
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

double round_half_even(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = fixed_half_even(value, places);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

long long power_of_ten(int places)
{
    long long p = 1;
    for (int i = 0; i < places; ++i)
        p *= 10;
    return p;
}

std::optional<long long> scaled(double value, int places)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18 / static_cast<double>(power_of_ten(places)))
        return std::nullopt;
    // Most amounts hold no more decimals than asked: scaled, they are whole but
    // for the binary's last bits, so far from a half that the text's rounding
    // gives the same whole number. Spared the text, a list of 100,000 is quick.
    const double scaled_value = value * static_cast<double>(power_of_ten(places));
    const double whole = std::nearbyint(scaled_value);
    if (std::fabs(scaled_value - whole) < 1e-6 && std::fabs(whole) < 1e12)
        return static_cast<long long>(whole);
    std::string text = round_half_away_text(value, places);
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    long long result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

long long divide_half_away(__int128 numerator, __int128 denominator)
{
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    __int128 quotient = magnitude / denominator;
    // Doubling the remainder finds a half without fractions: 5 / 2 leaves 1, and 1 × 2 >= 2 makes
    // it 3. Working on the magnitude makes -5 / 2 give -3.
    if ((magnitude % denominator) * 2 >= denominator)
        ++quotient;
    // The quotient must fit a long long; the cast does not check it.
    return static_cast<long long>(negative ? -quotient : quotient);
}

} // namespace decimal
