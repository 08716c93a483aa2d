/*
 * Checks two lookups. colorByName maps a colour name with the cl prefix, folding only ASCII case,
 * to a 32-bit value and reports whether it found one. imeConversionFlags maps each TImeMode to an
 * optional flag value. Both are table-driven, and each row lists the input and the expected
 * result, with false or -1 marking no result.
 */
#include "platform/core/ColorNames.h"
#include "platform/core/ImeMode.h"

#include <QTest>
#include <optional>

class TestColorNamesIme : public QObject
{
    Q_OBJECT

private slots:
    void colors_data();
    void colors();
    void imeFlags_data();
    void imeFlags();
};

void TestColorNamesIme::colors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<quint32>("value");

    // BGR order: red is the low byte.
    QTest::newRow("clRed") << "clRed" << true << 0x0000FFu;
    QTest::newRow("clGreen is dark") << "clGreen" << true << 0x008000u;
    QTest::newRow("clLime") << "clLime" << true << 0x00FF00u;
    QTest::newRow("clNavy") << "clNavy" << true << 0x800000u;
    QTest::newRow("clBlack is found") << "clBlack" << true << 0x000000u;
    QTest::newRow("clNone") << "clNone" << true << 0x1FFFFFFFu;
    QTest::newRow("clDefault") << "clDefault" << true << 0x20000000u;
    // Entries in this part carry 0xFF in the top byte; the lower-case spelling must still match.
    QTest::newRow("lower case system colour") << "clbtnface" << true << 0xFF00000Fu;
    QTest::newRow("upper case") << "CLWINDOWTEXT" << true << 0xFF000008u;
    QTest::newRow("3D name") << "cl3DDkShadow" << true << 0xFF000015u;
    QTest::newRow("after the gap") << "clHotLight" << true << 0xFF00001Au;
    QTest::newRow("last") << "clMenuBar" << true << 0xFF00001Eu;
    // The cl prefix is part of the name, so the bare colour word is unknown.
    QTest::newRow("without prefix") << "Red" << false << 0u;
    QTest::newRow("unknown") << "clOrange" << false << 0u;
    // Matching is exact apart from case: a trailing blank is not trimmed.
    QTest::newRow("trailing blank") << "clRed " << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
    // Only A-Z fold: a dotless capital I is no "i".
    QTest::newRow("non-ASCII fold") << "clWhİte" << false << 0u;
}

void TestColorNamesIme::colors()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(quint32, value);
    // Sentinel start value: for an unknown name colorByName must leave result untouched, which the
    // comparison below checks.
    std::uint32_t result = 0xDEADBEEF;
    QCOMPARE(colorByName(name, result), known);
    QCOMPARE(result, known ? value : 0xDEADBEEFu);
}

void TestColorNamesIme::imeFlags_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flags"); // -1: none

    // These four modes yield no value, recorded as -1 in the flags column.
    QTest::newRow("imDisable") << int(imDisable) << -1;
    QTest::newRow("imClose") << int(imClose) << -1;
    QTest::newRow("imOpen") << int(imOpen) << -1;
    QTest::newRow("imDontCare") << int(imDontCare) << -1;
    QTest::newRow("imSAlpha") << int(imSAlpha) << 0;
    QTest::newRow("imAlpha") << int(imAlpha) << 0;
    QTest::newRow("imHira") << int(imHira) << 1;
    QTest::newRow("imSKata") << int(imSKata) << 2;
    QTest::newRow("imKata") << int(imKata) << 2;
    QTest::newRow("imChinese") << int(imChinese) << 1;
    QTest::newRow("imSHanguel") << int(imSHanguel) << 1;
    QTest::newRow("imHanguel") << int(imHanguel) << 1;
}

void TestColorNamesIme::imeFlags()
{
    QFETCH(int, mode);
    QFETCH(int, flags);
    // The int column is cast back to the enum, and the optional is dereferenced only when a value
    // is expected, so an empty result is never read.
    const std::optional<int> result = imeConversionFlags(static_cast<TImeMode>(mode));
    QCOMPARE(result.has_value(), flags >= 0);
    if (flags >= 0)
        QCOMPARE(*result, flags);
}

QTEST_GUILESS_MAIN(TestColorNamesIme)
#include "tst_colornames_ime.moc"
