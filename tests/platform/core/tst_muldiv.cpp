/*
 * Checks MulDiv(a, b, c). The table requires a*b/c rounded to the nearest integer, with halves
 * going away from zero and a product wide enough that 2000000000*3 does not overflow. The result
 * must be -1 when c is 0 or when the quotient does not fit an int.
 */
#include "platform/core/MulDiv.h"

#include <QTest>
#include <limits>

class TestMulDiv : public QObject
{
    Q_OBJECT

private slots:
    void mulDiv_data();
    void mulDiv();
};

void TestMulDiv::mulDiv_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("expected");

    QTest::newRow("exact") << 10 << 6 << 3 << 20;
    QTest::newRow("half up") << 1 << 5 << 2 << 3;
    QTest::newRow("half away from zero") << -1 << 5 << 2 << -3;
    QTest::newRow("below half") << 12 << 1 << 25 << 0;
    QTest::newRow("above half") << 13 << 1 << 25 << 1;
    // 12 * -58 = -696, and -696 / 25 = -27.84, which rounds to -28. A negative divisor gives the
    // same result.
    QTest::newRow("negative product") << 12 << -58 << 25 << -28;
    QTest::newRow("negative divisor") << 12 << 58 << -25 << -28;
    QTest::newRow("points to units") << 10 << 2540 << 72 << 353;
    QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
    QTest::newRow("divisor 0") << 1 << 1 << 0 << -1;
    QTest::newRow("overflow") << std::numeric_limits<int>::max() << 2 << 1 << -1;
}

void TestMulDiv::mulDiv()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(a, b, c), expected);
}

QTEST_APPLESS_MAIN(TestMulDiv)
#include "tst_muldiv.moc"
