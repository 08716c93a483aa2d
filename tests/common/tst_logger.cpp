/*
 * Exercises the shared TCommLogger reached through CommLogger, mostly inside a TestEnvironment
 * that gives each test its own base folder, program name and recording dialog service. Entries go
 * to dated files in the log folder named base_yyyymmdd, with .log, .debug for debug entries and
 * .dmp for SQL. The tests read these files back to check the line layout, level filters, format
 * handling and code page. Message boxes are checked through the recorded dialogs and their
 * computed screen position. The later tests cover the log folder rules, failures that must raise
 * or go to stderr while releasing the lock, and planted names that are not regular files.
 */
#include "common/uCommLogger.h"
#include "common/uCommSystem.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPlacedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

using LoggerCall = std::function<QString(TCommLogger &)>;
// Lets a std::function that returns the box text be stored in a QTest column, so each boxes row
// carries its own call.
Q_DECLARE_METATYPE(LoggerCall)

namespace {

// Program name given to TestEnvironment. It starts every log line and the default box captions,
// and differs from the base name levelFileAndLine sets.
const QString kProgram = QStringLiteral("Kavro2012BranchViewer");

// One byte by default; callers only need the file to exist, to put a plain file where a folder is
// expected. A failing QVERIFY here returns from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What this process writes to stderr while it lives.
class CapturedStderr
{
public:
    // Keeps a duplicate of the real stderr descriptor so the destructor can restore it after the
    // redirection below.
    CapturedStderr() : saved_(::dup(STDERR_FILENO))
    {
        // The temporary file must be open to have a descriptor that dup2 can copy onto stderr.
        QVERIFY(file_.open());
        // Flushing first sends anything already buffered to the real stderr rather than into the
        // capture.
        std::fflush(stderr);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    // Flushes what is still buffered into the capture file, then restores the saved descriptor and
    // closes the duplicate.
    ~CapturedStderr()
    {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // Reads the whole capture file by name from its start, so the result covers everything written
    // since construction; the flush makes buffered C stdio output visible first.
    QString text()
    {
        std::fflush(stderr);
        return QString::fromLocal8Bit(readBytes(file_.fileName()));
    }

private:
    QTemporaryFile file_;
    int saved_;
};

// A base folder of its own for constructing loggers directly.
struct BaseFolder
{
    QTemporaryDir dir;
    // Points AppPaths at the temporary folder, so a TCommLogger built afterwards picks its log
    // folder there; the destructor clears the setting again.
    BaseFolder() { AppPaths::setBaseDir(dir.path()); }
    ~BaseFolder() { AppPaths::setBaseDir(QString()); }
    // Ends in a slash, matching how LogPath() values are compared.
    QString path() const { return AppPaths::withSlash(dir.path()); }
};

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void levelFileAndLine_data();
    void levelFileAndLine();
    void plainEntryHasNoTag();
    void levelFilter();
    void sqlDumpKeepsStatementWhole();
    void formatFailures();
    void textIsNeverAFormat();
    void writesInAnsiCodePage();
    void boxes_data();
    void boxes();
    void msgLevelFilterSkipsFormatting();
    void messagePosition_data();
    void messagePosition();
    void messagePositionUsesForms();
    void warningAndConfirm();
    void setLogPath();
    void unwritableFolderRaisesAndReleasesLock();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void logFolderAtCreation();
    void createFolderOrLog();
};

// Debug entries land in .debug and every other level in .log. The tag before the text is the level
// name and a bar, and it is empty for logAny.
void TestLogger::levelFileAndLine_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("tag");
    QTest::newRow("debug") << int(logDebug) << ".debug"
                           << "DEBUG|";
    QTest::newRow("info") << int(logInfo) << ".log"
                          << "INFO|";
    QTest::newRow("warn") << int(logWarn) << ".log"
                          << "WARN|";
    QTest::newRow("error") << int(logError) << ".log"
                           << "ERROR|";
    QTest::newRow("halt") << int(logHalt) << ".log"
                          << "HALT|";
    QTest::newRow("any") << int(logAny) << ".log"
                         << "";
}

void TestLogger::levelFileAndLine()
{
    QFETCH(int, level);
    QFETCH(QString, ending);
    QFETCH(QString, tag);
    // The log base name differs from the program name: lines carry the program name.
    TestEnvironment env(kProgram);
    // Files are named after this base name, while the lines still start with kProgram.
    CommLogger->SetLogFileBaseName(QStringLiteral("Branch"));

    QCOMPARE(CommLogger->log(ECommLogLevel(level), QStringLiteral("text")), QStringLiteral("text"));

    const QString path = env.baseDir() + "LOG/Branch_" + TestEnvironment::today() + ending;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // The other file for the day must not exist, so each level writes to exactly one file.
    const QString otherEnding = ending == ".log" ? ".debug" : ".log";
    QVERIFY(!QFile::exists(env.baseDir() + "LOG/Branch_" + TestEnvironment::today() + otherEnding));

    const QStringList lines = env.todayLogLines(ending);
    QCOMPARE(lines.size(), 1);
    // The line holds the program, process id, thread id and a yyyymmdd_hhmmss.zzz timestamp, then
    // the tag and text, and ends with CR LF. Escaping the tag keeps its bar literal.
    const QRegularExpression pattern(QStringLiteral("^%1\\|(\\d+)\\|(\\d+)\\|(\\d{8})_\\d{6}\\.\\d{3}\\|%2text\\r\\n$")
                                         .arg(kProgram, QRegularExpression::escape(tag)));
    const QRegularExpressionMatch match = pattern.match(lines[0]);
    QVERIFY2(match.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(match.captured(1).toLongLong(), QCoreApplication::applicationPid());
    // The thread id equals this thread's, so the entry carries the id of the thread that called
    // log().
    QCOMPARE(match.captured(2).toLongLong(), qint64(::gettid()));
    // The date in the timestamp matches the date in the file name.
    QCOMPARE(match.captured(3), TestEnvironment::today());
}

void TestLogger::plainEntryHasNoTag()
{
    TestEnvironment env;
    // The overload without a level writes no tag, like logAny in levelFileAndLine.
    QCOMPARE(CommLogger->log(QStringLiteral("plain")), QStringLiteral("plain"));
    CommLogger->log(logInfo, QStringLiteral("second"));
    const QStringList lines = env.todayLogLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^[^|]+\\|\\d+\\|\\d+\\|[\\d_.]+\\|plain\\r\\n$")).match(lines[0]).hasMatch(),
        qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(QStringLiteral("|INFO|second\r\n")));
}

void TestLogger::levelFilter()
{
    TestEnvironment env;
    // Below logWarn entries are dropped and the calls return an empty string. The level-less form
    // still passes, and nothing reaches the .debug file.
    CommLogger->SetLogLevel(logWarn);
    QCOMPARE(CommLogger->log(logInfo, QStringLiteral("info")), QString());
    QCOMPARE(CommLogger->log(logDebug, QStringLiteral("debug")), QString());
    QCOMPARE(CommLogger->log(logInfo, QStringLiteral("%d"), {1}), QString());
    QCOMPARE(CommLogger->log(logWarn, QStringLiteral("warn")), QStringLiteral("warn"));
    QCOMPARE(CommLogger->log(QStringLiteral("any")), QStringLiteral("any"));
    QVERIFY(env.readTodayLog(".debug").isEmpty());
    const QStringList lines = env.todayLogLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QStringLiteral("|WARN|warn\r\n")));
    QVERIFY(lines[1].endsWith(QStringLiteral("|any\r\n")));

    // logAny is the highest level: nothing else passes, it still does.
    CommLogger->SetLogLevel(logAny);
    // logHalt is below logAny, so only the level-less entry adds a line, taking the count from 2
    // to 3.
    CommLogger->log(logHalt, QStringLiteral("halt"));
    CommLogger->log(QStringLiteral("any again"));
    QCOMPARE(env.todayLogLines().size(), 3);
}

void TestLogger::sqlDumpKeepsStatementWhole()
{
    TestEnvironment env;
    // sqllog() still writes at the highest log level, so the dump is not held back by the log
    // level.
    CommLogger->SetLogLevel(logAny);
    const QString sql = QStringLiteral("UPDATE M_GOODS\r\nSET NAME = '라면'\nWHERE CODE = 1");
    QCOMPARE(CommLogger->sqllog(sql), sql);
    // The dump entry is the bracketed timestamp, then the statement exactly as given with its
    // inner CR LF and LF, then a closing CR LF. With no code page set, the bytes read back as
    // UTF-8.
    const QByteArray dump = env.readTodayLog(".dmp");
    const QRegularExpression pattern(
        QStringLiteral("^\\[(\\d{8})_\\d{6}\\.\\d{3}\\]UPDATE M_GOODS\\r\\nSET NAME = '라면'\\nWHERE CODE = 1\\r\\n$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(dump));
    QVERIFY2(match.hasMatch(), dump.constData());
    QCOMPARE(match.captured(1), TestEnvironment::today());
    // The statement does not appear in the ordinary log.
    QVERIFY(env.readTodayLog(".log").isEmpty());
}

void TestLogger::formatFailures()
{
    TestEnvironment env;
    // Logging swallows a format that does not fit: the entry is written with no text.
    QString result = QStringLiteral("unset");
    result = CommLogger->log(logInfo, QStringLiteral("%s %s"), {"a"});
    QCOMPARE(result, QString());
    QCOMPARE(CommLogger->log(logWarn, QStringLiteral("%d items of %s"), {3, "stock"}),
             QStringLiteral("3 items of stock"));
    const QStringList lines = env.todayLogLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral("|INFO|\r\n")), qPrintable(lines[0]));
    QVERIFY(lines[1].endsWith(QStringLiteral("|WARN|3 items of stock\r\n")));

    // Boxes let it reach the caller, and show nothing.
    QVERIFY_THROWS_EXCEPTION(ConvertError, CommLogger->msg(logInfo, QStringLiteral("%d"), {"x"}));
    QVERIFY_THROWS_EXCEPTION(ConvertError, CommLogger->msg(QStringLiteral("%s %s"), {"a"}));
    // A format error in msg() raises before any box is recorded.
    QCOMPARE(env.dialogs().entries.size(), 0);
}

void TestLogger::textIsNeverAFormat()
{
    TestEnvironment env;
    // Calls without an argument list take the text literally, so percent signs and stray %s or %d
    // are written and shown unchanged.
    QCOMPARE(CommLogger->log(logInfo, QStringLiteral("50% done %s %d")), QStringLiteral("50% done %s %d"));
    QCOMPARE(CommLogger->msg(logInfo, QStringLiteral("100% sure")), QStringLiteral("100% sure"));
    QVERIFY(env.todayLogLines().value(0).endsWith(QStringLiteral("|INFO|50% done %s %d\r\n")));
    QCOMPARE(env.dialogs().entries.value(0).text, QStringLiteral("100% sure"));
}

void TestLogger::writesInAnsiCodePage()
{
    TestEnvironment env;
    CommLogger->log(logInfo, QStringLiteral("재고 조회"));
    // With no code page set the line is written as UTF-8.
    QVERIFY(env.readTodayLog().endsWith(QStringLiteral("|INFO|재고 조회\r\n").toUtf8()));

    // Files for Korean Windows: CP949 bytes; a character CP949 lacks becomes "?" and the rest
    // of the line stays.
    TextCodec::setAnsiCodePage(QStringLiteral("CP949"));
    // A separate base name puts the CP949 line in its own file for the day.
    CommLogger->SetLogFileBaseName(QStringLiteral("cp949"));
    CommLogger->log(logInfo, QStringLiteral("재고 \U0001F600 끝"));
    // The code page is reset right after writing, so later entries and tests use the default
    // again.
    TextCodec::setAnsiCodePage(QString());
    const QByteArray expected = QByteArray("|INFO|") + "\xC0\xE7\xB0\xED ? \xB3\xA1\r\n";
    QVERIFY2(env.readTodayLog().endsWith(expected), env.readTodayLog().toHex(' ').constData());
}

void TestLogger::boxes_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<LoggerCall>("call");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("returned");

    const QString p = kProgram;
    const QString c = QStringLiteral("help desk 1588");
    // With a contact set, this trailer is appended to the text shown by plain boxes and by error
    // and halt boxes; the returned text leaves it out.
    const QString trailer = QStringLiteral("\r\n\r\n - Contact Us ") + c;
    // Shortens the rows below; newRow returns the row that the columns are streamed into.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("plain") << c << LoggerCall([](TCommLogger &l) { return l.msg("text"); }) << ""
                 << "text" + trailer << "text";
    row("plain, no contact") << "" << LoggerCall([](TCommLogger &l) { return l.msg("text"); }) << ""
                             << "text"
                             << "text";
    row("caption") << c << LoggerCall([](TCommLogger &l) { return l.msg("Cap", "text"); }) << "Cap"
                   << "text" + trailer << "text";
    row("format") << c << LoggerCall([](TCommLogger &l) {
        return l.msg("%d/%s", {7, "x"});
    }) << ""
                  << "7/x" + trailer << "7/x";
    row("caption, format") << c << LoggerCall([](TCommLogger &l) { return l.msg("Cap", "%s", {"x"}); }) << "Cap"
                           << "x" + trailer << "x";
    // Plain msg() and the debug and logAny levels show no caption, while info, warn, error and
    // halt show the program name with a fixed suffix. A non-empty caption from the caller replaces
    // it, as the Mine rows show.
    row("debug") << c << LoggerCall([](TCommLogger &l) { return l.msg(logDebug, "text"); }) << ""
                 << "text"
                 << "text";
    row("info") << c << LoggerCall([](TCommLogger &l) { return l.msg(logInfo, "text"); }) << p + " - <INFOMATION>"
                << "text"
                << "text";
    row("warn") << c << LoggerCall([](TCommLogger &l) { return l.msg(logWarn, "text"); }) << p + " - <WARNING>"
                << "text"
                << "text";
    row("error") << c << LoggerCall([](TCommLogger &l) { return l.msg(logError, "text"); }) << p + " - <ERROR>"
                 << "text" + trailer << "text";
    row("error, no contact") << "" << LoggerCall([](TCommLogger &l) { return l.msg(logError, "text"); })
                             << p + " - <ERROR>"
                             << "text"
                             << "text";
    row("halt") << c << LoggerCall([](TCommLogger &l) { return l.msg(logHalt, "text"); }) << p + " - <CRITICAL ERROR>"
                << "text" + trailer << "text";
    row("any") << c << LoggerCall([](TCommLogger &l) { return l.msg(logAny, "text"); }) << ""
               << "text"
               << "text";
    row("warn, caller's caption") << c << LoggerCall([](TCommLogger &l) { return l.msg(logWarn, "Mine", "text"); })
                                  << "Mine"
                                  << "text"
                                  << "text";
    // An empty caption from the caller keeps the level's default one.
    row("warn, empty caption") << c << LoggerCall([](TCommLogger &l) { return l.msg(logWarn, "", "text"); })
                               << p + " - <WARNING>"
                               << "text"
                               << "text";
    row("error, format") << c << LoggerCall([](TCommLogger &l) { return l.msg(logError, "Error: %s", {"lost"}); })
                         << p + " - <ERROR>"
                         << "Error: lost" + trailer << "Error: lost";
    row("halt, caption, format") << c << LoggerCall([](TCommLogger &l) { return l.msg(logHalt, "Mine", "%d", {42}); })
                                 << "Mine"
                                 << "42" + trailer << "42";
}

void TestLogger::boxes()
{
    QFETCH(QString, contact);
    QFETCH(LoggerCall, call);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QString, returned);

    // Sets the row's contact, runs the row's call, then expects exactly one recorded message box
    // with the row's caption and text.
    TestEnvironment env(kProgram);
    CommLogger->SetContactUs(contact);
    QCOMPARE(call(*CommLogger), returned);

    QCOMPARE(env.dialogs().entries.size(), 1);
    const RecordingDialogService::Entry box = env.dialogs().entries[0];
    QCOMPARE(box.kind, RecordingDialogService::Kind::MessageBox);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, shown);
    // Boxes are never logged.
    QVERIFY(QDir(CommLogger->LogPath()).entryList(QDir::Files).isEmpty());
}

void TestLogger::msgLevelFilterSkipsFormatting()
{
    TestEnvironment env;
    // At message level logError, levelled msg() calls below it return an empty string and record
    // no box.
    CommLogger->SetMsgLevel(logError);
    QCOMPARE(CommLogger->msg(logWarn, QStringLiteral("text")), QString());
    QCOMPARE(CommLogger->msg(logWarn, QStringLiteral("Cap"), QStringLiteral("text")), QString());
    // Below the level nothing is formatted, so a bad format raises nothing.
    QCOMPARE(CommLogger->msg(logWarn, QStringLiteral("%d"), {"x"}), QString());
    QCOMPARE(env.dialogs().entries.size(), 0);
    // The plain forms have no level and always show.
    CommLogger->msg(QStringLiteral("shown"));
    // logError equals the message level and is therefore shown.
    CommLogger->msg(logError, QStringLiteral("shown too"));
    QCOMPARE(env.dialogs().entries.size(), 2);
}

void TestLogger::messagePosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    // The top is half the screen height minus half the estimated height, and the left is worked
    // out the same way with the widths. Empty and short text give 1080 / 2 - 59 = 481 and 1920 / 2
    // - 60 = 900.
    const QRect fullHd(0, 0, 1920, 1080);
    // Dialog estimate 118 x 120 for up to two lines of up to five characters.
    QTest::newRow("empty text") << QString() << fullHd << 481 << 900;
    QTest::newRow("short lines") << QStringLiteral("ab\ncd") << fullHd << 481 << 900;
    // 10 lines, the longest 40 characters: 214 high, 330 wide.
    const QString tenLines = QStringLiteral("%1\r\n%2\r%3\n4\n5\n6\n7\n8\n9\n10")
                                 .arg(QString(40, u'x'), QString(12, u'y'), QString(39, u'z'));
    QTest::newRow("ten lines") << tenLines << fullHd << 540 - 107 << 960 - 165;
    // Odd sizes divide toward zero.
    QTest::newRow("odd") << QString(6, u'x') << QRect(0, 0, 1001, 801) << 400 - 59 << 500 - 63;
    // On this small screen both coordinates are held at 1.
    QTest::newRow("clamped") << QString(100, u'x') << QRect(0, 0, 200, 100) << 1 << 1;
}

void TestLogger::messagePosition()
{
    QFETCH(QString, text);
    QFETCH(QRect, screen);
    QFETCH(int, top);
    QFETCH(int, left);
    // With no main window and no form, the screen rectangle alone decides the position.
    QVERIFY(!Application::mainWindow());
    // Starting at -5 shows that both outputs are overwritten.
    int xTop = -5;
    int xLeft = -5;
    TCommLogger::GetMessagePosition(text, xTop, xLeft, nullptr, screen);
    QCOMPARE(xTop, top);
    QCOMPARE(xLeft, left);
}

void TestLogger::messagePositionUsesForms()
{
    const QRect screen(0, 0, 1920, 1080);
    int top = 0;
    int left = 0;

    QWidget mainForm;
    mainForm.setGeometry(100, 200, 800, 600);
    Application::setMainWindow(&mainForm);
    // The expected values use frameGeometry, which includes the window frame.
    const QRect mainRect = mainForm.frameGeometry();

    // Without a form: centred on the main form.
    TCommLogger::GetMessagePosition(QString(), top, left, nullptr, screen);
    // Half the frame height minus 59, half the estimated height of an empty-text dialog.
    QCOMPARE(top, mainRect.top() + mainRect.height() / 2 - 59);
    QCOMPARE(left, mainRect.left() + mainRect.width() / 2 - 60);

    // With a form: centred on that form.
    QWidget form;
    form.setGeometry(10, 20, 400, 300);
    const QRect formRect = form.frameGeometry();
    TCommLogger::GetMessagePosition(QString(), top, left, &form, screen);
    QCOMPARE(top, formRect.top() + formRect.height() / 2 - 59);
    QCOMPARE(left, formRect.left() + formRect.width() / 2 - 60);

    // An MDI child: its place in the area, moved by the main form's corner and a fixed step.
    QMdiArea area(&mainForm);
    auto *child = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(child);
    // The sub-window sits at (30, 40) and is 300 x 200, so its centre lies 150 across and 100
    // down. That is added to the main form's corner and a step of 120 across and 50 down.
    sub->setGeometry(30, 40, 300, 200);
    TCommLogger::GetMessagePosition(QString(), top, left, child, screen);
    QCOMPARE(top, mainRect.top() + 50 + 40 + 100 - 59);
    QCOMPARE(left, mainRect.left() + 120 + 30 + 150 - 60);

    // Cleared before mainForm is destroyed so no later test sees it as the main window.
    Application::setMainWindow(nullptr);
}

void TestLogger::warningAndConfirm()
{
    TestEnvironment env;
    // The recorded dialogs answer in this order: OK to the first warning, Cancel to the second and
    // No to the confirmation.
    env.dialogs().answers = {mrOk, mrCancel, mrNo};
    // WarningMessage returns true for the OK answer and false for Cancel, in both the free and the
    // static form.
    QVERIFY(WarningMessage(QStringLiteral("careful"), nullptr));
    QVERIFY(!TCommLogger::WarningMessage(QStringLiteral("careful"), nullptr));
    QCOMPARE(ConfirmMessage(QStringLiteral("sure?"), mbYes | mbNo, mbNo, nullptr), int(mrNo));

    const auto &boxes = env.dialogs().entries;
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[0].type, MsgDlgType::Warning);
    QCOMPARE(boxes[0].buttons, MsgDlgButtons(mbOK));
    QCOMPARE(boxes[2].type, MsgDlgType::Confirmation);
    QCOMPARE(boxes[2].buttons, MsgDlgButtons(mbYes | mbNo));
    QCOMPARE(boxes[2].text, QStringLiteral("sure?"));
    int top = 0;
    int left = 0;
    // The confirmation box is placed where GetMessagePosition puts a dialog for the same text,
    // stored as (left, top).
    GetMessagePosition(QStringLiteral("sure?"), top, left, nullptr);
    QCOMPARE(boxes[2].pos, QPoint(left, top));
    // None of these boxes writes to the log.
    QVERIFY(env.readTodayLog().isEmpty());
}

void TestLogger::setLogPath()
{
    TestEnvironment env;
    const QString original = CommLogger->LogPath();
    // The default log folder is LOG under the base folder, with a trailing slash.
    QCOMPARE(original, env.baseDir() + "LOG/");

    // An existing folder without a trailing slash gets one.
    QVERIFY(QDir(env.baseDir()).mkdir("existing"));
    CommLogger->SetLogPath(env.baseDir() + "existing");
    QCOMPARE(CommLogger->LogPath(), env.baseDir() + "existing/");

    // One missing level is created.
    CommLogger->SetLogPath(env.baseDir() + "existing/new/");
    QCOMPARE(CommLogger->LogPath(), env.baseDir() + "existing/new/");
    CommLogger->log(QStringLiteral("moved"));
    QVERIFY(QFile::exists(env.baseDir() + "existing/new/Kavro2012BranchViewer_" + TestEnvironment::today() + ".log"));

    // A missing parent is not created: the exact text, and the old folder stays.
    const QString deep = env.baseDir() + "missing/deeper";
    try {
        CommLogger->SetLogPath(deep);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.className(), QStringLiteral("Exception"));
        // The message quotes the path as passed, without a trailing slash.
        QCOMPARE(e.message(), "TKWLogger.SetLogPath(): Cannot create path \"" + deep + "\"");
    }
    // A failed SetLogPath keeps the previous folder.
    QCOMPARE(CommLogger->LogPath(), env.baseDir() + "existing/new/");
    QVERIFY(!QFile::exists(env.baseDir() + "missing"));

    // A file of that name is no folder.
    writeFile(env.baseDir() + "plainfile");
    // A path that names a plain file raises too, and again the previous folder stays.
    QVERIFY_THROWS_EXCEPTION(Exception, CommLogger->SetLogPath(env.baseDir() + "plainfile"));
    QCOMPARE(CommLogger->LogPath(), env.baseDir() + "existing/new/");
}

void TestLogger::unwritableFolderRaisesAndReleasesLock()
{
    TestEnvironment env;
    // Locking is switched on so the thread check below can show that failing entries release the
    // lock.
    CommLogger->SetIsLock(true);
    CommLogger->log(QStringLiteral("before"));
    // The log folder turns into a file: opening below it fails even for root.
    const QString folder = CommLogger->LogPath();
    QVERIFY(QDir(folder).removeRecursively());
    // chopped(1) drops the trailing slash, so the file takes the folder's own name.
    writeFile(folder.chopped(1));

    QVERIFY_THROWS_EXCEPTION(IoError, CommLogger->log(logInfo, QStringLiteral("lost")));
    QVERIFY_THROWS_EXCEPTION(IoError, CommLogger->sqllog(QStringLiteral("DELETE FROM X")));
    try {
        // The level-less form raises the same error, reported with the class name EInOutError.
        CommLogger->log(QStringLiteral("lost"));
    } catch (const IoError &e) {
        QCOMPARE(e.className(), QStringLiteral("EInOutError"));
    }

    // Another thread can still take the lock: the failing entries released it.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    std::thread([done] {
        try {
            CommLogger->log(QStringLiteral("from another thread"));
            done->set_value(false);
        } catch (const IoError &) {
            done->set_value(true);
        }
    }).detach();
    // A lock that was never released would block the thread, and the wait would end after ten
    // seconds without a result.
    QVERIFY2(result.wait_for(std::chrono::seconds(10)) == std::future_status::ready, "the lock was kept");
    QVERIFY(result.get());

    // Where no exception may leave, the entry and its cause go to stderr instead.
    CapturedStderr err;
    // logWithoutRaising formats its arguments and returns an empty string on failure. It writes
    // the cause to stderr, then a line with the level tag and the formatted text.
    QCOMPARE(CommLogger->logWithoutRaising(logInfo, QStringLiteral("told %s"), {QStringLiteral("there")}), QString());
    const QString told = err.text();
    // Only the start of the quoted name is checked, and it must be the old folder path.
    QVERIFY2(told.startsWith(QStringLiteral("TCommLogger.log(): Cannot open file \"%1").arg(folder)), qPrintable(told));
    QVERIFY2(told.endsWith(QStringLiteral("\nINFO|told there\n")), qPrintable(told));
}

void TestLogger::refusesWhatIsNoRegularFile_data()
{
    // Adds one row for each kind of non-regular file that PlacedFile can plant.
    addPlacedKindRows();
}

// Today's log and dump are written only when they are regular files: a symbolic link planted
// under the name never sends lines where it points, a FIFO does not hold the program at its first
// line, a folder or device is no log. log() and sqllog() raise naming the file, logWithoutRaising()
// tells stderr and goes on, and once the name is free the log is written again.
void TestLogger::refusesWhatIsNoRegularFile()
{
    QFETCH(int, kind);
    TestEnvironment env;
    // Path of today's files without their extension.
    const QString day = CommLogger->LogPath() + env.programName() + u'_' + TestEnvironment::today();
    // The exact refusal text, naming the method and the full file name.
    const auto refusal = [](const QString &method, const QString &file) {
        return QStringLiteral("TCommLogger.%1(): \"%2\" is not a regular file.").arg(method, file);
    };
    {
        // Both names are planted before any write; leaving this block frees the names for the
        // final check.
        const PlacedFile log(PlacedKind(kind), day + ".log", "elsewhere\r\n");
        const PlacedFile dump(PlacedKind(kind), day + ".dmp", "elsewhere\r\n");
        QVERIFY(log.ok() && dump.ok());
        try {
            CommLogger->log(logInfo, QStringLiteral("lost"));
            QFAIL("logged into what is no regular file");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), refusal(QStringLiteral("log"), day + ".log"));
        }
        try {
            CommLogger->sqllog(QStringLiteral("DELETE FROM X"));
            QFAIL("logged into what is no regular file");
        } catch (const IoError &e) {
            QCOMPARE(e.message(), refusal(QStringLiteral("sqllog"), day + ".dmp"));
        }
        CapturedStderr err;
        QCOMPARE(CommLogger->logWithoutRaising(logWarn, QStringLiteral("told")), QString());
        // stderr receives the refusal, then the level tag and the text, each line ended by LF.
        QCOMPARE(err.text(), refusal(QStringLiteral("log"), day + ".log") + QStringLiteral("\nWARN|told\n"));
        // For a link to a regular file, the target still holds only the text planted in it.
        if (PlacedKind(kind) == PlacedKind::LinkToRegular) {
            QCOMPARE(readBytes(log.target()), QByteArray("elsewhere\r\n"));
            QCOMPARE(readBytes(dump.target()), QByteArray("elsewhere\r\n"));
        }
    }
    // Once the planted names are gone the log is written again, as the day's only line.
    CommLogger->log(logInfo, QStringLiteral("again"));
    QCOMPARE(env.todayLogLines().size(), 1);
}

void TestLogger::logFolderAtCreation()
{
    // The program name set here becomes the default log base name of the loggers built below, and
    // it is cleared at the end.
    AppPaths::setProgramName(kProgram);
    {
        // Missing: created beside the executable.
        BaseFolder base;
        // A logger built on a fresh base folder creates LOG there and starts with debug for both
        // levels, no lock and no contact text.
        TCommLogger logger;
        QCOMPARE(logger.LogPath(), base.path() + "LOG/");
        QVERIFY(QFileInfo(base.path() + "LOG").isDir());
        QCOMPARE(logger.LogFileBaseName(), kProgram);
        QCOMPARE(logger.LogLevel(), logDebug);
        QCOMPARE(logger.MsgLevel(), logDebug);
        QVERIFY(!logger.IsLock());
        QVERIFY(logger.ContactUs().isEmpty());
    }
    {
        // An existing folder of another case is used as it is.
        BaseFolder base;
        // A folder named Log already exists; the logger adopts it and makes no second LOG folder,
        // as the listing shows.
        QVERIFY(QDir(base.path()).mkdir("Log"));
        TCommLogger logger;
        QCOMPARE(logger.LogPath(), base.path() + "Log/");
        QCOMPARE(QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Log"});
    }
    {
        // It cannot be made: the base folder itself.
        BaseFolder base;
        // A plain file named LOG blocks the folder, so the logger falls back to the base folder
        // itself and writes its dated log there.
        writeFile(base.path() + "LOG");
        TCommLogger logger;
        QCOMPARE(logger.LogPath(), base.path());
        logger.log(QStringLiteral("here"));
        QVERIFY(QFile::exists(base.path() + kProgram + "_" + TestEnvironment::today() + ".log"));
    }
    AppPaths::setProgramName(QString());
}

void TestLogger::createFolderOrLog()
{
    TestEnvironment env;
    // Creates a single missing folder.
    CreateFolderOrLog(env.baseDir() + "one");
    QVERIFY(QFileInfo(env.baseDir() + "one").isDir());
    CreateFolderOrLog(env.baseDir() + "one"); // already there: nothing to do
    // Neither call writes anything to the log.
    QVERIFY(env.readTodayLog().isEmpty());

    // Two levels at once fail: logged, never raised.
    const QString deep = env.baseDir() + "two/levels";
    // Only one missing level can be made; the failure becomes an ERROR entry naming the folder in
    // brackets.
    CreateFolderOrLog(deep);
    QVERIFY(!QFileInfo(deep).exists());
    const QStringList lines = env.todayLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith("|ERROR|Cannot create new folder [" + deep + "].\r\n"), qPrintable(lines[0]));

    // With the log itself unwritable the failure is dropped, still without raising.
    const QString folder = CommLogger->LogPath();
    QVERIFY(QDir(folder).removeRecursively());
    writeFile(folder.chopped(1));
    // The call must return normally even though its error entry cannot be written; an exception
    // escaping here would fail the test.
    CreateFolderOrLog(deep);
}

// Runs the slots above under an application object, which the message box and form positioning
// checks need.
QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
