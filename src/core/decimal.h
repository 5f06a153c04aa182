#pragma once
// Decimal views of a double, and the program's two rounding rules side by side:
// - the screen's rule rounds the shortest text that reads back as the double,
//   half away from zero (2.675 -> 2.68), as a person reading the number would;
// - the records' rule rounds the exact binary value, ties to even
//   (2.675 -> 2.67, 0.125 -> 0.12), as item records and the printed invoice do.

#include <optional>
#include <string>

namespace decimal {

// A finite double as the shortest round-trip digits: value = ±digits × 10^exponent,
// `digits` without leading zeros ("0" for zero).
struct Shortest {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
Shortest shortest(double value);

// Screen rule: `value` (finite) rounded half away from zero on its shortest text to
// `places` decimals, written plainly ("2.68", "-2.68", "1235", "0.500").
// A rounded zero carries no minus.
std::string round_half_away_text(double value, int places);
// The same for an integer amount.
std::string round_half_away_text(long long value, int places);

// Records' rule: the exact binary value of `value` (finite) rounded to `places`
// decimals, ties to even, written with exactly `places` decimals, a full stop and
// no grouping ("2.67", "0.12", "10.00"). A rounded zero carries no minus.
std::string fixed_half_even(double value, int places);
// The same rule as a number: the double nearest to that text. Non-finite values pass through.
double round_half_even(double value, int places);

// Money from the typed digits: `value` as a whole count of 10^-places, its
// shortest text rounded half away from zero. For a number held to at most
// `places` decimals (a price of 90.6, a rate of 12.5) this is exactly the
// digits typed. Nothing for a non-finite value or one beyond ±9e18 steps.
std::optional<long long> scaled(double value, int places);

// numerator / denominator (> 0) rounded half away from zero, exactly.
long long divide_half_away(__int128 numerator, __int128 denominator);

// 10^places, for 0 <= places <= 18.
long long power_of_ten(int places);

} // namespace decimal
