/*
 * Checks the regional-settings helper. It builds number, currency, date and time format patterns,
 * either from an explicit precision or from a format kind whose precision and default fill-zero
 * type are stored per instance. It also applies those patterns to table fields and currency edits,
 * rounds values to a kind's precision, maps kinds to and from text, and reports values read from a
 * QLocale. Slots that use the shared CommRegionalSettings first create a TestEnvironment, whose
 * locale decides the date patterns, separators and symbols. Static builders and locally built
 * instances need none.
 */
#include "common/uCommRegionalSettings.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/MemTable.h"
#include "platform/ui/CurrencyEdit.h"
#include "tests/support/TestCodePage.h"
#include "tests/support/TestEnvironment.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTest>

namespace {

// An ordinal that is not a kind. The kinds slot runs 0 to 13 and then this value, which no class
// claims, and functions asked about it return empty text or their fallback.
const auto kNoKind = static_cast<ECommFormatSourceType>(255);

// A pattern builder by precision, chosen by name for table rows.
QString buildByPrecision(const QString &builder, int precision, ECommFormatFillZeroType fz, ECommFormatFillZeroType fiz)
{
    using R = TCommRegionalSettings;
    // The precision overloads take std::int16_t. -1 and 5 pass through unchanged so the
    // out-of-range rows can check them.
    const auto p = std::int16_t(precision);
    if (builder == "GetDisplayFormat")
        return R::GetDisplayFormat(p, fz, fiz);
    if (builder == "GetDisplayFormat_0")
        return R::GetDisplayFormat_0(p, fz, fiz);
    if (builder == "GetEditFormat")
        return R::GetEditFormat(p, fz, fiz);
    if (builder == "GetEditFormat_0")
        return R::GetEditFormat_0(p, fz, fiz);
    if (builder == "GetFillZeroFormat")
        return R::GetFillZeroFormat(p, fiz);
    // GetCurrencyFormat is an instance method, so a fresh instance builds the pattern, without the
    // currency symbol.
    if (builder == "GetCurrencyFormat")
        return TCommRegionalSettings().GetCurrencyFormat(p, false, fz, fiz);
    // An unknown builder name in a data row stops the whole run.
    qFatal("unknown builder");
}

} // namespace

// These declarations let both enums serve as QTest data columns and as QFETCH types.
Q_DECLARE_METATYPE(ECommFormatFillZeroType)
Q_DECLARE_METATYPE(ECommFormatSourceType)

class TestCommRegionalSettings : public QObject
{
    Q_OBJECT

private slots:
    void patternsByPrecision_data();
    void patternsByPrecision();
    void defaultFillZeroRaises_data();
    void defaultFillZeroRaises();
    void patternsByKindWithStartUpDefaults();
    void currencyPatterns();

    void kinds();
    void precisionsAndFillZeroTypes();
    void adjustValue_data();
    void adjustValue();

    void fieldAppliers();
    void currencyEditAppliers();
    void formatFloatByKindFollowsTheLocale();

    void localeValues_data();
    void localeValues();
    void codePages();
};

// The first fill-zero type shapes the positive and negative sections: ffzFillZero gives "0" and
// zero-filled decimals, ffzSimpleZero gives "0" with "#" decimals, and ffzNoZero gives only "#".
// The second shapes the zero section: ffzDefault drops both extra sections, ffzNoZero gives a
// blank, and the others apply their own shape.
void TestCommRegionalSettings::patternsByPrecision_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<int>("precision");
    QTest::addColumn<ECommFormatFillZeroType>("fz");
    QTest::addColumn<ECommFormatFillZeroType>("fiz");
    QTest::addColumn<QString>("pattern");
    // With ffzDefault as the zero type only the positive section is built. The plain display
    // builder keeps "#" before the point even with ffzFillZero.
    QTest::newRow("display, positive only") << "GetDisplayFormat" << 2 << ffzFillZero << ffzDefault << "#,###.##";
    QTest::newRow("display, three sections")
        << "GetDisplayFormat" << 3 << ffzNoZero << ffzFillZero << "#,###.###;-#,###.###;#,##0.000";
    QTest::newRow("display_0 fill, blank zero")
        << "GetDisplayFormat_0" << 2 << ffzFillZero << ffzNoZero << "#,##0.00;-#,##0.00; ";
    QTest::newRow("display_0 simple, filled zero")
        << "GetDisplayFormat_0" << 2 << ffzSimpleZero << ffzFillZero << "#,##0.##;-#,##0.##;#,##0.00";
    // ffzNoZero makes the _0 display builder match the plain one.
    QTest::newRow("display_0 no zero is display")
        << "GetDisplayFormat_0" << 4 << ffzNoZero << ffzSimpleZero << "#,###.####;-#,###.####;#,##0.####";
    // Edit patterns leave the positive section ungrouped but group the negative and zero sections.
    QTest::newRow("edit groups the negative only")
        << "GetEditFormat" << 1 << ffzNoZero << ffzSimpleZero << "####.#;-#,###.#;#,##0.#";
    QTest::newRow("edit_0 fill, positive only") << "GetEditFormat_0" << 0 << ffzFillZero << ffzDefault << "###0";
    QTest::newRow("edit_0 fill") << "GetEditFormat_0" << 3 << ffzFillZero << ffzFillZero
                                 << "###0.000;-#,##0.000;#,##0.000";
    QTest::newRow("edit_0 no zero") << "GetEditFormat_0" << 2 << ffzNoZero << ffzNoZero << "####.##;-#,###.##; ";
    // Precisions 5 and -1 both build patterns without a decimal part.
    QTest::newRow("precision 5 has no decimals")
        << "GetDisplayFormat_0" << 5 << ffzSimpleZero << ffzSimpleZero << "#,##0;-#,##0;#,##0";
    QTest::newRow("precision -1 has no decimals") << "GetEditFormat" << -1 << ffzFillZero << ffzDefault << "####";
    QTest::newRow("zero section filled") << "GetFillZeroFormat" << 3 << ffzDefault << ffzFillZero << "#,##0.000";
    // On its own, GetFillZeroFormat maps ffzDefault to a blank, whereas the full builders drop the
    // zero section for it.
    QTest::newRow("zero section default") << "GetFillZeroFormat" << 3 << ffzDefault << ffzDefault << " ";
    // Currency patterns start each section with ",0" or ",#" instead of a full "#,##0" group.
    QTest::newRow("currency without symbol") << "GetCurrencyFormat" << 0 << ffzFillZero << ffzDefault << ",0;-,0";
    QTest::newRow("currency no zero") << "GetCurrencyFormat" << 2 << ffzNoZero << ffzSimpleZero
                                      << ",#.##;-,#.##;#,##0.##";
}

void TestCommRegionalSettings::patternsByPrecision()
{
    QFETCH(QString, builder);
    QFETCH(int, precision);
    QFETCH(ECommFormatFillZeroType, fz);
    QFETCH(ECommFormatFillZeroType, fiz);
    QFETCH(QString, pattern);
    QCOMPARE(buildByPrecision(builder, precision, fz, fiz), pattern);
}

// GetFillZeroFormat is left out because it has no main fill-zero argument to reject.
void TestCommRegionalSettings::defaultFillZeroRaises_data()
{
    QTest::addColumn<QString>("builder");
    for (const char *builder :
         {"GetDisplayFormat", "GetDisplayFormat_0", "GetEditFormat", "GetEditFormat_0", "GetCurrencyFormat"})
        QTest::newRow(builder) << builder;
}

void TestCommRegionalSettings::defaultFillZeroRaises()
{
    QFETCH(QString, builder);
    try {
        // ffzDefault as the main type must raise even when the zero type is valid.
        buildByPrecision(builder, 2, ffzDefault, ffzFillZero);
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The message names the builder that was called.
        QCOMPARE(e.message(),
                 "TCommRegionalSettings." + builder + ": Invalid parameter - 'fillZeroPrec' cannot be ffzDefault.");
    }
}

void TestCommRegionalSettings::patternsByKindWithStartUpDefaults()
{
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), QLocale(QLocale::Korean, QLocale::SouthKorea));
    const TCommRegionalSettings &rs = *CommRegionalSettings;
    QCOMPARE(rs.GetDisplayFormat(fsFloat, ffzDefault, ffzDefault), QStringLiteral("#,###.##"));
    // By kind, ffzDefault as the main type does not raise. It takes the shape of the kind's
    // start-up default ffzSimpleZero, here "#,##0.##", while an ffzDefault zero type still builds
    // a single section.
    QCOMPARE(rs.GetDisplayFormat_0(fsFloat, ffzDefault, ffzDefault), QStringLiteral("#,##0.##"));
    QCOMPARE(rs.GetDisplayFormat_0(fsRate, ffzFillZero, ffzNoZero), QStringLiteral("#,##0.00;-#,##0.00; "));
    QCOMPARE(rs.GetEditFormat_0(fsInteger, ffzDefault, ffzSimpleZero), QStringLiteral("###0;-#,##0;#,##0"));
    // fsQty starts with precision 0, and edit patterns are ungrouped, so only "####" remains.
    QCOMPARE(rs.GetEditFormat(fsQty, ffzDefault, ffzDefault), QStringLiteral("####"));
    // Date and time kinds return the locale's short date, the fixed "hh:nn:ss", or both joined by
    // a blank, whatever the fill-zero types. GetCurrencyFormat does the same for them.
    QCOMPARE(rs.GetDisplayFormat(fsDate, ffzDefault, ffzDefault), QStringLiteral("yy. M. d."));
    QCOMPARE(rs.GetEditFormat_0(fsTime, ffzDefault, ffzDefault), QStringLiteral("hh:nn:ss"));
    QCOMPARE(rs.GetDisplayFormat(fsDateTime, ffzFillZero, ffzFillZero), QStringLiteral("yy. M. d. hh:nn:ss"));
    QCOMPARE(rs.GetCurrencyFormat(fsDateTime, true, ffzDefault, ffzDefault), QStringLiteral("yy. M. d. hh:nn:ss"));
    // Strings and the non-kind give an empty pattern from every builder, with or without a symbol.
    for (const ECommFormatSourceType kind : {fsString, kNoKind}) {
        QCOMPARE(rs.GetDisplayFormat(kind, ffzDefault, ffzDefault), QString());
        QCOMPARE(rs.GetEditFormat_0(kind, ffzFillZero, ffzFillZero), QString());
        QCOMPARE(rs.GetCurrencyFormat(kind, true, ffzFillZero, ffzFillZero), QString());
    }
}

void TestCommRegionalSettings::currencyPatterns()
{
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), QLocale(QLocale::Korean, QLocale::SouthKorea));
    const TCommRegionalSettings &rs = *CommRegionalSettings;
    // The symbol comes from the locale and precedes the number in both sections. Without it the
    // sections start at ",0".
    QCOMPARE(rs.GetCurrencyFormat(0, true, ffzFillZero, ffzDefault), QStringLiteral("₩,0;-₩,0"));
    QCOMPARE(rs.GetCurrencyFormat(0, false, ffzFillZero, ffzDefault), QStringLiteral(",0;-,0"));
    // ffzNoZero as the zero type adds a blank third section.
    QCOMPARE(rs.GetCurrencyFormat(2, true, ffzSimpleZero, ffzNoZero), QStringLiteral("₩,0.##;-₩,0.##; "));
    // By kind: a symbol only where the kind has one.
    QCOMPARE(rs.GetCurrencyFormat(fsPoint, true, ffzFillZero, ffzDefault), QStringLiteral("₩,0;-₩,0"));
    // fsRate gets no symbol even when one is asked for, and it keeps its two start-up decimals.
    QCOMPARE(rs.GetCurrencyFormat(fsRate, true, ffzFillZero, ffzDefault), QStringLiteral(",0.00;-,0.00"));
    QCOMPARE(rs.GetCurrencyFormat(fsQty, true, ffzDefault, ffzDefault), QStringLiteral(",0;-,0"));
    // ffzFillZero as the zero type adds "#,##0". fsCurrency has precision 0, so no decimals
    // appear.
    QCOMPARE(rs.GetCurrencyFormat(fsCurrency, false, ffzDefault, ffzFillZero), QStringLiteral(",0;-,0;#,##0"));
}

void TestCommRegionalSettings::kinds()
{
    using R = TCommRegionalSettings;
    QCOMPARE(R::FormatSourceType_ToEnumString(fsQty), QStringLiteral("fsQty"));
    QCOMPARE(R::FormatSourceType_ToEnumString(kNoKind), QString());
    // FromEnumString matches the full "fs" name in any letter case. The bare name "Qty" fails and
    // yields 255.
    QCOMPARE(R::FormatSourceType_FromEnumString(QStringLiteral("FSDATETIME")), fsDateTime);
    QCOMPARE(R::FormatSourceType_FromEnumString(QStringLiteral("Qty")), kNoKind);
    // ToString gives the name without the "fs" prefix, and empty text for the non-kind.
    QCOMPARE(R::FormatSourceType_ToString(fsNumber2), QStringLiteral("Number2"));
    QCOMPARE(R::FormatSourceType_ToString(kNoKind), QString());

    // The plain-name parsers ignore letter case. FromString returns the caller's fallback for
    // empty or unmatched text.
    QCOMPARE(R::FormatSourceType_FromStringOrRaise(QStringLiteral("datetime")), fsDateTime);
    QCOMPARE(R::FormatSourceType_FromString(QStringLiteral("qty"), fsString), fsQty);
    QCOMPARE(R::FormatSourceType_FromString(QString(), fsDate), fsDate);
    QCOMPARE(R::FormatSourceType_FromString(QStringLiteral(" Qty"), fsDate), fsDate); // never trimmed
    // The raising form rejects both unmatched and empty text, quoting the text in the message.
    for (const QString &text : {QStringLiteral("xx"), QString()}) {
        try {
            R::FormatSourceType_FromStringOrRaise(text);
            QFAIL("no exception");
        } catch (const Exception &e) {
            QCOMPARE(e.message(),
                     "TCommRegionalSettings.FormatSourceType_FromStringOrRaise: Invalid type string " + text + ".");
        }
    }

    // The class of every kind and of no kind (255), "$" where the kind has a symbol.
    QStringList classes;
    // Kinds 0 to 13 and then 255: one integer kind, nine float kinds of which six have a symbol,
    // three date or time kinds and one string kind. The first true test in the chain sets the
    // letter.
    for (int kind = 0; kind <= 14; ++kind) {
        const auto type = static_cast<ECommFormatSourceType>(kind == 14 ? 255 : kind);
        QString c = R::FormatSourceType_IsInteger(type) ? QStringLiteral("I")
            : R::FormatSourceType_IsFloat(type)         ? QStringLiteral("F")
            : R::FormatSourceType_IsDateTime(type)      ? QStringLiteral("D")
            : R::FormatSourceType_IsString(type)        ? QStringLiteral("S")
                                                        : QStringLiteral("-");
        classes.append(R::HaveSymbol(type) ? c + u'$' : c);
    }
    QCOMPARE(classes.join(u' '), QStringLiteral("I F F F$ F F$ F$ F$ F$ F$ D D D S -"));
}

void TestCommRegionalSettings::precisionsAndFillZeroTypes()
{
    // A locally built instance, unaffected by any TestEnvironment.
    TCommRegionalSettings rs;
    // Non-numeric kinds keep precision 0 whatever is set.
    rs.SetCurrentFormatPrecision(fsDate, 3);
    QCOMPARE(rs.GetCurrentFormatPrecision(fsDate), 0);
    rs.SetCurrentFormatPrecision(fsNumber3, 3);
    QCOMPARE(rs.GetCurrentFormatPrecision(fsNumber3), 3);
    // They also ignore a fill-zero default and read ffzSimpleZero, as the non-kind does.
    rs.SetCurrentDefaultFormatFillZeroType(fsString, ffzNoZero);
    QCOMPARE(rs.GetCurrentDefaultFormatFillZeroType(fsString), ffzSimpleZero);
    QCOMPARE(rs.GetCurrentDefaultFormatFillZeroType(kNoKind), ffzSimpleZero);

    // The given type, else the kind's default, else the caller's, else ffzSimpleZero.
    QCOMPARE(rs.GetCurrentDefaultFormatFillZeroType(fsQty), ffzDefault);
    // For fsQty on a fresh instance, ffzDefault is given, the kind has ffzDefault and the caller
    // passes ffzDefault, so the result is ffzSimpleZero. With the caller's ffzNoZero the result is
    // ffzNoZero, until the kind default set below takes over.
    QCOMPARE(rs.GetExactFormatFillZeroType(ffzDefault, fsQty, ffzDefault), ffzSimpleZero);
    QCOMPARE(rs.GetExactFormatFillZeroType(ffzDefault, fsQty, ffzNoZero), ffzNoZero);
    rs.SetCurrentDefaultFormatFillZeroType(fsQty, ffzFillZero);
    QCOMPARE(rs.GetExactFormatFillZeroType(ffzDefault, fsQty, ffzNoZero), ffzFillZero);
    QCOMPARE(rs.GetExactFormatFillZeroType(ffzNoZero, fsQty, ffzSimpleZero), ffzNoZero);

    // Start-up: two decimals for fsFloat and fsRate, ffzSimpleZero for all ten kinds.
    TestEnvironment env;
    QList<int> precisions;
    // CommNumericFormatKinds covers kinds 0 to 9, the integer and float kinds in the kinds slot.
    // Only kinds 1 and 4 start with two decimals.
    for (int kind = 0; kind < CommNumericFormatKinds; ++kind) {
        const auto type = static_cast<ECommFormatSourceType>(kind);
        precisions.append(CommRegionalSettings->GetCurrentFormatPrecision(type));
        QCOMPARE(CommRegionalSettings->GetCurrentDefaultFormatFillZeroType(type), ffzSimpleZero);
    }
    QCOMPARE(precisions, (QList<int>{0, 2, 0, 0, 2, 0, 0, 0, 0, 0}));
}

void TestCommRegionalSettings::adjustValue_data()
{
    QTest::addColumn<ECommFormatSourceType>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("adjusted");
    // The value is rounded to the kind's precision with halves toward +infinity: 0.125 becomes
    // 0.13, 2.5 becomes 3 and -2.5 becomes -2. -2.51 passes the half and becomes -3.
    QTest::newRow("rate half up") << fsRate << 0.125 << 0.13;
    QTest::newRow("integer negative half toward +inf") << fsInteger << -2.5 << -2.0;
    QTest::newRow("integer half up") << fsInteger << 2.5 << 3.0;
    QTest::newRow("integer past the half") << fsInteger << -2.51 << -3.0;
    // The rounding works on the double, in which 1.005 is stored just under the half, so it drops
    // to 1.0.
    QTest::newRow("float 1.005 is below the half in binary") << fsFloat << 1.005 << 1.0;
    // fsQty is set to precision 5 here and rounds to no decimals, so 2.4 becomes 2.0.
    QTest::newRow("precision 5 is none") << fsQty << 2.4 << 2.0;
    // Date kinds and the non-kind return the value untouched.
    QTest::newRow("date unchanged") << fsDate << 1.5 << 1.5;
    QTest::newRow("no kind unchanged") << kNoKind << 7.77 << 7.77;
}

void TestCommRegionalSettings::adjustValue()
{
    QFETCH(ECommFormatSourceType, kind);
    QFETCH(double, value);
    QFETCH(double, adjusted);
    TestEnvironment env;
    // Set for every row, but only the fsQty row reads it. The other kinds use their start-up
    // precisions.
    CommRegionalSettings->SetCurrentFormatPrecision(fsQty, 5);
    QCOMPARE(CommRegionalSettings->AdjustValue(kind, value), adjusted);
}

void TestCommRegionalSettings::fieldAppliers()
{
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), QLocale(QLocale::English, QLocale::UnitedStates));
    MemTable table;
    Field *amount = table.addField(QStringLiteral("AMOUNT"), ftFloat);
    Field *count = table.addField(QStringLiteral("COUNT"), ftInteger);
    Field *large = table.addField(QStringLiteral("LARGE"), ftLargeint);
    Field *name = table.addField(QStringLiteral("NAME"), ftString, 20);
    Field *day = table.addField(QStringLiteral("DAY"), ftDate);
    // Every field starts at "keep", so a format left untouched stays visible.
    for (Field *f : {amount, count, large, name, day}) {
        f->setDisplayFormat(QStringLiteral("keep"));
        f->setEditFormat(QStringLiteral("keep"));
    }
    const auto formats = [](const Field *f) { return f->displayFormat() + u'|' + f->editFormat(); };
    TCommRegionalSettings &rs = *CommRegionalSettings;

    // By precision, only float and integer fields change. They get the grouped display pattern and
    // the ungrouped edit pattern, with no decimals at precision 0. A null field is skipped.
    rs.SetDBFieldFormat(amount, 2);
    rs.SetDBFieldFormat(count, 0);
    rs.SetDBFieldFormat(large, 2); // 64-bit integers are no integer field here
    rs.SetDBFieldFormat(name, 2);
    rs.SetDBFieldFormat(day, 2);
    rs.SetDBFieldFormat(nullptr, 2);
    QCOMPARE(formats(amount), QStringLiteral("#,###.##|####.##"));
    QCOMPARE(formats(count), QStringLiteral("#,###|####"));
    for (const Field *f : {large, name, day})
        QCOMPARE(formats(f), QStringLiteral("keep|keep"));

    // By kind: numbers on number fields, dates on date fields, nothing else.
    rs.SetDBFieldFormat(fsRate, count);
    QCOMPARE(formats(count), QStringLiteral("#,###.##|####.##"));
    // A date kind on a date field sets only the display format, the locale's short date plus the
    // time, and leaves the edit format alone.
    rs.SetDBFieldFormat(fsDateTime, day);
    QCOMPARE(formats(day), QStringLiteral("M/d/yy hh:nn:ss|keep"));
    // A kind that does not fit the field's type changes nothing.
    rs.SetDBFieldFormat(fsFloat, day);
    rs.SetDBFieldFormat(fsString, name);
    rs.SetDBFieldFormat(fsDate, amount);
    QCOMPARE(formats(day), QStringLiteral("M/d/yy hh:nn:ss|keep"));
    QCOMPARE(formats(name), QStringLiteral("keep|keep"));
    QCOMPARE(formats(amount), QStringLiteral("#,###.##|####.##"));

    // The _0 form by kind builds three sections. ffzNoZero as the zero type makes the last one
    // blank in both patterns.
    rs.SetDBFieldFormat_0(fsInteger, amount, ffzFillZero, ffzNoZero);
    QCOMPARE(formats(amount), QStringLiteral("#,##0;-#,##0; |###0;-#,##0; "));
    rs.SetDBFieldFormat_0(fsDate, day, ffzFillZero, ffzNoZero);
    QCOMPARE(formats(day), QStringLiteral("M/d/yy|keep"));
    // The _0 form by precision with an ffzDefault zero type builds single-section patterns.
    rs.SetDBFieldFormat_0(amount, 3, ffzFillZero, ffzDefault);
    QCOMPARE(formats(amount), QStringLiteral("#,##0.000|###0.000"));
    // The raising form touches nothing.
    QVERIFY_THROWS_EXCEPTION(Exception, rs.SetDBFieldFormat_0(amount, 1, ffzDefault, ffzDefault));
    QCOMPARE(formats(amount), QStringLiteral("#,##0.000|###0.000"));
}

void TestCommRegionalSettings::currencyEditAppliers()
{
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), QLocale(QLocale::Korean, QLocale::SouthKorea));
    TCommRegionalSettings &rs = *CommRegionalSettings;
    CurrencyEdit edit;
    // The value is set first, so the display text shows the edit reformatting its existing value.
    edit.setValue(-1234.5);
    // By precision, the call sets both the decimal places and the pattern, so -1234.5 shows with
    // grouping and three decimals.
    rs.SetCurrencyFormat(&edit, 3, ffzFillZero, ffzDefault);
    QCOMPARE(edit.decimalPlaces(), 3);
    QCOMPARE(edit.displayFormat(), QStringLiteral("#,##0.000"));
    QCOMPARE(edit.displayText(), QStringLiteral("-1,234.500"));

    // By kind: the kind's precision, a symbol where the kind has one.
    rs.SetCurrencyFormat(fsCurrency, &edit, true, ffzDefault, ffzDefault);
    QCOMPARE(edit.decimalPlaces(), 0);
    QCOMPARE(edit.displayText(), QStringLiteral("-₩1,235"));
    // fsRate has two decimals and no symbol, even though a symbol is requested.
    rs.SetCurrencyFormat(fsRate, &edit, true, ffzFillZero, ffzDefault);
    QCOMPARE(edit.decimalPlaces(), 2);
    QCOMPARE(edit.displayFormat(), QStringLiteral(",0.00;-,0.00"));

    // Kinds without a precision and the raising form leave the edit as it was.
    rs.SetCurrencyFormat(fsDate, &edit, true, ffzFillZero, ffzDefault);
    try {
        rs.SetCurrencyFormat(&edit, 1, ffzDefault, ffzFillZero);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("TCommRegionalSettings.SetCurrencyFormat: Invalid parameter - "
                                "'fillZeroPrec' cannot be ffzDefault."));
    }
    QCOMPARE(edit.decimalPlaces(), 2);
    QCOMPARE(edit.displayFormat(), QStringLiteral(",0.00;-,0.00"));
}

void TestCommRegionalSettings::formatFloatByKindFollowsTheLocale()
{
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), QLocale(QLocale::German, QLocale::Germany));
    const TCommRegionalSettings &rs = *CommRegionalSettings;
    // The pattern uses "," for grouping and "." for the point, but the output uses the German
    // separators. Simple zero drops the trailing 0 of 1234.5.
    QCOMPARE(rs.GetFormatFloat_DisplayFormat_0(fsFloat, 1234.5, ffzDefault, ffzDefault), QStringLiteral("1.234,5"));
    QCOMPARE(rs.GetFormatFloat_DisplayFormat_0(fsRate, -1234.5, ffzFillZero, ffzNoZero), QStringLiteral("-1.234,50"));
    // The edit pattern is ungrouped, and ffzFillZero pads to the two fsFloat decimals.
    QCOMPARE(rs.GetFormatFloat_EditFormat_0(fsFloat, 1234.5, ffzFillZero, ffzDefault), QStringLiteral("1234,50"));
    // A date kind yields empty text instead of a formatted number.
    QCOMPARE(rs.GetFormatFloat_DisplayFormat_0(fsDate, 1234.5, ffzFillZero, ffzDefault), QString());
}

void TestCommRegionalSettings::localeValues_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("values");
    // Short date, long date, time, date and time separators, decimal, thousands, currency symbol
    // and digits, language, country, country code, language id, first and last day, first month.
    QTest::newRow("ko_KR")
        << QLocale(QLocale::Korean, QLocale::SouthKorea)
        << QStringList{"yy. M. d.", "yyyy년 M월 d일 dddd", "tt h시 m분 s초", ". ", ":",    ".",      ",",      "₩",
                       "0",         "한국어 (대한민국)",   "대한민국",       "82", "1042", "월요일", "일요일", "1월"};
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringList{"M/d/yy",
                                          "dddd, MMMM d, yyyy",
                                          "h:mm:ss tt",
                                          "/",
                                          ":",
                                          ".",
                                          ",",
                                          "$",
                                          "2",
                                          "American English (United States)",
                                          "United States",
                                          "1",
                                          "1033",
                                          "Monday",
                                          "Sunday",
                                          "January"};
    QTest::newRow("C") << QLocale::c() << QStringList{"d MMM yyyy", "dddd, d MMMM yyyy",
                                                      "HH:mm:ss",   " ",
                                                      ":",          ".",
                                                      ",",          "",
                                                      "2",          "",
                                                      "",           "0",
                                                      "0",          "Monday",
                                                      "Sunday",     "January"};
    QTest::newRow("de_DE")
        << QLocale(QLocale::German, QLocale::Germany)
        << QStringList{"dd.MM.yy", "dddd, d. MMMM yyyy",    "HH:mm:ss",    ".", ":", ",",      ".",       "€",
                       "2",        "Deutsch (Deutschland)", "Deutschland", "0", "0", "Montag", "Sonntag", "Januar"};
}

void TestCommRegionalSettings::localeValues()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, values);
    // The environment builds the shared instance for this row's locale.
    TestEnvironment env(QStringLiteral("Kavro2012BranchViewer"), locale);
    const TCommRegionalSettings &rs = *CommRegionalSettings;
    const QStringList read{rs.SysShortDateFormat(),
                           rs.SysLongDateFormat(),
                           rs.SysTimeFormat(),
                           rs.SysDateSeparator(),
                           rs.SysTimeSeparator(),
                           rs.SysDecimalSeparator(),
                           rs.SysThousandSeparator(),
                           rs.SysCurrencySymbol(),
                           rs.SysCurrencyDecimalDigits(),
                           rs.SysLocalLanguageName(),
                           rs.SysCountryName(),
                           QString::number(rs.SysCountryCode()),
                           QString::number(rs.SysLanguageId()),
                           rs.SysDayNames().value(0),
                           rs.SysDayNames().value(6),
                           rs.SysMonthNames().value(0)};
    QCOMPARE(read, values);
    // Day names start at Monday (index 0) and end at Sunday (index 6) for every row.
    QCOMPARE(rs.SysDayNames().size(), 7);
    QCOMPARE(rs.SysMonthNames().size(), 12);
    // Currency separators equal the number separators in all four locales.
    QCOMPARE(rs.SysCurrencyDecimalSeparator(), rs.SysDecimalSeparator());
    QCOMPARE(rs.SysCurrencyThousandSeparator(), rs.SysThousandSeparator());
    // Grouping and decimal digits are the same for every row, while the currency digits vary, such
    // as 0 for ko_KR.
    QCOMPARE(rs.SysDigitGrouping(), QStringLiteral("3;0"));
    QCOMPARE(rs.SysDecimalDigits(), QStringLiteral("2"));
    QCOMPARE(TCommRegionalSettings::GenTimeFormat(), QStringLiteral("hh:nn:ss"));
    // The display part of the format settings follows; the conversion part stays.
    QCOMPARE(formatSettings().displayDecimalSeparator, rs.SysDecimalSeparator());
    QCOMPARE(formatSettings().displayThousandSeparator, rs.SysThousandSeparator());
    QCOMPARE(formatSettings().shortDateFormat, rs.SysShortDateFormat());
    // The conversion separators stay '.' and '-' even for de_DE, whose display decimal separator
    // is ','.
    QCOMPARE(formatSettings().decimalSeparator, QChar(u'.'));
    QCOMPARE(formatSettings().dateSeparator, QChar(u'-'));
}

void TestCommRegionalSettings::codePages()
{
    TestEnvironment env;
    {
        // The scoped object sets the code page until its block ends. The inner block closes before
        // CP949 is set, so the two never overlap.
        ScopedAnsiCodePage utf8(QStringLiteral("UTF-8"));
        QCOMPARE(CommRegionalSettings->SysAnsiCodePage(), QStringLiteral("65001"));
    }
    ScopedAnsiCodePage cp949(QStringLiteral("CP949"));
    QCOMPARE(CommRegionalSettings->SysAnsiCodePage(), QStringLiteral("949"));
    // The OEM code page follows the same setting, reported as the same number.
    QCOMPARE(CommRegionalSettings->SysOemCodePage(), QStringLiteral("949"));
}

// QTEST_MAIN builds a main that runs every private slot. The .moc include follows because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestCommRegionalSettings)
#include "tst_commregionalsettings.moc"
