#pragma once

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <Qt>
#include <cstdint>
#include <functional>

class DataSet;

// Null test for stored values, inline for the per-row paths: an invalid variant or one marked
// null (a typed null as Qt's SQL layer delivers). Variants holding raw pointers do not occur in
// datasets, so a null pointer is not taken for null here.
inline bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.data_ptr().is_null;
}

// One column of a dataset. It reads and writes the value of the dataset's current row (or of
// the row being edited). Null is an invalid QVariant. Typed getters convert strictly: a value
// that has no faithful conversion raises DbError "EDatabaseError", never a silent wrap.
//
// Stored value kinds: strings QString, integer kinds int (largeint qint64), float kinds
// (currency and BCD included) double, boolean bool, date QDate, time QTime, date-time and
// timestamp QDateTime, byte kinds QByteArray. Setters convert to these.
class Field
{
public:
    Field(DataSet *dataSet, QString name, FieldType type, int size, int index);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return dataSet_; }
    const QString &fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }

    // The current row's value as stored; QVariant() when null or when there is no row.
    QVariant value() const;
    bool isNull() const;

    // Null reads as "", 0, 0.0, 0 and False. Raise DbError misuse on a bad conversion.
    QString asString() const;
    std::int32_t asInteger() const;  // a float rounds half to even; outside 32 bits raises
    std::int64_t asLargeInt() const; // likewise for 64 bits
    double asFloat() const;
    Currency asCurrency() const; // rounded to four decimals, half to even
    TDateTime asDateTime() const;
    bool asBoolean() const;
    // The bytes of a byte kind (a blob); null reads as an empty array, a string as its UTF-8.
    // Other kinds raise.
    QByteArray asBytes() const;

    // Writes go to the row being edited or inserted; a read-only dataset or a dataset not in
    // edit or insert state raises. The value is converted to the field's kind first.
    void setValue(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(std::int32_t value);
    void setAsLargeInt(std::int64_t value);
    void setAsFloat(double value);
    void setAsCurrency(Currency value);
    void setAsDateTime(TDateTime value);
    void setAsBoolean(bool value);
    void clear();

    // The text-setting handler: text a user typed (a grid's cell editor, through setText) goes
    // to it instead of setAsString when one is set.
    using SetTextHandler = std::function<void(Field &sender, const QString &text)>;
    const SetTextHandler &onSetText() const { return onSetText_; }
    void setOnSetText(SetTextHandler handler) { onSetText_ = std::move(handler); }
    void setText(const QString &text);

    // The text a grid shows: "" for null; numbers through FormatFloat(displayFormat) when a
    // format is set, dates through FormatDateTime likewise; else the plain text of asString.
    QString displayText() const;
    // The same for any stored value of this field (a grid shows rows other than the current).
    QString displayTextFor(const QVariant &value) const;

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Numbers default to right alignment, everything else to left.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    const QString &displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString &format) { displayFormat_ = format; }
    // The pattern of the text a cell editor starts with (numbers only); "" = plain text.
    const QString &editFormat() const { return editFormat_; }
    void setEditFormat(const QString &format) { editFormat_ = format; }
    // The text a cell editor starts with: numbers through FormatFloat(editFormat) when set, with
    // the conversion separators (the text is read back), else the plain text of the value; ""
    // for null.
    QString editTextFor(const QVariant &value) const;
    // The current value as text for a program to read (not to show): numbers through
    // FormatFloat(editFormat) when one is set, else through FormatFloat(displayFormat) when
    // that is set, with the conversion separators; else the plain text of asString; "" for
    // null. Unlike editTextFor, a display format counts.
    QString text() const;
    // The caption a grid column takes by default; the field name when never set.
    QString displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void setDisplayLabel(const QString &label) { displayLabel_ = label; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Converts any value to this field's stored kind (null stays null); raises like a setter.
    QVariant coerce(const QVariant &value) const;
    // True when a non-null value is already of the stored kind (coerce would return it as is).
    bool holdsStoredKind(const QVariant &value) const;
    // The text form of a stored value as asString gives it.
    static QString valueToString(const QVariant &value);

private:
    [[noreturn]] void raiseAccess(const char *typeName) const;
    std::int64_t integerOf(const QVariant &v, std::int64_t low, std::int64_t high) const;
    // The conversions of asFloat and asBoolean for a value that is not null.
    double floatOf(const QVariant &v) const;
    bool booleanOf(const QVariant &v) const;

    DataSet *dataSet_;
    QString name_;
    FieldType type_;
    int size_;
    int index_;
    bool visible_ = true;
    bool readOnly_ = false;
    Qt::Alignment alignment_;
    QString displayFormat_;
    QString editFormat_;
    QString displayLabel_;
    SetTextHandler onSetText_;
};
