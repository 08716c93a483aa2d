#pragma once

#include <cstdint>

// A fixed-point money value: a 64-bit integer counting ten-thousandths, as Delphi's Currency
// (the stored values assume that scale). Exact for sums of prices; converts to double only for
// display.
struct Currency
{
    static constexpr std::int64_t Scale = 10000;

    std::int64_t scaled = 0; // value x 10^4

    static constexpr Currency fromScaled(std::int64_t v) { return Currency{v}; }
    // Rounds to the nearest ten-thousandth, halves to even. False when out of range or not finite.
    static bool tryFromDouble(double value, Currency &result);

    double toDouble() const { return static_cast<double>(scaled) / Scale; }

    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
    friend bool operator!=(Currency a, Currency b) { return a.scaled != b.scaled; }
    friend bool operator<(Currency a, Currency b) { return a.scaled < b.scaled; }
};
