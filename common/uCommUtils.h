#pragma once

#include "common/uCommDefines.h"

#include <QString>
#include <cstdint>

// Boolean and text. The words compare by folding A to Z only (Korean exactly), untrimmed.
int BoolToInt(bool value);
bool IntToBool(std::int32_t value);
// "YES"/"예" true, "NO"/"아니오" false, anything else the default.
bool YesNoToBoolDef(const QString &text, bool defaultValue);
// "TRUE"/"참" true, "FALSE"/"거짓" false, else YesNoToBoolDef.
bool TrueFalseToBoolDef(const QString &text, bool defaultValue);
QString BoolToTrueFalseStr(bool value);
QString IIF(bool condition, const QString &whenTrue, const QString &whenFalse);
std::int32_t IntMin(std::int32_t a, std::int32_t b);
std::int32_t IntMax(std::int32_t a, std::int32_t b);

// Rounding to multiples of 10^n in 80-bit extended precision, so results match the base-2
// arithmetic stored values were made with (RoundToPow10(0.125, -2) is 0.12). Halves go toward
// plus infinity: 2.5 -> 3, -2.5 -> -2. A quotient outside the signed 64-bit range raises
// InvalidOpError "<routine>: Invalid floating point operation.".
long double CeilToPow10(long double value, std::int32_t n);
long double RoundToPow10(long double value, std::int32_t n);
long double FloorToPow10(long double value, std::int32_t n);
// The same to multiples of `factor`; a factor of 0 or below returns the value unchanged.
long double CeilToMultiple(long double value, double factor);
long double RoundToMultiple(long double value, double factor);
long double FloorToMultiple(long double value, double factor);

// Arrays. Searches compare by folding A to Z only and return the first match, -1 for none.
void ClearStringPairArray(TCommStringPairArray &pairs);
void ClearStringArray(TCommStringArray &strings);
void StringArrayToPairArray(const TCommStringArray &strings, TCommStringPairArray &pairs);
int IndexOfStringArray(const TCommStringArray &strings, const QString &text);
int IndexOfStringPairKey(const TCommStringPairArray &pairs, const QString &key);
QString GetStringPairValue(const TCommStringPairArray &pairs, const QString &key, const QString &defaultValue);
int AppendStringArray(TCommStringArray &strings, const QString &text);
int AppendObjectArray(TCommObjectArray &objects, TCommObjectArray::value_type object);
int AppendStringPair(TCommStringPairArray &pairs, const QString &key, const QString &value);
// Grows to `length` with `fillValue` in the new elements; never shrinks or changes old ones.
void EnsureIntegerArrayLength(TCommIntegerArray &values, int length, std::int32_t fillValue);

// "k1=v1;k2=v2" into pairs (the array is emptied first). Keys are trimmed when `trim` is set,
// values never. An item without the separator becomes (item, "") and ends the split; with
// `skipEmpty` an empty key skips its item, or ends the split when the item has no separator.
void SplitToStringPairs(const QString &text, TCommStringPairArray &pairs, const QString &delimiter,
                        const QString &separator, bool trim, bool skipEmpty);

// Find-by kinds of the search combo boxes: 0 none, 1 code, 2 name, 3 alias, 4 all.
std::uint16_t FindByKindToCode(int kind);
// The kind's caption from the message catalogue in `category`, with the built-in Korean text as
// default; empty for kind 0 and unknown kinds.
QString FindByKindCaption(int kind, int category);
