#pragma once

// The data types a dataset field can have. Names and order are Delphi's TFieldType, so type
// numbers stored by the library's other programs and tables indexed by type keep their meaning.
enum FieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftLargeint,
    ftWideString,
    ftFMTBcd,
    ftWideMemo,
    ftTimeStamp,
    // Later additions, after the others so that stored numbers keep their meaning.
    ftFixedChar,
    ftADT,
    ftFixedWideChar,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle
};

// Kinds that matter to conversions, display and ordering.
bool isStringFieldType(FieldType type);   // string, wide string, memo, wide memo, fixed (wide) char
bool isIntegerFieldType(FieldType type);  // smallint, integer, word, autoinc, largeint, longword, shortint, byte
bool isFloatFieldType(FieldType type);    // float, currency, BCD, FMTBcd, extended, single
bool isNumericFieldType(FieldType type);  // integer or float kinds
bool isDateTimeFieldType(FieldType type); // date, time, date-time, timestamp

// Kinds of stored value (QMetaType ids) that hold a whole number: every signed and unsigned
// width, characters included; not bool.
bool isIntegerTypeId(int typeId);
