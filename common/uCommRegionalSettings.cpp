/*
 * Reads the system locale through SystemLocale and Qt's QLocale to report names, separators, date
 * and time patterns, code page and currency details, and builds number patterns whose sections are
 * positive, negative and zero. The object holds a precision and a default fill-zero choice for
 * each numeric format kind. The kind-based methods read these, resolve ffzDefault, and pass the
 * results to the precision-based builders, which refuse ffzDefault for fillZeroPrec. The resulting
 * patterns are applied to database fields and currency edits. At start-up the instance is created,
 * the per-kind settings are seeded, and the global display separators and short date format are
 * switched to the locale; the old values are restored at shutdown.
 */
#include "common/uCommRegionalSettings.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"
#include "platform/core/SystemLocale.h"
#include "platform/core/TextCodec.h"
#include "platform/db/Field.h"
#include "platform/ui/CurrencyEdit.h"

#include <QRegularExpression>
#include <cmath>

TCommRegionalSettings *CommRegionalSettings = nullptr;

namespace {

// One row per format kind: the enumerator name serves the EnumString conversions, and the plain
// text serves the ToString and FromString conversions.
struct KindRow
{
    const char *enumName;
    const char *text;
};

// Lookups index this table by the enum value, so its rows must keep the order of
// ECommFormatSourceType.
constexpr KindRow kKinds[] = {
    {"fsInteger", "Integer"},   {"fsFloat", "Float"},     {"fsQty", "Qty"},         {"fsCurrency", "Currency"},
    {"fsRate", "Rate"},         {"fsPoint", "Point"},     {"fsMileage", "Mileage"}, {"fsNumber1", "Number1"},
    {"fsNumber2", "Number2"},   {"fsNumber3", "Number3"}, {"fsDate", "Date"},       {"fsTime", "Time"},
    {"fsDateTime", "DateTime"}, {"fsString", "String"},
};
constexpr int kKindCount = int(std::size(kKinds));
// Returned when no enumerator name matches. Because it is not below kKindCount, both To*
// conversions turn it into an empty string.
constexpr auto kNoKind = static_cast<ECommFormatSourceType>(255);

// The start-up precision for each numeric kind, by ordinal. Following the order of kKinds, Float
// and Rate start at two decimals and the other kinds at none.
constexpr int kStartUpPrecisions[CommNumericFormatKinds] = {0, 2, 0, 0, 2, 0, 0, 0, 0, 0};

// Windows' locale numbers of the two locales the product line ships for; Linux has none.
struct LocaleIds
{
    QLocale::Language language;
    QLocale::Territory territory;
    std::uint16_t countryCode;
    std::uint16_t languageId;
};
constexpr LocaleIds kLocaleIds[] = {
    {QLocale::Korean, QLocale::SouthKorea, 82, 0x0412},
    {QLocale::English, QLocale::UnitedStates, 1, 0x0409},
};

// Both the language and the territory must match. Korean under another territory gets no row, so
// the country code and the language id then read 0.
const LocaleIds *localeIdsOf(const QLocale &locale)
{
    for (const LocaleIds &ids : kLocaleIds)
        if (locale.language() == ids.language && locale.territory() == ids.territory)
            return &ids;
    return nullptr;
}

// The text between the first two fields of a pattern whose field letters are `letters`.
QString separatorOf(const QString &pattern, const QString &letters)
{
    const auto isField = [&](qsizetype i) { return i < pattern.size() && letters.contains(pattern[i]); };
    // Trace of "dd/MM/yyyy" with "dMy": the first loop stops at 0, the second skips "dd" to 2, and
    // the third stops at 3, giving "/". A single-field pattern such as "yyyy" runs off the end and
    // gives "".
    qsizetype i = 0;
    while (i < pattern.size() && !isField(i))
        ++i;
    while (isField(i))
        ++i;
    const qsizetype start = i;
    while (i < pattern.size() && !isField(i))
        ++i;
    // Text after the last field, with no field following it, is not a separator; that is why
    // reaching the end gives an empty result.
    return i < pattern.size() ? pattern.mid(start, i - start) : QString();
}

QString fillZeroPrecError(const char *operation)
{
    return QStringLiteral("TCommRegionalSettings.%1: Invalid parameter - 'fillZeroPrec' cannot be ffzDefault.")
        .arg(QLatin1String(operation));
}

void checkFillZeroPrec(ECommFormatFillZeroType fillZeroPrec, const char *operation)
{
    // The precision-based builders need a concrete choice for the decimal digits. Only the
    // kind-based callers may pass ffzDefault, because they resolve it first.
    if (fillZeroPrec == ffzDefault)
        throw Exception(fillZeroPrecError(operation));
}

// "", or "." and 1 to 4 `digit`s for precisions 1 to 4.
QString decimalPart(std::int16_t nPrecision, char16_t digit)
{
    // Precision 0, negative values and anything above 4 get no decimal part. decimalPart(2, u'0')
    // gives ".00".
    if (nPrecision < 1 || nPrecision > 4)
        return QString();
    return u'.' + QString(nPrecision, QChar(digit));
}

// The positive section, "-" and the same again, and the zero section; or the positive section
// alone when fillIfZero is ffzDefault.
QString withSections(const QString &positive, const QString &negative, std::int16_t nPrecision,
                     ECommFormatFillZeroType fillIfZero)
{
    if (fillIfZero == ffzDefault)
        return positive;
    // With positive "#,###.##", precision 2 and ffzFillZero, the result is
    // "#,###.##;-#,###.##;#,##0.00"; the third section is the pattern used for a zero value.
    return positive + QStringLiteral(";-") + negative + u';'
        + TCommRegionalSettings::GetFillZeroFormat(nPrecision, fillIfZero);
}

QString groupedNoZero(std::int16_t nPrecision)
{
    // There is no "0" placeholder anywhere: at precision 2 this gives "#,###.##".
    return QStringLiteral("#,###") + decimalPart(nPrecision, u'#');
}

// "#,##0" with "0" or "#" decimals by the fill-zero type; the plain grouped form for ffzNoZero.
QString groupedWithZero(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec)
{
    if (fillZeroPrec == ffzNoZero)
        return groupedNoZero(nPrecision);
    // ffzFillZero forces every decimal ("#,##0.00" at precision 2), while ffzSimpleZero makes the
    // decimals optional ("#,##0.##"). Both keep one forced integer digit.
    return QStringLiteral("#,##0") + decimalPart(nPrecision, fillZeroPrec == ffzFillZero ? u'0' : u'#');
}

bool isFloatField(const Field *fld)
{
    // ftCurrency counts as a float here, so currency fields get the same patterns as float fields.
    // A null field is never a number.
    return fld && (fld->dataType() == ftFloat || fld->dataType() == ftCurrency);
}

bool isIntegerField(const Field *fld)
{
    if (!fld)
        return false;
    const FieldType type = fld->dataType();
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool isNumberField(const Field *fld)
{
    return isFloatField(fld) || isIntegerField(fld);
}

bool isDateTimeField(const Field *fld)
{
    if (!fld)
        return false;
    const FieldType type = fld->dataType();
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// The pattern of a kind that is no number: dates and times from the locale, else "".
QString nonNumberPattern(const TCommRegionalSettings &settings, ECommFormatSourceType srcType)
{
    // Numeric kinds never reach this switch through the format getters. fsString and values
    // outside the table give "".
    switch (srcType) {
    case fsDate:
        return settings.SysShortDateFormat();
    case fsTime:
        return TCommRegionalSettings::GenTimeFormat();
    case fsDateTime:
        return settings.SysShortDateFormat() + u' ' + TCommRegionalSettings::GenTimeFormat();
    default:
        return QString();
    }
}

} // namespace

TCommRegionalSettings::TCommRegionalSettings()
{
    const QLocale locale = SystemLocale::locale();
    // Qt numbers the days from Monday (1) to Sunday (7), so the list starts with Monday.
    for (int day = 1; day <= 7; ++day)
        FSysDayNames.append(locale.dayName(day));
    // Long month names, with January at index 0.
    for (int month = 1; month <= 12; ++month)
        FSysMonthNames.append(locale.monthName(month));
}

QString TCommRegionalSettings::SysLocalLanguageName() const
{
    const QLocale locale = SystemLocale::locale();
    const QString territory = locale.nativeTerritoryName();
    // The form is the native language name followed by the territory in parentheses; a locale
    // without a territory name gives the language name alone.
    return locale.nativeLanguageName() + (territory.isEmpty() ? QString() : " (" + territory + u')');
}

QString TCommRegionalSettings::SysAnsiCodePage() const
{
    const QString codePage = TextCodec::ansiCodePage();
    // UTF-8 is checked first and returns a fixed number, because its name does not fit the pattern
    // below.
    if (TextCodec::isUtf8(codePage))
        return QStringLiteral("65001");
    // "CP949", "windows-1252", "IBM437": the number Windows knows them by.
    static const QRegularExpression numbered(QStringLiteral("^(?:cp|windows-|ibm)(\\d+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(codePage);
    // Names outside the three prefixed forms, for example "ISO-8859-1", give "0".
    return match.hasMatch() ? match.captured(1) : QStringLiteral("0");
}

QString TCommRegionalSettings::SysOemCodePage() const
{
    // No separate OEM code page is looked up; the ANSI answer stands for both.
    return SysAnsiCodePage();
}

QString TCommRegionalSettings::SysCountryName() const
{
    return SystemLocale::locale().nativeTerritoryName();
}

QString TCommRegionalSettings::SysDateSeparator() const
{
    return separatorOf(SystemLocale::locale().dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"));
}

QString TCommRegionalSettings::SysLongDateFormat() const
{
    return SystemLocale::toLocalePattern(SystemLocale::locale().dateFormat(QLocale::LongFormat));
}

QString TCommRegionalSettings::SysShortDateFormat() const
{
    return SystemLocale::toLocalePattern(SystemLocale::locale().dateFormat(QLocale::ShortFormat));
}

QString TCommRegionalSettings::SysTimeSeparator() const
{
    // Both hour letters count as fields, so "h:mm" and "HH:mm" alike give ":".
    return separatorOf(SystemLocale::locale().timeFormat(QLocale::ShortFormat), QStringLiteral("hHms"));
}

QString TCommRegionalSettings::SysTimeFormat() const
{
    // The long time pattern is used here, unlike the short one used for the separator.
    return SystemLocale::toLocalePattern(SystemLocale::locale().timeFormat(QLocale::LongFormat));
}

QString TCommRegionalSettings::SysDecimalSeparator() const
{
    return SystemLocale::locale().decimalPoint();
}

QString TCommRegionalSettings::SysDigitGrouping() const
{
    // A fixed value, not read from the locale.
    return QStringLiteral("3;0");
}

QString TCommRegionalSettings::SysThousandSeparator() const
{
    return SystemLocale::locale().groupSeparator();
}

QString TCommRegionalSettings::SysDecimalDigits() const
{
    // A fixed value that holds whatever the locale's currency is.
    return QStringLiteral("2");
}

QString TCommRegionalSettings::SysCurrencySymbol() const
{
    return SystemLocale::locale().currencySymbol();
}

// Qt has no separators of their own for money.
QString TCommRegionalSettings::SysCurrencyDecimalSeparator() const
{
    return SysDecimalSeparator();
}

QString TCommRegionalSettings::SysCurrencyThousandSeparator() const
{
    return SysThousandSeparator();
}

QString TCommRegionalSettings::SysCurrencyDecimalDigits() const
{
    const QString iso = SystemLocale::locale().currencySymbol(QLocale::CurrencyIsoCode);
    // Only these two ISO codes give 0 decimals; every other code, an empty one included, gives 2.
    return iso == u"KRW" || iso == u"JPY" ? QStringLiteral("0") : QStringLiteral("2");
}

std::uint16_t TCommRegionalSettings::SysCountryCode() const
{
    const LocaleIds *ids = localeIdsOf(SystemLocale::locale());
    // 0 when the locale matches no row of kLocaleIds.
    return ids ? ids->countryCode : 0;
}

std::uint16_t TCommRegionalSettings::SysLanguageId() const
{
    const LocaleIds *ids = localeIdsOf(SystemLocale::locale());
    return ids ? ids->languageId : 0;
}

QString TCommRegionalSettings::FormatSourceType_ToEnumString(ECommFormatSourceType aType)
{
    // Values at or beyond kKindCount, kNoKind among them, give an empty string instead of reading
    // past the table.
    return aType < kKindCount ? QLatin1String(kKinds[aType].enumName) : QString();
}

ECommFormatSourceType TCommRegionalSettings::FormatSourceType_FromEnumString(const QString &sType)
{
    // Compared with sameTextAZ against enumerator names such as "fsDate"; the plain text "Date"
    // does not match here.
    for (int kind = 0; kind < kKindCount; ++kind)
        if (sameTextAZ(sType, QLatin1String(kKinds[kind].enumName)))
            return static_cast<ECommFormatSourceType>(kind);
    return kNoKind;
}

QString TCommRegionalSettings::FormatSourceType_ToString(ECommFormatSourceType aType)
{
    return aType < kKindCount ? QLatin1String(kKinds[aType].text) : QString();
}

ECommFormatSourceType TCommRegionalSettings::FormatSourceType_FromStringOrRaise(const QString &sType)
{
    // Compared against the plain texts only, so "fsDate" raises here.
    for (int kind = 0; kind < kKindCount; ++kind)
        if (sameTextAZ(sType, QLatin1String(kKinds[kind].text)))
            return static_cast<ECommFormatSourceType>(kind);
    throw Exception("TCommRegionalSettings.FormatSourceType_FromStringOrRaise: Invalid type string " + sType + u'.');
}

ECommFormatSourceType TCommRegionalSettings::FormatSourceType_FromString(const QString &sType,
                                                                         ECommFormatSourceType aTypeDef)
{
    // Any unknown text falls back to aTypeDef by catching the Exception that the raising version
    // throws.
    try {
        return FormatSourceType_FromStringOrRaise(sType);
    } catch (const Exception &) {
        return aTypeDef;
    }
}

bool TCommRegionalSettings::FormatSourceType_IsInteger(ECommFormatSourceType aType)
{
    return aType == fsInteger;
}

bool TCommRegionalSettings::FormatSourceType_IsFloat(ECommFormatSourceType aType)
{
    // A range over the enum: every kind from fsFloat to fsNumber3 counts, so Qty, Currency and
    // Rate are floats too.
    return aType >= fsFloat && aType <= fsNumber3;
}

bool TCommRegionalSettings::FormatSourceType_IsDateTime(ECommFormatSourceType aType)
{
    return aType >= fsDate && aType <= fsDateTime;
}

bool TCommRegionalSettings::FormatSourceType_IsString(ECommFormatSourceType aType)
{
    return aType == fsString;
}

void TCommRegionalSettings::SetCurrentFormatPrecision(ECommFormatSourceType srcType, int pres)
{
    // Kinds that isNumericKind rejects are ignored, and the getter reports 0 for them.
    if (isNumericKind(srcType))
        aFormatSourcePrecisionList_[srcType] = pres;
}

int TCommRegionalSettings::GetCurrentFormatPrecision(ECommFormatSourceType srcType) const
{
    return isNumericKind(srcType) ? aFormatSourcePrecisionList_[srcType] : 0;
}

void TCommRegionalSettings::SetCurrentDefaultFormatFillZeroType(ECommFormatSourceType srcType,
                                                                ECommFormatFillZeroType aType)
{
    if (isNumericKind(srcType))
        aDefaultFormatFillZeroTypeList_[srcType] = aType;
}

ECommFormatFillZeroType TCommRegionalSettings::GetCurrentDefaultFormatFillZeroType(ECommFormatSourceType srcType) const
{
    // Non-numeric kinds report ffzSimpleZero, since they store no choice.
    return isNumericKind(srcType) ? aDefaultFormatFillZeroTypeList_[srcType] : ffzSimpleZero;
}

ECommFormatFillZeroType TCommRegionalSettings::GetExactFormatFillZeroType(ECommFormatFillZeroType fzType,
                                                                          ECommFormatSourceType srcType,
                                                                          ECommFormatFillZeroType fzTypeDef) const
{
    // The first value that is not ffzDefault wins: the argument, then the kind's stored default,
    // then fzTypeDef. For example, (ffzDefault, stored ffzFillZero, ffzSimpleZero) gives
    // ffzFillZero. When all three are ffzDefault the result is ffzSimpleZero, so ffzDefault never
    // comes back.
    for (const ECommFormatFillZeroType choice : {fzType, GetCurrentDefaultFormatFillZeroType(srcType), fzTypeDef})
        if (choice != ffzDefault)
            return choice;
    return ffzSimpleZero;
}

bool TCommRegionalSettings::HaveSymbol(ECommFormatSourceType srcType)
{
    // Currency and every kind from fsPoint to fsNumber3 carry the currency symbol; Integer, Float,
    // Qty and Rate do not.
    return srcType == fsCurrency || (srcType >= fsPoint && srcType <= fsNumber3);
}

QString TCommRegionalSettings::GetFillZeroFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillIfZero)
{
    if (fillIfZero == ffzFillZero || fillIfZero == ffzSimpleZero)
        return groupedWithZero(nPrecision, fillIfZero);
    // ffzNoZero and ffzDefault give a single space, so the zero section holds no digit
    // placeholder.
    return QStringLiteral(" ");
}

QString TCommRegionalSettings::GetDisplayFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                                ECommFormatFillZeroType fillIfZero)
{
    // fillZeroPrec is only checked here; both number sections use the no-zero grouped form
    // whatever its value.
    checkFillZeroPrec(fillZeroPrec, "GetDisplayFormat");
    const QString positive = groupedNoZero(nPrecision);
    return withSections(positive, positive, nPrecision, fillIfZero);
}

QString TCommRegionalSettings::GetDisplayFormat_0(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                                  ECommFormatFillZeroType fillIfZero)
{
    checkFillZeroPrec(fillZeroPrec, "GetDisplayFormat_0");
    const QString positive = groupedWithZero(nPrecision, fillZeroPrec);
    return withSections(positive, positive, nPrecision, fillIfZero);
}

QString TCommRegionalSettings::GetEditFormat(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                             ECommFormatFillZeroType fillIfZero)
{
    checkFillZeroPrec(fillZeroPrec, "GetEditFormat");
    // The positive section is ungrouped ("####.##" at precision 2) while the negative one is
    // grouped ("#,###.##").
    return withSections(QStringLiteral("####") + decimalPart(nPrecision, u'#'), groupedNoZero(nPrecision), nPrecision,
                        fillIfZero);
}

QString TCommRegionalSettings::GetEditFormat_0(std::int16_t nPrecision, ECommFormatFillZeroType fillZeroPrec,
                                               ECommFormatFillZeroType fillIfZero)
{
    checkFillZeroPrec(fillZeroPrec, "GetEditFormat_0");
    // At precision 2, ffzNoZero gives "####.##", ffzFillZero gives "###0.00" and ffzSimpleZero
    // gives "###0.##". The negative section uses the grouped form of the same choice.
    const QString positive = fillZeroPrec == ffzNoZero
        ? QStringLiteral("####") + decimalPart(nPrecision, u'#')
        : QStringLiteral("###0") + decimalPart(nPrecision, fillZeroPrec == ffzFillZero ? u'0' : u'#');
    return withSections(positive, groupedWithZero(nPrecision, fillZeroPrec), nPrecision, fillIfZero);
}

QString TCommRegionalSettings::GetCurrencyFormat(std::int16_t nPrecision, bool addSymbol,
                                                 ECommFormatFillZeroType fillZeroPrec,
                                                 ECommFormatFillZeroType fillIfZero) const
{
    checkFillZeroPrec(fillZeroPrec, "GetCurrencyFormat");
    const QString symbol = addSymbol ? SysCurrencySymbol() : QString();
    // For example, precision 2, ffzFillZero and no symbol give ",0.00;-,0.00". With fillIfZero
    // ffzFillZero the zero section "#,##0.00" follows; with ffzDefault there are only two
    // sections.
    const QString number = fillZeroPrec == ffzNoZero
        ? QStringLiteral(",#") + decimalPart(nPrecision, u'#')
        : QStringLiteral(",0") + decimalPart(nPrecision, fillZeroPrec == ffzFillZero ? u'0' : u'#');
    QString pattern = symbol + number + QStringLiteral(";-") + symbol + number;
    if (fillIfZero != ffzDefault)
        pattern += u';' + GetFillZeroFormat(nPrecision, fillIfZero);
    return pattern;
}

QString TCommRegionalSettings::GetDisplayFormat(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                                                ECommFormatFillZeroType fillIfZero) const
{
    // Non-numeric kinds skip the precision and fill-zero lookup, and dates and times get the
    // locale pattern. The fallback ffzSimpleZero guarantees a concrete choice, so the builder's
    // ffzDefault check cannot fire on this path.
    if (!isNumericKind(srcType))
        return nonNumberPattern(*this, srcType);
    return GetDisplayFormat(std::int16_t(GetCurrentFormatPrecision(srcType)),
                            GetExactFormatFillZeroType(fillZeroPrec, srcType, ffzSimpleZero), fillIfZero);
}

QString TCommRegionalSettings::GetDisplayFormat_0(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                                                  ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return nonNumberPattern(*this, srcType);
    return GetDisplayFormat_0(std::int16_t(GetCurrentFormatPrecision(srcType)),
                              GetExactFormatFillZeroType(fillZeroPrec, srcType, ffzSimpleZero), fillIfZero);
}

QString TCommRegionalSettings::GetEditFormat(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                                             ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return nonNumberPattern(*this, srcType);
    return GetEditFormat(std::int16_t(GetCurrentFormatPrecision(srcType)),
                         GetExactFormatFillZeroType(fillZeroPrec, srcType, ffzSimpleZero), fillIfZero);
}

QString TCommRegionalSettings::GetEditFormat_0(ECommFormatSourceType srcType, ECommFormatFillZeroType fillZeroPrec,
                                               ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return nonNumberPattern(*this, srcType);
    return GetEditFormat_0(std::int16_t(GetCurrentFormatPrecision(srcType)),
                           GetExactFormatFillZeroType(fillZeroPrec, srcType, ffzSimpleZero), fillIfZero);
}

QString TCommRegionalSettings::GetCurrencyFormat(ECommFormatSourceType srcType, bool addSymbol,
                                                 ECommFormatFillZeroType fillZeroPrec,
                                                 ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return nonNumberPattern(*this, srcType);
    // The symbol appears only when the caller asks for it and the kind carries one.
    return GetCurrencyFormat(std::int16_t(GetCurrentFormatPrecision(srcType)), addSymbol && HaveSymbol(srcType),
                             GetExactFormatFillZeroType(fillZeroPrec, srcType, ffzSimpleZero), fillIfZero);
}

QString TCommRegionalSettings::GetFormatFloat_DisplayFormat_0(ECommFormatSourceType srcType, double val,
                                                              ECommFormatFillZeroType fillZeroPrec,
                                                              ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return QString();
    // Formats with the global formatSettings(), whose display separators start-up takes from the
    // locale.
    return FormatFloat(GetDisplayFormat_0(srcType, fillZeroPrec, fillIfZero), val, formatSettings());
}

QString TCommRegionalSettings::GetFormatFloat_EditFormat_0(ECommFormatSourceType srcType, double val,
                                                           ECommFormatFillZeroType fillZeroPrec,
                                                           ECommFormatFillZeroType fillIfZero) const
{
    if (!isNumericKind(srcType))
        return QString();
    return FormatFloat(GetEditFormat_0(srcType, fillZeroPrec, fillIfZero), val, formatSettings());
}

void TCommRegionalSettings::SetDBFieldFormat(Field *fld, std::int16_t nPrecision) const
{
    if (!isNumberField(fld))
        return;
    // Fixed to simple zero with no zero section. Only integer and float fields are touched; other
    // fields and null are left alone.
    fld->setDisplayFormat(GetDisplayFormat(nPrecision, ffzSimpleZero, ffzDefault));
    fld->setEditFormat(GetEditFormat(nPrecision, ffzSimpleZero, ffzDefault));
}

void TCommRegionalSettings::SetDBFieldFormat(ECommFormatSourceType srcType, Field *fld) const
{
    // A numeric kind needs a number field, and a date-time kind needs a date-time field. Any other
    // pairing, fsString included, changes nothing, and date-time fields get only a display format.
    if (isNumericKind(srcType) && isNumberField(fld)) {
        fld->setDisplayFormat(GetDisplayFormat(srcType, ffzDefault, ffzDefault));
        fld->setEditFormat(GetEditFormat(srcType, ffzDefault, ffzDefault));
    } else if (FormatSourceType_IsDateTime(srcType) && isDateTimeField(fld)) {
        fld->setDisplayFormat(GetDisplayFormat(srcType, ffzDefault, ffzDefault));
    }
}

void TCommRegionalSettings::SetDBFieldFormat_0(Field *fld, std::int16_t nPrecision,
                                               ECommFormatFillZeroType fillZeroPrec,
                                               ECommFormatFillZeroType fillIfZero) const
{
    // The ffzDefault check comes before the field check, so it throws even for a null field or a
    // non-number field.
    if (fillZeroPrec == ffzDefault)
        throw Exception(fillZeroPrecError("SetDBFieldFormat_0"));
    if (!isNumberField(fld))
        return;
    fld->setDisplayFormat(GetDisplayFormat_0(nPrecision, fillZeroPrec, fillIfZero));
    fld->setEditFormat(GetEditFormat_0(nPrecision, fillZeroPrec, fillIfZero));
}

void TCommRegionalSettings::SetDBFieldFormat_0(ECommFormatSourceType srcType, Field *fld,
                                               ECommFormatFillZeroType fillZeroPrec,
                                               ECommFormatFillZeroType fillIfZero) const
{
    if (isNumericKind(srcType) && isNumberField(fld)) {
        fld->setDisplayFormat(GetDisplayFormat_0(srcType, fillZeroPrec, fillIfZero));
        fld->setEditFormat(GetEditFormat_0(srcType, fillZeroPrec, fillIfZero));
    } else if (FormatSourceType_IsDateTime(srcType) && isDateTimeField(fld)) {
        fld->setDisplayFormat(GetDisplayFormat_0(srcType, fillZeroPrec, fillIfZero));
    }
}

void TCommRegionalSettings::SetCurrencyFormat(CurrencyEdit *edit, std::int16_t nPrecision,
                                              ECommFormatFillZeroType fillZeroPrec,
                                              ECommFormatFillZeroType fillIfZero) const
{
    // As with fields, the check runs before the null test, so a null edit still throws on
    // ffzDefault.
    if (fillZeroPrec == ffzDefault)
        throw Exception(fillZeroPrecError("SetCurrencyFormat"));
    if (!edit)
        return;
    edit->setDecimalPlaces(nPrecision);
    edit->setDisplayFormat(GetDisplayFormat_0(nPrecision, fillZeroPrec, fillIfZero));
}

void TCommRegionalSettings::SetCurrencyFormat(ECommFormatSourceType srcType, CurrencyEdit *edit, bool addSymbol,
                                              ECommFormatFillZeroType fillZeroPrec,
                                              ECommFormatFillZeroType fillIfZero) const
{
    // Here ffzDefault is allowed, because GetCurrencyFormat resolves it through the kind's stored
    // default. A null edit or a non-numeric kind leaves everything unchanged.
    if (!edit || !isNumericKind(srcType))
        return;
    edit->setDecimalPlaces(GetCurrentFormatPrecision(srcType));
    edit->setDisplayFormat(GetCurrencyFormat(srcType, addSymbol, fillZeroPrec, fillIfZero));
}

double TCommRegionalSettings::AdjustValue(ECommFormatSourceType srcType, double val) const
{
    if (!isNumericKind(srcType))
        return val;
    const int precision = GetCurrentFormatPrecision(srcType);
    // Precision 1 to 4 scales by that power of ten; 0 and any other value rounds to a whole
    // number.
    const long double factor = precision >= 1 && precision <= 4 ? std::pow(10.0L, precision) : 1.0L;
    const long double scaled = val * factor;
    // Halves go toward plus infinity. At precision 0, 2.5 has floor 2 and remainder 0.5, so it
    // gives 3; -2.5 has floor -3 and remainder 0.5, so it gives -2.
    long double rounded = std::floor(scaled);
    if (scaled - rounded >= 0.5L)
        rounded += 1;
    return double(rounded / factor);
}

void startUpCommRegionalSettings(StartUp &startUp)
{
    startUp.createFreedLast(
        CommRegionalSettings,
        QStringLiteral("TCommRegionalSettings.Initialization: Cannot create TCommRegionalSettings instance."),
        [] { return new TCommRegionalSettings(); });
    // Every getter reads these lists, so each numeric kind is seeded right after creation; all
    // kinds start on ffzSimpleZero.
    for (int kind = 0; kind < CommNumericFormatKinds; ++kind) {
        const auto srcType = static_cast<ECommFormatSourceType>(kind);
        CommRegionalSettings->SetCurrentFormatPrecision(srcType, kStartUpPrecisions[kind]);
        CommRegionalSettings->SetCurrentDefaultFormatFillZeroType(srcType, ffzSimpleZero);
    }

    // Display follows the locale from here on; conversions keep their fixed separators.
    const FormatSettings before = formatSettings();
    formatSettings().displayDecimalSeparator = CommRegionalSettings->SysDecimalSeparator();
    formatSettings().displayThousandSeparator = CommRegionalSettings->SysThousandSeparator();
    formatSettings().shortDateFormat = CommRegionalSettings->SysShortDateFormat();
    startUp.atShutDown([before] {
        formatSettings().displayDecimalSeparator = before.displayDecimalSeparator;
        formatSettings().displayThousandSeparator = before.displayThousandSeparator;
        formatSettings().shortDateFormat = before.shortDateFormat;
    });
}
