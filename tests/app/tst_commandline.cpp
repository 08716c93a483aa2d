/*
 * Table-driven test of parseCommandLine: each row gives the arguments after the program path and
 * the expected type, barcode and goods number. The rows pin down the rules the parser keeps: -t
 * sets the type, -b the barcode and -m the goods number, the switch letter in either case; the
 * next argument is the value even when it looks like a switch; a repeated switch keeps its last
 * value; and unknown arguments, as well as a switch with nothing after it, set nothing.
 */
#include "app/CommandLine.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("parameters"); // after the program's own path
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("goodsNo");

    QTest::newRow("none") << QStringList() << ""
                          << ""
                          << "";
    // The value is kept as given; its case is not changed.
    QTest::newRow("stock mode") << QStringList{"-t", "STOCK"} << "STOCK"
                                << ""
                                << "";
    QTest::newRow("upper-case switch, lower-case mode") << QStringList{"-T", "stock"} << "stock"
                                                        << ""
                                                        << "";
    // -M sets the goods number just as -m does.
    QTest::newRow("all three") << QStringList{"-t", "STOCK", "-b", "8801234567890", "-M", "G-77"} << "STOCK"
                               << "8801234567890"
                               << "G-77";
    // The value is read as a switch on the next step.
    QTest::newRow("-t then -b and a value") << QStringList{"-t", "-b", "880"} << "-b"
                                            << "880"
                                            << "";
    // A switch with no argument after it sets nothing.
    QTest::newRow("-b last is ignored") << QStringList{"-t", "STOCK", "-b"} << "STOCK"
                                        << ""
                                        << "";
    QTest::newRow("-m twice keeps the last") << QStringList{"-m", "1", "-m", "2"} << ""
                                             << ""
                                             << "2";
    // None of x, -x, 1, --b or 2 sets a field; only -b 3 does.
    QTest::newRow("unknown parameters ignored") << QStringList{"x", "-x", "1", "--b", "2", "-b", "3"} << ""
                                                << "3"
                                                << "";
    // An empty value leaves the barcode as empty as no switch would.
    QTest::newRow("empty value") << QStringList{"-b", ""} << ""
                                 << ""
                                 << "";
    // Here -t is -m's value, not a switch.
    QTest::newRow("value that is a switch, last") << QStringList{"-m", "-t"} << ""
                                                  << ""
                                                  << "-t";
    // Only A-Z fold: a full-width or Korean look-alike is no switch.
    QTest::newRow("no folding beyond ASCII") << QStringList{"－t", "STOCK"} << ""
                                             << ""
                                             << "";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, type);
    QFETCH(QString, barcode);
    QFETCH(QString, goodsNo);
    // The parser gets argv-style input: the program path first, then the row's parameters.
    const CommandLine result = parseCommandLine(QStringList{"/opt/kavro/Kavro2012BranchViewer"} + parameters);
    QCOMPARE(result.sType, type);
    QCOMPARE(result.sBarcode, barcode);
    QCOMPARE(result.sGoodsNo, goodsNo);
}

// No application object is made; parsing works on plain strings.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
