#pragma once

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Which server family a protocol name selects. The protocol texts are the ones stored in settings
// and shown in titles ("firebird-2.1", "mysql", "mssql", "ado"), compared without regard to case.
enum class DbKind { Unknown, Firebird, MySql, SqlServer, Access };
DbKind dbKindForProtocol(const QString &protocol);

enum class ParamDirection { Input, Output, InputOutput };

// One value bound to a placeholder ":name" of a statement. Output values come back in `value`.
// A null value of a given type is a QVariant holding that QMetaType and no data.
struct DbBinding
{
    QString name;
    QVariant value;
    ParamDirection direction = ParamDirection::Input;
};

// One column of a statement's result as the driver describes it.
struct DbColumn
{
    QString name;
    QMetaType type;     // SMALLINT is Short, also where the driver hands out int values
    int length = -1;    // as the driver gives it (Firebird: bytes, 4 per UTF8 character)
    int precision = -1; // digits after the point for exact numerics, when the driver knows
};

// Everything a statement returned. No driver object outlives the call that made it.
struct DbResult
{
    QList<DbColumn> columns;
    QList<QList<QVariant>> rows;
    qint64 rowsAffected = -1; // -1 when the driver cannot tell (queries)
};

// A connection to one database. The settings are plain values read at connect time; failures are
// DbError with the driver's code. Abstract so that code above it can be tested with a scripted
// connection; QtDbConnection is the real one.
//
// Transactions nest: only the outermost level begins, commits or rolls back for real. Inner
// levels are savepoints where the server has them (Firebird, MariaDB), a counter alone on ODBC.
// Committing or rolling back with no transaction open is a DbError; closing resets the depth.
class DbConnection
{
public:
    enum class FetchMode { Rows, NoRows };

    DbConnection() = default;
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;
    virtual ~DbConnection();

    // Selects the driver: "firebird*", "mysql", "mssql", "ado"; anything else fails to open.
    const QString &protocol() const { return protocol_; }
    void setProtocol(const QString &protocol) { protocol_ = protocol; }
    DbKind kind() const { return dbKindForProtocol(protocol_); }

    // Firebird also takes its own "host/port" form (e.g. "127.0.0.1/40123"), which wins over
    // port(). An empty host opens a Firebird file embedded: no server, no password check.
    const QString &hostName() const { return hostName_; }
    void setHostName(const QString &hostName) { hostName_ = hostName; }
    int port() const { return port_; } // 0: the driver's default
    void setPort(int port) { port_ = port; }

    // The database text as the caller gave it: a Firebird file path, a MySQL schema, an SQL
    // Server catalogue, or for "ado" the Access text with Dbq= and DefaultDir= (a bare path
    // also works). Never the driver's connection string, which carries the password.
    const QString &database() const { return database_; }
    void setDatabase(const QString &database) { database_ = database; }

    const QString &user() const { return user_; }
    void setUser(const QString &user) { user_ = user; }
    const QString &password() const { return password_; }
    void setPassword(const QString &password) { password_ = password; }

    // Kept for callers; the Firebird link always uses UTF8.
    const QString &clientCodePage() const { return clientCodePage_; }
    void setClientCodePage(const QString &codePage) { clientCodePage_ = codePage; }

    // "key=value" lines. Lines whose key is a driver connect option (ISC_DPB_*, MYSQL_*, SQL_*)
    // are handed to the driver; the others (e.g. "codepage=UTF8") are only kept.
    const QStringList &properties() const { return properties_; }
    void setProperties(const QStringList &properties) { properties_ = properties; }

    // Bound on the time a connect may take to reach a remote server (default 5000 ms; 0 leaves
    // it to the driver). MySQL and ODBC get it as their login timeout in whole seconds. For a
    // remote Firebird server it bounds a TCP connect to the server's port and then an attach
    // to its service manager made with the client's own ConnectionTimeout, before the driver
    // attaches; a server that does not answer in time fails as unreachable (-902).
    int connectTimeoutMs() const { return connectTimeoutMs_; }
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // ODBC driver name used for "ado" (.mdb files through mdbtools).
    const QString &mdbDriverName() const { return mdbDriverName_; }
    void setMdbDriverName(const QString &name) { mdbDriverName_ = name; }

    // Statements run after every successful connect, e.g. a MySQL session sql_mode. A failure
    // closes the connection again and is raised.
    const QStringList &afterConnectStatements() const { return afterConnect_; }
    void setAfterConnectStatements(const QStringList &statements) { afterConnect_ = statements; }

    virtual void connect() = 0;
    virtual void disconnect() = 0; // rolls back an open transaction first; never raises
    virtual bool connected() const = 0;

    int transactionDepth() const { return depth_; }
    bool inTransaction() const { return depth_ > 0; }
    virtual void startTransaction();
    virtual void commit();
    virtual void rollback();

    // Runs one statement, binding `bindings` when there are any (output values are written
    // back). With FetchMode::Rows every row of a query is read before this returns.
    virtual DbResult execute(const QString &sql, QList<DbBinding> &bindings, FetchMode mode) = 0;
    DbResult execute(const QString &sql, FetchMode mode = FetchMode::NoRows);

protected:
    // The outermost level, for real.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    void resetTransactionDepth() { depth_ = 0; }

private:
    QString protocol_;
    QString hostName_;
    int port_ = 0;
    QString database_;
    QString user_;
    QString password_;
    QString clientCodePage_;
    QStringList properties_;
    int connectTimeoutMs_ = 5000;
    QString mdbDriverName_ = QStringLiteral("MDBTools");
    QStringList afterConnect_;
    int depth_ = 0;
};

// The connection on Qt's SQL drivers: QIBASE, QMYSQL, QODBC (FreeTDS, mdbtools). Each object
// owns one uniquely named QSqlDatabase, removed when the object goes.
//
// Qt's Firebird driver commits every statement outside a transaction by itself and still
// reports success when that commit fails, so on Firebird a statement outside an explicit
// transaction runs inside one this class starts and commits.
class QtDbConnection : public DbConnection
{
public:
    QtDbConnection();
    ~QtDbConnection() override;

    void connect() override;
    void disconnect() override;
    bool connected() const override;

    using DbConnection::execute;
    DbResult execute(const QString &sql, QList<DbBinding> &bindings, FetchMode mode) override;

    // The QSqlDatabase connection name (unique per object).
    const QString &connectionName() const { return name_; }

protected:
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;

private:
    void openDatabase();
    // Per driver: the connection's settings into db_; returns the driver's connect options.
    QStringList setUpFirebird();
    QStringList setUpMySql();
    QStringList setUpSqlServer();
    QStringList setUpAccess();
    // Raises -902 "Unable to complete network request ..." unless the server answers in time;
    // returns the address that answered, for the attach.
    QString requireFirebirdAnswer(const QString &host, int port) const;
    void dropDatabase();
    DbResult run(const QString &sql, QList<DbBinding> &bindings, FetchMode mode);

    QString name_;
    QSqlDatabase db_;
};
