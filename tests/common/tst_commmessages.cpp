/*
 * Qt Test cases for TCommMsg, which reads numbered "number:text" language files into language
 * slots, maps categories to those slots and looks up messages with a fallback default and {@n}
 * placeholder filling. Most tests build their own TCommMsg and load either a fixture from
 * fixturePath or bytes written into a QTemporaryDir. The flag set by SetIsUTF8File must be set
 * before LoadMessageOrRaise, because it decides whether a file is decoded as UTF-8 or in the ANSI
 * code page. The cases cover line parsing, the two encodings, the ".local" override file, the
 * errors raised, the count-check dialog, reload rules, category mapping and the lifetime of the
 * global CommMsg.
 */
#include "common/uCommMessages.h"
#include "platform/core/Exception.h"
#include "tests/support/TestCodePage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestPlacedFile.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <QTemporaryDir>

namespace {

// Passed as the default in lookups, so a result equal to it shows that the asked number had no
// stored text.
const QString kDefault = QStringLiteral("<default>");

// Path to the Korean fixture saved as UTF-8; koreanCp949 points to the same texts saved as CP949,
// and cp949AndUtf8FilesGiveEqualTexts compares the two.
QString koreanUtf8()
{
    return fixturePath(QStringLiteral("messages/utf8/KOREAN.txt"));
}

QString koreanCp949()
{
    return fixturePath(QStringLiteral("messages/cp949/KOREAN.txt"));
}

// Every message 0..last of a language, defaults marked, for comparing whole tables.
QStringList allMessages(const TCommMsg &msg, int langIdx, int last)
{
    QStringList texts;
    // The bound is inclusive, so a call with last 31 on the Korean fixture (highest number 30)
    // also compares the fallback for one number past the end.
    for (int n = 0; n <= last; ++n)
        texts.append(msg.MsgOfLang(langIdx, n, kDefault));
    return texts;
}

} // namespace

// Test class whose private slots QTest runs one by one; each slot ending in "_data" supplies the
// rows for the slot of the same name without the suffix.
class TestCommMessages : public QObject
{
    Q_OBJECT

private slots:
    void nothingLoadedGivesDefaults();

    void languageFileLines_data();
    void languageFileLines();
    void localFileOverridesOnlyCoveredNumbers();
    void cp949AndUtf8FilesGiveEqualTexts();
    void ansiCodePageUtf8SkipsTheBom();
    void undecodableLineRaisesAndKeepsWhatWasRead();
    void missingFileRaises();
    void readsOnlyARegularFile_data();
    void readsOnlyARegularFile();

    void countCheck_data();
    void countCheck();

    void loadOnceUnlessForced();
    void languageRenamedByLineZero();

    void categories();
    void setCategoryOrRaiseErrors_data();
    void setCategoryOrRaiseErrors();
    void placeholders_data();
    void placeholders();

    void globalMadeAtStartUpAndFreedAtShutDown();
};

void TestCommMessages::nothingLoadedGivesDefaults()
{
    // A TCommMsg with no language loaded and no category mapped must answer every lookup without
    // throwing.
    TCommMsg msg;
    QCOMPARE(msg.MsgOfCate(0, 4, QStringLiteral("전체")), QStringLiteral("전체"));
    // In the text-keyed form an unmapped category gives the third argument ("All"), not the key
    // text.
    QCOMPARE(msg.MsgOfCate(0, QStringLiteral("전체"), QStringLiteral("All")), QStringLiteral("All"));
    QCOMPARE(msg.MsgOfLang(0, 0, kDefault), kDefault);
    QCOMPARE(msg.LanguageOfCateIdx(0), QString());
    // -1 is how a category with no language is reported.
    QCOMPARE(msg.GetLangIdxOfCategory(0), -1);
    // The UTF-8 flag starts off, so files are read in the ANSI code page unless
    // SetIsUTF8File(true) is called.
    QVERIFY(!msg.IsUTF8File());
}

void TestCommMessages::languageFileLines_data()
{
    // Each row asks one message number of the UTF-8 Korean fixture and gives the text expected
    // after parsing; 31 lies past the fixture's highest number, 30, so it and -1 fall back to
    // kDefault.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 is the language name") << 0 << "KOREAN";
    QTest::newRow("first line, after the BOM") << 1 << QStringLiteral("전체");
    QTest::newRow("later colons belong to the text") << 2 << "a:b";
    QTest::newRow("later duplicate wins") << 4 << "second";
    QTest::newRow("defined as empty") << 5 << "";
    QTest::newRow("gap") << 6 << kDefault;
    QTest::newRow("blank after the colon kept") << 7 << " Hello";
    QTest::newRow("line trimmed, tab and blanks") << 9 << QStringLiteral("코드");
    QTest::newRow("backslash n is CR LF") << 12 << "Total\r\nSum";
    QTest::newRow("five characters of number") << 30 << "last";
    QTest::newRow("beyond the highest") << 31 << kDefault;
    QTest::newRow("negative number asked") << -1 << kDefault;
}

void TestCommMessages::languageFileLines()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    // Arguments are the path, the expected last message number (0 means no count is given),
    // whether to force a reload, and whether to check the count; the first language loaded gets
    // slot 0.
    const int idx = msg.LoadMessageOrRaise(koreanUtf8(), 0, false, false);
    QCOMPARE(idx, 0);
    QCOMPARE(msg.MsgOfLang(idx, number, kDefault), expected);
}

void TestCommMessages::localFileOverridesOnlyCoveredNumbers()
{
    // The local file sets 3, names 40 (beyond the main file's 30) and 0; only 3 takes effect.
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    const int idx = msg.LoadMessageOrRaise(koreanUtf8(), 0, false, false);
    QCOMPARE(msg.MsgOfLang(idx, 3, kDefault), QStringLiteral("지역 셋"));
    // Number 40 lies past the main file's highest number, so the local file's line for it is
    // dropped and the default comes back.
    QCOMPARE(msg.MsgOfLang(idx, 40, kDefault), kDefault);
    QCOMPARE(msg.LanguageOfLangIdx(idx), QStringLiteral("KOREAN"));
    QVERIFY(msg.IsKoreanLangIdx(idx));
}

void TestCommMessages::cp949AndUtf8FilesGiveEqualTexts()
{
    TCommMsg fromUtf8;
    fromUtf8.SetIsUTF8File(true);
    const int utf8Idx = fromUtf8.LoadMessageOrRaise(koreanUtf8(), 0, false, false);

    // Switches the ANSI code page to CP949 for this scope only; the UTF-8 load above happens
    // before the switch, and the second TCommMsg is left without the UTF-8 flag so it decodes in
    // CP949.
    ScopedAnsiCodePage ansi(QStringLiteral("CP949"));
    TCommMsg fromAnsi;
    const int ansiIdx = fromAnsi.LoadMessageOrRaise(koreanCp949(), 0, false, false);

    const QStringList expected = allMessages(fromUtf8, utf8Idx, 31);
    QCOMPARE(allMessages(fromAnsi, ansiIdx, 31), expected);
    // Checks one decoded text against a known string, so the two tables cannot pass by both being
    // decoded wrongly in the same way.
    QCOMPARE(expected.at(1), QStringLiteral("전체"));
}

void TestCommMessages::ansiCodePageUtf8SkipsTheBom()
{
    // Without the UTF-8 flag the file is read in the ANSI code page; when that is UTF-8 the BOM
    // must still not swallow the first line.
    ScopedAnsiCodePage ansi(QStringLiteral("UTF-8"));
    TCommMsg msg;
    // No SetIsUTF8File call, so this load takes the ANSI code-page path.
    const int idx = msg.LoadMessageOrRaise(koreanUtf8(), 0, false, false);
    QCOMPARE(msg.MsgOfLang(idx, 1, kDefault), QStringLiteral("전체"));
}

void TestCommMessages::undecodableLineRaisesAndKeepsWhatWasRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KOREAN.txt"));
    // "전체" in CP949, read as UTF-8.
    writeBytes(path, QByteArray("1:ok\r\n2:\xC0\xFC\xC3\xBC\r\n3:never read\r\n"));
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    QVERIFY_THROWS_EXCEPTION(EncodingError, msg.LoadMessageOrRaise(path, 0, false, false));
    const int idx = msg.GetLangIdxOfLanguage(QStringLiteral("korean"));
    QCOMPARE(idx, 0);
    QCOMPARE(msg.MsgOfLang(idx, 1, kDefault), QStringLiteral("ok"));
    QCOMPARE(msg.MsgOfLang(idx, 3, kDefault), kDefault);
}

void TestCommMessages::missingFileRaises()
{
    TCommMsg msg;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FRENCH.txt"));
    try {
        msg.LoadMessageOrRaise(path, 0, false, false);
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The class name is the base "Exception", not a subclass, and the message quotes the full
        // path.
        QCOMPARE(e.className(), QStringLiteral("Exception"));
        QCOMPARE(e.message(),
                 QStringLiteral("TCommMsg.LoadMessageOrRaise: Language file not found. \"") + path
                     + QStringLiteral("\"."));
    }
    // A folder is no language file either.
    QVERIFY_THROWS_EXCEPTION(Exception, msg.LoadMessageOrRaise(dir.path(), 0, false, false));
    // A failed main-file load leaves no slot behind, so index 0 is still invalid.
    QVERIFY(!msg.IsValidLangIdx(0));
}

void TestCommMessages::readsOnlyARegularFile_data()
{
    // Each row carries a "kind" value telling PlacedFile what to place at the path: a link to a
    // regular file, a FIFO, a folder or a device.
    addPlacedKindRows();
}

// A language file or its local file that a user linked elsewhere is read; a FIFO, a folder or a
// device in its place is refused at once by name. A refused main file makes no slot; a refused
// local file leaves the main file's messages loaded.
void TestCommMessages::readsOnlyARegularFile()
{
    QFETCH(int, kind);
    const bool regular = PlacedKind(kind) == PlacedKind::LinkToRegular;
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("KOREAN.txt"));
    const auto refusal = [](const QString &file) {
        return QStringLiteral("TCommMsg.LoadMessageOrRaise: \"%1\" is not a regular file.").arg(file);
    };
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    {
        const PlacedFile placed(PlacedKind(kind), main, "1:linked\r\n");
        QVERIFY(placed.ok());
        try {
            const int idx = msg.LoadMessageOrRaise(main, 0, false, false);
            // Reaching this line means no exception was raised, which only a link to a regular
            // file may allow.
            QVERIFY(regular);
            QCOMPARE(msg.MsgOfLang(idx, 1, kDefault), QStringLiteral("linked"));
        } catch (const IoError &e) {
            QVERIFY2(!regular, qPrintable(e.message()));
            QCOMPARE(e.message(), refusal(main));
            // A refused main file opens no slot.
            QVERIFY(!msg.IsValidLangIdx(0));
        }
    }

    // Second phase: the main file is now an ordinary file and only the local file takes the placed
    // kind.
    writeBytes(main, "1:main\r\n2:main two\r\n");
    const QString local = main + QStringLiteral(".local");
    const PlacedFile placed(PlacedKind(kind), local, "2:local\r\n");
    QVERIFY(placed.ok());
    try {
        // The forced reload reads the main file again together with its local file; in the refused
        // cases no slot existed yet, so the load simply creates one.
        msg.LoadMessageOrRaise(main, 0, true, false);
        QVERIFY(regular);
    } catch (const IoError &e) {
        QVERIFY2(!regular, qPrintable(e.message()));
        QCOMPARE(e.message(), refusal(local));
    }
    const int idx = msg.GetLangIdxOfLanguage(QStringLiteral("KOREAN"));
    QCOMPARE(msg.MsgOfLang(idx, 1, kDefault), QStringLiteral("main"));
    // Message 2 comes from the local file only when that file was read; a refused local file keeps
    // the main file's text.
    QCOMPARE(msg.MsgOfLang(idx, 2, kDefault), regular ? QStringLiteral("local") : QStringLiteral("main two"));
}

void TestCommMessages::countCheck_data()
{
    // lastMsgNo is the expected highest message number; the COUNT fixture's highest number is 118,
    // so 120 is a mismatch and 0 means no count is given.
    QTest::addColumn<int>("lastMsgNo");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("120 expected, 118 read") << 120 << true << true;
    QTest::newRow("count matches") << 118 << true << false;
    QTest::newRow("check off") << 120 << false << false;
    QTest::newRow("no count given") << 0 << true << false;
}

void TestCommMessages::countCheck()
{
    QFETCH(int, lastMsgNo);
    QFETCH(bool, check);
    QFETCH(bool, boxShown);
    // Records dialogs instead of showing them, so the test can check whether the count warning
    // appeared and what it said.
    ScopedRecordingDialogs dialogs;
    const QString path = fixturePath(QStringLiteral("messages/misc/COUNT.txt"));
    TCommMsg msg;
    const int idx = msg.LoadMessageOrRaise(path, lastMsgNo, false, check);
    // The check only informs: the load goes through either way.
    QCOMPARE(msg.MsgOfLang(idx, 118, kDefault), QStringLiteral("b"));
    if (!boxShown) {
        QCOMPARE(dialogs->entries.size(), 0);
        return;
    }
    QCOMPARE(dialogs->entries.size(), 1);
    const RecordingDialogService::Entry &box = dialogs->entries.at(0);
    QCOMPARE(box.kind, RecordingDialogService::Kind::TimedBox);
    QCOMPARE(box.caption, QStringLiteral("Error"));
    // The warning is a timed box that closes after 2000 ms.
    QCOMPARE(box.msecs, 2000);
    QCOMPARE(box.text,
             QStringLiteral("Error: Invalid length LANGUAGE file: ") + path
                 + QStringLiteral(".\r\n\r\n  - Correct message count: 120.\r\n\r\n"
                                  "  -    Read message count: 118."));
}

void TestCommMessages::loadOnceUnlessForced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Korean.lng"));
    writeBytes(path, "1:old\r\n2:two\r\n");
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    writeBytes(dir.filePath(QStringLiteral("OTHER.txt")), "1:other\r\n");
    // OTHER.txt takes slot 0, so Korean.lng gets slot 1; slots follow load order.
    QCOMPARE(msg.LoadMessageOrRaise(dir.filePath(QStringLiteral("OTHER.txt")), 0, false, false), 0);
    QCOMPARE(msg.LoadMessageOrRaise(path, 0, false, false), 1);

    // Changed file and a new local file: not read again without forceReload.
    writeBytes(path, "1:new\r\n");
    writeBytes(path + QStringLiteral(".local"), "1:local\r\n");
    // The path is already loaded, so without a forced reload the existing index is returned and
    // neither the changed file nor the new local file is read.
    QCOMPARE(msg.LoadMessageOrRaise(path, 0, false, false), 1);
    QCOMPARE(msg.MsgOfLang(1, 1, kDefault), QStringLiteral("old"));

    // Reloaded in place: same index, old messages gone, the local file now read.
    writeBytes(path + QStringLiteral(".local"), "");
    QCOMPARE(msg.LoadMessageOrRaise(path, 0, true, false), 1);
    QCOMPARE(msg.MsgOfLang(1, 1, kDefault), QStringLiteral("new"));
    QCOMPARE(msg.MsgOfLang(1, 2, kDefault), kDefault);
    // Reloading slot 1 leaves the other language's slot untouched.
    QCOMPARE(msg.MsgOfLang(0, 1, kDefault), QStringLiteral("other"));
    // The reload reused slot 1 and opened no third slot.
    QVERIFY(!msg.IsValidLangIdx(2));
}

void TestCommMessages::languageRenamedByLineZero()
{
    const QString path = fixturePath(QStringLiteral("messages/misc/ENGLISH.lng"));
    TCommMsg msg;
    QCOMPARE(msg.LoadMessageOrRaise(path, 0, false, false), 0);
    QCOMPARE(msg.LanguageOfLangIdx(0), QStringLiteral("KOR"));
    QVERIFY(msg.IsLanguageLoaded(QStringLiteral("kor")));
    QVERIFY(!msg.IsLanguageLoaded(QStringLiteral("ENGLISH")));
    // Found by the file's name no more, so the next load takes a second slot.
    QCOMPARE(msg.LoadMessageOrRaise(path, 0, false, false), 1);
}

void TestCommMessages::categories()
{
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    const int korean = msg.LoadMessageOrRaise(koreanUtf8(), 0, false, false);

    // Mapping category 3 grows the table to hold categories 0 through 3; the ones not set report
    // -1.
    msg.SetLangIdxOfCategory(3, korean);
    QCOMPARE(msg.GetLangIdxOfCategory(0), -1);
    QCOMPARE(msg.GetLangIdxOfCategory(2), -1);
    QCOMPARE(msg.GetLangIdxOfCategory(3), korean);
    QVERIFY(msg.IsValidCateIdx(3));
    QVERIFY(!msg.IsValidCateIdx(4));
    QVERIFY(msg.EqualLang(3, korean));
    QVERIFY(!msg.EqualLang(2, korean));
    QVERIFY(msg.IsKoreanCateIdx(3));
    // The language name is compared case-insensitively against the slot's name, KOREAN.
    QVERIFY(msg.IsCateIdx(3, QStringLiteral("Korean")));
    QCOMPARE(msg.MsgOfCate(3, 2, kDefault), QStringLiteral("a:b"));
    QCOMPARE(msg.MsgOfCate(2, 2, kDefault), kDefault);
    // For a category mapped to the Korean language the text-keyed form returns the key itself,
    // where an unmapped category returned the third argument.
    QCOMPARE(msg.MsgOfCate(3, QStringLiteral("전체"), QStringLiteral("All")), QStringLiteral("전체"));

    msg.SetLangIdxOfCategory(-1, korean); // ignored
    msg.SetLangIdxOfCategory(5, 7);       // no such language: stored as none, table grown
    QCOMPARE(msg.GetLangIdxOfCategory(5), -1);
    QVERIFY(msg.IsValidCateIdx(5));

    // Mapping by name also ignores case, and category 0 already exists from the growth above.
    msg.SetLangIdxOfCategoryOrRaise(0, QStringLiteral("korean"));
    QCOMPARE(msg.LanguageOfCateIdx(0), QStringLiteral("KOREAN"));
}

void TestCommMessages::setCategoryOrRaiseErrors_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QVariant>("language");
    QTest::addColumn<QString>("message");
    // Categories 0..3 exist, language 0 is loaded.
    const QString head = QStringLiteral("TCommMsg.SetLangIdxOfCategoryOrRaise: ");
    QTest::newRow("category beyond the table") << 5 << QVariant(0) << head + "Invalid Category index 5.";
    QTest::newRow("negative category") << -1 << QVariant(0) << head + "Invalid Category index -1.";
    // Both indexes are invalid here; only the category is reported, so the category is checked
    // before the language.
    QTest::newRow("category checked first") << 4 << QVariant(9) << head + "Invalid Category index 4.";
    QTest::newRow("language index") << 1 << QVariant(1) << head + "Invalid Language index 1.";
    QTest::newRow("category, by name") << 4 << QVariant("KOREAN") << head + "Invalid Category index 4.";
    QTest::newRow("language name") << 1 << QVariant("French") << head + "Invalid Language \"French\".";
}

void TestCommMessages::setCategoryOrRaiseErrors()
{
    QFETCH(int, category);
    QFETCH(QVariant, language);
    QFETCH(QString, message);
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    msg.LoadMessageOrRaise(koreanUtf8(), 0, false, false);
    // Grows the table to categories 0 through 3 with no language, which the error rows rely on.
    msg.SetLangIdxOfCategory(3, -1);
    try {
        // The type held by the QVariant picks between the index overload and the name overload.
        if (language.typeId() == QMetaType::Int)
            msg.SetLangIdxOfCategoryOrRaise(category, language.toInt());
        else
            msg.SetLangIdxOfCategoryOrRaise(category, language.toString());
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), message);
    }
    // Never grows the table.
    QVERIFY(!msg.IsValidCateIdx(4));
}

void TestCommMessages::placeholders_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // Number 99 is not in the file, so the default text is used and then filled.
    QTest::newRow("default filled") << 99 << "{@1} of {@2}" << QStringList{"3", "10"} << "3 of 10";
    QTest::newRow("missing argument stays") << 99 << "{@1} of {@2}" << QStringList{"3"} << "3 of {@2}";
    QTest::newRow("every occurrence") << 99 << "{@1}-{@1}" << QStringList{"x"} << "x-x";
    // Arguments replace their placeholders in order, so the "{@2}" put in by argument 1 is then
    // replaced by "y".
    QTest::newRow("argument holding a later placeholder") << 99 << "{@1}" << QStringList{"{@2}", "y"} << "y";
    // "{@1}" put in by argument 2 stays, because placeholder 1 was already handled before it
    // appeared.
    QTest::newRow("argument holding an earlier placeholder") << 99 << "{@2}" << QStringList{"a", "{@1}"} << "{@1}";
    QTest::newRow("stored text filled") << 1 << "unused" << QStringList{"x"} << QStringLiteral("전체 x");
}

void TestCommMessages::placeholders()
{
    QFETCH(int, number);
    QFETCH(QString, defaultText);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KOREAN.txt"));
    writeBytes(path, QStringLiteral("1:전체 {@1}\r\n").toUtf8());
    TCommMsg msg;
    msg.SetIsUTF8File(true);
    // Maps category 0 to the slot just loaded, so MsgOfCate reads this file's texts.
    msg.SetLangIdxOfCategory(0, msg.LoadMessageOrRaise(path, 0, false, false));
    QCOMPARE(msg.MsgOfCate(0, number, defaultText, args), expected);
}

void TestCommMessages::globalMadeAtStartUpAndFreedAtShutDown()
{
    // The global CommMsg is null until a TestEnvironment is built, and is null again once that
    // object is destroyed.
    QVERIFY(!CommMsg);
    {
        TestEnvironment env;
        QVERIFY(CommMsg);
        QCOMPARE(CommMsg->MsgOfCate(0, 11, QStringLiteral("명칭")), QStringLiteral("명칭"));
    }
    QVERIFY(!CommMsg);
}

// Creates the application object and runs the test slots; the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCommMessages)
#include "tst_commmessages.moc"
