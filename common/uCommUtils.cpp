/*
 * Shared helpers for booleans and text, for rounding extended-precision values to powers of ten or
 * to multiples, and for the string, pair, object and integer arrays. Each public rounding routine
 * passes a RoundMode and its own name to one private worker, so an error names the routine the
 * caller used. The multiple variants divide by the factor, round to a whole number through that
 * worker with n = 0, and multiply back. The pair routines for splitting, copying and lookup all go
 * through AppendStringPair and IndexOfStringPairKey.
 */
#include "common/uCommUtils.h"

#include "common/uCommMessages.h"
#include "common/uCommString.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"

#include <cfloat>
#include <cmath>

// Stored amounts were rounded with the x87 80-bit format; the same quotients must fall on the
// same side of a half here.
static_assert(LDBL_MANT_DIG == 64, "rounding needs the 80-bit extended format");

int BoolToInt(bool value)
{
    return value ? 1 : 0;
}

bool IntToBool(std::int32_t value)
{
    return value != 0;
}

bool YesNoToBoolDef(const QString &text, bool defaultValue)
{
    if (sameTextAZ(text, QStringLiteral("YES")) || text == QStringLiteral("예"))
        return true;
    if (sameTextAZ(text, QStringLiteral("NO")) || text == QStringLiteral("아니오"))
        return false;
    return defaultValue;
}

bool TrueFalseToBoolDef(const QString &text, bool defaultValue)
{
    if (sameTextAZ(text, QStringLiteral("TRUE")) || text == QStringLiteral("참"))
        return true;
    if (sameTextAZ(text, QStringLiteral("FALSE")) || text == QStringLiteral("거짓"))
        return false;
    // Falling back to the yes/no words means TrueFalseToBoolDef("no", true) returns false and "예"
    // returns true.
    return YesNoToBoolDef(text, defaultValue);
}

QString BoolToTrueFalseStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString IIF(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

std::int32_t IntMin(std::int32_t a, std::int32_t b)
{
    return a < b ? a : b;
}

std::int32_t IntMax(std::int32_t a, std::int32_t b)
{
    return a > b ? a : b;
}

namespace {

// Selects how roundToPow10 adjusts the quotient after truncating it toward zero: Ceil moves only
// non-negative values up, Floor moves only negative values down, and Nearest moves either way past
// a half.
enum class RoundMode { Ceil, Nearest, Floor };

// 10^n by repeated squaring in extended precision, kept as a double: the power is a double in
// the stored arithmetic, so 10^-1 is the double nearest 0.1, not the exact tenth.
double powerOf10(std::int32_t n)
{
    long double result = 1.0L;
    long double base = 10.0L;
    // The magnitude is taken in 64 bits, so negating the most negative int32 cannot overflow. For
    // n = 3, e = 3 multiplies result by 10 and squares base to 100; then e = 1 multiplies by 100,
    // giving 1000.
    for (std::uint64_t e = n < 0 ? std::uint64_t(-std::int64_t(n)) : std::uint64_t(n); e != 0; e >>= 1) {
        if (e & 1u)
            result *= base;
        base *= base;
    }
    // A negative n takes the reciprocal of the positive power before narrowing, so the result is
    // the double nearest 1/10^|n|.
    if (n < 0)
        result = 1.0L / result;
    return static_cast<double>(result);
}

long double roundToPow10(long double value, std::int32_t n, RoundMode mode, const char *routine)
{
    const double p = powerOf10(n);
    // Trace of RoundToPow10(0.125, -2): p is the double nearest 0.01, which lies slightly above
    // 0.01. So q falls just under 12.5, is truncated to 12 with f below 0.5, and the result is
    // 0.12.
    const long double q = value / p;
    // Converting a quotient beyond the 64-bit range (or NaN) has no defined result.
    if (!std::isfinite(q) || std::fabs(q) >= 0x1p63L)
        throw InvalidOpError(QString::fromLatin1(routine) + QStringLiteral(": Invalid floating point operation."));
    // Truncation goes toward zero, so f has the sign of q and lies strictly between -1 and 1.
    const auto truncated = static_cast<std::int64_t>(q);
    const long double f = q - static_cast<long double>(truncated);
    // Adjusted in extended precision: t + 1 may be 2^63, which no int64 holds.
    long double t = static_cast<long double>(truncated);
    switch (mode) {
    case RoundMode::Ceil:
        // Truncating a negative quotient already gives its ceiling: -2.7 stays -2, while 2.3
        // becomes 3.
        if (value >= 0 && f > 0)
            t += 1;
        break;
    case RoundMode::Nearest:
        // For 2.5, f is exactly 0.5, so the result is 3. For -2.5, f is -0.5, which is not below
        // -0.5, so it stays -2. -2.7 becomes -3.
        if (value >= 0 && f >= 0.5L)
            t += 1;
        else if (value < 0 && f < -0.5L)
            t -= 1;
        break;
    case RoundMode::Floor:
        // -2.3 becomes -3; a positive quotient is already floored by truncation, so 2.7 stays 2.
        if (value < 0 && f < 0)
            t -= 1;
        break;
    }
    return t * p;
}

long double roundToMultiple(long double value, double factor, RoundMode mode, const char *routine)
{
    // Written as a negated comparison, so a NaN factor also returns the value unchanged.
    if (!(factor > 0))
        return value;
    // RoundToMultiple(7, 5) rounds 1.4 to 1 and returns 5; CeilToMultiple(7, 5) rounds up to 2 and
    // returns 10. The public name is passed on so an out-of-range quotient is reported under it.
    return roundToPow10(value / factor, 0, mode, routine) * factor;
}

} // namespace

long double CeilToPow10(long double value, std::int32_t n)
{
    return roundToPow10(value, n, RoundMode::Ceil, "CeilToPow10");
}

long double RoundToPow10(long double value, std::int32_t n)
{
    return roundToPow10(value, n, RoundMode::Nearest, "RoundToPow10");
}

long double FloorToPow10(long double value, std::int32_t n)
{
    return roundToPow10(value, n, RoundMode::Floor, "FloorToPow10");
}

long double CeilToMultiple(long double value, double factor)
{
    return roundToMultiple(value, factor, RoundMode::Ceil, "CeilToMultiple");
}

long double RoundToMultiple(long double value, double factor)
{
    return roundToMultiple(value, factor, RoundMode::Nearest, "RoundToMultiple");
}

long double FloorToMultiple(long double value, double factor)
{
    return roundToMultiple(value, factor, RoundMode::Floor, "FloorToMultiple");
}

void ClearStringPairArray(TCommStringPairArray &pairs)
{
    pairs.clear();
}

void ClearStringArray(TCommStringArray &strings)
{
    strings.clear();
}

void StringArrayToPairArray(const TCommStringArray &strings, TCommStringPairArray &pairs)
{
    // Each string becomes both the key and the value of its pair.
    pairs.clear();
    for (const QString &text : strings)
        AppendStringPair(pairs, text, text);
}

int IndexOfStringArray(const TCommStringArray &strings, const QString &text)
{
    for (qsizetype i = 0; i < qsizetype(strings.size()); ++i) {
        if (sameTextAZ(strings[i], text))
            return int(i);
    }
    return -1;
}

int IndexOfStringPairKey(const TCommStringPairArray &pairs, const QString &key)
{
    for (qsizetype i = 0; i < qsizetype(pairs.size()); ++i) {
        if (sameTextAZ(pairs[i].Key, key))
            return int(i);
    }
    return -1;
}

QString GetStringPairValue(const TCommStringPairArray &pairs, const QString &key, const QString &defaultValue)
{
    const int index = IndexOfStringPairKey(pairs, key);
    return index < 0 ? defaultValue : pairs[index].Value;
}

int AppendStringArray(TCommStringArray &strings, const QString &text)
{
    strings.push_back(text);
    return int(strings.size()) - 1;
}

int AppendObjectArray(TCommObjectArray &objects, TCommObjectArray::value_type object)
{
    objects.push_back(object);
    return int(objects.size()) - 1;
}

int AppendStringPair(TCommStringPairArray &pairs, const QString &key, const QString &value)
{
    RCommStringPair pair;
    pair.Key = key;
    pair.Value = value;
    pairs.push_back(pair);
    return int(pairs.size()) - 1;
}

void EnsureIntegerArrayLength(TCommIntegerArray &values, int length, std::int32_t fillValue)
{
    // A length at or below the current size, negative included, leaves the array as it is.
    while (qsizetype(values.size()) < length)
        values.push_back(fillValue);
}

void SplitToStringPairs(const QString &text, TCommStringPairArray &pairs, const QString &delimiter,
                        const QString &separator, bool trim, bool skipEmpty)
{
    pairs.clear();
    QStringList items;
    // Each item is cut at its first separator only, so "k=v=w" gives key k and value "v=w".
    SplitStringByStr(text, delimiter, items, false, false);
    for (const QString &item : items) {
        // An empty separator is never found, as with the delimiter.
        const qsizetype at = separator.isEmpty() ? -1 : item.indexOf(separator);
        QString key = at < 0 ? item : item.left(at);
        if (trim)
            key = trimText(key);
        // With delimiter ";" and separator "=", the text "a=1;b;c=3" yields (a, "1") and (b, "")
        // and never reaches c=3.
        if (at < 0) {
            // The first item without a separator is the last one read.
            if (!(skipEmpty && key.isEmpty()))
                AppendStringPair(pairs, key, QString());
            return;
        }
        // With skipEmpty, an item such as "=5" is dropped and the split goes on.
        if (skipEmpty && key.isEmpty())
            continue;
        AppendStringPair(pairs, key, item.mid(at + separator.size()));
    }
}

std::uint16_t FindByKindToCode(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
        return std::uint16_t(kind);
    case 4:
        return 9;
    default:
        return 0;
    }
}

// The kind picks a message number and a built-in Korean text; an unknown kind returns an empty
// string without consulting the catalogue.
QString FindByKindCaption(int kind, int category)
{
    int number = 0;
    QString defaultText;
    switch (kind) {
    case 1:
        number = 9;
        defaultText = QStringLiteral("코드");
        break;
    case 2:
        number = 11;
        defaultText = QStringLiteral("명칭");
        break;
    case 3:
        number = 12;
        defaultText = QStringLiteral("별칭");
        break;
    case 4:
        number = 4;
        defaultText = QStringLiteral("전체");
        break;
    default:
        return QString();
    }
    // Before start-up or after shutdown there is no catalogue: the built-in text stands.
    return CommMsg ? CommMsg->MsgOfCate(category, number, defaultText) : defaultText;
}
