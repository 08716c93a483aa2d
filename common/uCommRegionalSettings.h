#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class CurrencyEdit;
class Field;
class StartUp;

// The kinds of value a screen shows. Kinds 0 to 9 are numbers with a precision and a default
// fill-zero type of their own; any other ordinal (255 is the usual "no kind") has no text, no
// precision, no symbol and an empty pattern.
enum ECommFormatSourceType : std::uint8_t {
    fsInteger,
    fsFloat,
    fsQty,
    fsCurrency,
    fsRate,
    fsPoint,
    fsMileage,
    fsNumber1,
    fsNumber2,
    fsNumber3,
    fsDate,
    fsTime,
    fsDateTime,
    fsString,
};

// How a pattern shows zero digits: ffzFillZero every decimal place, ffzSimpleZero a leading zero
// and only significant decimals, ffzNoZero no forced digit. ffzDefault takes the kind's default;
// as the zero-section choice it means a pattern with a positive section only.
enum ECommFormatFillZeroType : std::uint8_t {
    ffzDefault,
    ffzFillZero,
    ffzSimpleZero,
    ffzNoZero,
};

constexpr int CommNumericFormatKinds = 10;
using TCommFormatSourcePrecisionList = std::array<int, CommNumericFormatKinds>;
using TCommFormatFillZeroTypeList = std::array<ECommFormatFillZeroType, CommNumericFormatKinds>;

// The user's regional values (from SystemLocale, read at each access; day and month names once,
// at construction) and the number patterns each kind of value is shown and edited with, in
// FormatFloat's pattern language. The builders by precision raise on an ffzDefault fill-zero
// type; the ones by kind resolve it and never raise.
class TCommRegionalSettings
{
public:
    TCommRegionalSettings();
    TCommRegionalSettings(const TCommRegionalSettings &) = delete;
    TCommRegionalSettings &operator=(const TCommRegionalSettings &) = delete;

    // Locale values as texts. Date and time formats are in the Windows pattern language (M
    // month, m minutes, tt AM/PM); what Linux has no source for takes a documented default.
    QString SysLocalLanguageName() const;
    QString SysAnsiCodePage() const; // "65001" for UTF-8, "949" for CP949
    QString SysOemCodePage() const;
    QString SysCountryName() const;
    QString SysDateSeparator() const;
    QString SysLongDateFormat() const;
    QString SysShortDateFormat() const;
    QString SysTimeSeparator() const;
    QString SysTimeFormat() const;
    QString SysDecimalSeparator() const;
    QString SysDigitGrouping() const; // "3;0"
    QString SysThousandSeparator() const;
    QString SysDecimalDigits() const; // "2"
    QString SysCurrencySymbol() const;
    QString SysCurrencyDecimalSeparator() const;
    QString SysCurrencyThousandSeparator() const;
    QString SysCurrencyDecimalDigits() const;                           // "0" for KRW and JPY, else "2"
    std::uint16_t SysCountryCode() const;                               // 82 Korea, 1 United States, else 0
    std::uint16_t SysLanguageId() const;                                // 0x0412 ko_KR, 0x0409 en_US, else 0
    const QStringList &SysDayNames() const { return FSysDayNames; }     // Monday first
    const QStringList &SysMonthNames() const { return FSysMonthNames; } // January first
    static QString GenTimeFormat() { return QStringLiteral("hh:nn:ss"); }

    static QString FormatSourceType_ToEnumString(ECommFormatSourceType aType);
    // Names compare folding A to Z; an unknown name gives 255.
    static ECommFormatSourceType FormatSourceType_FromEnumString(const QString &sType);
    static QString FormatSourceType_ToString(ECommFormatSourceType aType);
    // Texts compare folding A to Z, untrimmed; no match (also "") raises.
    static ECommFormatSourceType FormatSourceType_FromStringOrRaise(const QString &sType);
    static ECommFormatSourceType FormatSourceType_FromString(const QString &sType, ECommFormatSourceType aTypeDef);
    static bool FormatSourceType_IsInteger(ECommFormatSourceType aType);
    static bool FormatSourceType_IsFloat(ECommFormatSourceType aType);
    static bool FormatSourceType_IsDateTime(ECommFormatSourceType aType);
    static bool FormatSourceType_IsString(ECommFormatSourceType aType);

    // Kinds 0 to 9 only; other kinds ignore the set and read 0 / ffzSimpleZero.
    void SetCurrentFormatPrecision(ECommFormatSourceType srcType, int pres);
    int GetCurrentFormatPrecision(ECommFormatSourceType srcType) const;
    void SetCurrentDefaultFormatFillZeroType(ECommFormatSourceType srcType, ECommFormatFillZeroType aType);
    ECommFormatFillZeroType GetCurrentDefaultFormatFillZeroType(ECommFormatSourceType srcType) const;
    // fzType, else the kind's default, else fzTypeDef, else ffzSimpleZero.
    ECommFormatFillZeroType GetExactFormatFillZeroType(ECommFormatFillZeroType fzType, ECommFormatSourceType srcType,
                                                       ECommFormatFillZeroType fzTypeDef) const;
    static bool HaveSymbol(ECommFormatSourceType srcType);

    // Patterns by precision: 1 to 4 decimals, any other precision none. A positive section, and
    // unless fillIfZero is ffzDefault a negative and a zero section.
    static QString GetFillZeroFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillIfZero);
    static QString GetDisplayFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                    ECommFormatFillZeroType fillIfZero);
    static QString GetDisplayFormat_0(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                      ECommFormatFillZeroType fillIfZero);
    // Edit patterns group thousands in the negative section only.
    static QString GetEditFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                 ECommFormatFillZeroType fillIfZero);
    static QString GetEditFormat_0(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                   ECommFormatFillZeroType fillIfZero);
    QString GetCurrencyFormat(std::int16_t nPrecision, bool addSymbol, ECommFormatFillZeroType fillZeroPrec,
                              ECommFormatFillZeroType fillIfZero) const;

    // Patterns by kind: numbers with the kind's precision and resolved fill-zero type; fsDate
    // the short date, fsTime GenTimeFormat, fsDateTime both; anything else "".
    QString GetDisplayFormat(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                             ECommFormatFillZeroType fillIfZero) const;
    QString GetDisplayFormat_0(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                               ECommFormatFillZeroType fillIfZero) const;
    QString GetEditFormat(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                          ECommFormatFillZeroType fillIfZero) const;
    QString GetEditFormat_0(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                            ECommFormatFillZeroType fillIfZero) const;
    // The symbol only when addSymbol is set and the kind has one.
    QString GetCurrencyFormat(ECommFormatSourceType srcType, bool addSymbol, ECommFormatFillZeroType fillZeroPrec,
                              ECommFormatFillZeroType fillIfZero) const;

    // The value through FormatFloat with the display settings; "" for kinds 10 and above.
    QString GetFormatFloat_DisplayFormat_0(ECommFormatSourceType srcType, double val,
                                           ECommFormatFillZeroType fillZeroPrec,
                                           ECommFormatFillZeroType fillIfZero) const;
    QString GetFormatFloat_EditFormat_0(ECommFormatSourceType srcType, double val, ECommFormatFillZeroType fillZeroPrec,
                                        ECommFormatFillZeroType fillIfZero) const;

    // Appliers. Number patterns go on float fields (ftFloat, ftCurrency) and integer fields
    // (ftSmallint, ftInteger, ftWord, ftAutoInc); date patterns on date, time, date-time and
    // time-stamp fields; other fields, and a null field, are left alone.
    void SetDBFieldFormat(Field *fld, std::int16_t nPrecision) const;
    void SetDBFieldFormat(ECommFormatSourceType srcType, Field *fld) const;
    // Raises on ffzDefault before touching the field.
    void SetDBFieldFormat_0(Field *fld, std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                            ECommFormatFillZeroType fillIfZero) const;
    void SetDBFieldFormat_0(ECommFormatSourceType srcType, Field *fld, ECommFormatFillZeroType fillZeroPrec,
                            ECommFormatFillZeroType fillIfZero) const;

    // On a currency or calculator edit: the decimal places, then the display pattern
    // (GetDisplayFormat_0, no symbol). Raises on ffzDefault before touching the edit.
    void SetCurrencyFormat(CurrencyEdit *edit, std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                           ECommFormatFillZeroType fillIfZero) const;
    // Kinds 0 to 9: the kind's precision and currency pattern (a symbol only when addSymbol is
    // set and the kind has one); other kinds leave the edit alone.
    void SetCurrencyFormat(ECommFormatSourceType srcType, CurrencyEdit *edit, bool addSymbol,
                           ECommFormatFillZeroType fillZeroPrec, ECommFormatFillZeroType fillIfZero) const;

    // The value rounded to the kind's precision, halves toward plus infinity (-2.5 -> -2),
    // in 64-bit-mantissa arithmetic; kinds 10 and above return it unchanged.
    double AdjustValue(ECommFormatSourceType srcType, double val) const;

private:
    static bool isNumericKind(ECommFormatSourceType aType) { return aType < CommNumericFormatKinds; }

    QStringList FSysMonthNames;
    QStringList FSysDayNames;
    TCommFormatSourcePrecisionList aFormatSourcePrecisionList_{};
    TCommFormatFillZeroTypeList aDefaultFormatFillZeroTypeList_{};
};

// The one regional settings object of the program, made fifth at start-up with the default
// precisions; the application owns it, so it is freed after every other global.
extern TCommRegionalSettings *CommRegionalSettings;

// Makes CommRegionalSettings, sets the default precisions and fill-zero types, and puts the
// locale's separators and short date into the display part of formatSettings() (given back at
// shutdown).
void startUpCommRegionalSettings(StartUp &startUp);
