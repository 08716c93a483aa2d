#include "platform/db/DbConnection.h"

#include "platform/db/DbError.h"
#include "platform/db/FirebirdAttachGuard.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>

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

// ODBC attribute value in braces; a "}" inside is doubled.
QString braced(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// The value of `key` in an ODBC style "key=value;key={value};" text; empty when missing.
QString odbcAttribute(const QString &text, const QString &key)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString name = text.mid(i, eq - i).trimmed();
        QString value;
        int j = eq + 1;
        if (j < n && text.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == QLatin1Char('}')) {
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            const int semi = text.indexOf(QLatin1Char(';'), j);
            j = semi < 0 ? n : semi + 1;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            value = text.mid(j, (semi < 0 ? n : semi) - j);
            j = semi < 0 ? n : semi + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
        i = j;
    }
    return {};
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

// True when a TCP connect to host:port completes within timeoutMs.
bool tcpReachable(const QString &host, int port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    const bool reached = socket.waitForConnected(timeoutMs);
    socket.abort();
    return reached;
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
    const QString text = sql.trimmed();
    int end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    return !noCount.contains(text.left(end), Qt::CaseInsensitive);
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
    try {
        for (const QString &statement : afterConnectStatements())
            execute(statement);
    } catch (...) {
        disconnect();
        throw;
    }
}

void QtDbConnection::openDatabase()
{
    const DbKind kind = this->kind();
    QString driver;
    switch (kind) {
    case DbKind::Firebird:
        driver = QStringLiteral("QIBASE");
        break;
    case DbKind::MySql:
        driver = QStringLiteral("QMYSQL");
        break;
    case DbKind::SqlServer:
    case DbKind::Access:
        driver = QStringLiteral("QODBC");
        break;
    case DbKind::Unknown:
        throw DbError(QStringLiteral("Requested database driver was not found."), 0);
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("Requested database driver %1 was not found.").arg(driver), 0);

    dropDatabase();
    db_ = QSqlDatabase::addDatabase(driver, name_);

    const int timeoutMs = connectTimeoutMs();
    const int timeoutSecs = std::max(1, (timeoutMs + 999) / 1000);
    QStringList options;
    switch (kind) {
    case DbKind::Firebird: {
        QString host;
        int port = this->port();
        splitFirebirdHost(hostName(), host, port);
        if (!host.isEmpty() && timeoutMs > 0) {
            // The driver has no connect timeout: an unreachable host would block for minutes.
            if (!tcpReachable(host, port > 0 ? port : 3050, timeoutMs)) {
                dropDatabase();
                throw DbError(QStringLiteral("Unable to complete network request to host \"%1\".").arg(host), -902);
            }
        }
        db_.setHostName(host);
        if (!host.isEmpty() && port > 0)
            db_.setPort(port);
        db_.setDatabaseName(database());
        db_.setUserName(user());
        db_.setPassword(password());
        options << QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
        break;
    }
    case DbKind::MySql:
        db_.setHostName(hostName().trimmed());
        if (port() > 0)
            db_.setPort(port());
        db_.setDatabaseName(database());
        db_.setUserName(user());
        db_.setPassword(password());
        if (timeoutMs > 0)
            options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(timeoutSecs);
        break;
    case DbKind::SqlServer:
        db_.setDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;"
                                           "TDS_Version=7.4;ClientCharset=UTF-8")
                                .arg(braced(hostName().trimmed()), braced(QString::number(port() > 0 ? port() : 1433)),
                                     braced(database()), braced(user()), braced(password())));
        if (timeoutMs > 0)
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeoutSecs);
        break;
    case DbKind::Access: {
        // mdbtools takes DBQ as it stands (braces would become part of the path), so a path
        // that could end the value early is refused.
        const QString path = accessFilePath(database());
        if (path.contains(QLatin1Char(';'))) {
            dropDatabase();
            throw DbError(QStringLiteral("Invalid character in the database path."), 0);
        }
        db_.setDatabaseName(QStringLiteral("DRIVER=%1;DBQ=%2;").arg(braced(mdbDriverName()), path));
        if (timeoutMs > 0)
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeoutSecs);
        break;
    }
    case DbKind::Unknown:
        break;
    }
    options += driverOptions(properties(), kind);
    db_.setConnectOptions(options.join(QLatin1Char(';')));

    if (!db_.open()) {
        const DbError error = errorOf(db_.lastError(), QStringLiteral("Cannot connect to the database."));
        dropDatabase();
        throw error;
    }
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
    try {
        DbResult result = run(sql, bindings, mode);
        commitTransaction();
        return result;
    } catch (...) {
        db_.rollback();
        throw;
    }
}

DbResult QtDbConnection::run(const QString &sql, QList<DbBinding> &bindings, FetchMode mode)
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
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
        const QSqlRecord record = query.record();
        const int count = record.count();
        result.columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QSqlField field = record.field(i);
            QMetaType type = field.metaType();
            // Qt's Firebird driver gives SMALLINT as int; its byte length tells it apart.
            if (kind() == DbKind::Firebird && type.id() == QMetaType::Int && field.length() == 2)
                type = QMetaType(QMetaType::Short);
            result.columns.append(DbColumn{field.name(), type, field.length(), field.precision()});
        }
        if (mode == FetchMode::Rows) {
            while (query.next()) {
                QList<QVariant> row;
                row.reserve(count);
                for (int i = 0; i < count; ++i)
                    row.append(query.value(i));
                result.rows.append(std::move(row));
            }
            if (query.lastError().isValid())
                throw errorOf(query.lastError(), QStringLiteral("Cannot fetch the rows."));
        }
    } else if (reportsRowCount(kind(), sql)) {
        result.rowsAffected = query.numRowsAffected();
    }
    for (DbBinding &binding : bindings) {
        if (binding.direction != ParamDirection::Input)
            binding.value = query.boundValue(QLatin1Char(':') + binding.name);
    }
    query.finish();
    return result;
}
