#include "platform/core/Currency.h"

#include <cmath>

bool Currency::tryFromDouble(double value, Currency &result)
{
    if (!std::isfinite(value))
        return false;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double scaled = std::nearbyint(value * static_cast<double>(Scale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        return false;
    result.scaled = static_cast<std::int64_t>(scaled);
    return true;
}
