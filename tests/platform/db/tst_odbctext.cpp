/*
 * Checks that odbcBraced wraps a connection-string value in braces so that odbcAttribute reads it
 * back unchanged from a full attribute list. Each data row gives a value and its expected braced
 * form, and the test then embeds the braced value as Pwd between two other attributes.
 */
#include "platform/db/OdbcText.h"

#include <QTest>

class TestOdbcText : public QObject
{
    Q_OBJECT

private slots:
    void bracedValueReadsBack_data();
    void bracedValueReadsBack();
};

void TestOdbcText::bracedValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("braced");
    QTest::newRow("plain") << "BRANCH"
                           << "{BRANCH}";
    QTest::newRow("empty") << ""
                           << "{}";
    // Only closing braces are doubled inside the wrapper: a}b gives {a}}b}, while an opening
    // brace, as in {x, stays single.
    QTest::newRow("closing brace") << "a}b"
                                   << "{a}}b}";
    QTest::newRow("closing brace last") << "pw}"
                                        << "{pw}}}";
    QTest::newRow("two closing braces") << "}}"
                                        << "{}}}}}";
    QTest::newRow("opening brace") << "{x"
                                   << "{{x}";
    QTest::newRow("both braces") << "{a};b}"
                                 << "{{a}};b}}}";
    QTest::newRow("semicolon and attribute") << "s;Uid=z"
                                             << "{s;Uid=z}";
    QTest::newRow("spaces kept") << "  C:\\My Data\\x.mdb  "
                                 << "{  C:\\My Data\\x.mdb  }";
    QTest::newRow("korean") << "가나 다"
                            << "{가나 다}";
}

void TestOdbcText::bracedValueReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, braced);
    QCOMPARE(odbcBraced(value), braced);

    // Between other attributes, the value reads back whole and ends nothing early.
    const QString text = QStringLiteral("Driver={MDBTools};Pwd=") + odbcBraced(value) + QStringLiteral(";Uid=admin;");
    // The lowercase name still finds Pwd, so the lookup is expected to ignore case, and the braces
    // and doubling must be undone on the way out.
    QCOMPARE(odbcAttribute(text, QStringLiteral("pwd")), value);
    QCOMPARE(odbcAttribute(text, QStringLiteral("Uid")), QStringLiteral("admin"));
    QCOMPARE(odbcAttribute(text, QStringLiteral("Driver")), QStringLiteral("MDBTools"));
}

QTEST_GUILESS_MAIN(TestOdbcText)
#include "tst_odbctext.moc"
