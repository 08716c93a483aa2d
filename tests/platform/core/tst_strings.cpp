/*
 * Checks that cutText keeps at most maxUnits UTF-16 code units of a string without splitting a
 * surrogate pair. A table of rows feeds one comparison slot. A limit of zero or below gives an
 * empty string.
 */
#include "platform/core/Strings.h"

#include <QTest>

class TestStrings : public QObject
{
    Q_OBJECT

private slots:
    void cutText_data();
    void cutText();
};

void TestStrings::cutText_data()
{
    const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("maxUnits");
    QTest::addColumn<QString>("expected");

    // "ab" fills units 1–2 and the emoji units 3–4, so a limit of 3 would take only its high half;
    // the cut backs off to "ab".
    QTest::newRow("emoji at the cut") << "ab" + emoji + "c" << qsizetype(3) << QStringLiteral("ab");
    QTest::newRow("emoji before the cut") << "a" + emoji + "bc" << qsizetype(3) << "a" + emoji;
    QTest::newRow("emoji after the cut") << "abc" + emoji << qsizetype(3) << QStringLiteral("abc");
    QTest::newRow("emoji alone, cut in it") << emoji << qsizetype(1) << QString();
    QTest::newRow("Korean is one unit each") << QStringLiteral("가나다라") << qsizetype(3) << QStringLiteral("가나다");
    // A high surrogate with no low one after it is not part of a pair, so it counts as one unit
    // and stays.
    QTest::newRow("lone high surrogate at the cut")
        << QStringLiteral("ab") + QChar(0xD83D) + "c" << qsizetype(3) << QStringLiteral("ab") + QChar(0xD83D);
    QTest::newRow("0") << "ab" + emoji << qsizetype(0) << QString();
    QTest::newRow("negative") << QStringLiteral("ab") << qsizetype(-1) << QString();
    // "a" plus the emoji is three units, so a limit of exactly 3 keeps the whole pair.
    QTest::newRow("exactly the length") << "a" + emoji << qsizetype(3) << "a" + emoji;
    QTest::newRow("beyond the length") << "a" + emoji << qsizetype(100) << "a" + emoji;
    QTest::newRow("empty") << QString() << qsizetype(5) << QString();
}

void TestStrings::cutText()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, maxUnits);
    QFETCH(QString, expected);
    QCOMPARE(::cutText(text, maxUnits), expected);
}

QTEST_APPLESS_MAIN(TestStrings)
#include "tst_strings.moc"
