#pragma once

#include "common/uCommDefines.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

// A set of byte-sized characters (codes 0..255). Characters above 255 are never members.
class TSysCharSet
{
public:
    constexpr TSysCharSet() = default;
    constexpr TSysCharSet(std::string_view chars) { add(chars); }

    constexpr TSysCharSet &add(std::string_view chars)
    {
        for (char c : chars)
            add(static_cast<unsigned char>(c));
        return *this;
    }
    constexpr TSysCharSet &add(unsigned code)
    {
        if (code < 256)
            bits_[code / 64] |= std::uint64_t(1) << (code % 64);
        return *this;
    }
    constexpr bool contains(char16_t ch) const { return ch < 256 && (bits_[ch / 64] >> (ch % 64)) & 1u; }
    constexpr bool contains(QChar ch) const { return contains(ch.unicode()); }

private:
    std::array<std::uint64_t, 4> bits_{};
};

// Loose number readers: everything except signs and digits (and "." for floats) is dropped
// first, then the strict parser runs; any failure gives the default. So "1,234" reads 1234,
// "-12개" reads -12 and "12-3" gives the default. The float reader uses the decimal separator
// of formatSettings(), which is never taken from the machine's locale.
std::int32_t CleanStrToIntDef(const QString &text, std::int32_t defaultValue);
double CleanStrToFloatDef(const QString &text, double defaultValue);

// Appends the items of `text` cut at `delimiter` to `list` (not cleared; the array forms empty
// their array first). A delimiter at the very
// end yields no empty last item; an empty text yields nothing. `trim` drops codes <= 32 at both
// ends of each item; `skipEmpty` drops empty items.
void SplitStringByChar(const QString &text, QChar delimiter, QStringList &list, bool trim, bool skipEmpty);
void SplitStringByCharToArray(const QString &text, QChar delimiter, TCommStringArray &array, bool trim, bool skipEmpty);

// As above, cut at a delimiter text. Unlike the character form a trailing delimiter yields an
// empty last item, an empty text yields one empty item, and an empty delimiter yields the whole
// text as one item (unless empty items are skipped).
void SplitStringByStr(const QString &text, const QString &delimiter, QStringList &list, bool trim, bool skipEmpty);
void SplitStringByStrToArray(const QString &text, const QString &delimiter, TCommStringArray &array, bool trim,
                             bool skipEmpty);

// The text from `position` (1-based) up to the next `delimiter` or the end. `position` moves to
// just after the delimiter (length + 2 when there was none); past the end it returns "" and
// leaves `position` alone.
QString GetNextToken(const QString &text, QChar delimiter, int &position);

// `text` repeated and cut to exactly `length` characters; "" for length <= 0 and for an empty text
// (which could never reach the length).
QString RepeatStringToLength(const QString &text, int length);

// The characters of `text` that are in `chars`, in order.
QString KeepCharsInSet(const QString &text, const TSysCharSet &chars);
