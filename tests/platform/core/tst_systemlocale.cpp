/*
 * Checks SystemLocale in two ways. A locale given to setLocale is returned until reset brings back
 * QLocale::system(). toLocalePattern rewrites Qt time patterns: every AM/PM marker becomes "tt",
 * and the zone letter t is dropped along with one blank next to it. Quoted text is left as it is.
 */
#include "platform/core/SystemLocale.h"

#include <QLocale>
#include <QTest>

class TestSystemLocale : public QObject
{
    Q_OBJECT

private slots:
    void injectedThenSystem();
    void toLocalePattern_data();
    void toLocalePattern();
};

void TestSystemLocale::injectedThenSystem()
{
    // The reset at the end matters: without it the Korean locale would stay injected for
    // everything run afterwards in this process.
    SystemLocale::setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    QCOMPARE(SystemLocale::locale().name(), QStringLiteral("ko_KR"));
    SystemLocale::reset();
    QCOMPARE(SystemLocale::locale(), QLocale::system());
}

void TestSystemLocale::toLocalePattern_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("mapped");
    // AP moves to "tt" in place, and the trailing " t" goes together with the blank before it.
    QTest::newRow("ko_KR long time") << "AP h시 m분 s초 t"
                                     << "tt h시 m분 s초";
    QTest::newRow("en_US long time") << "h:mm:ss AP t"
                                     << "h:mm:ss tt";
    QTest::newRow("C long time") << "HH:mm:ss t"
                                 << "HH:mm:ss";
    QTest::newRow("ja_JP long time") << "H時mm分ss秒 t"
                                     << "H時mm分ss秒";
    QTest::newRow("zone first takes the blank after it") << "t HH:mm"
                                                         << "HH:mm";
    // With no blank beside it, only the t itself is removed.
    QTest::newRow("zone alone") << "HH:mm:sst"
                                << "HH:mm:ss";
    QTest::newRow("lower and one-letter markers") << "h:mm ap|a|A"
                                                  << "h:mm tt|tt|tt";
    QTest::newRow("date letters stay") << "dddd, MMMM d, yyyy"
                                       << "dddd, MMMM d, yyyy";
    QTest::newRow("ko_KR short date") << "yy. M. d."
                                      << "yy. M. d.";
    // The letters a and t inside quotes, including the doubled '' escape, are literal text, not
    // markers.
    QTest::newRow("quoted text stays") << "h 'at' AP 'o''clock' t"
                                       << "h 'at' tt 'o''clock'";
    // An unclosed quote makes the rest of the pattern literal, so "ap t" is kept as written.
    QTest::newRow("unclosed quote stays") << "HH 'ap t"
                                          << "HH 'ap t";
}

void TestSystemLocale::toLocalePattern()
{
    QFETCH(QString, qt);
    QFETCH(QString, mapped);
    QCOMPARE(SystemLocale::toLocalePattern(qt), mapped);
}

QTEST_MAIN(TestSystemLocale)
#include "tst_systemlocale.moc"
