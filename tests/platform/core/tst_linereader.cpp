/*
 * Checks readTextLines, which decodes a file's bytes in a named code page and returns its lines
 * along with the zero-based index of the first line that does not decode, or -1 when every line
 * decodes. readsLines runs each table row through a file of its own, covering line-end
 * combinations, a leading UTF-8 BOM, UTF-8 and CP949 text, and lines that fail to decode. The
 * other slots check that a missing file raises IoError and that UTF-16 code pages raise
 * EncodingError.
 */
#include "platform/core/Exception.h"
#include "platform/core/LineReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestLineReader : public QObject
{
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void missingFileRaisesIoError();
    void utf16IsRefused();

private:
    // Writes the bytes to a new file in dir_, numbered by fileCount_ so that each call gets its
    // own name (f1.txt, then f2.txt). A failed open or a short write ends the whole run through
    // qFatal, so a row never passes on a wrong file.
    QString writeFile(const QByteArray &bytes);

    // Deleted with its files when the test object is destroyed, after all slots have run.
    QTemporaryDir dir_;
    int fileCount_ = 0;
};

namespace {
const QByteArray kJeonCheCp949 = QByteArray::fromHex("C0FCC3BC"); // "전체"
}

QString TestLineReader::writeFile(const QByteArray &bytes)
{
    const QString path = dir_.filePath(QStringLiteral("f%1.txt").arg(++fileCount_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

void TestLineReader::readsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("badLine");

    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd") << "UTF-8" << QStringList{"a", "b", "c", "d"} << -1;
    // A line end at the very end closes the last line rather than opening an empty one, yet a lone
    // line end still gives one empty line.
    QTest::newRow("final line end adds no line") << QByteArray("a\r\nb\r\n") << "UTF-8" << QStringList{"a", "b"} << -1;
    QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\n\nb") << "UTF-8" << QStringList{"a", "", "", "b"} << -1;
    QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << "UTF-8" << QStringList{"a", "", "b"} << -1;
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "UTF-8" << QStringList{"a", "", "b"} << -1;
    QTest::newRow("lone line end") << QByteArray("\r\n") << "UTF-8" << QStringList{""} << -1;
    QTest::newRow("empty file") << QByteArray() << "UTF-8" << QStringList{} << -1;
    // The code page is named "utf8" here and "cp949" below, so names in other spellings and cases
    // are accepted.
    QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBF"
                                               "a\r\nb")
                                 << "utf8" << QStringList{"a", "b"} << -1;
    QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << "UTF-8" << QStringList{} << -1;
    // Only the leading one is a BOM; one further on is text.
    QTest::newRow("second BOM kept") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                   "a")
                                     << "UTF-8" << QStringList{QStringLiteral("\uFEFFa")} << -1;
    QTest::newRow("korean UTF-8") << QByteArray("\xEC\xA0\x84\xEC\xB2\xB4\r\nx") << "UTF-8"
                                  << QStringList{QStringLiteral("전체"), "x"} << -1;
    QTest::newRow("bad UTF-8 line") << QByteArray("ok\r\nfine\r\nb\xFF"
                                                  "d\r\nlater")
                                    << "UTF-8" << QStringList{"ok", "fine"} << 2;
    QTest::newRow("bad first line") << QByteArray(kJeonCheCp949 + "\r\nx") << "UTF-8" << QStringList{} << 0;
    QTest::newRow("CP949") << QByteArray("A=" + kJeonCheCp949 + "\r\n" + kJeonCheCp949 + "\n") << "CP949"
                           << QStringList{QStringLiteral("A=전체"), QStringLiteral("전체")} << -1;
    // A lead byte cut off by the line end is a bad line, not merged with the next one.
    QTest::newRow("CP949 cut character") << QByteArray("a\r\n\xC0\r\n\xFC") << "cp949" << QStringList{"a"} << 1;
}

void TestLineReader::readsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codePage);
    QFETCH(QStringList, lines);
    QFETCH(int, badLine);

    const LineReadResult result = readTextLines(writeFile(bytes), codePage);
    QCOMPARE(result.lines, lines);
    QCOMPARE(result.badLine, badLine);
}

void TestLineReader::missingFileRaisesIoError()
{
    // The probe confirms that the file does not exist and keeps QFile's error text for that case.
    // The IoError must carry exactly that text and the class name EInOutError.
    const QString path = dir_.filePath(QStringLiteral("missing.txt"));
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    try {
        readTextLines(path, QStringLiteral("UTF-8"));
        QFAIL("no exception");
    } catch (const IoError &e) {
        QCOMPARE(e.className(), QStringLiteral("EInOutError"));
        QCOMPARE(e.message(), probe.errorString());
    }
}

void TestLineReader::utf16IsRefused()
{
    // Bytes of UTF-16 text hold 0A and 0D inside characters: they cannot be split as bytes.
    const QString path = writeFile(QByteArray::fromHex("41000A00"));
    // Both the byte-order-specific name and the plain name must raise EncodingError instead of
    // returning lines.
    QVERIFY_THROWS_EXCEPTION(EncodingError, readTextLines(path, QStringLiteral("UTF-16LE")));
    QVERIFY_THROWS_EXCEPTION(EncodingError, readTextLines(path, QStringLiteral("UTF-16")));
}

QTEST_GUILESS_MAIN(TestLineReader)
#include "tst_linereader.moc"
