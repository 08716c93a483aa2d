/*
 * Reads the state files that ctest's server fixtures leave under the build folder, and controls
 * the Firebird test server through them. readState() turns a state file's key=value lines into a
 * TestServer, and processAlive() checks its pid with kill(0) and the /proc stat line.
 * killFirebird() and restartFirebird() together let a test take the server down and bring it back.
 * RestartFirebirdOnExit runs the restart at scope end, but only when it finds the server not
 * running.
 */
#include "tests/support/TestServers.h"

#include "tests/support/TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

TestServer readState(const QString &folder)
{
    TestServer server;
    QFile file(QDir(folder).filePath(QStringLiteral("state")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        server.error = QStringLiteral("no server state in %1 (is the ctest fixture running?)").arg(folder);
        return server;
    }
    // Lines are split on LF only; values are trimmed below, so a stray CR or space at the end is
    // dropped.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one that starts with it, has no key and is skipped; unknown keys
        // are ignored as well.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            server.host = value;
        else if (key == QLatin1String("port"))
            server.port = value.toInt();
        else if (key == QLatin1String("user"))
            server.user = value;
        else if (key == QLatin1String("password"))
            server.password = value;
        else if (key == QLatin1String("database"))
            server.database = value;
        else if (key == QLatin1String("folder"))
            server.folder = value;
        else if (key == QLatin1String("pid"))
            server.pid = value.toLongLong();
    }
    // Only port and host decide validity; a state without a pid still counts as valid, and pid 0
    // then reads as not running.
    server.valid = server.port > 0 && !server.host.isEmpty();
    if (!server.valid)
        server.error = QStringLiteral("server state in %1 names no port").arg(folder);
    return server;
}

// A zombie (killed, not yet reaped by whoever adopted it) counts as gone.
bool processAlive(qint64 pid)
{
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means it exists
    // under another user, so it counts as alive.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a readable stat file, the kill(0) answer stands.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state field follows the command name, which is in parentheses and may itself hold ')' or
    // spaces, so the search takes the last ')'. For "1234 (fb) Z 1", close is the index of ')' and
    // close + 2 holds 'Z'.
    const qsizetype close = text.lastIndexOf(')');
    return !(close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z');
}

} // namespace

namespace TestServers {

QString firebirdFolder()
{
    return QDir(binaryDir()).filePath(QStringLiteral("servers/firebird"));
}

QString mariaDbFolder()
{
    return QDir(binaryDir()).filePath(QStringLiteral("servers/mariadb"));
}

TestServer firebird()
{
    return readState(firebirdFolder());
}

TestServer mariaDb()
{
    return readState(mariaDbFolder());
}

bool firebirdRunning()
{
    return processAlive(firebird().pid);
}

bool killFirebird(QString *error)
{
    const TestServer server = firebird();
    if (!processAlive(server.pid)) {
        if (error)
            *error = QStringLiteral("the Firebird test server is not running");
        return false;
    }
    ::kill(static_cast<pid_t>(server.pid), SIGKILL);
    // The server was started by the fixture script, not by us: it is not our child and leaves
    // no zombie here, so it is gone once kill(0) fails.
    QDeadlineTimer deadline(10000);
    // Polls every 20 ms for up to 10 seconds.
    while (processAlive(server.pid) && !deadline.hasExpired())
        QThread::msleep(20);
    if (processAlive(server.pid)) {
        if (error)
            *error = QStringLiteral("the Firebird test server survived SIGKILL");
        return false;
    }
    return true;
}

bool restartFirebird(QString *error)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    // The fixture's own script does the restart, found below sourceDir(), with the same server
    // folder it used before.
    script.start(QStringLiteral("bash"),
                 {QDir(sourceDir()).filePath(QStringLiteral("scripts/firebird-test-server.sh")),
                  QStringLiteral("restart"), firebirdFolder()});
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        if (error)
            *error = QStringLiteral("firebird-test-server.sh restart did not finish");
        return false;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(script.readAll());
        return false;
    }
    return true;
}

RestartFirebirdOnExit::~RestartFirebirdOnExit()
{
    // A server that is running is left alone, so a test that never killed it costs no restart.
    if (firebirdRunning())
        return;
    QString error;
    // A destructor cannot report failure to its caller, so a failed restart only gives a warning.
    if (!restartFirebird(&error))
        qWarning("cannot restart the Firebird test server: %s", qPrintable(error));
}

} // namespace TestServers
