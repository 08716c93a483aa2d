#include "platform/db/FieldType.h"

bool isStringFieldType(FieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo;
}

bool isIntegerFieldType(FieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

bool isFloatFieldType(FieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

bool isNumericFieldType(FieldType type)
{
    return isIntegerFieldType(type) || isFloatFieldType(type);
}

bool isDateTimeFieldType(FieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}
