/*
 * Qt Test cases for IniDocument, an INI editor that keeps every line it does not change. load()
 * reads a file in a given Encoding into lines(). value, hasKey, hasSection, sectionNames and
 * keyNames read the first section with a given name. setValue, deleteKey and eraseSection edit
 * those lines in place, and save() writes them back with CR LF line ends and the encoding's byte
 * order mark. Each test writes bytes into a temporary directory with writeBytes, loads them,
 * edits, then compares lines() or the saved bytes from readBytes. Failures must arrive as
 * EncodingError or IoError with exact message text, leaving the lines and the file unchanged.
 */
#include "platform/core/Exception.h"
#include "platform/core/IniDocument.h"
#include "tests/support/TestCodePage.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPlacedFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using Encoding = IniDocument::Encoding;
// Registers the enum with Qt's meta-type system so that it can serve as a QTest data column.
Q_DECLARE_METATYPE(IniDocument::Encoding)

namespace {

// The UTF-8 byte order mark. A UTF-8 save writes it even when the loaded file had none.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    // init() runs before every test function. dir_ belongs to the single test object and is shared
    // by all tests, and writeBytes replaces a file of the same name for each data row.
    void init() { QVERIFY(dir_.isValid()); }

    void setChangesOnlyThatLine();
    void lineEnds_data();
    void lineEnds();
    void lookup_data();
    void lookup();
    void duplicateSectionIsNeverTouched();
    void newKeyPlacement_data();
    void newKeyPlacement();
    void newSection_data();
    void newSection();
    void deleteKeyAndEraseSection();
    void setValueRefusesStructureChanges_data();
    void setValueRefusesStructureChanges();
    void encodingsRoundTrip_data();
    void encodingsRoundTrip();
    void foreignByteOrderMarkIsText();
    void unencodableValueIsRefused();
    void undecodableFileFailsAndIsNeverOverwritten_data();
    void undecodableFileFailsAndIsNeverOverwritten();
    void readsOnlyARegularFile_data();
    void readsOnlyARegularFile();
    void missingFileLoadsEmptyAndSaveCreatesFolder();
    void saveFailureText();

private:
    // Builds a path inside the temporary directory.
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestIniDocument::setChangesOnlyThatLine()
{
    // Hand-written content the program does not know must survive a save byte for byte:
    // comments, odd spacing, quotes, backslashes, a stray line before the first section and an
    // unknown section and key.
    const QByteArray before = kBom
        + QByteArrayLiteral("; Branch viewer settings\r\n"
                            "stray line = not data\r\n"
                            "[PREFER]\r\n"
                            "  INI_VERSION =  \"1.0\"  \r\n"
                            "goodscode=b\r\n"
                            "; keep this note\r\n"
                            "UNKNOWNKEY=C:\\dir\\x\r\n"
                            "\r\n"
                            "[UNKNOWN SECTION]\r\n"
                            "\xED\x82\xA4=\xEA\xB0\x92\r\n");
    // The content includes a key and value in non-ASCII UTF-8 bytes under an unknown section, and
    // these must also come back unchanged.
    const QString file = path(QStringLiteral("Config.ini"));
    writeBytes(file, before);

    IniDocument ini;
    ini.load(file);
    // Spaces around the key and value are trimmed, but the quotes are kept as part of the value.
    QCOMPARE(ini.value(QStringLiteral("PREFER"), QStringLiteral("INI_VERSION")), QStringLiteral("\"1.0\""));
    QCOMPARE(ini.value(QStringLiteral("PREFER"), QStringLiteral("GOODSCODE")), QStringLiteral("b"));
    QCOMPARE(ini.value(QStringLiteral("PREFER"), QStringLiteral("UNKNOWNKEY")), QStringLiteral("C:\\dir\\x"));
    // A line with '=' before the first header belongs to no section that hasKey can find, even
    // with an empty section name.
    QVERIFY(!ini.hasKey(QString(), QStringLiteral("stray line")));

    // The key matches "goodscode" without regard to case, and the rewritten line takes the
    // caller's spelling, so the stored line becomes "GOODSCODE=m".
    ini.setValue(QStringLiteral("PREFER"), QStringLiteral("GOODSCODE"), QStringLiteral("m"));
    ini.save();

    QByteArray expected = before;
    // The only difference allowed is that one line. The mark, the CR LF ends, the note and the
    // unknown section stay byte for byte.
    expected.replace("goodscode=b", "GOODSCODE=m");
    QCOMPARE(readBytes(file), expected);
}

void TestIniDocument::lineEnds_data()
{
    // Each row ends lines differently. In the mixed row, "\n\r" counts as two line ends, and that
    // produces the empty third line.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF") << QByteArray("[S]\r\nA=1\r\n\r\nB=2\r\n");
    QTest::newRow("LF") << QByteArray("[S]\nA=1\n\nB=2\n");
    QTest::newRow("CR") << QByteArray("[S]\rA=1\r\rB=2\r");
    QTest::newRow("mixed") << QByteArray("[S]\r\nA=1\n\rB=2\r\n");
    QTest::newRow("no final line end") << QByteArray("[S]\r\nA=1\r\n\r\nB=2");
}

void TestIniDocument::lineEnds()
{
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("ends.ini"));
    writeBytes(file, bytes);

    IniDocument ini;
    ini.load(file);
    // Every line-end style gives the same four lines, with no line-end characters left in them.
    QCOMPARE(ini.lines(), QStringList({"[S]", "A=1", "", "B=2"}));
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("2"));

    // Saved with CR LF everywhere; the final line end brings no empty line on the next load.
    ini.save();
    QCOMPARE(readBytes(file), kBom + QByteArray("[S]\r\nA=1\r\n\r\nB=2\r\n"));
    // A fresh document reads the saved file, which shows that the round trip is stable.
    IniDocument again;
    again.load(file);
    QCOMPARE(again.lines(), ini.lines());
}

void TestIniDocument::lookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // Rows that probe lookup against the one file written in lookup(). "default" is the fallback
    // that value() returns when nothing is found.
    QTest::newRow("exact") << "Prefer"
                           << "goodscode" << true << "b";
    // Only ASCII letters fold, so "PREFER" finds "[Prefer]" and "GOODSCODE" finds "goodscode".
    QTest::newRow("A-Z folded") << "PREFER"
                                << "GOODSCODE" << true << "b";
    QTest::newRow("empty value is found") << "prefer"
                                          << "EMPTY" << true << "";
    // "TWICE" and "twice" are the same name, and the first line wins.
    QTest::newRow("first of a repeated key") << "PREFER"
                                             << "TWICE" << true << "1";
    QTest::newRow("value split at the first =") << "PREFER"
                                                << "URL" << true << "a=b";
    QTest::newRow("header name trimmed") << "sp ace"
                                         << "K" << true << "v";
    // Controls and tabs are trimmed from both ends of the key and the value, but U+00A0 and U+3000
    // stay in the value.
    QTest::newRow("controls trimmed, wide blanks kept") << "PREFER"
                                                        << "BLANKS" << true << QString::fromUtf8("\u00A0x\u3000");
    QTest::newRow("Korean exact") << QString::fromUtf8("지점") << QString::fromUtf8("코드") << true << "1";
    // "É" does not fold to "é", so "[café]" is a different section.
    QTest::newRow("non A-Z letters do not fold") << QString::fromUtf8("CAFÉ") << "K" << false << "default";
    // A later header with an already-used name is never read, so "EXTRA" is not found under
    // PREFER.
    QTest::newRow("later duplicate section not read") << "PREFER"
                                                      << "EXTRA" << false << "default";
    QTest::newRow("comment is not a key") << "PREFER"
                                          << ";HIDDEN" << false << "default";
    QTest::newRow("line without = is not a key") << "PREFER"
                                                 << "JUNK" << false << "default";
    QTest::newRow("missing section") << "NONE"
                                     << "K" << false << "default";
}

void TestIniDocument::lookup()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    const QString file = path(QStringLiteral("lookup.ini"));
    writeBytes(file,
               QString::fromUtf8("orphan=1\r\n"
                                 "[Prefer]\r\n"
                                 "goodscode = b \r\n"
                                 "EMPTY=\r\n"
                                 "TWICE=1\r\n"
                                 "twice=2\r\n"
                                 "URL=a=b\r\n"
                                 ";HIDDEN=1\r\n"
                                 "JUNK\r\n"
                                 "\x01"
                                 "BLANKS\t=\x08\u00A0x\u3000\x1F\r\n"
                                 "[  sp ace  ]\r\n"
                                 "K=v\r\n"
                                 "[지점]\r\n"
                                 "코드=1\r\n"
                                 "[café]\r\n"
                                 "K=v\r\n"
                                 "[PREFER]\r\n"
                                 "EXTRA=x\r\n")
                   .toUtf8());
    IniDocument ini;
    ini.load(file);

    // wasFound is preset to the opposite of the expected result, so the check proves that value()
    // actually writes it.
    bool wasFound = !found;
    QCOMPARE(ini.value(section, key, QStringLiteral("default"), &wasFound), value);
    QCOMPARE(wasFound, found);
    QCOMPARE(ini.hasKey(section, key), found);
    // Names are listed once each, in their first spelling and in file order. The later [PREFER]
    // and the line before the first header add nothing.
    QCOMPARE(ini.sectionNames(),
             QStringList({"Prefer", "sp ace", QString::fromUtf8("지점"), QString::fromUtf8("café")}));
    // Keys come from the first [Prefer] only: each name once, in its first spelling. Lines
    // starting with ';' and lines without '=' are not keys.
    QCOMPARE(ini.keyNames(QStringLiteral("PREFER")), QStringList({"goodscode", "EMPTY", "TWICE", "URL", "BLANKS"}));
}

void TestIniDocument::duplicateSectionIsNeverTouched()
{
    const QString file = path(QStringLiteral("dup.ini"));
    writeBytes(file, QByteArray("[A]\r\nX=1\r\n[B]\r\nY=1\r\n[a]\r\nX=2\r\nZ=2\r\n"));
    IniDocument ini;
    ini.load(file);
    // "a" finds the first [A] block. Z is missing there, so it is added after X even though the
    // later [a] block already has a Z.
    ini.setValue(QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("new"));
    ini.setValue(QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("3"));
    // deleteKey returns false when no line was removed.
    QVERIFY(!ini.deleteKey(QStringLiteral("A"), QStringLiteral("Q")));
    QCOMPARE(ini.lines(), QStringList({"[A]", "X=3", "Z=new", "[B]", "Y=1", "[a]", "X=2", "Z=2"}));
    QVERIFY(ini.deleteKey(QStringLiteral("A"), QStringLiteral("x")));
    // Deleting "x" removes "X=3" from the first block only, and the later [a] keeps X=2.
    QCOMPARE(ini.lines(), QStringList({"[A]", "Z=new", "[B]", "Y=1", "[a]", "X=2", "Z=2"}));
}

void TestIniDocument::newKeyPlacement_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // Notes and blank lines after the last key stay with the gap before the next section.
    QTest::newRow("after the last key line")
        << QByteArray("[S]\r\nA=1\r\n; note\r\nB=2\r\n; tail\r\n\r\n[T]\r\n")
        << QStringList({"[S]", "A=1", "; note", "B=2", "NewKey=v", "; tail", "", "[T]"});
    // When a section has no key lines, the new key goes right after the header, ahead of any
    // notes.
    QTest::newRow("right after the header") << QByteArray("[S]\r\n; note\r\n\r\n[T]\r\nA=1\r\n")
                                            << QStringList({"[S]", "NewKey=v", "; note", "", "[T]", "A=1"});
    // In the last section, the new key is appended at the end of the document.
    QTest::newRow("last section") << QByteArray("[T]\r\nA=1\r\n[S]\r\nA=1\r\n")
                                  << QStringList({"[T]", "A=1", "[S]", "A=1", "NewKey=v"});
}

void TestIniDocument::newKeyPlacement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const QString file = path(QStringLiteral("place.ini"));
    writeBytes(file, bytes);
    IniDocument ini;
    ini.load(file);
    ini.setValue(QStringLiteral("s"), QStringLiteral("NewKey"), QStringLiteral("v"));
    QCOMPARE(ini.lines(), expected);
}

void TestIniDocument::newSection_data()
{
    // A new section goes at the end. One empty line is put before it unless the last line is
    // already blank, and a line of spaces counts as blank.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // An empty document gets no leading blank line.
    QTest::newRow("empty file") << QByteArray() << QStringList({"[New]", "K=v"});
    QTest::newRow("last line not blank") << QByteArray("[S]\r\nA=1\r\n")
                                         << QStringList({"[S]", "A=1", "", "[New]", "K=v"});
    QTest::newRow("last line blank") << QByteArray("[S]\r\nA=1\r\n \r\n")
                                     << QStringList({"[S]", "A=1", " ", "[New]", "K=v"});
    QTest::newRow("only a comment") << QByteArray("; hello\r\n") << QStringList({"; hello", "", "[New]", "K=v"});
}

void TestIniDocument::newSection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const QString file = path(QStringLiteral("new.ini"));
    writeBytes(file, bytes);
    IniDocument ini;
    ini.load(file);
    ini.setValue(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));
    QCOMPARE(ini.lines(), expected);
    // hasSection matches the new section without regard to case.
    QVERIFY(ini.hasSection(QStringLiteral("NEW")));
}

void TestIniDocument::deleteKeyAndEraseSection()
{
    const QString file = path(QStringLiteral("erase.ini"));
    writeBytes(file, QByteArray("[A]\r\nK=1\r\nk=2\r\nL=3\r\n\r\n[B]\r\nK=1\r\n"));
    IniDocument ini;
    ini.load(file);

    // Every line whose key matches in that section is removed, so both "K=1" and "k=2" go, while
    // [B]'s K stays.
    QVERIFY(ini.deleteKey(QStringLiteral("a"), QStringLiteral("K"))); // both lines of the name
    QVERIFY(!ini.deleteKey(QStringLiteral("NONE"), QStringLiteral("K")));
    QCOMPARE(ini.lines(), QStringList({"[A]", "L=3", "", "[B]", "K=1"}));

    // The header and every line up to the next header are removed, including the blank line. A
    // second call finds nothing and returns false.
    QVERIFY(ini.eraseSection(QStringLiteral("A")));
    QVERIFY(!ini.eraseSection(QStringLiteral("A")));
    QCOMPARE(ini.lines(), QStringList({"[B]", "K=1"}));
}

void TestIniDocument::setValueRefusesStructureChanges_data()
{
    // Every row would change the line structure if it were written as given: a line break, a key
    // with '=', a key starting with ';', a key and value that form a header, or a section name
    // that breaks the line.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // A pasted value must never add keys (DBIP=...) or sections to the file.
    QTest::newRow("CR LF in value") << "S"
                                    << "DBNAME"
                                    << "x\r\nDBIP=10.0.0.1";
    QTest::newRow("LF in value") << "S"
                                 << "DBNAME"
                                 << "x\nDBIP=10.0.0.1";
    QTest::newRow("CR in value") << "S"
                                 << "DBNAME"
                                 << "x\r[T]";
    QTest::newRow("= in key") << "S"
                              << "A=B"
                              << "v";
    QTest::newRow("key read as comment") << "S"
                                         << ";K"
                                         << "v";
    QTest::newRow("key line read as header") << "S"
                                             << "[K"
                                             << "v]";
    QTest::newRow("line break in key") << "S"
                                       << "K\nL"
                                       << "v";
    QTest::newRow("line break in new section") << "T\r\n[U"
                                               << "K"
                                               << "v";
}

void TestIniDocument::setValueRefusesStructureChanges()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString file = path(QStringLiteral("refuse.ini"));
    writeBytes(file, QByteArray("[S]\r\nDBNAME=a\r\n"));
    IniDocument ini;
    ini.load(file);
    const QStringList before = ini.lines();
    // setValue throws before it touches anything, so lines() is still identical afterwards.
    QVERIFY_THROWS_EXCEPTION(Exception, ini.setValue(section, key, value));
    QCOMPARE(ini.lines(), before);
}

void TestIniDocument::encodingsRoundTrip_data()
{
    // Each row pairs an Encoding with the ANSI code page to use while the test runs and the byte
    // order mark that is expected. ANSI files have no mark.
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("ansiCodePage");
    QTest::addColumn<QByteArray>("bom");

    QTest::newRow("UTF-8") << Encoding::Utf8 << "UTF-8" << kBom;
    QTest::newRow("UTF-16LE") << Encoding::Utf16LE << "UTF-8" << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-16BE") << Encoding::Utf16BE << "UTF-8" << QByteArray("\xFE\xFF");
    QTest::newRow("ANSI CP949") << Encoding::Ansi << "CP949" << QByteArray();
    QTest::newRow("ANSI UTF-8") << Encoding::Ansi << "UTF-8" << QByteArray();
}

void TestIniDocument::encodingsRoundTrip()
{
    QFETCH(Encoding, encoding);
    QFETCH(QString, ansiCodePage);
    QFETCH(QByteArray, bom);
    const ScopedAnsiCodePage codePage(ansiCodePage);

    // Builds the expected bytes for each encoding. UTF-8, and ANSI under a UTF-8 code page, both
    // fall through to toUtf8().
    auto encode = [&](const QString &text) {
        switch (encoding) {
        case Encoding::Utf16LE:
            return QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
        case Encoding::Utf16BE:
            return QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
        case Encoding::Ansi:
            if (ansiCodePage == QLatin1String("CP949")) {
                // Written out by hand so the test does not rest on the converter it checks.
                QByteArray bytes = text.toLatin1();
                bytes.replace("??", "\xC0\xFC\xC3\xBC"); // 전체
                return bytes;
            }
            break;
        case Encoding::Utf8:
            break;
        }
        return text.toUtf8();
    };

    const QString korean = QString::fromUtf8("전체");
    const QString file = path(QStringLiteral("enc.ini"));
    const QString original = QStringLiteral("; c\r\n[S]\r\nNAME=") + korean + QStringLiteral("\r\nA=1\r\n");
    writeBytes(file, bom + encode(original));

    IniDocument ini;
    // The encoding passed to load() is reported back by encoding() and used again by save().
    ini.load(file, encoding);
    QCOMPARE(ini.encoding(), encoding);
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("NAME")), korean);

    // A is rewritten in place. B is new and goes after the last key line of [S], which here is the
    // changed A.
    ini.setValue(QStringLiteral("S"), QStringLiteral("A"), korean);
    ini.setValue(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
    ini.save();
    QString expected = original;
    // The expected text is changed the same way and encoded with the same lambda, so the mark, the
    // comment and the line ends must all match.
    expected.replace(QStringLiteral("A=1\r\n"), QStringLiteral("A=") + korean + QStringLiteral("\r\nB=2\r\n"));
    QCOMPARE(readBytes(file), bom + encode(expected));
}

void TestIniDocument::foreignByteOrderMarkIsText()
{
    // Only the encoding's own mark is skipped: a UTF-8 mark in a UTF-16LE reading is no mark,
    // and a second UTF-8 mark stays as text (the header is then no header).
    const QString file = path(QStringLiteral("bom.ini"));
    writeBytes(file, kBom + kBom + QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n"));
    IniDocument ini;
    ini.load(file);
    QVERIFY(!ini.hasSection(QStringLiteral("S")));
    QCOMPARE(ini.value(QStringLiteral("T"), QStringLiteral("B")), QStringLiteral("2"));
    ini.setValue(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("3"));
    ini.save();
    QCOMPARE(readBytes(file), kBom + kBom + QByteArray("[S]\r\nA=1\r\n[T]\r\nB=3\r\n"));

    // These bytes are a UTF-16LE mark and text. In a UTF-8 reading, 0xFF and 0xFE never occur, so
    // the load fails.
    writeBytes(file, QByteArray("\xFF\xFE[\0S\0]\0", 8));
    QVERIFY_THROWS_EXCEPTION(EncodingError, ini.load(file, Encoding::Utf8));
}

void TestIniDocument::unencodableValueIsRefused()
{
    const ScopedAnsiCodePage codePage(QStringLiteral("CP949"));
    const QString file = path(QStringLiteral("ansi.ini"));
    writeBytes(file, QByteArray("[S]\r\nA=1\r\n"));
    IniDocument ini;
    ini.load(file, Encoding::Ansi);
    // The emoji has no CP949 form. setValue throws, and the line stays "A=1".
    QVERIFY_THROWS_EXCEPTION(EncodingError,
                             ini.setValue(QStringLiteral("S"), QStringLiteral("A"), QString::fromUtf8("😀")));
    QCOMPARE(ini.lines(), QStringList({"[S]", "A=1"}));
}

void TestIniDocument::undecodableFileFailsAndIsNeverOverwritten_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // "전체" as CP949, saved where UTF-8 is expected.
    QTest::newRow("CP949 in UTF-8") << Encoding::Utf8 << QByteArray("[PREFER]\r\nNAME=\xC0\xFC\xC3\xBC\r\n")
                                    << "Invalid UTF-8 text.";
    QTest::newRow("cut UTF-8 sequence") << Encoding::Utf8 << QByteArray("[S]\r\nA=\xEC\xA0\r\n")
                                        << "Invalid UTF-8 text.";
    // The 13 bytes are a 2-byte mark followed by 11 bytes, which leaves one byte that completes no
    // UTF-16 unit.
    QTest::newRow("odd UTF-16LE length") << Encoding::Utf16LE << QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0A", 13)
                                         << "Invalid UTF-16LE text.";
    // After the mark and '[', the bytes form a high surrogate that is followed by ']' and not by a
    // low surrogate.
    QTest::newRow("lone UTF-16BE surrogate")
        << Encoding::Utf16BE << QByteArray("\xFE\xFF\0[\xD8\0\0]", 8) << "Invalid UTF-16BE text.";
}

void TestIniDocument::undecodableFileFailsAndIsNeverOverwritten()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString file = path(QStringLiteral("bad.ini"));
    writeBytes(file, bytes);
    IniDocument ini;
    // Catches the error so that its message can be checked, not only its type.
    try {
        ini.load(file, encoding);
        QFAIL("load() took undecodable bytes");
    } catch (const EncodingError &e) {
        QCOMPARE(e.message(), message);
    }
    // A failed load leaves no lines behind.
    QVERIFY(ini.lines().isEmpty());

    // A caller that carries on anyway cannot wipe the file.
    QVERIFY_THROWS_EXCEPTION(Exception, ini.save());
    QCOMPARE(readBytes(file), bytes);

    // clear() resets the document after the failed load. Setting a value and saving to another
    // path then succeed, and the test would fail if save() threw here.
    ini.clear();
    ini.setValue(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    ini.save(path(QStringLiteral("other.ini")));
}

void TestIniDocument::readsOnlyARegularFile_data()
{
    // Fills the "kind" column that readsOnlyARegularFile fetches, with one row for each way of
    // placing the file.
    addPlacedKindRows();
}

// Settings a user links elsewhere are read; a FIFO (which would hold the program in open() for
// good), a folder or a device (read without end) is refused at once by name, and the document
// cannot be saved over it.
void TestIniDocument::readsOnlyARegularFile()
{
    QFETCH(int, kind);
    const QString file = path(QStringLiteral("BranchViewer.Ini"));
    // placed.ok() checks the setup itself, so a failure further on is due to the document.
    const PlacedFile placed(PlacedKind(kind), file, kBom + "[PREFER]\r\nGOODSCODE=b\r\n");
    QVERIFY(placed.ok());

    IniDocument ini;
    // A link to a regular file is followed and read like the file itself.
    if (PlacedKind(kind) == PlacedKind::LinkToRegular) {
        ini.load(file);
        QCOMPARE(ini.value(QStringLiteral("PREFER"), QStringLiteral("GOODSCODE")), QStringLiteral("b"));
        return;
    }
    try {
        ini.load(file);
        QFAIL("load() read what is no regular file");
    } catch (const IoError &e) {
        // The message quotes the full path that was given to load().
        QCOMPARE(e.message(), QStringLiteral("\"%1\" is not a regular file.").arg(file));
    }
    QVERIFY(ini.lines().isEmpty());
    QVERIFY_THROWS_EXCEPTION(Exception, ini.save());
}

// A missing file loads as an empty document and is not created by load().
void TestIniDocument::missingFileLoadsEmptyAndSaveCreatesFolder()
{
    const QString file = path(QStringLiteral("INI/Config.ini"));
    IniDocument ini;
    ini.load(file);
    QVERIFY(ini.lines().isEmpty());
    QVERIFY(ini.sectionNames().isEmpty());
    QVERIFY(!QFile::exists(file));

    ini.setValue(QStringLiteral("PREFER"), QStringLiteral("GOODSCODE"), QStringLiteral("m"));
    // The save creates the missing INI folder and writes the mark and one CR LF line end for each
    // line.
    ini.save();
    QCOMPARE(readBytes(file), kBom + QByteArray("[PREFER]\r\nGOODSCODE=m\r\n"));
}

void TestIniDocument::saveFailureText()
{
    IniDocument ini;
    // A document that was never loaded can still take values, and it starts with the new section.
    ini.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));

    // Only one folder level is made, so a missing grandparent fails; so does a folder in the
    // file's place.
    const QString deep = path(QStringLiteral("a/b/Config.ini"));
    const QString folder = path(QStringLiteral("taken"));
    QVERIFY(QDir().mkdir(folder));
    // Both targets must fail with IoError. The message starts with the quoted path and goes on to
    // give a reason.
    for (const QString &target : {deep, folder}) {
        try {
            ini.save(target);
            QFAIL("save() succeeded");
        } catch (const IoError &e) {
            const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(target);
            QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
            QVERIFY2(e.message().size() > prefix.size(), qPrintable(e.message()));
        }
    }
    // The failed save into the deep path leaves no folder "a" behind.
    QVERIFY(!QFile::exists(path(QStringLiteral("a"))));
}

// Runs every private slot under a QCoreApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
