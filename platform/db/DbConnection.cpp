#include "platform/db/DbConnection.h"

#include "platform/core/Strings.h"
#include "platform/db/DbError.h"
#include "platform/db/FirebirdAttachGuard.h"
#include "platform/db/FirebirdProbe.h"
#include "platform/db/OdbcText.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

DbKind dbKindForProtocol(const QString &protocol)
{
    const QString p = protocol.trimmed().toLower();
    if (p.startsWith(QLatin1String("firebird")))
        return DbKind::Firebird;
    if (p == QLatin1String("mysql"))
        return DbKind::MySql;
    if (p == QLatin1String("mssql"))
        return DbKind::SqlServer;
    if (p == QLatin1String("ado"))
        return DbKind::Access;
    return DbKind::Unknown;
}

// ---------------------------------------------------------------------------------------------
// DbConnection: the transaction depth

namespace {

QString savepointName(int level)
{
    return QStringLiteral("KV_SP%1").arg(level);
}

bool hasSavepoints(DbKind kind)
{
    return kind == DbKind::Firebird || kind == DbKind::MySql;
}

DbError noTransaction()
{
    return DbError(QStringLiteral("Invalid operation in AutoCommit mode."), 0);
}

} // namespace

DbConnection::~DbConnection() = default;

DbResult DbConnection::execute(const QString &sql, FetchMode mode)
{
    QList<DbBinding> none;
    return execute(sql, none, mode);
}

void DbConnection::startTransaction()
{
    if (depth_ == 0) {
        beginTransaction();
    } else if (hasSavepoints(kind())) {
        execute(QStringLiteral("SAVEPOINT ") + savepointName(depth_ + 1));
    }
    ++depth_;
}

void DbConnection::commit()
{
    if (depth_ == 0)
        throw noTransaction();
    if (depth_ == 1)
        commitTransaction();
    else if (hasSavepoints(kind()))
        execute(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(depth_));
    --depth_;
}

void DbConnection::rollback()
{
    if (depth_ == 0)
        throw noTransaction();
    if (depth_ == 1)
        rollbackTransaction();
    else if (hasSavepoints(kind()))
        execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(depth_));
    --depth_;
}

// ---------------------------------------------------------------------------------------------
// QtDbConnection

namespace {

std::atomic<int> connectionCounter{0};

DbError errorOf(const QSqlError &error, const QString &fallback)
{
    if (error.isValid() && !(error.databaseText().isEmpty() && error.driverText().isEmpty()))
        return DbError::fromSqlError(error);
    return DbError(fallback, 0);
}

// The .mdb file named by an Access text (DefaultDir + Dbq), or the text itself when it is a path.
QString accessFilePath(const QString &database)
{
    if (!database.contains(QLatin1Char('=')))
        return database;
    return odbcAttribute(database, QStringLiteral("DefaultDir")) + odbcAttribute(database, QStringLiteral("Dbq"));
}

// Firebird's "host/port" form.
void splitFirebirdHost(const QString &text, QString &host, int &port)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        host = text.trimmed();
        return;
    }
    host = text.left(slash).trimmed();
    bool ok = false;
    const int p = text.mid(slash + 1).trimmed().toInt(&ok);
    if (ok)
        port = p;
}

// Connect options for the driver among the caller's "key=value" lines.
QStringList driverOptions(const QStringList &properties, DbKind kind)
{
    QStringList prefixes;
    switch (kind) {
    case DbKind::Firebird:
        prefixes = {QStringLiteral("ISC_DPB_")};
        break;
    case DbKind::MySql:
        prefixes = {QStringLiteral("MYSQL_"), QStringLiteral("CLIENT_")};
        break;
    case DbKind::SqlServer:
    case DbKind::Access:
        prefixes = {QStringLiteral("SQL_")};
        break;
    case DbKind::Unknown:
        break;
    }
    QStringList result;
    for (const QString &line : properties) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        for (const QString &prefix : prefixes) {
            if (key.startsWith(prefix)) {
                result << line.trimmed();
                break;
            }
        }
    }
    return result;
}

QString driverName(DbKind kind)
{
    switch (kind) {
    case DbKind::Firebird:
        return QStringLiteral("QIBASE");
    case DbKind::MySql:
        return QStringLiteral("QMYSQL");
    case DbKind::SqlServer:
    case DbKind::Access:
        return QStringLiteral("QODBC");
    case DbKind::Unknown:
        break;
    }
    throw DbError(QStringLiteral("Requested database driver was not found."), 0);
}

// The connect bound for clients that count in whole seconds, rounded up.
int boundSeconds(int timeoutMs)
{
    return std::max(1, (timeoutMs + 999) / 1000);
}

// The driver option `name` set to the connect bound; none when the bound is off.
QStringList loginTimeoutOption(const QString &name, int timeoutMs)
{
    if (timeoutMs <= 0)
        return {};
    return {QStringLiteral("%1=%2").arg(name).arg(boundSeconds(timeoutMs))};
}

// The statement's first word.
QString firstWord(const QString &sql)
{
    const QString text = sql.trimmed();
    int end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    return text.left(end);
}

// Qt's Firebird driver warns on every row count asked of a statement that has none (DDL,
// savepoints); such statements report -1 without asking.
bool reportsRowCount(DbKind kind, const QString &sql)
{
    if (kind != DbKind::Firebird)
        return true;
    static const QStringList noCount{QStringLiteral("CREATE"),   QStringLiteral("ALTER"),     QStringLiteral("DROP"),
                                     QStringLiteral("RECREATE"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                     QStringLiteral("ROLLBACK"), QStringLiteral("COMMIT"),    QStringLiteral("SET"),
                                     QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),    QStringLiteral("COMMENT"),
                                     QStringLiteral("DECLARE")};
    return !noCount.contains(firstWord(sql), Qt::CaseInsensitive);
}

// Read forward-only, Qt's Firebird driver hands out the one row of EXECUTE PROCEDURE (or of an
// EXECUTE BLOCK without SUSPEND) again and again without end.
bool readsForwardOnly(DbKind kind, const QString &sql)
{
    return kind != DbKind::Firebird || firstWord(sql).compare(QLatin1String("EXECUTE"), Qt::CaseInsensitive) != 0;
}

// The result's columns as the driver describes them.
QList<DbColumn> columnsOf(const QSqlRecord &record, DbKind kind)
{
    QList<DbColumn> columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        QMetaType type = field.metaType();
        // Qt's Firebird driver gives SMALLINT as int; its byte length tells it apart.
        if (kind == DbKind::Firebird && type.id() == QMetaType::Int && field.length() == 2)
            type = QMetaType(QMetaType::Short);
        columns.append(DbColumn{field.name(), type, field.length(), field.precision()});
    }
    return columns;
}

QList<QList<QVariant>> fetchRows(QSqlQuery &query, int columnCount)
{
    QList<QList<QVariant>> rows;
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw errorOf(query.lastError(), QStringLiteral("Cannot fetch the rows."));
    return rows;
}

bool hasOutputs(const QList<DbBinding> &bindings)
{
    return std::any_of(bindings.begin(), bindings.end(),
                       [](const DbBinding &b) { return b.direction != ParamDirection::Input; });
}

QSql::ParamType paramType(ParamDirection direction)
{
    switch (direction) {
    case ParamDirection::Output:
        return QSql::Out;
    case ParamDirection::InputOutput:
        return QSql::InOut;
    case ParamDirection::Input:
        break;
    }
    return QSql::In;
}

// Output and in-out values back into their bindings. Qt's Firebird driver leaves them out of
// the bound values and returns them as a result row instead: there a binding takes the column
// of its name, and an output binding with no such column becomes NULL (an in-out one keeps
// what it sent).
void writeOutputs(DbKind kind, const QSqlQuery &query, const DbResult &result, QList<DbBinding> &bindings)
{
    for (DbBinding &binding : bindings) {
        if (binding.direction == ParamDirection::Input)
            continue;
        if (kind != DbKind::Firebird) {
            binding.value = query.boundValue(QLatin1Char(':') + binding.name);
            continue;
        }
        const auto column = std::find_if(result.columns.begin(), result.columns.end(),
                                         [&](const DbColumn &c) { return sameTextAZ(c.name, binding.name); });
        if (column != result.columns.end() && !result.rows.isEmpty())
            binding.value = result.rows.first().value(column - result.columns.begin());
        else if (binding.direction == ParamDirection::Output)
            binding.value = QVariant();
    }
}

} // namespace

QtDbConnection::QtDbConnection() : name_(QStringLiteral("kv_db_%1").arg(++connectionCounter)) {}

QtDbConnection::~QtDbConnection()
{
    disconnect();
    dropDatabase();
}

void QtDbConnection::dropDatabase()
{
    if (db_.isValid() && db_.isOpen())
        db_.close();
    // removeDatabase() wants every handle to the connection gone first.
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

bool QtDbConnection::connected() const
{
    return db_.isValid() && db_.isOpen();
}

void QtDbConnection::connect()
{
    if (connected())
        return;
    resetTransactionDepth();
    {
        const FirebirdAttachGuard keepSignals(kind());
        openDatabase();
    }
    // A statement that fails right after the attach leaves the connection closed.
    auto closeOnFailure = qScopeGuard([this] { disconnect(); });
    for (const QString &statement : afterConnectStatements())
        execute(statement);
    closeOnFailure.dismiss();
}

void QtDbConnection::openDatabase()
{
    const DbKind kind = this->kind();
    const QString driver = driverName(kind);
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("Requested database driver %1 was not found.").arg(driver), 0);

    dropDatabase();
    db_ = QSqlDatabase::addDatabase(driver, name_);
    // A setup or an open that fails leaves no half-made connection behind.
    auto dropOnFailure = qScopeGuard([this] { dropDatabase(); });
    QStringList options;
    switch (kind) {
    case DbKind::Firebird:
        options = setUpFirebird();
        break;
    case DbKind::MySql:
        options = setUpMySql();
        break;
    case DbKind::SqlServer:
        options = setUpSqlServer();
        break;
    case DbKind::Access:
        options = setUpAccess();
        break;
    case DbKind::Unknown:
        break;
    }
    options += driverOptions(properties(), kind);
    db_.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db_.open())
        throw errorOf(db_.lastError(), QStringLiteral("Cannot connect to the database."));
    dropOnFailure.dismiss();
}

QStringList QtDbConnection::setUpFirebird()
{
    QString host;
    int port = this->port();
    splitFirebirdHost(hostName(), host, port);
    if (!host.isEmpty() && connectTimeoutMs() > 0)
        host = requireFirebirdAnswer(host, port > 0 ? port : 3050);
    db_.setHostName(host);
    if (!host.isEmpty() && port > 0)
        db_.setPort(port);
    db_.setDatabaseName(database());
    db_.setUserName(user());
    db_.setPassword(password());
    return {QStringLiteral("ISC_DPB_LC_CTYPE=UTF8")};
}

QString QtDbConnection::requireFirebirdAnswer(const QString &host, int port) const
{
    // Qt's Firebird driver has no connect timeout: a host that never completes the TCP connect,
    // or a server that accepts it and never answers, would block its attach for minutes. The
    // first answer is awaited here, where a request to end the program is seen; the service
    // attach that follows bounds a server that answers and then stalls. Both attaches go to the
    // address that answered: given the name, the client would try its addresses in turn, each
    // with a connect that may block for minutes.
    const QString failed = QStringLiteral("Unable to complete network request to host \"%1\".").arg(host);
    const FirebirdAnswer answer = greetFirebirdServer(host, port, connectTimeoutMs());
    switch (answer.greeting) {
    case FirebirdGreeting::Ending:
        throw DbError(failed + QStringLiteral(" The program is ending."), -902);
    case FirebirdGreeting::Silent:
        throw DbError(failed, -902);
    case FirebirdGreeting::Answered:
        break;
    }
    if (!firebirdServerAnswers(answer.host, port, user(), password(), boundSeconds(connectTimeoutMs())))
        throw DbError(failed, -902);
    return answer.host;
}

QStringList QtDbConnection::setUpMySql()
{
    db_.setHostName(hostName().trimmed());
    if (port() > 0)
        db_.setPort(port());
    db_.setDatabaseName(database());
    db_.setUserName(user());
    db_.setPassword(password());
    return loginTimeoutOption(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), connectTimeoutMs());
}

QStringList QtDbConnection::setUpSqlServer()
{
    db_.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;"
                                       "TDS_Version=7.4;ClientCharset=UTF-8")
                            .arg(odbcBraced(hostName().trimmed()),
                                 odbcBraced(QString::number(port() > 0 ? port() : 1433)), odbcBraced(database()),
                                 odbcBraced(user()), odbcBraced(password())));
    return loginTimeoutOption(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), connectTimeoutMs());
}

QStringList QtDbConnection::setUpAccess()
{
    // mdbtools takes DBQ as it stands (braces would become part of the path), so a path that
    // could end the value early is refused.
    const QString path = accessFilePath(database());
    if (path.contains(QLatin1Char(';')))
        throw DbError(QStringLiteral("Invalid character in the database path."), 0);
    db_.setDatabaseName(QStringLiteral("DRIVER=%1;DBQ=%2;").arg(odbcBraced(mdbDriverName()), path));
    return loginTimeoutOption(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), connectTimeoutMs());
}

void QtDbConnection::disconnect()
{
    if (connected()) {
        if (transactionDepth() > 0)
            db_.rollback(); // a lost link fails here too; closing is what matters
        db_.close();
    }
    resetTransactionDepth();
}

void QtDbConnection::beginTransaction()
{
    if (!connected())
        throw DbError(QStringLiteral("Connection is not opened yet."), 0);
    if (!db_.transaction())
        throw errorOf(db_.lastError(), QStringLiteral("Cannot start a transaction."));
}

void QtDbConnection::commitTransaction()
{
    if (kind() == DbKind::Firebird) {
        // Qt's Firebird driver forgets the transaction when its commit fails, leaving it open on
        // the server with its locks until the process ends. A COMMIT statement in the
        // transaction keeps the handle on failure, so the caller can still roll back.
        {
            QSqlQuery query(db_);
            if (!query.exec(QStringLiteral("COMMIT")) || query.lastError().isValid())
                throw errorOf(query.lastError(), QStringLiteral("Cannot commit the transaction."));
        }
        // Committed; the driver still holds the spent handle, and this only clears it.
        db_.commit();
        return;
    }
    if (!db_.commit())
        throw errorOf(db_.lastError(), QStringLiteral("Cannot commit the transaction."));
}

void QtDbConnection::rollbackTransaction()
{
    if (!db_.rollback())
        throw errorOf(db_.lastError(), QStringLiteral("Cannot roll back the transaction."));
}

DbResult QtDbConnection::execute(const QString &sql, QList<DbBinding> &bindings, FetchMode mode)
{
    if (!connected())
        throw DbError(QStringLiteral("Connection is not opened yet."), 0);
    if (kind() != DbKind::Firebird || transactionDepth() > 0)
        return run(sql, bindings, mode);

    // Firebird outside an explicit transaction: our own transaction, so that a failing commit
    // (a unique index over duplicates, a deferred constraint) is seen, and no read transaction
    // stays open after a query.
    beginTransaction();
    auto rollBackOnFailure = qScopeGuard([this] { db_.rollback(); });
    DbResult result = run(sql, bindings, mode);
    commitTransaction();
    rollBackOnFailure.dismiss();
    return result;
}

DbResult QtDbConnection::run(const QString &sql, QList<DbBinding> &bindings, FetchMode mode)
{
    QSqlQuery query(db_);
    query.setForwardOnly(readsForwardOnly(kind(), sql));
    bool ok = false;
    if (bindings.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(sql))
            throw errorOf(query.lastError(), QStringLiteral("Cannot prepare the statement."));
        for (const DbBinding &binding : std::as_const(bindings))
            query.bindValue(QLatin1Char(':') + binding.name, binding.value, paramType(binding.direction));
        ok = query.exec();
    }
    // QIBASE's exec() can report success while its own commit failed: the error is only here.
    if (!ok || query.lastError().isValid())
        throw errorOf(query.lastError(), QStringLiteral("Cannot execute the statement."));

    DbResult result;
    if (query.isSelect()) {
        result.columns = columnsOf(query.record(), kind());
        // Firebird's EXECUTE PROCEDURE returns its output values as the one row of a result.
        if (mode == FetchMode::Rows || (kind() == DbKind::Firebird && hasOutputs(bindings)))
            result.rows = fetchRows(query, static_cast<int>(result.columns.size()));
    } else if (reportsRowCount(kind(), sql)) {
        result.rowsAffected = query.numRowsAffected();
    }
    writeOutputs(kind(), query, result, bindings);
    query.finish();
    return result;
}
