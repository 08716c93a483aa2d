/*
 * Checks TCommIniFile and its TCommIniSection tables against real files: what a read makes of
 * missing, empty, sentinel, encrypted and undecodable values, how writes edit a file in place,
 * which encodings are read and written, and how failures are reported. Each test gets a fresh
 * TestEnvironment from init(). It provides a base directory whose INI/Config.ini is the default
 * file, a log, recorded dialogs and the global CommCrypto that encrypted keys use. Sections are
 * registered by index, named and given keys, then read before Write accepts them. A failing call
 * on one section throws. File-level calls with an index log and show the failure and then pass it
 * on, while Read() and Write() over all sections report each failure and carry on. recordRead and
 * recordWrite append to g_events so tests can see which callbacks ran and with what value.
 */
#include "common/uCommCrypto.h"
#include "common/uCommIniFile.h"
#include "common/uCommLogger.h"
#include "platform/core/Exception.h"
#include "tests/support/TestCodePage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPlacedFile.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTime>

#include <functional>
#include <sys/stat.h>

namespace {

// The UTF-8 byte-order mark that the expected output of a UTF-8 write starts with.
const QByteArray kBom("\xEF\xBB\xBF");

// The message of the failure `work` raises, or "<no failure>".
QString failureOf(const std::function<void()> &work)
{
    // Only Exception is caught; any other exception escapes into the test.
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// Shared by recordRead and recordWrite, and cleared in init() so each test sees only its own
// events.
QStringList g_events;

void recordRead(const QString &section, const QString &key, const QString &value)
{
    // The event is recorded before the BOOM check, so a failing handler still leaves its trace.
    g_events << QStringLiteral("read %1/%2=%3").arg(section, key, value);
    if (key == QStringLiteral("BOOM"))
        throw Exception(QStringLiteral("handler failed"));
}

void recordWrite(const QString &section, const QString &key, const QString &value)
{
    g_events << QStringLiteral("write %1/%2=%3").arg(section, key, value);
}

// A settings class as applications write them: sections and keys registered in DoInit, values
// handed out through DoGetValue.
class TUpperIniFile : public TCommIniFile
{
public:
    // Registers one section with one key, so Create<TUpperIniFile>() returns a ready table without
    // any setup in the test.
    void DoInit() override
    {
        TCommIniSection *sec = Section(0);
        sec->setSectionName(QStringLiteral("Main"));
        sec->Key(0, QStringLiteral("name"), QStringLiteral("def"), QString());
    }
    QString DoGetValue(const QString &sectionName, const QString &key, const QString &value) override
    {
        ++hookCalls;
        // Only the value is upper-cased; the section and key arrive as the caller passes them,
        // which derivedClassHooks checks.
        return sectionName + u'/' + key + u'=' + value.toUpper();
    }
    // Counts DoGetValue calls, showing which getters go through the hook.
    int hookCalls = 0;
};

} // namespace

class TestCommIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileReadsDefaultsAndFirstWriteCreatesIt();
    void valuesByWhatTheFileHolds_data();
    void valuesByWhatTheFileHolds();
    void writeKeepsTheRestOfTheFile();
    void filesSeeEachOthersWrites();
    void undecodableFileIsNeverOverwritten();
    void otherEncodings();
    void errorTexts();
    void fileLevelFailuresAreLoggedShownAndPassedOn();
    void fifoInPlaceOfTheFileIsRefused();
    void lineBreakInValueIsRefused();
    void readAndWriteSwitches();
    void readIfChanged();
    void shrinkLengthEditsTheFileDeleteKeyDoesNot();
    void tablesAndSections();
    void derivedClassHooks();

private:
    // A fresh environment per test, so files, logs and dialogs from one test never reach the next.
    std::unique_ptr<TestEnvironment> env_;
};

void TestCommIniFile::init()
{
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(env_->isValid());
    // Encrypted keys rely on the global CommCrypto that the environment sets up.
    QVERIFY(CommCrypto);
    g_events.clear();
}

void TestCommIniFile::cleanup()
{
    env_.reset();
}

void TestCommIniFile::missingFileReadsDefaultsAndFirstWriteCreatesIt()
{
    auto ini = TCommIniFile::Create();
    // Create() points at INI/Config.ini under the base dir but creates neither the folder nor the
    // file.
    QCOMPARE(ini->Filename(), env_->baseDir() + QStringLiteral("INI/Config.ini"));
    QVERIFY(!QFileInfo::exists(env_->baseDir() + QStringLiteral("INI")));

    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("Goods"));
    sec->Key(0, QStringLiteral("goodsCode"), QStringLiteral("b"), QStringLiteral("m"));
    sec->Key(1, QStringLiteral("Title"), QStringLiteral("T"), QString());
    // An encrypted key (fifth argument) whose initial default ends in two blanks.
    sec->Key(2, QStringLiteral("Pwd"), QString(), QStringLiteral("secret  "), true);
    // A read-only key (sixth argument): it is never written to the file.
    sec->Key(3, QStringLiteral("Fixed"), QStringLiteral("r"), QStringLiteral("ri"), false, true);
    sec->SetFOnINIAfterWrite(recordWrite);

    ini->Read(0);
    QVERIFY(sec->loaded());
    QVERIFY(sec->LastReadTime() > 0);
    for (int i = 0; i < sec->Count(); ++i)
        QVERIFY(sec->isNew(i));
    // The file is missing, so each key takes its initial default. Title has none, so its raw value
    // is empty, while ValueRead falls back to its default T.
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("m"));
    QCOMPARE(sec->ValueRaw(1), QString());
    QCOMPARE(sec->ValueRead(1), QStringLiteral("T"));

    ini->Write(0);
    QVERIFY(sec->LastWriteTime() > 0);
    const QString cipher = CommCrypto->Encrypt(cKey3, QStringLiteral("secret  "), true);
    // Keys upper-cased; an empty value goes out as its default; read-only keys stay out.
    QCOMPARE(readBytes(ini->Filename()),
             kBom + "[Goods]\r\nGOODSCODE=m\r\nTITLE=T\r\nPWD=" + cipher.toLatin1() + "\r\n");
    // The after-write call sees the cipher text, and read-only keys too.
    QCOMPARE(g_events,
             QStringList({QStringLiteral("write Goods/GOODSCODE=m"), QStringLiteral("write Goods/TITLE=T"),
                          QStringLiteral("write Goods/PWD=") + cipher, QStringLiteral("write Goods/FIXED=ri")}));

    // Read back: found now, and the trailing blanks of the encrypted value are gone.
    ini->Read(0);
    // GOODSCODE is now found in the file. FIXED was never written, so it is still new.
    QVERIFY(!sec->isNew(0));
    QVERIFY(sec->isNew(3));
    // The trailing blanks are lost because Decrypt cannot tell them from zero padding.
    QCOMPARE(sec->ValueRaw(2), QStringLiteral("secret"));
    QCOMPARE(env_->dialogs().entries.size(), 0);
}

void TestCommIniFile::valuesByWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("isNew");

    // Every key has default "d"; the initial default is "i" unless the name says otherwise.
    QTest::newRow("absent") << "ABSENT" << false << "i"
                            << "i" << true;
    // With no initial default, the raw value is empty and the read value falls back to the
    // default.
    QTest::newRow("absent, empty initial default") << "NOINIT" << false << ""
                                                   << "d" << true;
    // A file holding the sentinel text reads as if the key were absent.
    QTest::newRow("sentinel text") << "SENT" << false << "i"
                                   << "i" << true;
    // A key present with an empty value counts as found, but it still reads as the default.
    QTest::newRow("empty value") << "EMPTY" << false << ""
                                 << "d" << false;
    // The file line is "text =  hello world ": the blanks around name and value are trimmed, and
    // the name matches in any case.
    QTest::newRow("text, trimmed, lower-case name") << "TEXT" << false << "hello world"
                                                    << "hello world" << false;
    // Quotes and backslashes are kept as written, not unescaped.
    QTest::newRow("quotes and backslashes literal") << "PATH" << false << "\"C:\\dir\\x\""
                                                    << "\"C:\\dir\\x\"" << false;
    QTest::newRow("encrypted") << "ENC" << true << "pw"
                               << "pw" << false;
    QTest::newRow("encrypted, empty") << "ENCEMPTY" << true << ""
                                      << "d" << false;
    // "hello" is less than one cipher block, so it decrypts to empty. The raw value is empty and
    // reads as the default, yet the key counts as found.
    QTest::newRow("encrypted, not a cipher text") << "JUNK" << true << ""
                                                  << "d" << false;
    // The sentinel counts as absent for encrypted keys too.
    QTest::newRow("encrypted, sentinel") << "ENCSENT" << true << "i"
                                         << "i" << true;
    // When the after-read handler throws, the raw value is left empty and reading goes on with the
    // next key.
    QTest::newRow("after-read handler fails") << "BOOM" << false << ""
                                              << "d" << false;
    // OTHER sits under [T], not [S], so for this section it is absent.
    QTest::newRow("key of another section") << "OTHER" << false << "i"
                                            << "i" << true;
}

void TestCommIniFile::valuesByWhatTheFileHolds()
{
    QFETCH(QString, key);
    QFETCH(bool, encrypted);
    QFETCH(QString, raw);
    QFETCH(QString, read);
    QFETCH(bool, isNew);

    auto ini = TCommIniFile::Create();
    // The cipher for "pw" under key 3, the key sections use unless told otherwise.
    const QString enc = CommCrypto->Encrypt(cKey3, QStringLiteral("pw"), true);
    writeBytes(ini->Filename(),
               "[S]\r\n"
               "SENT=__}@#$%{__\r\n"
               "EMPTY=\r\n"
               "text =  hello world \r\n"
               "PATH=\"C:\\dir\\x\"\r\n"
               "ENC="
                   + enc.toLatin1()
                   + "\r\n"
                     "ENCEMPTY=\r\n"
                     "JUNK=hello\r\n"
                     "ENCSENT=__}@#$%{__\r\n"
                     "BOOM=bang\r\n"
                     "[T]\r\n"
                     "OTHER=x\r\n");

    TCommIniSection *sec = ini->Section(0);
    // The lower-case "s" still finds [S], because section names match in any case.
    sec->setSectionName(QStringLiteral("s"));
    sec->SetFOnINIAfterRead(recordRead);
    // The key under test sits between two ordinary keys, which must read normally whatever
    // happens to it.
    sec->Key(0, QStringLiteral("EMPTY"), QStringLiteral("d"), QStringLiteral("i"));
    sec->Key(1, key, QStringLiteral("d"), key == QStringLiteral("NOINIT") ? QString() : QStringLiteral("i"), encrypted);
    sec->Key(2, QStringLiteral("TEXT"), QStringLiteral("d"), QStringLiteral("i"));
    // A value set before the read must be replaced whatever the row holds.
    sec->Value(1, QStringLiteral("stale"));

    ini->Read(0);
    QCOMPARE(sec->ValueRaw(1), raw);
    QCOMPARE(sec->ValueRead(1), read);
    // For these keys, Value by name returns the same as ValueRead.
    QCOMPARE(sec->Value(key), read);
    QCOMPARE(sec->isNew(1), isNew);
    // TEXT, which comes after the key under test, still reads normally. Each of the three keys
    // raises one after-read event, even when its handler throws.
    QCOMPARE(sec->ValueRaw(2), QStringLiteral("hello world"));
    // The after-read call gets the decrypted value.
    QCOMPARE(g_events.size(), 3);
    if (key == QStringLiteral("ENC"))
        QCOMPARE(g_events[1], QStringLiteral("read s/ENC=pw"));
}

void TestCommIniFile::writeKeepsTheRestOfTheFile()
{
    // A folder and file named in another case are the ones used, and no second folder appears.
    const QString path = env_->baseDir() + QStringLiteral("Ini/Config.INI");
    // A BOM, a comment, an unknown key and a blank line before the next section; all of them must
    // survive the write.
    const QByteArray before = kBom
        + "; hand-written note\r\n"
          "[GOODS]\r\n"
          "goodscode=b\r\n"
          "unknown=1\r\n"
          "\r\n"
          "[OTHER]\r\n"
          "x = y \r\n";
    writeBytes(path, before);

    auto ini = TCommIniFile::Create();
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("Goods"));
    // Registered as GoodsCode, yet matched against "goodscode" in the file.
    sec->Key(0, QStringLiteral("GoodsCode"), QString(), QStringLiteral("m"));
    ini->Read(0);
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("b"));
    QVERIFY(!sec->isNew(0));

    sec->Value(0, QStringLiteral("c"));
    sec->Key(1, QStringLiteral("NewKey"), QStringLiteral("n"), QString());
    // Write(-1) writes every key in the table. The changed key is rewritten in place and
    // upper-cased; the new key is appended at the end of its section, before the blank line.
    sec->Write(-1);
    QCOMPARE(readBytes(path),
             kBom
                 + "; hand-written note\r\n"
                   "[GOODS]\r\n"
                   "GOODSCODE=c\r\n"
                   "unknown=1\r\n"
                   "NEWKEY=n\r\n"
                   "\r\n"
                   "[OTHER]\r\n"
                   "x = y \r\n");
    // Only the existing "Ini" folder is there; no "INI" folder was created beside it.
    QCOMPARE(QDir(env_->baseDir())
                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral("ini"), Qt::CaseInsensitive),
             QStringList(QStringLiteral("Ini")));
    QCOMPARE(QDir(env_->baseDir() + QStringLiteral("Ini")).entryList(QDir::Files),
             QStringList(QStringLiteral("Config.INI")));

    // A section the file lacks is appended after one blank line.
    TCommIniSection *added = ini->Section(1);
    added->setSectionName(QStringLiteral("전체"));
    added->Key(0, QStringLiteral("k"), QStringLiteral("값"), QString());
    // A section that was never read must be marked loaded before Write accepts it.
    added->setLoaded(true);
    added->Write(-1);
    // The name and value are stored as UTF-8, and the key is upper-cased to K.
    QVERIFY(readBytes(path).endsWith("x = y \r\n\r\n[\xEC\xA0\x84\xEC\xB2\xB4]\r\nK=\xEA\xB0\x92\r\n"));
}

void TestCommIniFile::filesSeeEachOthersWrites()
{
    auto a = TCommIniFile::Create();
    auto b = TCommIniFile::Create();
    for (TCommIniFile *ini : {a.get(), b.get()}) {
        TCommIniSection *sec = ini->Section(0);
        sec->setSectionName(QStringLiteral("S"));
        sec->Key(0, QStringLiteral("A"), QString(), QStringLiteral("a0"));
        sec->Key(1, QStringLiteral("B"), QString(), QStringLiteral("b0"));
        ini->Read(0);
    }
    a->Section(0)->Value(0, QStringLiteral("a1"));
    // Write(0) writes key A only.
    a->Section(0)->Write(0);
    // b writes only key B: the file is loaded afresh, so a's A stays.
    b->Section(0)->Value(1, QStringLiteral("b1"));
    // b's table still holds A=a0, but because the file is reloaded before b writes key B, a's A=a1
    // stays.
    b->Section(0)->Write(1);
    QCOMPARE(readBytes(a->Filename()), kBom + "[S]\r\nA=a1\r\nB=b1\r\n");
    b->Read(0);
    // b sees a's change only after reading again.
    QCOMPARE(b->Section(0)->ValueRaw(0), QStringLiteral("a1"));
}

void TestCommIniFile::undecodableFileIsNeverOverwritten()
{
    auto ini = TCommIniFile::Create();
    // "전체" in CP949 where UTF-8 is expected.
    const QByteArray bytes("[S]\r\nNAME=\xC0\xFC\xC3\xBC\r\nOTHER=keep me\r\n");
    writeBytes(ini->Filename(), bytes);

    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("NAME"), QStringLiteral("d"), QStringLiteral("i"));
    // GONE is the key that ShrinkLength drops below: the table shrinks, while the file that cannot
    // be decoded is left as it is.
    sec->Key(1, QStringLiteral("GONE"), QString(), QString());
    sec->Value(0, QStringLiteral("kept"));

    // Read throws with the decoder's message; the section stays unloaded and keeps the value set
    // before.
    const QString readFailure = failureOf([&] { sec->Read(); });
    QCOMPARE(readFailure,
             QStringLiteral("TCommIniSection.Read(): Cannot create ini file \"%1\".\r\nSystem message: "
                            "Invalid UTF-8 text.")
                 .arg(ini->Filename()));
    QVERIFY(!sec->loaded());
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("kept"));

    // Forced loaded so that Write gets as far as loading the file, where it fails the same way
    // instead of overwriting it.
    sec->setLoaded(true);
    QCOMPARE(failureOf([&] { sec->Write(-1); }),
             QStringLiteral("TCommIniSection.Write(): Cannot create ini file \"%1\".\r\nSystem message: "
                            "Invalid UTF-8 text.")
                 .arg(ini->Filename()));
    sec->ShrinkLength(1);
    QCOMPARE(sec->Count(), 1);
    // After the read, the write and the shrink, the bytes are exactly as they were written.
    QCOMPARE(readBytes(ini->Filename()), bytes);

    // Read as the code page it was written in, it is ordinary text.
    ScopedAnsiCodePage cp949(QStringLiteral("CP949"));
    // Ansi decodes with the code page set by ScopedAnsiCodePage.
    ini->SetEncoding(IniDocument::Encoding::Ansi);
    sec->Read();
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("전체"));
}

void TestCommIniFile::otherEncodings()
{
    auto ini = TCommIniFile::Create();
    // UTF-16LE output starts with its byte-order mark and uses two bytes per character, CR and LF
    // included. Ten characters plus the mark make 22 bytes, with no UTF-8 BOM.
    ini->SetEncoding(IniDocument::Encoding::Utf16LE);
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("K"), QString(), QStringLiteral("전"));
    // The read finds no file, so K takes its initial default before the write.
    ini->Read(0);
    ini->Write(0);
    QCOMPARE(readBytes(ini->Filename()), QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\x04\xC8\r\0\n\0", 22));
}

void TestCommIniFile::errorTexts()
{
    auto ini = TCommIniFile::Create();
    const QString f = ini->Filename();
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("A"), QString(), QString());
    sec->Key(1, QStringLiteral("B"), QString(), QString());
    sec->Key(2, QStringLiteral("C"), QString(), QString());

    // Each case carries a name, so a wrong message shows which call produced it.
    struct Case
    {
        const char *name;
        std::function<void()> work;
        QString expected;
    };
    const QList<Case> cases = {
        {"write before read", [&] { sec->Write(-1); },
         QStringLiteral("TCommIniSection.Write(): This section was not loaded. ini file name: ") + f},
        {"read without name", [&] { ini->Section(3)->Read(); },
         QStringLiteral("TCommIniSection.Read(): Empty section name. ini file name: ") + f},
        {"write without name",
         [&] {
             ini->Section(3)->setLoaded(true);
             ini->Section(3)->Write(-1);
         },
         QStringLiteral("TCommIniSection.Write(): Empty section name. ini file name: ") + f},
        {"set unknown name", [&] { sec->Value(QStringLiteral("nope"), QStringLiteral("x")); },
         QStringLiteral("TCommIniSection.Value(): Invalid index -1")},
        {"set beyond", [&] { sec->Value(3, QStringLiteral("x")); },
         QStringLiteral("TCommIniSection.Value(): Invalid index 3")},
        {"isEnc", [&] { sec->isEnc(3); }, QStringLiteral("TCommIniSection.isEnc(): Invalid index 3")},
        {"isReadOnly", [&] { sec->isReadOnly(-1); }, QStringLiteral("TCommIniSection.isReadOnly(): Invalid index -1")},
        {"isNew", [&] { sec->isNew(3); }, QStringLiteral("TCommIniSection.isNew(): Invalid index 3")},
        {"section by name", [&] { ini->Section(QStringLiteral("Nope")); },
         QStringLiteral("TCommIniFile.Section()> Invalid section name 'Nope'.")},
        {"file read index", [&] { ini->Read(9); }, QStringLiteral("TCommIniFile.Read(): Invalid index 9")},
        {"file write index", [&] { ini->Write(-1); }, QStringLiteral("TCommIniFile.Write(): Invalid index -1")},
        {"negative key index", [&] { sec->Key(-1, QStringLiteral("X"), QString(), QString()); },
         QStringLiteral("TCommIniSection.Key(): Invalid index -1")},
        {"negative section index", [&] { ini->Section(-2); },
         QStringLiteral("TCommIniFile.Section(): Invalid index -2")},
        {"negative section length", [&] { ini->SetSectionLength(-1); },
         QStringLiteral("TCommIniFile.SetSectionLength(): Invalid length -1")},
        {"negative shrink length", [&] { sec->ShrinkLength(-3); },
         QStringLiteral("TCommIniSection.ShrinkLength(): Invalid length -3")},
        {"gap in the key table",
         [&] {
             // Key 10 leaves indices 3 to 9 without a name, so the write fails on an empty key.
             sec->Key(10, QStringLiteral("J"), QString(), QString());
             sec->Read();
             sec->Write(-1);
         },
         QStringLiteral("TCommIniSection.Write(): Empty KEY. ini file name: ") + f},
    };
    for (const Case &c : cases) {
        const QString actual = failureOf(c.work);
        QVERIFY2(actual == c.expected, qPrintable(QString::fromLatin1(c.name) + ": " + actual));
    }

    // The gap check comes before anything is written; writing beyond the table still saves.
    QCOMPARE(sec->Count(), 11);
    // Filling the gap creates empty entries: Count is 11 and Key(5) is empty.
    QCOMPARE(sec->Key(5), QString());
    QVERIFY(!QFileInfo::exists(f));
    // Index 11 is past the table, so no key is written, but the file is still saved, holding only
    // the BOM.
    sec->Write(11);
    QCOMPARE(readBytes(f), kBom);
    QVERIFY(sec->LastWriteTime() > 0);
    // Getting an unknown name is no failure.
    QCOMPARE(sec->Value(QStringLiteral("nope")), QString());
}

void TestCommIniFile::fileLevelFailuresAreLoggedShownAndPassedOn()
{
    auto ini = TCommIniFile::Create();
    // A "%" in the path must reach the log as it is.
    ini->SetFilename(env_->baseDir() + QStringLiteral("INI/100%d.ini"));
    ini->Section(0)->setSectionName(QStringLiteral("A"));
    ini->Section(0)->Key(0, QStringLiteral("K"), QString(), QStringLiteral("v"));
    ini->Section(2); // sections 1 and 2 have no name

    const QString expected =
        QStringLiteral("TCommIniSection.Read(): Empty section name. ini file name: ") + ini->Filename();
    // Read with an index logs the failure, shows it, then throws it on.
    QCOMPARE(failureOf([&] { ini->Read(1); }), expected);
    // The last log line ends with |ERROR| and the message, with the "%" of the path unchanged.
    QVERIFY(env_->todayLogLines().last().endsWith(QStringLiteral("|ERROR|") + expected + QStringLiteral("\r\n")));
    QCOMPARE(env_->dialogs().entries.size(), 1);
    QCOMPARE(env_->dialogs().entries[0].text, expected);
    // The dialog caption is the program name followed by " - <ERROR>".
    QCOMPARE(env_->dialogs().entries[0].caption, env_->programName() + QStringLiteral(" - <ERROR>"));

    // Reading all sections reports each failure and goes on.
    env_->dialogs().entries.clear();
    // Read() over all sections throws nothing. Sections 1 and 2 each add a dialog, and section 0
    // still loads.
    QCOMPARE(failureOf([&] { ini->Read(); }), QStringLiteral("<no failure>"));
    QCOMPARE(env_->dialogs().entries.size(), 2);
    QVERIFY(ini->Section(0)->loaded());
    QVERIFY(ini->LastReadTime() > 0);

    // Write() over all sections: the two unloaded sections add two more dialogs (4 in all), and
    // section 0 is still saved.
    QCOMPARE(failureOf([&] { ini->Write(); }), QStringLiteral("<no failure>"));
    QCOMPARE(env_->dialogs().entries.size(), 4);
    QCOMPARE(env_->dialogs().entries[2].text,
             QStringLiteral("TCommIniSection.Write(): This section was not loaded. ini file name: ") + ini->Filename());
    QVERIFY(ini->LastWriteTime() > 0);
    QCOMPARE(readBytes(ini->Filename()), kBom + "[A]\r\nK=v\r\n");
}

// A FIFO under the settings file's name would hold the program in open() for good: it is refused
// at once, reported as every file failure is, and a later write leaves it as it is.
void TestCommIniFile::fifoInPlaceOfTheFileIsRefused()
{
    auto ini = TCommIniFile::Create();
    // The folder must exist before the FIFO can be placed in it.
    QVERIFY(QDir().mkpath(QFileInfo(ini->Filename()).absolutePath()));
    const PlacedFile fifo(PlacedKind::Fifo, ini->Filename());
    QVERIFY(fifo.ok());
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("A"), QString(), QStringLiteral("1"));

    const QString expected = QStringLiteral(
        "TCommIniSection.%1(): Cannot create ini file \"%2\".\r\nSystem message: \"%2\" is not a regular file.");
    // The refusal carries its own system message, saying the path is not a regular file.
    QCOMPARE(failureOf([&] { ini->Read(0); }), expected.arg(QStringLiteral("Read"), ini->Filename()));
    QVERIFY(!sec->loaded());
    // The text holds a line break, so the whole log is compared at its end.
    QVERIFY(QString::fromUtf8(env_->readTodayLog())
                .endsWith(QStringLiteral("|ERROR|") + expected.arg(QStringLiteral("Read"), ini->Filename())
                          + QStringLiteral("\r\n")));
    // One dialog, for the read failure.
    QCOMPARE(env_->dialogs().entries.size(), 1);

    sec->setLoaded(true);
    QCOMPARE(failureOf([&] { sec->Write(-1); }), expected.arg(QStringLiteral("Write"), ini->Filename()));
    struct stat st = {};
    // After the failed write the FIFO is still there, not replaced by a regular file.
    QVERIFY(::stat(QFile::encodeName(ini->Filename()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

void TestCommIniFile::lineBreakInValueIsRefused()
{
    auto ini = TCommIniFile::Create();
    writeBytes(ini->Filename(), "[S]\r\nA=1\r\n");
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("A"), QString(), QString());
    sec->Key(1, QStringLiteral("Note"), QString(), QString());
    sec->Key(2, QStringLiteral("Secret"), QString(), QString(), true);
    sec->Key(3, QStringLiteral("Fixed"), QString(), QString(), false, true);
    sec->SetFOnINIAfterWrite(recordWrite);
    ini->Read(0);

    // If written as it is, a value pasted with a CRLF would add a second key line, DBIP, to the
    // file.
    const QString pasted = QStringLiteral("x\r\nDBIP=10.0.0.66");
    // Key A changes too, so an unchanged file shows that the whole write was refused, not just
    // NOTE.
    sec->Value(0, QStringLiteral("2"));
    sec->Value(1, pasted);
    const QString expected = QStringLiteral("TCommIniSection.Write(): Line break in value of key \"NOTE\" in section "
                                            "\"S\". ini file name: ")
        + ini->Filename();
    // The message names the key and the section but not the value.
    QCOMPARE(failureOf([&] { ini->Write(0); }), expected);
    QCOMPARE(readBytes(ini->Filename()), QByteArray("[S]\r\nA=1\r\n"));
    // No after-write event: the check runs before any key reaches the callback.
    QVERIFY(g_events.isEmpty());
    QVERIFY(!env_->readTodayLog().contains("DBIP"));
    QVERIFY(!env_->dialogs().entries.constLast().text.contains(QStringLiteral("DBIP")));
    // A lone LF or CR is refused the same way.
    sec->Value(1, QStringLiteral("a\nb"));
    // Writing only key 1 meets the same check.
    QCOMPARE(failureOf([&] { sec->Write(1); }), expected);
    sec->Value(1, QStringLiteral("a\rb"));
    QCOMPARE(failureOf([&] { sec->Write(1); }), expected);

    // Encrypted values (Base64 has no breaks) and read-only keys (never written) may hold them.
    sec->Value(1, QString());
    // An encrypted value may hold line breaks, because its Base64 form has none.
    sec->Value(2, QStringLiteral("two\r\nlines"));
    // The read-only key holds the pasted text but is never written, so DBIP stays out of the file.
    sec->Value(3, pasted);
    sec->Write(-1);
    QVERIFY(!readBytes(ini->Filename()).contains("DBIP"));
    ini->Read(0);
    // The CRLF comes back intact after the round trip through the cipher.
    QCOMPARE(sec->ValueRaw(2), QStringLiteral("two\r\nlines"));
}

void TestCommIniFile::readAndWriteSwitches()
{
    auto ini = TCommIniFile::Create();
    writeBytes(ini->Filename(), "[S]\r\nA=1\r\n");
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("A"), QString(), QStringLiteral("i"));
    sec->Key(1, QStringLiteral("B"), QString(), QStringLiteral("i"));

    // With canRead off, Read leaves the section unloaded, even after setLoaded(true).
    sec->setCanRead(false);
    sec->setLoaded(true);
    sec->Read();
    QVERIFY(!sec->loaded());
    // Not even the initial default "i" is applied.
    QCOMPARE(sec->ValueRaw(0), QString());
    QCOMPARE(failureOf([&] { sec->Write(-1); }),
             QStringLiteral("TCommIniSection.Write(): This section was not loaded. ini file name: ") + ini->Filename());
    // Set directly, it allows a write of a section never read: the full write puts every key.
    sec->setLoaded(true);
    sec->Write(-1);
    // Both keys go out empty: the unread table holds empty values, and the defaults are empty too.
    QCOMPARE(readBytes(ini->Filename()), kBom + "[S]\r\nA=\r\nB=\r\n");

    sec->setCanRead(true);
    sec->Read();
    // With canWrite off, Write(-1) leaves the file as it is, so A=changed never appears in it.
    sec->setCanWrite(false);
    sec->Value(0, QStringLiteral("changed"));
    sec->Write(-1);
    QCOMPARE(sec->LastWriteTime() > 0, true);
    QCOMPARE(readBytes(ini->Filename()), kBom + "[S]\r\nA=\r\nB=\r\n");

    // ClearValues empties the key table and resets loaded and both times to 0.
    sec->ClearValues();
    QCOMPARE(sec->Count(), 0);
    QVERIFY(!sec->loaded());
    QCOMPARE(sec->LastReadTime(), 0.0);
    QCOMPARE(sec->LastWriteTime(), 0.0);
}

void TestCommIniFile::readIfChanged()
{
    auto ini = TCommIniFile::Create();
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("S"));
    sec->Key(0, QStringLiteral("A"), QString(), QStringLiteral("i"));

    // A missing file has the stamp -1, unlike the initial 0.
    QVERIFY(ini->ReadIfChanged());
    QCOMPARE(ini->LastReadFileTimeStamp(), -1.0);
    // The stamp is still -1, so there is nothing to read and the call returns false.
    QVERIFY(!ini->ReadIfChanged());

    // Quick writes may share a time stamp, so the times are set by hand.
    const auto setTime = [&](const QDateTime &time) {
        QFile file(ini->Filename());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // A fixed time; all that matters is whether the stamp changes.
    const QDateTime t1(QDate(2024, 3, 1), QTime(10, 0, 0));
    writeBytes(ini->Filename(), "[S]\r\nA=first\r\n");
    setTime(t1);
    QVERIFY(ini->ReadIfChanged());
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("first"));
    QVERIFY(!ini->ReadIfChanged());

    writeBytes(ini->Filename(), "[S]\r\nA=second\r\n");
    setTime(t1);
    // New content with the same stamp is not read, because only the stamp is compared.
    QVERIFY(!ini->ReadIfChanged());
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("first"));
    setTime(t1.addSecs(1));
    // One second later counts as a change.
    QVERIFY(ini->ReadIfChanged());
    QCOMPARE(sec->ValueRaw(0), QStringLiteral("second"));

    // A name whose time cannot be got (a dangling link) stamps 0: the first call reads nothing.
    auto dangling = TCommIniFile::Create();
    dangling->SetFilename(env_->baseDir() + QStringLiteral("INI/Dangling.ini"));
    // The link points at a file that does not exist.
    QVERIFY(QFile::link(env_->baseDir() + QStringLiteral("nowhere.ini"), dangling->Filename()));
    dangling->Section(0)->setSectionName(QStringLiteral("S"));
    // Its stamp is 0, equal to the initial stamp, so nothing is read and the section stays
    // unloaded.
    QVERIFY(!dangling->ReadIfChanged());
    QVERIFY(!dangling->Section(0)->loaded());
}

void TestCommIniFile::shrinkLengthEditsTheFileDeleteKeyDoesNot()
{
    auto ini = TCommIniFile::Create();
    const QByteArray before = kBom + "[S]\r\n; keep\r\nA=1\r\nB=2\r\nC=3\r\n\r\n[T]\r\nC=x\r\n";
    writeBytes(ini->Filename(), before);
    TCommIniSection *sec = ini->Section(0);
    sec->setSectionName(QStringLiteral("s"));
    for (const char *name : {"A", "B", "C"})
        sec->Key(sec->Count(), QLatin1String(name), QString(), QString());

    // DeleteKey removes B from the table only, and C moves to index 1.
    QVERIFY(sec->DeleteKey(1));
    // With two keys left, index 2 is out of range.
    QVERIFY(!sec->DeleteKey(2));
    QCOMPARE(sec->Key(1), QStringLiteral("C"));
    QCOMPARE(readBytes(ini->Filename()), before);

    // Shrinking to more keys than the table holds changes nothing.
    sec->ShrinkLength(5);
    QCOMPARE(readBytes(ini->Filename()), before);
    // C leaves the file at once; B, only dropped from the table, stays; so does T's C.
    sec->ShrinkLength(1);
    // Only A is left in the table.
    QCOMPARE(sec->Count(), 1);
    QCOMPARE(readBytes(ini->Filename()), kBom + "[S]\r\n; keep\r\nA=1\r\nB=2\r\n\r\n[T]\r\nC=x\r\n");

    // A missing file is not created.
    auto missing = TCommIniFile::Create();
    missing->SetFilename(env_->baseDir() + QStringLiteral("INI/None.ini"));
    missing->Section(0)->setSectionName(QStringLiteral("S"));
    missing->Section(0)->Key(0, QStringLiteral("A"), QString(), QString());
    // ShrinkLength(0) empties the table without creating the missing file.
    missing->Section(0)->ShrinkLength(0);
    QVERIFY(!QFileInfo::exists(missing->Filename()));
    QCOMPARE(missing->Section(0)->Count(), 0);
}

void TestCommIniFile::tablesAndSections()
{
    auto ini = TCommIniFile::Create();
    // Asking for index 5 grows the table to 6 sections, and both calls return the same object.
    QCOMPARE(ini->Section(5), ini->Section(5));
    QCOMPARE(ini->SectionCount(), 6);
    // SetSectionLength(2) drops sections 2 to 5.
    ini->SetSectionLength(2);
    QCOMPARE(ini->SectionCount(), 2);
    TCommIniSection *third = ini->NewSection();
    QCOMPARE(ini->SectionCount(), 3);
    QCOMPARE(third->iniFile(), ini.get());
    // New sections encrypt with cKey3 unless told otherwise.
    QCOMPARE(third->cryptoKey(), cKey3);
    QVERIFY(third->canRead() && third->canWrite() && !third->loaded());

    ini->Section(0)->setSectionName(QStringLiteral("First"));
    third->setSectionName(QStringLiteral("전체"));
    // Section names match in any case.
    QCOMPARE(ini->IndexOfSection(QStringLiteral("FIRST")), 0);
    QCOMPARE(ini->Section(QStringLiteral("전체")), third);
    // Swapping takes only valid indices; with three sections, 3 is out of range.
    QVERIFY(ini->SwapSection(0, 2));
    QCOMPARE(ini->Section(0), third);
    QVERIFY(!ini->SwapSection(0, 3));
    // Deleting index 0 removes the Korean section and moves First from index 2 to 1; index 2 is
    // then out of range.
    QVERIFY(ini->DeleteSection(0));
    QVERIFY(!ini->DeleteSection(2));
    QCOMPARE(ini->IndexOfSection(QStringLiteral("first")), 1);
    QVERIFY(!ini->IsValidSection(QStringLiteral("전체")));

    // Keys: upper-cased A to Z only, re-registering replaces the entry and its value.
    TCommIniSection *sec = ini->Section(1);
    // Only a to z are upper-cased, so the Korean character stays as it is; lookups by key name
    // ignore case.
    sec->Key(0, QStringLiteral("ab전c"), QStringLiteral("d"), QStringLiteral("i"), true, true);
    sec->Value(0, QStringLiteral("v"));
    QCOMPARE(sec->Key(0), QStringLiteral("AB전C"));
    QCOMPARE(sec->IndexOfKey(QStringLiteral("Ab전c")), 0);
    QVERIFY(sec->isEnc(0) && sec->isReadOnly(0) && sec->isNew(0));
    // Registering index 0 again clears its value and its encrypted and read-only flags.
    sec->Key(0, QStringLiteral("x"), QString(), QString());
    QCOMPARE(sec->ValueRaw(0), QString());
    QVERIFY(!sec->isEnc(0) && !sec->isReadOnly(0));
    // Getters past either end of the table return empty instead of throwing, unlike the setters in
    // errorTexts.
    QCOMPARE(sec->ValueRaw(7), QString());
    QCOMPARE(sec->ValueRead(-1), QString());

    // CopyValuesTo copies whole entries by name and leaves the target's other keys alone.
    sec->Key(1, QStringLiteral("Y"), QStringLiteral("dy"), QString(), true);
    sec->Value(1, QStringLiteral("vy"));
    TCommIniSection *to = ini->Section(2);
    to->Key(0, QStringLiteral("Z"), QString(), QString());
    to->Key(1, QStringLiteral("y"), QString(), QString());
    to->Value(0, QStringLiteral("vz"));
    // The target's "y" matches the source's "Y", so the whole entry (name, value and encrypted
    // flag) replaces it. Z has no match and keeps vz.
    sec->CopyValuesTo(to);
    QCOMPARE(to->Count(), 2);
    QCOMPARE(to->ValueRaw(0), QStringLiteral("vz"));
    QCOMPARE(to->ValueRaw(1), QStringLiteral("vy"));
    QVERIFY(to->isEnc(1));

    TCommStringPairArray pairs{{QStringLiteral("old"), QStringLiteral("old")}};
    // DumpTo replaces the earlier contents of the array with name and value pairs in table order.
    to->DumpTo(pairs);
    QCOMPARE(pairs,
             TCommStringPairArray(
                 {{QStringLiteral("Z"), QStringLiteral("vz")}, {QStringLiteral("Y"), QStringLiteral("vy")}}));
}

void TestCommIniFile::derivedClassHooks()
{
    // Create<> runs the derived DoInit after construction.
    auto ini = TCommIniFile::Create<TUpperIniFile>();
    // DoInit has run, so the section it registered is already there.
    QCOMPARE(ini->SectionCount(), 1);
    TCommIniSection *sec = ini->Section(QStringLiteral("main"));
    // Value goes through DoGetValue, which receives the section name, the upper-cased key and the
    // value.
    QCOMPARE(sec->Value(0), QStringLiteral("Main/NAME=DEF"));
    QCOMPARE(sec->Value(QStringLiteral("Name")), QStringLiteral("Main/NAME=DEF"));
    // Two getter calls made two hook calls.
    QCOMPARE(ini->hookCalls, 2);
    // An index past the table returns empty without calling the hook.
    QCOMPARE(sec->Value(1), QString());
    QCOMPARE(ini->hookCalls, 2);

    TCommStringPairArray pairs;
    sec->DumpTo(pairs);
    // DumpTo does not go through the hook, so the value stays "def".
    QCOMPARE(pairs, TCommStringPairArray({{QStringLiteral("NAME"), QStringLiteral("def")}}));
}

QTEST_MAIN(TestCommIniFile)
#include "tst_comminifile.moc"
