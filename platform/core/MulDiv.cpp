/*
 * Multiplies in 64 bits so a*b cannot overflow an int, then divides with halves rounded away from
 * zero.
 */
#include "platform/core/MulDiv.h"

#include <cstdint>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t dividend = c < 0 ? -product : product;
    const std::int64_t half = divisor / 2;
    // Example: 5*1/2 gives (5+1)/2 = 3, and -5*1/2 gives (-5-1)/2 = -3.
    const std::int64_t result = (dividend + (dividend < 0 ? -half : half)) / divisor;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(result);
}
