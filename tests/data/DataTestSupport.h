#pragma once

// Helpers shared by the data-layer tests (header only: every tst_*.cpp here is its own program).

#include "common/uCommDefines.h"
#include "data/uCommDB.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlQuery.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A scripted connection, for what no real server here can do on demand: fail a connect or a
// statement with a chosen code, refuse a commit, stay open after a failed close. It records
// every call in `events` ("connect", "disconnect", "begin", "commit", "rollback", "open:<sql>"
// for statements fetching rows, "exec:<sql>" for the others).
class FakeConnection : public DbConnection
{
public:
    FakeConnection() { setProtocol(QStringLiteral("firebird-2.1")); }

    // Each connect() takes the next entry: an error to raise, or nothing for success. An empty
    // script connects.
    QList<std::optional<DbError>> connectScript;
    // Each statement takes the next entry likewise, before `answer` runs.
    QList<std::optional<DbError>> executeScript;
    // The result of a statement that did not fail; by default one INTEGER column "X", no row.
    std::function<DbResult(const QString &sql, FetchMode mode)> answer;
    // Raised by the outermost commit (the depth is then left as it was).
    std::optional<DbError> commitError;
    // Raised by disconnect(), which then leaves the connection open.
    std::optional<DbError> disconnectError;

    QStringList events;
    bool open = false;

    // The statements run so far (without the "open:"/"exec:" tag).
    QStringList statements() const
    {
        QStringList result;
        for (const QString &e : events) {
            if (e.startsWith(QLatin1String("open:")) || e.startsWith(QLatin1String("exec:")))
                result << e.mid(5);
        }
        return result;
    }

    void connect() override
    {
        events << QStringLiteral("connect");
        if (!connectScript.isEmpty()) {
            const std::optional<DbError> error = connectScript.takeFirst();
            if (error)
                throw *error;
        }
        resetTransactionDepth();
        open = true;
    }
    void disconnect() override
    {
        events << QStringLiteral("disconnect");
        if (disconnectError)
            throw *disconnectError;
        resetTransactionDepth();
        open = false;
    }
    bool connected() const override { return open; }

    using DbConnection::execute;
    DbResult execute(const QString &sql, QList<DbBinding> &, FetchMode mode) override
    {
        events << (mode == FetchMode::Rows ? QStringLiteral("open:") : QStringLiteral("exec:")) + sql;
        if (!open)
            throw DbError(QStringLiteral("Connection is not opened yet."), 0);
        if (!executeScript.isEmpty()) {
            const std::optional<DbError> error = executeScript.takeFirst();
            if (error)
                throw *error;
        }
        if (answer)
            return answer(sql, mode);
        DbResult result;
        if (mode == FetchMode::Rows)
            result.columns.append(DbColumn{QStringLiteral("X"), QMetaType(QMetaType::Int)});
        else
            result.rowsAffected = 1;
        return result;
    }

    // A result of one row per entry of `values` in one column.
    static DbResult column(const QString &name, QMetaType type, const QList<QVariant> &values)
    {
        DbResult result;
        result.columns.append(DbColumn{name, type});
        for (const QVariant &v : values)
            result.rows.append(QList<QVariant>{v});
        return result;
    }

protected:
    void beginTransaction() override { events << QStringLiteral("begin"); }
    void commitTransaction() override
    {
        events << QStringLiteral("commit");
        if (commitError)
            throw *commitError;
    }
    void rollbackTransaction() override { events << QStringLiteral("rollback"); }
};

// A data module that only records statements and runs them on a scripted connection: enough
// for a dialect, which needs RunSQL, the title and the connection.
class FakeDataModule : public ICommDMBase
{
public:
    FakeDataModule() { connection.open = true; }

    FakeConnection connection;
    QStringList sqls;

    void RunSQL(SqlQuery &query, const QString &sql) override
    {
        sqls << sql;
        query.setConnection(&connection);
        query.close();
        query.setSql(sql);
        if (TCommDB::IsSelect(sql))
            query.open();
        else
            query.execSQL();
    }
    QString GetErrorMessageTitle() override { return QStringLiteral("TFakeDM"); }
    void SetConnection(DbConnection *) override {}
    DbConnection *GetConnection() override { return &connection; }
};

// One entry of the day's log: its level tag ("INFO", "ERROR", ... or "" for none) and its text,
// which may hold line breaks of its own.
struct LogEntry
{
    QString level;
    QString text;
};

// Splits the log text into entries at each line that starts a new entry
// ("<program>|<pid>|<tid>|<yyyymmdd_hhnnss.zzz>|<TAG>|").
inline QList<LogEntry> parseLog(const QString &log)
{
    static const QRegularExpression start(
        QStringLiteral("^[^|\\r\\n]*\\|\\d+\\|\\d+\\|\\d{8}_\\d{6}\\.\\d{3}\\|(?:(DEBUG|INFO|WARN|ERROR|HALT)\\|)?"),
        QRegularExpression::MultilineOption);
    QList<LogEntry> entries;
    QRegularExpressionMatchIterator it = start.globalMatch(log);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches << it.next();
    for (int i = 0; i < matches.size(); ++i) {
        const qsizetype from = matches[i].capturedEnd();
        qsizetype to = i + 1 < matches.size() ? matches[i + 1].capturedStart() : log.size();
        QString text = log.mid(from, to - from);
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        entries << LogEntry{matches[i].captured(1), text};
    }
    return entries;
}

inline QStringList logTexts(const QList<LogEntry> &entries)
{
    QStringList texts;
    for (const LogEntry &e : entries)
        texts << e.text;
    return texts;
}

inline const QString &dashes()
{
    static const QString line(57, QLatin1Char('-'));
    return line;
}

// Runs `work` and returns what it raised (the test fails on nothing raised).
template <typename Work>
std::optional<Exception> raisedBy(Work work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e;
    }
    return std::nullopt;
}
