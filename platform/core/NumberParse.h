#pragma once

#include <QString>
#include <cstdint>

// Strict, locale-independent text to number conversions.

// One optional leading sign, then at least one ASCII digit and nothing else; range checked.
bool strToInt32(const QString &text, std::int32_t &result);
bool strToInt64(const QString &text, std::int64_t &result);

// [sign]digits[sep digits], [sign]digits sep, [sign] sep digits; no exponent, no blanks.
// "." alone, "+", "-", "+-1" and "1.2.3" fail.
bool strToDouble(const QString &text, QChar decimalSeparator, double &result);
