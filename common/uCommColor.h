#pragma once

#include <QString>
#include <cstdint>

// A colour as stored settings and the controls hold it: 0x00BBGGRR (low byte red), or one of the
// special codes (clNone 0x1FFFFFFF, clDefault 0x20000000, system colours 0xFF0000nn).
using TColor = std::uint32_t;

// "$" followed by 1 to 8 hexadecimal digits is that value ("$0000FF" is red); any other text is
// looked up as a standard colour name with "cl" put in front, without regard to case ("Red",
// "btnface"). An empty text, "clRed" (it would be "clclRed") or a decimal number give the default.
TColor StrToColorDef(const QString &text, TColor defaultValue);

// The colour's red, green and blue as 0x00BBGGRR: a system colour (0xFF0000nn; Windows takes
// any value with the top bit set as one) takes the application palette's colour for that role,
// an unknown system index black; every other value keeps its low three bytes.
TColor ColorToRGB(TColor color);
