/*
 * Reads and writes one column of its dataset's current row, converting between the stored QVariant
 * and typed values. Every getter fetches dataSet_->currentValue(index_) and turns null into an
 * empty or zero result before converting. Every setter funnels into setValue, which passes the
 * value through coerce, so the dataset receives the field's stored kind. Conversions share
 * integerOf, floatOf, booleanOf and dateTimeOfVariant, and any value with no faithful conversion
 * ends in a DbError misuse. Text output builds on valueToString, with displayTextFor, editTextFor
 * and text adding the field's formats for numbers and dates.
 */
#include "platform/db/Field.h"

#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

bool isIntegerVariant(const QVariant &v)
{
    return isIntegerTypeId(v.typeId());
}

bool isFloatVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A time of day as the fraction of a day that TDateTime uses, at 86400000 milliseconds per day, so
// 06:00 gives 21600000 / 86400000 = 0.25.
TDateTime timeFraction(const QTime &t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// Reads any of the three Qt date/time kinds as a TDateTime; ok reports whether the variant was one
// of them, so callers can fall back to numbers or raise. A date becomes its midnight, and a bare
// time becomes only the day fraction.
TDateTime dateTimeOfVariant(const QVariant &v, bool &ok)
{
    ok = true;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return fromQDateTime(v.toDateTime());
    case QMetaType::QDate:
        return fromQDateTime(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return timeFraction(v.toTime());
    default:
        ok = false;
        return 0;
    }
}

// A QDate shows only the date part and a QTime only the clock part; every other kind is read as a
// QDateTime.
QString dateTimeText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return FormatDateTime(QStringLiteral("yyyy/mm/dd"), fromQDateTime(QDateTime(v.toDate(), QTime(0, 0))));
    case QMetaType::QTime:
        return FormatDateTime(QStringLiteral("hh:nn:ss"), timeFraction(v.toTime()));
    default: {
        const QDateTime dt = v.toDateTime();
        const TDateTime t = fromQDateTime(dt);
        // Midnight shows as the date alone (Delphi's DateTimeToStr), so date-only columns read as dates.
        if (dt.time() == QTime(0, 0))
            return FormatDateTime(QStringLiteral("yyyy/mm/dd"), t);
        return FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), t);
    }
    }
}

} // namespace

// Numeric kinds start right-aligned and all others left-aligned, both centred vertically.
Field::Field(DataSet *dataSet, QString name, FieldType type, int size, int index)
    : dataSet_(dataSet), name_(std::move(name)), type_(type), size_(size), index_(index),
      alignment_((isNumericFieldType(type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
{}

QVariant Field::value() const
{
    return dataSet_->currentValue(index_);
}

bool Field::isNull() const
{
    return isNullValue(dataSet_->currentValue(index_));
}

// Marked noreturn, so callers that end in it need no return statement after the call.
void Field::raiseAccess(const char *typeName) const
{
    throw DbError::misuse(QStringLiteral("Cannot access field '%1' as type %2").arg(name_, QLatin1String(typeName)));
}

// Null gives an empty string, bools the words True and False, floats FloatToStr, date kinds
// dateTimeText, and bytes are read as UTF-8. Any other kind, integers included, uses QVariant's
// own toString.
QString Field::valueToString(const QVariant &v)
{
    if (isNullValue(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return dateTimeText(v);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Converts a non-null value to a whole number within [low, high] and raises instead of wrapping.
// Integers are taken exactly, floats are rounded, and strings are parsed after trimming. Other
// kinds raise an access error that names LargeInt when the range exceeds 32 bits, else Integer.
// Null reads as 0 with no range check.
std::int64_t Field::integerOf(const QVariant &v, std::int64_t low, std::int64_t high) const
{
    if (isNullValue(v))
        return 0;
    auto rangeError = [&](const QString &shown) -> DbError {
        return DbError::misuse(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                   .arg(shown, name_)
                                   .arg(low)
                                   .arg(high));
    };
    std::int64_t result = 0;
    if (isIntegerVariant(v)) {
        // Unsigned values above INT64_MAX would turn negative through toLongLong, so they are
        // refused first and shown with their own unsigned digits.
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
            const auto u = v.toULongLong();
            if (u > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
                throw rangeError(QString::number(u));
            result = static_cast<std::int64_t>(u);
        } else {
            result = v.toLongLong();
        }
    } else if (isFloatVariant(v)) {
        const double d = v.toDouble();
        // NaN has no integer neighbour, so it gets a message of its own rather than a range error.
        if (std::isnan(d))
            throw DbError::misuse(QStringLiteral("'%1' is not a valid integer value").arg(FloatToStr(d)));
        // Halves go to the even neighbour (the default rounding mode, Delphi's Round): no bias in sums.
        const double r = std::nearbyint(d);
        // The bounds are -2^63 and 2^63 as doubles, so the cast below only ever sees a value that
        // fits. Infinities fail here too. For example, 2.5 rounds to 2, 3.5 rounds to 4, and 1e19
        // is refused.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
            throw rangeError(FloatToStr(d));
        result = static_cast<std::int64_t>(r);
        // Checked here rather than at the shared check below, so the message shows the original
        // float text and not the rounded number.
        if (result < low || result > high)
            throw rangeError(FloatToStr(d));
        return result;
    } else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        // The message quotes the untrimmed text, as it was stored.
        if (!strToInt64(trimText(text), result))
            throw DbError::misuse(QStringLiteral("'%1' is not a valid integer value").arg(text));
    } else {
        raiseAccess(high > std::numeric_limits<std::int32_t>::max() ? "LargeInt" : "Integer");
    }
    if (result < low || result > high)
        throw rangeError(QString::number(result));
    return result;
}

QString Field::asString() const
{
    return valueToString(dataSet_->currentValue(index_));
}

QByteArray Field::asBytes() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    if (isNullValue(v))
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    raiseAccess("Bytes");
}

std::int32_t Field::asInteger() const
{
    // The narrowing cast loses nothing, because integerOf has already refused anything outside the
    // 32-bit range.
    return static_cast<std::int32_t>(integerOf(dataSet_->currentValue(index_), std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Field::asLargeInt() const
{
    // The range is the full 64 bits, so only non-numbers, NaN, out-of-range floats and unsigned
    // values above INT64_MAX raise.
    return integerOf(dataSet_->currentValue(index_), std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
}

double Field::asFloat() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    // A non-null Double variant holds a double in its storage, so the value is read directly.
    if (v.typeId() == QMetaType::Double && !isNullValue(v))
        return *static_cast<const double *>(v.constData()); // the common case, without conversion
    if (isNullValue(v))
        return 0;
    return floatOf(v);
}

// Integers and floats convert directly. Strings are parsed after trimming, with the current format
// settings' decimal separator. Date kinds yield their TDateTime number, so a date reads as a day
// count. Anything else, bools and bytes included, raises.
double Field::floatOf(const QVariant &v) const
{
    if (isFloatVariant(v) || isIntegerVariant(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        double d = 0;
        if (!strToDouble(trimText(text), formatSettings().decimalSeparator, d))
            throw DbError::misuse(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return d;
    }
    bool ok = false;
    const TDateTime t = dateTimeOfVariant(v, ok);
    if (ok)
        return t;
    raiseAccess("Float");
}

// Integers are scaled exactly. Every other kind goes through asFloat and Currency::tryFromDouble,
// and a failed tryFromDouble raises the range message.
Currency Field::asCurrency() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    Currency c;
    if (isNullValue(v))
        return c;
    auto rangeError = [&](const QString &shown) {
        return DbError::misuse(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is "
                                              "-922337203685477.5808 to 922337203685477.5807")
                                   .arg(shown, name_));
    };
    if (isIntegerVariant(v)) {
        // Exact for integers: no detour through double.
        const std::int64_t i = asLargeInt();
        // The test compares i with the limits divided by Scale, so the test itself cannot
        // overflow. When it passes, i * Scale fits in 64 bits.
        if (i > std::numeric_limits<std::int64_t>::max() / Currency::Scale
            || i < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
            throw rangeError(QString::number(i));
        return Currency::fromScaled(i * Currency::Scale);
    }
    // Bools and bytes are refused here so the error names Currency; asFloat would raise naming
    // Float.
    if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::QByteArray)
        raiseAccess("Currency");
    const double d = asFloat();
    if (!Currency::tryFromDouble(d, c))
        throw rangeError(FloatToStr(d));
    return c;
}

TDateTime Field::asDateTime() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    if (isNullValue(v))
        return 0;
    bool ok = false;
    const TDateTime t = dateTimeOfVariant(v, ok);
    if (ok)
        return t;
    if (isFloatVariant(v) || isIntegerVariant(v))
        return v.toDouble();
    raiseAccess("DateTime");
}

bool Field::asBoolean() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    if (isNullValue(v))
        return false;
    return booleanOf(v);
}

// Integers are true when non-zero. A string must match True or False after trimming, and anything
// else raises with the untrimmed text. Floats, dates and bytes raise an access error.
bool Field::booleanOf(const QVariant &v) const
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isIntegerVariant(v))
        return v.toLongLong() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = trimText(v.toString());
        if (sameTextAZ(text, QStringLiteral("True")))
            return true;
        if (sameTextAZ(text, QStringLiteral("False")))
            return false;
        throw DbError::misuse(
            QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(v.toString(), name_));
    }
    raiseAccess("Boolean");
}

// Chooses the conversion by type_. String kinds go through valueToString, integer kinds through
// integerOf with the column's range, float kinds through floatOf and the boolean kind through
// booleanOf. Date kinds build a QDateTime and cut it down, and byte kinds become a QByteArray.
// ftADT and ftUnknown keep the value as given.
QVariant Field::coerce(const QVariant &v) const
{
    if (isNullValue(v))
        return QVariant();
    // Already of the stored kind: nothing to convert (the bulk-load path).
    if (holdsStoredKind(v))
        return v;
    switch (type_) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftFixedWideChar:
        return valueToString(v);
    case ftShortint:
        // Each integer kind has its own bounds, so 300 written to an ftByte raises rather than
        // being stored as 44.
        return static_cast<int>(integerOf(v, -128, 127));
    case ftByte:
        return static_cast<int>(integerOf(v, 0, 255));
    case ftSmallint:
        return static_cast<int>(integerOf(v, -32768, 32767));
    case ftWord:
        return static_cast<int>(integerOf(v, 0, 65535));
    case ftLongWord:
        // ftLongWord reaches 4294967295, which is beyond int, so it is stored as qlonglong; the
        // smaller kinds fit in int.
        return static_cast<qlonglong>(integerOf(v, 0, std::numeric_limits<std::uint32_t>::max()));
    case ftInteger:
    case ftAutoInc:
        return static_cast<int>(
            integerOf(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    case ftLargeint:
        return static_cast<qlonglong>(
            integerOf(v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return floatOf(v);
    case ftBoolean:
        return booleanOf(v);
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        // Every source becomes a QDateTime first: a QDate at midnight, a QTime through its day
        // fraction, a number as a TDateTime value. ftDate then keeps only the date, ftTime only
        // the time, and the other two kinds keep both.
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (v.typeId() == QMetaType::QTime)
            dt = toQDateTime(timeFraction(v.toTime()));
        else if (isFloatVariant(v) || isIntegerVariant(v))
            dt = toQDateTime(v.toDouble());
        else
            raiseAccess("DateTime");
        if (type_ == ftDate)
            return dt.date();
        if (type_ == ftTime)
            return dt.time();
        return dt;
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
        // Strings become their UTF-8 bytes; other kinds use QVariant's own toByteArray.
        if (v.typeId() == QMetaType::QString)
            return v.toString().toUtf8();
        return v.toByteArray();
    case ftADT:
    case ftUnknown:
        break;
    }
    return v;
}

// Only three pairs count: a QString for a string kind, a double for a float kind, and an int for
// ftInteger or ftAutoInc. Any other pairing, even a QDate for ftDate, still goes through coerce's
// conversion.
bool Field::holdsStoredKind(const QVariant &v) const
{
    const int t = v.typeId();
    return (t == QMetaType::QString && isStringFieldType(type_)) || (t == QMetaType::Double && isFloatFieldType(type_))
        || (t == QMetaType::Int && (type_ == ftInteger || type_ == ftAutoInc));
}

void Field::setValue(const QVariant &value)
{
    // The field's own flag is checked before coerce, so a read-only field reports that and not a
    // conversion error.
    if (readOnly_)
        throw DbError::misuse(QStringLiteral("Field '%1' cannot be modified").arg(name_));
    dataSet_->setCurrentValue(index_, coerce(value));
}

void Field::setAsString(const QString &value)
{
    // The shortcut skips coerce only where coerce would return the string unchanged. A read-only
    // field falls through to setValue, so it still raises there.
    if (isStringFieldType(type_) && !readOnly_)
        dataSet_->setCurrentValue(index_, QVariant(value)); // no conversion needed
    else
        setValue(value);
}

void Field::setAsInteger(std::int32_t value)
{
    setValue(static_cast<int>(value));
}

void Field::setAsLargeInt(std::int64_t value)
{
    setValue(static_cast<qlonglong>(value));
}

void Field::setAsFloat(double value)
{
    if (isFloatFieldType(type_) && !readOnly_)
        dataSet_->setCurrentValue(index_, QVariant(value)); // no conversion needed
    else
        setValue(value);
}

void Field::setAsCurrency(Currency value)
{
    // Currency travels as a double, so setValue converts it like any float value.
    setValue(value.toDouble());
}

void Field::setAsDateTime(TDateTime value)
{
    // The TDateTime becomes a QDateTime, which coerce narrows to the date or time for ftDate and
    // ftTime.
    setValue(toQDateTime(value));
}

void Field::setAsBoolean(bool value)
{
    setValue(value);
}

void Field::clear()
{
    setValue(QVariant());
}

void Field::setText(const QString &text)
{
    // A set handler replaces setAsString entirely; the text is stored only if the handler writes
    // the field itself.
    if (onSetText_)
        onSetText_(*this, text);
    else
        setAsString(text);
}

QString Field::displayText() const
{
    return displayTextFor(dataSet_->currentValue(index_));
}

QString Field::displayTextFor(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    // The display format applies only to a numeric field that holds a number, or to a date-time
    // field that holds a Qt date kind. In every other case, for example a string held by a numeric
    // field, the plain valueToString text is returned.
    if (!displayFormat_.isEmpty()) {
        if (isNumericFieldType(type_) && (isFloatVariant(v) || isIntegerVariant(v))) {
            return FormatFloat(displayFormat_, v.toDouble());
        }
        if (isDateTimeFieldType(type_)) {
            bool ok = false;
            const TDateTime t = dateTimeOfVariant(v, ok);
            if (ok)
                return FormatDateTime(displayFormat_, t);
        }
    }
    return valueToString(v);
}

QString Field::editTextFor(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    // Only numbers use the edit format, and only with the forReadingBack settings, so the text
    // parses again when it is typed back. Dates always get plain text.
    if (!editFormat_.isEmpty() && isNumericFieldType(type_) && (isFloatVariant(v) || isIntegerVariant(v)))
        return FormatFloat(editFormat_, v.toDouble(), formatSettings().forReadingBack());
    return valueToString(v);
}

QString Field::text() const
{
    const QVariant &v = dataSet_->currentValue(index_);
    if (isNullValue(v))
        return QString();
    if (isNumericFieldType(type_) && (isFloatVariant(v) || isIntegerVariant(v))) {
        // The edit format takes precedence over the display format. For example, with no edit
        // format and a display format of '0.00', 3.14159 is formatted with that pattern and the
        // read-back separators.
        const QString &format = editFormat_.isEmpty() ? displayFormat_ : editFormat_;
        if (!format.isEmpty())
            return FormatFloat(format, v.toDouble(), formatSettings().forReadingBack());
    }
    return valueToString(v);
}
