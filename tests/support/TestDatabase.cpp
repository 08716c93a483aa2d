/*
 * Makes and fills Firebird database files by piping SQL into an isql-fb child process. create()
 * builds a path inside the object's temporary folder and hands it to createFile(), which sends a
 * create database statement on standard input and then, when a schema is named, runs it with
 * runScriptFile(). runScript() and runScriptFile() open an existing file with the UTF8 connection
 * character set. Every call ends in runIsql(), whose merged output becomes the error text on
 * failure.
 */
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Runs isql-fb with `arguments`, feeding `input`; true when it ran and exited 0.
bool runIsql(const QStringList &arguments, const QByteArray &input, QString *error)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), arguments);
    // A missing isql-fb binary is caught here within 10 seconds, not left to show up as an exit
    // code.
    if (!isql.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("isql-fb does not start: ") + isql.errorString();
        return false;
    }
    isql.write(input);
    // Closing the write channel gives isql the end of its input, so in batch mode it finishes
    // instead of waiting for more statements.
    isql.closeWriteChannel();
    // Two minutes for the whole script; a child that hangs is killed and reaped before returning.
    if (!isql.waitForFinished(120000)) {
        isql.kill();
        isql.waitForFinished();
        if (error)
            *error = QStringLiteral("isql-fb did not finish");
        return false;
    }
    const QString output = QString::fromUtf8(isql.readAll());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("isql-fb failed: ") + output;
        return false;
    }
    return true;
}

QString quoted(const QString &text)
{
    QString t = text;
    // Doubling each single quote makes a valid SQL string literal: O'Neil becomes 'O''Neil'.
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

TestDatabase::TestDatabase() = default;

QString TestDatabase::create(const QString &fileName, const QString &schemaFile)
{
    error_.clear();
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return {};
    }
    const QString path = QDir(dir_.path()).filePath(fileName);
    if (!createFile(path, schemaFile, &error_))
        return {};
    return path;
}

bool TestDatabase::createFile(const QString &path, const QString &schemaFile, QString *error)
{
    // The path is made absolute against the process's current folder and cleaned, so the statement
    // names one fixed file.
    const QString statement = QStringLiteral("create database %1 default character set UTF8;\n")
                                  .arg(quoted(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
    if (!runIsql({QStringLiteral("-q"), QStringLiteral("-b")}, statement.toUtf8(), error))
        return false;
    // An empty schemaFile means an empty database is enough; a failing schema returns false but
    // leaves the created file in place.
    return schemaFile.isEmpty() || runScriptFile(path, schemaFile, error);
}

bool TestDatabase::runScript(const QString &path, const QString &script, QString *error)
{
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"), path},
                   script.toUtf8(), error);
}

bool TestDatabase::runScriptFile(const QString &path, const QString &scriptFile, QString *error)
{
    // A missing script is reported by name before any process is started.
    if (!QFile::exists(scriptFile)) {
        if (error)
            *error = QStringLiteral("no script file ") + scriptFile;
        return false;
    }
    return runIsql({QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                    QStringLiteral("-i"), scriptFile, path},
                   QByteArray(), error);
}
