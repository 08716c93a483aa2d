#pragma once

#include <QString>
#include <string>

struct FormatSettings;

// Delphi-compatible number pattern formatting. A pattern has up to three sections separated by
// ";" (positive; negative; zero). In a section "0" is a digit always shown, "#" a digit shown
// only when significant, the first "." places the decimal separator, a "," anywhere turns on
// thousands grouping, "E+" / "E-" / "e+" / "e-" followed by "0"s switch to scientific notation
// with that many exponent digits at least, '...' and "..." are literal text and every other
// character is copied. An empty negative or zero section falls back to the positive one (a
// negative value then gets a leading "-"); an empty positive section, an empty pattern and
// magnitudes of 1E18 and above in a section without an exponent use the general format of
// FloatToStr (a scientific section applies up to the largest double). A value that rounds to
// zero at the section's decimals is shown as zero. Rounding is half away from zero on the
// exact decimal value of the double. FormatFloat is for display: its separators are the
// display separators of the settings (formatSettings() unless given), the locale's once the
// regional settings are made.
QString FormatFloat(const QString &pattern, double value);
QString FormatFloat(const QString &pattern, double value, const FormatSettings &settings);

// Texts that are read back: the conversion decimal separator of formatSettings().
// General format with 15 significant digits: 0.1 -> "0.1", 1e20 -> "1E20", 1.5e-7 -> "1.5E-7".
QString FloatToStr(double value);
// General format with `precision` significant digits (clamped to 1..18): plain notation while
// the integer digits fit the precision and the value is at least 0.0001 (0.0001 -> "0.0001",
// 0.00001 -> "1E-5"), else "1.5E-7" style.
QString FloatToStrPrec(double value, int precision);

// A finite value as decimal digits: magnitude = 0.d1d2d3... x 10^exponent. `digits` has no
// leading and no trailing zeros and is empty for zero. Both routines round half away from zero
// on the exact binary value, so 1.005 (really 1.00499999999999989...) stays below the half.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
};

DecimalDigits roundSignificant(double value, int significantDigits);
DecimalDigits roundDecimals(double value, int decimals);
// The integer and fraction digits of a rounded number, with exactly `decimals` fraction digits.
void splitDigits(const DecimalDigits &number, int decimals, std::string &integerDigits, std::string &fractionDigits);
