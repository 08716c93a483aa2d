/*
 * Groups FieldType values into the kinds that Field uses for conversion, alignment and formatting,
 * and tells which QMetaType ids hold whole numbers. Each test checks a fixed set of values.
 * ftBoolean, the byte kinds, ftADT and ftUnknown fall in none of the string, numeric or date
 * groups.
 */
#include "platform/db/FieldType.h"

#include <QMetaType>

bool isStringFieldType(FieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo || type == ftFixedChar
        || type == ftFixedWideChar;
}

bool isIntegerFieldType(FieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint
        || type == ftLongWord || type == ftShortint || type == ftByte;
}

bool isFloatFieldType(FieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd || type == ftExtended
        || type == ftSingle;
}

bool isNumericFieldType(FieldType type)
{
    return isIntegerFieldType(type) || isFloatFieldType(type);
}

bool isDateTimeFieldType(FieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// Bool is left out, so a bool variant never passes Field's integer tests. The char types count as
// small integers.
bool isIntegerTypeId(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
