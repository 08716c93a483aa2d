#pragma once

#include "common/uCommDefines.h"
#include "data/uCommDB.h"
#include "platform/core/DateTime.h"

#include <QString>
#include <functional>
#include <memory>

class DbConnection;
class SqlQuery;

// Where the database lives; stored for the caller, nothing reads it.
enum TCommDBLocation : int { tdlNone, tdlRemote, tdlLocal };

// The library's base data module: one database connection with its type and parameters,
// connecting with retries, running SQL with one automatic reconnect after a lost Firebird link,
// explicit transactions, an SQL log switch and the dialect object of the type (Helper()).
// Every try and every failure is written to the day's log through CommLogger; failures reach
// the caller as exceptions, never as message boxes. Passwords never reach a log line or an
// error text.
//
// Use: SetDBType (or keep Firebird), the host, file, user and password setters, SetDatabase(),
// then Connect (or let RunSQL connect), RunSQL, Disconnect. GUI thread only; Connect and
// Disconnect block it, 500 ms waits included, until a termination signal comes.
class TCommDMBase : public ICommDMBase
{
public:
    // Called for every pause between tries, in milliseconds. The default sleeps without
    // processing events and wakes early for a termination signal (which also ends the connect
    // tries); tests record the calls instead.
    using WaitFunction = std::function<void(int ms)>;

    // With its own connection on Qt's drivers.
    TCommDMBase();
    // With the given connection (tests pass a scripted one); null makes the Qt one.
    explicit TCommDMBase(std::unique_ptr<DbConnection> connection);
    ~TCommDMBase() override;
    TCommDMBase(const TCommDMBase &) = delete;
    TCommDMBase &operator=(const TCommDMBase &) = delete;

    // The class name every log line and error text starts with.
    virtual QString className() const { return QStringLiteral("TCommDMBase"); }

    // --- Properties ---
    // Data-changing statements run since the open transaction began.
    int DMLSqlCount() const { return nDMLSqlCount_; }
    // Set to now by a successful connect and by every successful statement.
    TDateTime LastUsedTime() const { return dtLastUsedTime_; }
    TDateTime LastTouchedTime() const { return dtLastTouchedTime_; }
    // Data-changing statements also go to the logger's SQL dump file.
    bool LogSQL() const { return logSQL_; }
    void SetLogSQL(bool on) { logSQL_ = on; }

    TCommDBType DBType() const { return aDBType_; }
    // Type defaults (port, code page, user, password, protocol) and a new dialect object; host
    // and file name are emptied, also when the type does not change. A value outside the four
    // types raises "TCommDMBase.SetDBType: Unknown DB Type." and changes nothing.
    void SetDBType(TCommDBType type);
    TCommDBLocation DBLocation() const { return aDBLocation_; }
    void SetDBLocation(TCommDBLocation location) { aDBLocation_ = location; }

    const QString &DBHostName() const { return sDBHostName_; }
    void SetDBHostName(const QString &host) { sDBHostName_ = host; }
    const QString &DBFileName() const { return sDBFileName_; }
    void SetDBFileName(const QString &file) { sDBFileName_ = file; }
    int Port() const { return nPort_; }
    void SetPort(int port) { nPort_ = port; }
    // Stored only; the connection always talks UTF8.
    const QString &ClientCodePage() const { return sClientCodePage_; }
    void SetClientCodePage(const QString &codePage) { sClientCodePage_ = codePage; }
    const QString &DBUserID() const { return sDBUserID_; }
    void SetDBUserID(const QString &user) { sDBUserID_ = user; }
    // Never logged or shown.
    const QString &DBPassword() const { return sDBPassword_; }
    void SetDBPassword(const QString &password) { sDBPassword_ = password; }
    const QString &DBProtocol() const { return sDBProtocol_; }
    void SetDBProtocol(const QString &protocol) { sDBProtocol_ = protocol; }

    // Connect(…, -1) makes ConnectRetryCount + 1 tries; Disconnect as many. Default 3.
    int ConnectRetryCount() const { return connectRetryCount_; }
    void SetConnectRetryCount(int count) { connectRetryCount_ = count; }
    // Titles carry "[host/database]" ("[host:database]" for SQL Server) when set.
    bool ViewDBFilenameOnError() const { return viewDBFilenameOnError_; }
    void SetViewDBFilenameOnError(bool on) { viewDBFilenameOnError_ = on; }
    // Bound on reaching a remote server per connect try, in ms (0: the driver's own time), also
    // for a server that accepts the TCP connection and never answers. Default from the secret
    // settings DB/CONNECTTIMEOUT, else 5000.
    int ConnectTimeout() const { return nConnectTimeoutMs_; }
    void SetConnectTimeout(int ms) { nConnectTimeoutMs_ = ms; }

    // The dialect object of the type, owned by the module.
    TCommDB *Helper() const { return DBHelper_.get(); }

    bool Connected() const { return GetConnected(); }
    bool InTransaction() const { return GetInTransaction(); }
    bool GetConnected() const;
    bool GetInTransaction() const;

    // --- Connection ---
    // Copies host (trimmed), database, port (unless 0), user, password and protocol into the
    // connection. For .mdb the database becomes the ODBC text with every value in braces; for
    // .mdb and SQL Server a value holding "}" raises "TCommDMBase.SetDatabase: Invalid character
    // in <attribute>." and changes nothing.
    void SetDatabase();
    void SetDatabase(const QString &dbpath, const QString &hostname, int port, const QString &sClientCodePage);
    // The connection's host + ":" + database (.mdb password masked).
    QString GetDatabase() const;
    QString GetErrorMessageTitle() override;

    // Opens the connection: tries 0..R (R = nRetryConn, or ConnectRetryCount when negative),
    // 500 ms after every failed try, the last one too. Raises "<title>.Connect(): Connect to
    // database." when every try failed; the driver's message is only in the log.
    void Connect(bool disconnFirst = false, int nRetryConn = -1);
    // Connects when not connected; a failure is rewritten to "<title>.RunSQL(n):Reconnect: ..."
    // with the statement, logged and raised.
    void Reconnect(int nTryCount, const QString &sqlstr);
    // Closes the connection, ConnectRetryCount + 1 tries at most; never raises.
    void Disconnect();

    // Runs one statement on `q` (opened for a select, else executed and closed). A lost Firebird
    // link outside a transaction with pending changes is followed by one reconnect and a second
    // run; an open transaction is started again at the same depth first. Failures are logged and
    // raised with the rewritten message "<title>.RunSQL(n): <Class>:<message>".
    // A read-only query decides select or not by the upper-cased first three characters.
    void RunSQL(SqlQuery &q, const QString &sqlstr) override;
    // Runs the dialect's ping statement; true, or an exception.
    bool Ping(SqlQuery &q);

    // Transactions nest. The commit and rollback forms log a failure and return false, leaving
    // the state as it was.
    void StartTransaction();
    bool Commit();
    bool CommitAll();
    bool Rollback();
    bool RollbackAll();

    // The connection every operation uses; null returns to the module's own.
    void SetConnection(DbConnection *conn) override;
    DbConnection *GetConnection() override { return connection_; }
    const DbConnection *GetConnection() const { return connection_; }
    // Both connections' database texts are equal (case-sensitive); hosts are not compared.
    bool Equal(const TCommDMBase &rDM) const;

    // Does the driver's code mean a lost connection (Firebird -901, -902, -904, -923, -924,
    // -999)? Always false for the other types.
    bool IsError_Disconnect(int code) const;

    void SetWaitFunction(WaitFunction wait);

    // --- Configured credentials (secret settings, section FIREBIRD; FirebirdCredentials()) ---
    // USER, default "SYSDBA"; the environment's COMM_FIREBIRD_USER wins.
    static QString ConfiguredFirebirdUser();
    // PASSWORD, enciphered in Secrets.ini; COMM_FIREBIRD_PASSWORD (plain) wins. Never log it.
    static QString ConfiguredFirebirdPassword();
    // DB/CONNECTTIMEOUT in ms, 5000 when missing or not a number >= 0.
    static int ConfiguredConnectTimeoutMs();

    // --- Statement texts (public for tests) ---
    // A Firebird statement as sent: leading and trailing characters <= 32 and trailing
    // semicolons dropped, ";;" made ";" outside quoted literals and identifiers, one ";" at the end.
    static QString FirebirdFixUp(const QString &sql);
    // The ODBC text with its Pwd= value replaced by "***".
    static QString MaskPassword(const QString &connectionText);

protected:
    // The connection's settings a subclass may change at construction (design-time values).
    DbConnection &ownConnection() { return *ZConnection1_; }

private:
    void DataModuleCreate();
    void RunSQL_Once(SqlQuery &q, const QString &sqlstr, int tryCount);
    // Connect bound and session statements that every connect needs.
    void prepareConnection();
    void touch();
    void wait(int ms);

    std::unique_ptr<DbConnection> ZConnection1_;
    DbConnection *connection_ = nullptr;
    int nDMLSqlCount_ = 0;
    TDateTime dtLastUsedTime_ = 0;
    TDateTime dtLastTouchedTime_ = 0;
    bool logSQL_ = false;
    TCommDBType aDBType_ = tdbFireBird;
    TCommDBLocation aDBLocation_ = tdlNone;
    QString sDBHostName_;
    QString sDBFileName_;
    int nPort_ = 0;
    QString sClientCodePage_;
    QString sDBUserID_;
    QString sDBPassword_;
    QString sDBProtocol_;
    int connectRetryCount_ = 3;
    bool viewDBFilenameOnError_ = false;
    int nConnectTimeoutMs_ = 5000;
    std::unique_ptr<TCommDB> DBHelper_;
    WaitFunction wait_;
};
