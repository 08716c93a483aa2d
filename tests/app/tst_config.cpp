/*
 * Tests the settings file through TIniFile: each case writes an INI file into a temporary folder,
 * opens it with TCommIniFile::Create, reads it, and checks the PREFER values and the branch list
 * that IniToList builds. The cases cover how BRANCHCOUNT and YNUSE are read, the branch-count
 * limit, writing back with ListToIni while keeping comments, unknown keys and sections, refusal of
 * values with line breaks, a folder named in other case, the static list helpers, and the instance
 * made at start-up. Several cases also check that a read, or a refused write, leaves the file's
 * bytes unchanged.
 */
#include "app/uConfig.h"
#include "platform/core/Exception.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The UTF-8 byte-order mark; written files start with it and read files may.
const QByteArray kBom("\xEF\xBB\xBF");

// A settings folder of its own for one test, with the file as given (none for a null text).
struct ConfigFolder
{
    // Removed with its contents when the ConfigFolder goes out of scope.
    QTemporaryDir dir;

    QString iniPath() const { return dir.path() + QStringLiteral("/INI/BranchViewer.Ini"); }

    void put(const QByteArray &bytes) const
    {
        // A fresh temporary directory has no INI folder, so it is made before the file.
        QDir(dir.path()).mkpath(QStringLiteral("INI"));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray bytes(const QString &path = QString()) const
    {
        QFile file(path.isEmpty() ? iniPath() : path);
        // A missing file reads as empty bytes, which the no-file case compares against.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Create gets the folder, not the file; the path under it is its own, as settingsFolder
    // checks.
    std::unique_ptr<TIniFile> open() const { return TCommIniFile::Create<TIniFile>(dir.path()); }
};

// "code/name/host/file/1" per branch, "1" in use, "0" not.
QStringList describe(const RBRANCHINFOLIST &list)
{
    // Code 01, name Seoul, no host or file, in use gives "01/Seoul///1".
    QStringList out;
    for (const RBRANCHINFO &b : list)
        out << QStringList{b.sCode, b.sName, b.sDBIP, b.sDBFilename,
                           b.isYNUse ? QStringLiteral("1") : QStringLiteral("0")}
                   .join(u'/');
    return out;
}

RBRANCHINFO info(const QString &code, const QString &name, const QString &ip, const QString &file, bool use)
{
    return RBRANCHINFO{code, name, ip, file, use};
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void readFiles_data();
    void readFiles();
    void branchCountLimit_data();
    void branchCountLimit();
    void listToIniRoundTrip();
    void shorterListKeepsOldSectionsInFile();
    void lineBreakRefused();
    void settingsFolder();
    void listOperations();
    void createdAtStartUp();
};

void TestConfig::readFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("goodsCode");
    QTest::addColumn<QStringList>("all");
    QTest::addColumn<QStringList>("inUse");

    // Without a file GOODSCODE reads as "m" and there are no branches.
    QTest::newRow("no file") << QByteArray() << "m" << QStringList() << QStringList();

    const QByteArray twoAndStale =
        "[PREFER]\r\nGOODSCODE=b\r\nBRANCHCOUNT=2\r\n"
        "[BRANCH0]\r\nCODE=01\r\nNAME=Seoul\r\nDBIP=10.0.0.1\r\nDBFILENAME=D:\\DB\\A.FDB\r\n"
        "[BRANCH1]\r\nCODE=02\r\nNAME=Busan\r\nDBIP=10.0.0.2\r\nDBFILENAME=/db/b.fdb\r\nYNUSE=0\r\n"
        "[BRANCH2]\r\nCODE=03\r\nNAME=Stale\r\n";
    // BRANCHCOUNT decides how many sections are branches, so BRANCH2 is ignored; a missing YNUSE
    // reads as in use, and YNUSE=0 drops BRANCH1 from the in-use list.
    QTest::newRow("count 2, stale BRANCH2")
        << twoAndStale << "b" << QStringList{"01/Seoul/10.0.0.1/D:\\DB\\A.FDB/1", "02/Busan/10.0.0.2//db/b.fdb/0"}
        << QStringList{"01/Seoul/10.0.0.1/D:\\DB\\A.FDB/1"};

    // Sections counted but absent from the file are branches too, empty and in use.
    QTest::newRow("count 3, only BRANCH0")
        << QByteArray("[PREFER]\nBRANCHCOUNT=3\n[BRANCH0]\nCODE=01\nYNUSE=0\n") << "m"
        << QStringList{"01////0", "////1", "////1"} << QStringList{"////1", "////1"};

    // Only YNUSE=0 marks a branch unused; N, 00, empty and missing all read as in use.
    QTest::newRow("YNUSE values") << QByteArray(
        "[PREFER]\nBRANCHCOUNT=5\n[BRANCH0]\nCODE=a\nYNUSE=0\n[BRANCH1]\nCODE=b\nYNUSE=N\n"
        "[BRANCH2]\nCODE=c\nYNUSE=00\n[BRANCH3]\nCODE=d\nYNUSE=\n[BRANCH4]\nCODE=e\n")
                                  << "m" << QStringList{"a////0", "b////1", "c////1", "d////1", "e////1"}
                                  << QStringList{"b////1", "c////1", "d////1", "e////1"};

    const QByteArray twoBranches = "[BRANCH0]\nCODE=a\n[BRANCH1]\nCODE=b\n[BRANCH2]\nCODE=c\n";
    // A count with trailing letters such as 2x reads as 2, so BRANCH2 is ignored.
    QTest::newRow("count 2x") << "[PREFER]\nBRANCHCOUNT=2x\n" + twoBranches << "m" << QStringList{"a////1", "b////1"}
                              << QStringList{"a////1", "b////1"};
    // A negative count, a non-number and 1-2 all give no branches, although the sections exist.
    QTest::newRow("count -3") << "[PREFER]\nBRANCHCOUNT=-3\n" + twoBranches << "m" << QStringList() << QStringList();
    QTest::newRow("count abc") << "[PREFER]\nBRANCHCOUNT=abc\n" + twoBranches << "m" << QStringList() << QStringList();
    QTest::newRow("count 1-2") << "[PREFER]\nBRANCHCOUNT=1-2\n" + twoBranches << "m" << QStringList() << QStringList();

    // Hand-edited: BOM, names in any case, blanks around values, empty GOODSCODE.
    QTest::newRow("names in any case") << kBom
            + "[prefer]\r\ngoodscode=\r\nBranchCount = 1 \r\n[branch0]\r\ncode = 07 \r\nName=강남점\r\n"
                                       << "m" << QStringList{"07/강남점///1"} << QStringList{"07/강남점///1"};
}

void TestConfig::readFiles()
{
    QFETCH(QByteArray, file);
    ConfigFolder folder;
    // Only the null row leaves the folder without a file.
    if (!file.isNull())
        folder.put(file);

    auto ini = folder.open();
    ini->Read();
    QTEST(ini->prefer()->Value(QStringLiteral("GOODSCODE")), "goodsCode");

    QFETCH(QStringList, all);
    QCOMPARE(ini->BranchCount(), all.size());
    // The list starts with an entry so the test shows that IniToList replaces the list's contents
    // rather than appending.
    RBRANCHINFOLIST list{info("x", "", "", "", true)};
    // false gives every branch; true keeps only those in use, as the inUse column shows.
    ini->IniToList(list, false);
    QCOMPARE(describe(list), all);
    ini->IniToList(list, true);
    QTEST(describe(list), "inUse");

    // Reading never writes.
    QCOMPARE(folder.bytes(), file.isNull() ? QByteArray() : file);
}

void TestConfig::branchCountLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0") << 0 << false;
    // Sections the file lacks are empty branches in use.
    QTest::newRow("the limit") << TIniFile::kMaxBranchCount << false;
    QTest::newRow("the limit + 1") << TIniFile::kMaxBranchCount + 1 << true;
    // The largest int is refused as well.
    QTest::newRow("2147483647") << 2147483647 << true;
}

void TestConfig::branchCountLimit()
{
    QFETCH(int, count);
    QFETCH(bool, refused);
    ConfigFolder folder;
    // BRANCH0 exists so that an accepted count shows both a real first branch and the empty ones
    // after it.
    folder.put("[PREFER]\r\nBRANCHCOUNT=" + QByteArray::number(count) + "\r\n[BRANCH0]\r\nCODE=a\r\n");
    const QByteArray before = folder.bytes();
    auto ini = folder.open();
    if (refused) {
        try {
            ini->Read();
            QFAIL("no exception");
        } catch (const Exception &e) {
            // The message names the file's path and the refused count.
            QCOMPARE(e.message(),
                     QStringLiteral("TIniFile.Read(): BRANCHCOUNT in \"%1\" is %2, above the limit of 1000 "
                                    "branches.")
                         .arg(folder.iniPath())
                         .arg(count));
        }
        // A refused read leaves no branches loaded.
        QCOMPARE(ini->BranchCount(), 0);
    } else {
        ini->Read();
        QCOMPARE(ini->BranchCount(), count);
        RBRANCHINFOLIST list;
        ini->IniToList(list, true);
        QCOMPARE(list.size(), count);
        // With count 0 or 1 there is no separate last entry to check.
        if (count > 1)
            QCOMPARE(describe({list[0], list.back()}), (QStringList{"a////1", "////1"}));
    }
    // Neither a refused nor an accepted read changes the file.
    QCOMPARE(folder.bytes(), before);
}

void TestConfig::listToIniRoundTrip()
{
    ConfigFolder folder;
    // A comment, lower-case keys, unknown keys and an unknown section show what a write keeps.
    folder.put("; kept\n[PREFER]\nINI_VERSION=3\nGOODSCODE=b\nBRANCHCOUNT=1\nTHEME=dark\n"
               "[BRANCH0]\ncode=01\ndbip=old\nNOTE=first\n[OTHER]\nX=1\n");

    auto ini = folder.open();
    ini->Read();
    RBRANCHINFOLIST list;
    ini->IniToList(list, false);
    QCOMPARE(describe(list), QStringList{"01//old//1"});

    // As the preferences form does: count first, then the branches.
    list[0].sDBIP = QStringLiteral("10.1.1.5");
    list.append(info("02", "부산점", "host=2", "/data/b.fdb", false));
    ini->prefer()->Value(TIniFile::kBranchCount, QString::number(list.size()));
    ini->prefer()->Write(-1);
    // true writes the file; the checks below read its bytes.
    ini->ListToIni(list, true);

    const QByteArray bytes = folder.bytes();
    // Written files start with the BOM and end every line in CRLF: as many "\n" as "\r\n" rules
    // out bare LF.
    QVERIFY(bytes.startsWith(kBom));
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    const QString text = QString::fromUtf8(bytes.mid(kBom.size()));
    // Each line must appear whole with its CRLF: keys come out upper-case, unknown keys and
    // sections survive, and a value holding "=" is kept whole.
    for (const char *line :
         {"; kept", "INI_VERSION=3", "THEME=dark", "CODE=01", "DBIP=10.1.1.5", "NOTE=first", "[OTHER]", "X=1",
          "BRANCHCOUNT=2", "[BRANCH1]", "NAME=부산점", "DBIP=host=2", "DBFILENAME=/data/b.fdb", "YNUSE=0"})
        QVERIFY2(text.contains(QString::fromUtf8(line) + QStringLiteral("\r\n")), line);
    // The lower-case spellings first put in the file are replaced, not kept beside the upper-case
    // keys.
    QVERIFY(!text.contains(QStringLiteral("dbip=")));
    QVERIFY(!text.contains(QStringLiteral("code=")));

    // A second object on the file sees what was written.
    auto again = folder.open();
    again->Read();
    RBRANCHINFOLIST reread;
    again->IniToList(reread, false);
    // The reread list equals the one written, the unused flag of the second branch included.
    QCOMPARE(reread, list);
    QCOMPARE(again->prefer()->Value(TIniFile::kGoodsCode), QStringLiteral("b"));
}

void TestConfig::shorterListKeepsOldSectionsInFile()
{
    ConfigFolder folder;
    folder.put("[PREFER]\nBRANCHCOUNT=2\n[BRANCH0]\nCODE=a\n[BRANCH1]\nCODE=b\n");
    auto ini = folder.open();
    ini->Read();

    // An empty list with writeini leaves only PREFER in memory, but the file keeps its BRANCH1
    // section.
    ini->ListToIni(RBRANCHINFOLIST(), true);
    QCOMPARE(ini->SectionCount(), 1);
    QCOMPARE(ini->prefer()->sectionName(), QStringLiteral("PREFER"));
    QVERIFY(folder.bytes().contains("[BRANCH1]"));

    // Setting BRANCHCOUNT to 0 and reading again gives no branches, whatever sections the file
    // still holds.
    ini->prefer()->Value(TIniFile::kBranchCount, QStringLiteral("0"));
    ini->prefer()->Write(-1);
    ini->Read();
    QCOMPARE(ini->BranchCount(), 0);

    // Without writeini only memory changes; a new branch section is named and keyed.
    ini->ListToIni(RBRANCHINFOLIST{info("n", "", "", "", true)}, false);
    QCOMPARE(ini->BranchCount(), 1);
    QCOMPARE(ini->branch(0)->sectionName(), QStringLiteral("BRANCH0"));
    QVERIFY(ini->branch(0)->loaded());
    QVERIFY(!folder.bytes().contains("CODE=n"));
}

void TestConfig::lineBreakRefused()
{
    ConfigFolder folder;
    folder.put("[PREFER]\nBRANCHCOUNT=1\n[BRANCH0]\nCODE=a\nDBIP=h\n");
    const QByteArray before = folder.bytes();
    auto ini = folder.open();
    ini->Read();

    // The second entry would add a "[BRANCH9]" section and a key of its own to the file.
    const RBRANCHINFOLIST list{info("a", "", "h2", "", true), info("b", "", "h\r\n[BRANCH9]\r\nDBIP=evil", "", true)};
    try {
        ini->ListToIni(list, true);
        QFAIL("no exception");
    } catch (const Exception &e) {
        // The message counts branches from 0, so branch 1 is the second entry.
        QCOMPARE(e.message(), QStringLiteral("TIniFile.ListToIni(): Line break in DBIP of branch 1."));
    }
    // The refusal comes before anything is stored: the file is unchanged, and memory still holds
    // DBIP h, not the first entry's h2.
    QCOMPARE(folder.bytes(), before);
    RBRANCHINFOLIST after;
    ini->IniToList(after, false);
    QCOMPARE(describe(after), QStringList{"a//h//1"});
}

void TestConfig::settingsFolder()
{
    // A fresh machine has no INI folder: the first write makes it.
    {
        ConfigFolder folder;
        auto ini = folder.open();
        // Filename is known before either the folder or the file exists.
        QCOMPARE(ini->Filename(), folder.dir.path() + QStringLiteral("/INI/BranchViewer.Ini"));
        ini->Read();
        // Writing into a folder without INI creates the folder along with the file.
        ini->ListToIni(RBRANCHINFOLIST{info("a", "", "", "", true)}, true);
        QVERIFY(folder.bytes().contains("[BRANCH0]\r\nCODE=a\r\n"));
    }
    // A folder copied from Windows may spell the names otherwise; it is the one used.
    {
        ConfigFolder folder;
        // Folder and file are made with other capitalisation than INI/BranchViewer.Ini.
        QDir(folder.dir.path()).mkpath(QStringLiteral("Ini"));
        const QString path = folder.dir.path() + QStringLiteral("/Ini/BRANCHVIEWER.INI");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[PREFER]\r\nBRANCHCOUNT=1\r\n[BRANCH0]\r\nCODE=a\r\n");
        file.close();

        auto ini = folder.open();
        ini->Read();
        QCOMPARE(ini->BranchCount(), 1);
        ini->ListToIni(RBRANCHINFOLIST{info("b", "", "", "", true)}, true);
        QVERIFY(folder.bytes(path).contains("CODE=b\r\n"));
        // No second folder or file appears beside the ones found.
        QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Ini"});
        QCOMPARE(QDir(folder.dir.path() + QStringLiteral("/Ini")).entryList(QDir::Files),
                 QStringList{"BRANCHVIEWER.INI"});
    }
}

void TestConfig::listOperations()
{
    const RBRANCHINFOLIST start{info("a", "", "", "", true), info("b", "", "", "", true), info("c", "", "", "", false)};
    auto codes = [](const RBRANCHINFOLIST &list) {
        QString s;
        for (const RBRANCHINFO &b : list)
            s += b.sCode;
        return s;
    };

    struct SwapCase
    {
        int i1, i2;
        bool ok;
        const char *after;
    };
    // Swapping an index with itself succeeds and changes nothing; any index outside 0..2 fails and
    // leaves the list as it was.
    for (const SwapCase &c : {SwapCase{0, 2, true, "cba"}, SwapCase{1, 1, true, "abc"}, SwapCase{0, -1, false, "abc"},
                              SwapCase{3, 0, false, "abc"}, SwapCase{0, 3, false, "abc"}}) {
        RBRANCHINFOLIST list = start;
        QCOMPARE(TIniFile::SwapList(list, c.i1, c.i2), c.ok);
        QCOMPARE(codes(list), QString::fromLatin1(c.after));
    }

    struct RemoveCase
    {
        int idx;
        bool ok;
        const char *after;
    };
    for (const RemoveCase &c : {RemoveCase{0, true, "bc"}, RemoveCase{2, true, "ab"}, RemoveCase{-1, false, "abc"},
                                RemoveCase{3, false, "abc"}}) {
        RBRANCHINFOLIST list = start;
        QCOMPARE(TIniFile::RemoveList(list, c.idx), c.ok);
        QCOMPARE(codes(list), QString::fromLatin1(c.after));
        // The list is never emptied, and its last entry is b only after index 2 was removed; a
        // failed removal keeps all three.
        QVERIFY(!list.isEmpty() && list.back().sCode == QLatin1String(c.idx == 2 ? "b" : "c"));
    }

    // No index is valid in an empty list, and section indexes 0 and -5 map to no branch.
    QVERIFY(!TIniFile::IsValidIndex(RBRANCHINFOLIST(), 0));
    QCOMPARE(TIniFile::SectionIndexToBranchIndex(0), -1);
    QCOMPARE(TIniFile::SectionIndexToBranchIndex(-5), -1);
}

void TestConfig::createdAtStartUp()
{
    // ConfigIni is expected to exist once TestEnvironment is in place.
    TestEnvironment env;
    QVERIFY(ConfigIni);
    QCOMPARE(ConfigIni->Filename(), env.baseDir() + QStringLiteral("INI/BranchViewer.Ini"));
    ConfigIni->Read();
    // Without a file, GOODSCODE reads as "m", there are no branches, reading creates no file and
    // no dialog is shown.
    QCOMPARE(ConfigIni->prefer()->Value(TIniFile::kGoodsCode), QStringLiteral("m"));
    QCOMPARE(ConfigIni->BranchCount(), 0);
    QVERIFY(!QFileInfo::exists(env.baseDir() + QStringLiteral("INI/BranchViewer.Ini")));
    QCOMPARE(env.dialogs().entries.size(), 0);
}

// QTEST_MAIN makes an application object, which createdAtStartUp's environment needs.
QTEST_MAIN(TestConfig)
#include "tst_config.moc"
