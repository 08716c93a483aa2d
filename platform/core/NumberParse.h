#pragma once

#include <QString>
#include <cstdint>

// Strict, locale-independent text to number conversions.

// The value of one hexadecimal digit (either case), -1 for any other character.
int hexDigit(QChar c);

// One optional leading sign, then at least one ASCII digit and nothing else; range checked.
bool strToInt32(const QString &text, std::int32_t &result);
bool strToInt64(const QString &text, std::int64_t &result);
// The platform's integer reading (Delphi's StrToInt): leading blanks, one optional sign, then
// decimal digits or hexadecimal ones after "$" or "0x" / "0X". Decimal values must fit 32 bits;
// hexadecimal ones up to FFFFFFFF are taken as 32-bit patterns ("$FFFFFFFF" is -1). No trailing
// blanks.
bool delphiStrToInt32(const QString &text, std::int32_t &result);

// [sign]digits[sep digits], [sign]digits sep, [sign] sep digits; no exponent, no blanks.
// "." alone, "+", "-", "+-1" and "1.2.3" fail.
bool strToDouble(const QString &text, QChar decimalSeparator, double &result);

// A number as the regional settings write it: what strToDouble reads, where the digits before
// the decimal separator may also be grouped by the thousands separator ("1,234", "-12,345.5":
// 1-3 digits, then groups of exactly three). "1,23", ",123" and "1,234," fail.
bool strToDoubleGrouped(const QString &text, QChar decimalSeparator, QChar thousandSeparator, double &result);
