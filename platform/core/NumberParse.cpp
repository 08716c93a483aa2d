/*
 * Converts text to integers and doubles without any locale. Each parser first checks every
 * character itself and rebuilds a plain ASCII string, then lets std::from_chars do the conversion
 * and the range check. signLength splits off the one leading sign for all of them.
 * delphiStrToInt32 sends decimal text through strToInt64 and adds up hexadecimal digits itself.
 * strToDoubleGrouped checks the thousands groups, removes the separator and hands the rest to
 * strToDouble.
 */
#include "platform/core/NumberParse.h"

#include <charconv>
#include <string>

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Splits off one optional sign. std::from_chars takes "-" but not "+", so the sign is kept
// apart and the caller puts back only a minus.
qsizetype signLength(const QString &text, bool &negative)
{
    negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        return 1;
    }
    return 0;
}

// Shared by strToInt32 and strToInt64; Int decides the range from_chars enforces.
template <typename Int>
bool parseInteger(const QString &text, Int &result)
{
    bool negative = false;
    const qsizetype start = signLength(text, negative);
    // Empty text or a sign alone has no digits and fails.
    if (start == text.size())
        return false;
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    if (negative)
        ascii.push_back('-');
    for (qsizetype i = start; i < text.size(); ++i) {
        // Only '0' to '9' pass, so blanks, a second sign or non-ASCII digits fail here.
        if (!isAsciiDigit(text[i]))
            return false;
        ascii.push_back(static_cast<char>(text[i].unicode()));
    }
    Int value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Overflow shows as result_out_of_range: "2147483648" fails for int32 but is taken for int64.
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return false;
    result = value;
    return true;
}

} // namespace

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool strToInt32(const QString &text, std::int32_t &result)
{
    return parseInteger(text, result);
}

bool strToInt64(const QString &text, std::int64_t &result)
{
    return parseInteger(text, result);
}

bool delphiStrToInt32(const QString &text, std::int32_t &result)
{
    // Only blanks are skipped; tabs and other white space make the parse fail later.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QString rest = text.mid(i);
    bool negative = false;
    const qsizetype sign = signLength(rest, negative);
    const QStringView body = QStringView(rest).mid(sign);
    qsizetype digits = 0;
    if (body.startsWith(u'$'))
        digits = 1;
    else if (body.startsWith(u"0x") || body.startsWith(u"0X"))
        digits = 2;
    if (digits == 0) {
        // Decimal: the sign goes with the digits, so the lowest value fits.
        std::int64_t value = 0;
        // Example: "-2147483648" is read in 64 bits as one value with its sign and then passes the
        // INT32_MIN check.
        if (!strToInt64((negative ? QStringLiteral("-") : QString()) + body.toString(), value) || value < INT32_MIN
            || value > INT32_MAX)
            return false;
        result = static_cast<std::int32_t>(value);
        return true;
    }
    const QStringView hex = body.mid(digits);
    // At most 8 digits, so the value fits 32 bits and the loop cannot overflow; "$0FFFFFFFF" fails
    // even though its value would fit.
    if (hex.isEmpty() || hex.size() > 8)
        return false;
    std::uint32_t value = 0;
    for (QChar c : hex) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + std::uint32_t(digit);
    }
    // Example: "$FFFFFFFF" gives 4294967295, whose bit pattern is -1; "-$1" gives 0u - 1, which is
    // the same pattern.
    result = static_cast<std::int32_t>(negative ? 0u - value : value);
    return true;
}

bool strToDouble(const QString &text, QChar decimalSeparator, double &result)
{
    bool negative = false;
    const qsizetype start = signLength(text, negative);
    std::string intPart;
    std::string fracPart;
    bool separatorSeen = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            (separatorSeen ? fracPart : intPart).push_back(static_cast<char>(c.unicode()));
        } else if (c == decimalSeparator && !separatorSeen) {
            separatorSeen = true;
        } else {
            return false;
        }
    }
    // Catches "." alone and a text with no digits at all.
    if (intPart.empty() && fracPart.empty())
        return false;

    // Rebuilt in the one form from_chars reads without a locale: [-]digits[.digits].
    std::string ascii = negative ? "-" : "";
    // ".5" becomes "0.5" and "5." becomes "5", because from_chars needs a digit before the point.
    ascii += intPart.empty() ? "0" : intPart;
    if (!fracPart.empty())
        ascii += '.' + fracPart;
    double value = 0;
    // fixed format means an exponent such as "1e5" could never be read, though the loop above
    // already rejects 'e'.
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return false;
    result = value;
    return true;
}

bool strToDoubleGrouped(const QString &text, QChar decimalSeparator, QChar thousandSeparator, double &result)
{
    // When both separators are the same character, the text cannot be split into groups, so it is
    // read as a plain number.
    if (thousandSeparator == decimalSeparator || !text.contains(thousandSeparator))
        return strToDouble(text, decimalSeparator, result);
    bool negative = false;
    const qsizetype start = signLength(text, negative);
    qsizetype end = text.indexOf(decimalSeparator, start);
    if (end < 0)
        end = text.size();
    // Before the decimal separator: 1-3 digits, then groups of exactly three.
    qsizetype group = 0;
    bool firstGroup = true;
    for (qsizetype i = start; i < end; ++i) {
        if (text[i] != thousandSeparator) {
            ++group;
            continue;
        }
        // Example "1,234": the first separator meets group 1, which is allowed; ",123" meets group
        // 0 and "12,34,567" meets group 2 after the first, and both fail.
        if (group == 0 || group > 3 || (!firstGroup && group != 3))
            return false;
        group = 0;
        firstGroup = false;
    }
    // The last group must hold three digits: "1,23" ends with 2 and "1,234," with 0.
    if (group != 3)
        return false;
    QString plain = text;
    plain.remove(thousandSeparator);
    return strToDouble(plain, decimalSeparator, result);
}
