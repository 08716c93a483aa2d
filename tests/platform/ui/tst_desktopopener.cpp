#include "platform/ui/DesktopOpener.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

namespace {

// Whether process `pid` is gone, not even a zombie, within a few seconds.
bool goneSoon(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QDeadlineTimer deadline(5000);
    while (QFileInfo::exists(proc) && !deadline.hasExpired())
        QThread::msleep(20);
    return !QFileInfo::exists(proc);
}

} // namespace

// The program's opener runs xdg-open; a script stands in for it (FakeXdgOpen).
class TestDesktopOpener : public QObject
{
    Q_OBJECT

private slots:
    void takenOrNot_data();
    void takenOrNot();
    void pathIsOneArgument();
};

void TestDesktopOpener::takenOrNot_data()
{
    QTest::addColumn<QString>("body"); // the stand-in's work; null for no xdg-open at all
    QTest::addColumn<bool>("taken");
    QTest::newRow("handed on") << QStringLiteral("exit 0") << true;
    QTest::newRow("no program for the type") << QStringLiteral("exit 3") << false;
    QTest::newRow("ended by a signal") << QStringLiteral("kill -KILL $$") << false;
    QTest::newRow("no xdg-open") << QString() << false;
    QTest::newRow("runs the program itself") << QStringLiteral("exec sleep 60") << true;
}

// A program took the file when xdg-open ends well, or still runs after the opener's short
// wait; anything else is told. The opener leaves no zombie and never stops what still runs.
void TestDesktopOpener::takenOrNot()
{
    QFETCH(QString, body);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    writeBytes(file, "PK");
    FakeXdgOpen xdgOpen(body);
    QCOMPARE(XdgDesktopOpener().openFile(file), taken);
    if (body.isNull())
        return;
    const qint64 pid = xdgOpen.pid();
    QVERIFY(pid > 0);
    if (body.startsWith(QLatin1String("exec"))) {
        QVERIFY2(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), "the opener stopped the program");
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    QVERIFY2(goneSoon(pid), "the opener left a zombie");
}

// The file goes to xdg-open as one absolute path, read by no shell.
void TestDesktopOpener::pathIsOneArgument()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString name = QStringLiteral("-x $(touch pwned) 'a' \"b\"; 재고.xlsx");
    writeBytes(dir.filePath(name), "PK");
    FakeXdgOpen xdgOpen(QStringLiteral("exit 0"));
    QVERIFY(XdgDesktopOpener().openFile(name));
    QCOMPARE(xdgOpen.arguments(), QStringList{dir.filePath(name)});
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
    QDir::setCurrent(before);
}

QTEST_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
