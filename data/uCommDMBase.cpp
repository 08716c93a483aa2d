/*
 * A data module that owns a DbConnection, keeps per-dialect connection settings and picks a
 * TCommDB helper for the chosen database type. Statements go through RunSQL, which calls
 * RunSQL_Once: it reconnects if needed, rewrites Firebird text, opens queries or executes DML, and
 * counts DML run inside a transaction in nDMLSqlCount_. When a Firebird disconnect code arrives
 * before any DML in the transaction, RunSQL disconnects, reconnects, restores the transaction
 * depth and tries once more. Connect and Disconnect retry with a pause between tries and log each
 * one. SetDBType clears the host and file name, so it is called before SetDatabase.
 */
#include "data/uCommDMBase.h"

#include "common/uCommLogger.h"
#include "common/uCommSecrets.h"
#include "data/uCommDBFirebird.h"
#include "data/uCommDBMDB.h"
#include "data/uCommDBMySQL.h"
#include "data/uCommDBSqlServer.h"
#include "platform/core/Exception.h"
#include "platform/core/SecretSettings.h"
#include "platform/core/Strings.h"
#include "platform/core/TerminationSignals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcText.h"
#include "platform/db/SqlQuery.h"

#include <QCoreApplication>

namespace {

// The 57-dash line frames each connect and disconnect in the log.
const QString kDashes = QString(57, QLatin1Char('-'));
// The pause between Connect and Disconnect tries; RunSQL's retry does not wait.
constexpr int kRetryWaitMs = 500;
// Used when the CONNECTTIMEOUT setting is absent, not a number, or negative.
constexpr int kDefaultConnectTimeoutMs = 5000;

// Backslashes in literals would let a value break out of its quotes; with this mode a quote is
// only ever escaped by doubling it, as every literal here is written.
const QString kMySqlSessionMode =
    QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode,''), 'NO_BACKSLASH_ESCAPES')");

// Logging must never replace the failure being reported (and Disconnect never raises): a line
// the log cannot take goes to stderr.
void logLine(ECommLogLevel lvl, const QString &text)
{
    // With no CommLogger set, nothing is logged.
    if (CommLogger)
        CommLogger->logWithoutRaising(lvl, text);
}

// The explicit format form: arguments are inserted as they are, so SQL holding "%" is kept.
void logFormat(ECommLogLevel lvl, const QString &format, const FormatArgs &args)
{
    if (CommLogger)
        CommLogger->logWithoutRaising(lvl, format, args);
}

// The driver's coded errors (the two classes that carry a code).
const DbError *codedError(const Exception &e)
{
    // Other Exception types give null here, so callers treat them as errors without a code.
    const auto *error = dynamic_cast<const DbError *>(&e);
    if (error
        && (error->className() == QLatin1String("EZSQLException")
            || error->className() == QLatin1String("EZDatabaseError")))
        return error;
    return nullptr;
}

bool isQuery(const SqlQuery &q, const QString &sql)
{
    // For a read-only query only the first three letters decide: "select 1" opens, but " select 1"
    // (leading space) gives " SE" and is executed instead.
    if (q.readOnly())
        return sql.left(3).toUpper() == QLatin1String("SEL");
    return TCommDB::IsSelect(sql);
}

// Raises when an ODBC value holds "}": the module refuses such values rather than relying on
// every driver to read the doubled form back.
void checkBraced(const QString &attribute, const QString &value)
{
    if (value.contains(QLatin1Char('}')))
        throw Exception(QStringLiteral("TCommDMBase.SetDatabase: Invalid character in ") + attribute
                        + QLatin1Char('.'));
}

// CommitAll and RollbackAll let the program breathe between steps.
void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

// --- Creation ---

TCommDMBase::TCommDMBase() : TCommDMBase(std::unique_ptr<DbConnection>()) {}

// A null argument makes the module create its own QtDbConnection. ZConnection1_ keeps ownership,
// while connection_ is the one in use, which SetConnection may point elsewhere.
TCommDMBase::TCommDMBase(std::unique_ptr<DbConnection> connection) : ZConnection1_(std::move(connection))
{
    if (!ZConnection1_)
        ZConnection1_ = std::make_unique<QtDbConnection>();
    connection_ = ZConnection1_.get();

    // The connection's design-time settings.
    DbConnection &c = *ZConnection1_;
    c.setProtocol(QStringLiteral("firebird-2.1"));
    c.setHostName(QString());
    c.setPort(0);
    c.setDatabase(QString());
    // The Firebird user and password come from the settings, the same values
    // SetDBType(tdbFireBird) stores in the module's fields.
    const RCommDbCredentials credentials = FirebirdCredentials();
    c.setUser(credentials.User);
    c.setPassword(credentials.Password);
    c.setClientCodePage(QStringLiteral("UTF8"));
    c.setProperties({QStringLiteral("codepage=UTF8")});

    nConnectTimeoutMs_ = ConfiguredConnectTimeoutMs();
    // The default pause goes through TerminationSignals::pause; SetWaitFunction can replace it.
    wait_ = [](int ms) { TerminationSignals::pause(ms); };
    // Resets the counters and times and calls SetDBType(tdbFireBird), so a new module starts with
    // the Firebird port, protocol and credentials.
    DataModuleCreate();
}

TCommDMBase::~TCommDMBase() = default;

void TCommDMBase::DataModuleCreate()
{
    nDMLSqlCount_ = 0;
    dtLastTouchedTime_ = 0;
    dtLastUsedTime_ = 0;
    DBHelper_.reset();
    logSQL_ = false;
    SetDBType(tdbFireBird);
    aDBLocation_ = tdlNone;
    connectRetryCount_ = 3;
    viewDBFilenameOnError_ = false;
}

void TCommDMBase::SetDBType(TCommDBType type)
{
    // The helper is built first: an unknown type throws before any field changes.
    std::unique_ptr<TCommDB> helper;
    switch (type) {
    case tdbFireBird:
        helper = std::make_unique<TCommDBFirebird>(this);
        break;
    case tdbSQLServer:
        helper = std::make_unique<TCommDBSqlServer>(this);
        break;
    case tdbMySQL:
        helper = std::make_unique<TCommDBMySQL>(this);
        break;
    case tdbMDB:
        helper = std::make_unique<TCommDBMDB>(this);
        break;
    default:
        throw Exception(QStringLiteral("TCommDMBase.SetDBType: Unknown DB Type."));
    }
    // Read before anything changes: a settings failure leaves the module as it was.
    const RCommDbCredentials credentials = type == tdbFireBird ? FirebirdCredentials() : RCommDbCredentials();

    // Only assignments follow, so the type, its defaults and the helper change together.
    aDBType_ = type;
    sDBHostName_.clear();
    sDBFileName_.clear();
    switch (type) {
    case tdbFireBird:
        nPort_ = 3050;
        sClientCodePage_ = QStringLiteral("UTF8");
        sDBUserID_ = credentials.User;
        sDBPassword_ = credentials.Password;
        sDBProtocol_ = QStringLiteral("firebird-2.1");
        break;
    case tdbSQLServer:
        nPort_ = 1433;
        sClientCodePage_.clear();
        sDBUserID_ = QStringLiteral("sa");
        sDBPassword_.clear();
        sDBProtocol_ = QStringLiteral("mssql");
        break;
    case tdbMySQL:
        nPort_ = 3306;
        sClientCodePage_.clear();
        sDBUserID_ = QStringLiteral("root");
        sDBPassword_.clear();
        sDBProtocol_ = QStringLiteral("mysql");
        break;
    case tdbMDB:
        nPort_ = 0;
        sClientCodePage_.clear();
        sDBUserID_ = QStringLiteral("Admin");
        sDBPassword_.clear();
        sDBProtocol_ = QStringLiteral("ado");
        break;
    }
    // The previous helper is destroyed here, when DBHelper_ is replaced.
    DBHelper_ = std::move(helper);
}

// --- Configured values ---

QString TCommDMBase::ConfiguredFirebirdUser()
{
    return FirebirdCredentials().User;
}

QString TCommDMBase::ConfiguredFirebirdPassword()
{
    return FirebirdCredentials().Password;
}

int TCommDMBase::ConfiguredConnectTimeoutMs()
{
    const QString text = SecretSettings::value(QStringLiteral("DB"), QStringLiteral("CONNECTTIMEOUT"),
                                               QString::number(kDefaultConnectTimeoutMs));
    bool ok = false;
    const int ms = trimText(text).toInt(&ok);
    // For example " 8000 " gives 8000, "abc" or "-1" gives 5000, and 0 is accepted.
    return ok && ms >= 0 ? ms : kDefaultConnectTimeoutMs;
}

// --- Connection settings ---

bool TCommDMBase::GetConnected() const
{
    return connection_->connected();
}

bool TCommDMBase::GetInTransaction() const
{
    return connection_->inTransaction();
}

void TCommDMBase::SetConnection(DbConnection *conn)
{
    // Passing null goes back to the owned connection.
    connection_ = conn ? conn : ZConnection1_.get();
}

void TCommDMBase::SetWaitFunction(WaitFunction wait)
{
    wait_ = std::move(wait);
}

void TCommDMBase::wait(int ms)
{
    // With an empty wait function, the tries follow one another with no pause.
    if (wait_)
        wait_(ms);
}

void TCommDMBase::touch()
{
    // Both times are set together; Ping later updates only the last-touched time.
    dtLastTouchedTime_ = nowDateTime();
    dtLastUsedTime_ = dtLastTouchedTime_;
}

void TCommDMBase::prepareConnection()
{
    connection_->setConnectTimeoutMs(nConnectTimeoutMs_);
    QStringList statements = connection_->afterConnectStatements();
    // Removed first, so repeated calls never append it twice and a connection that is no longer
    // MySQL loses it.
    statements.removeAll(kMySqlSessionMode);
    if (connection_->kind() == DbKind::MySql)
        statements.append(kMySqlSessionMode);
    connection_->setAfterConnectStatements(statements);
}

void TCommDMBase::SetDatabase()
{
    // For every type but MDB, the database passed on is the file name unchanged.
    QString database = sDBFileName_;
    if (aDBType_ == tdbMDB) {
        // Dbq is the file name after the last "\" or ":", DefaultDir the folder up to it (a Linux
        // path has neither: Dbq takes it all).
        int cut = -1;
        // For "C:\data\a.mdb" the cut falls at index 7, giving file "a.mdb" and folder "C:\data\";
        // "/home/x/a.mdb" has no cut (-1), so the file takes the whole path and the folder is
        // empty.
        for (int i = sDBFileName_.size() - 1; i >= 0; --i) {
            if (sDBFileName_.at(i) == u'\\' || sDBFileName_.at(i) == u':') {
                cut = i;
                break;
            }
        }
        const QString file = sDBFileName_.mid(cut + 1);
        const QString folder = sDBFileName_.left(cut + 1);
        // All checks run before any connection setting is touched, so a rejected value leaves the
        // connection as it was.
        checkBraced(QStringLiteral("Dbq"), file);
        checkBraced(QStringLiteral("DefaultDir"), folder);
        checkBraced(QStringLiteral("Uid"), sDBUserID_);
        checkBraced(QStringLiteral("Pwd"), sDBPassword_);
        // The password ends up inside the database text, which is why GetDatabase and
        // GetErrorMessageTitle pass MDB text through MaskPassword.
        database = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};") + QStringLiteral("Dbq=")
            + odbcBraced(file) + QLatin1Char(';') + QStringLiteral("DefaultDir=") + odbcBraced(folder)
            + QLatin1Char(';') + QStringLiteral("Uid=") + odbcBraced(sDBUserID_) + QLatin1Char(';')
            + QStringLiteral("Pwd=") + odbcBraced(sDBPassword_) + QLatin1Char(';')
            + QStringLiteral("ExtendedAnsiSQL=1;");
    } else if (aDBType_ == tdbSQLServer) {
        // The connection builds the FreeTDS text from these, each value in braces.
        checkBraced(QStringLiteral("SERVER"), trimText(sDBHostName_));
        checkBraced(QStringLiteral("DATABASE"), sDBFileName_);
        checkBraced(QStringLiteral("UID"), sDBUserID_);
        checkBraced(QStringLiteral("PWD"), sDBPassword_);
    }

    connection_->setHostName(trimText(sDBHostName_));
    connection_->setDatabase(database);
    // A port of 0, the MDB default, leaves the connection's port as it was.
    if (nPort_ != 0)
        connection_->setPort(nPort_);
    connection_->setUser(sDBUserID_);
    connection_->setPassword(sDBPassword_);
    connection_->setProtocol(sDBProtocol_);
    // Auto-commit is the connection's state outside an explicit transaction.
    prepareConnection();
}

void TCommDMBase::SetDatabase(const QString &dbpath, const QString &hostname, int port, const QString &sClientCodePage)
{
    sDBHostName_ = hostname;
    sDBFileName_ = dbpath;
    nPort_ = port;
    sClientCodePage_ = sClientCodePage;
    SetDatabase();
}

QString TCommDMBase::GetDatabase() const
{
    // MDB database text carries Pwd, so it is masked before being shown.
    const QString database = aDBType_ == tdbMDB ? MaskPassword(connection_->database()) : connection_->database();
    return connection_->hostName() + QLatin1Char(':') + database;
}

QString TCommDMBase::GetErrorMessageTitle()
{
    QString title = className();
    if (viewDBFilenameOnError_) {
        const QString database = aDBType_ == tdbMDB ? MaskPassword(connection_->database()) : connection_->database();
        // The host and database are joined by ":" for SQL Server and by "/" for the other types.
        title += QLatin1Char('[') + connection_->hostName()
            + (aDBType_ == tdbSQLServer ? QLatin1Char(':') : QLatin1Char('/')) + database + QLatin1Char(']');
    }
    return title;
}

bool TCommDMBase::Equal(const TCommDMBase &rDM) const
{
    // Compares only the database text: host, port and user are ignored.
    return connection_->database() == rDM.connection_->database();
}

// --- Connect and disconnect ---

void TCommDMBase::Connect(bool disconnFirst, int nRetryConn)
{
    if (disconnFirst)
        Disconnect();
    // A negative count uses connectRetryCount_; the count is extra tries, so 3 allows up to 4 (n =
    // 0 to 3).
    const int retries = nRetryConn < 0 ? connectRetryCount_ : nRetryConn;
    prepareConnection();
    int n = 0;
    // A request to end the program starts no further try: the user must not wait for them.
    while (n <= retries && TerminationSignals::received() == 0) {
        const QString title = GetErrorMessageTitle();
        logLine(logInfo, kDashes);
        logFormat(logInfo, QStringLiteral("%s Try Connect(%d)."), {title, n});
        try {
            connection_->connect();
            logFormat(logInfo, QStringLiteral("%s Success Connect(%d)."), {title, n});
        } catch (const Exception &e) {
            // Only logged: the next try follows, and failing every try raises below.
            if (const DbError *error = codedError(e)) {
                logFormat(logInfo, QStringLiteral("%s Fail Connect(%d), Error:[%d]%s."),
                          {title, n, error->code(), error->message()});
            } else {
                logFormat(logInfo, QStringLiteral("%s Fail Connect(%d). Error: %s"), {title, n, e.message()});
            }
        } catch (const std::exception &e) {
            logFormat(logInfo, QStringLiteral("%s Fail Connect(%d). Error: %s"),
                      {title, n, QString::fromUtf8(e.what())});
        }
        // Success is judged by the connected state, not by the absence of an exception.
        if (connection_->connected())
            break;
        wait(kRetryWaitMs);
        ++n;
    }
    // Also reached when a termination request stops the loop before any try; the module then
    // throws.
    if (!connection_->connected()) {
        const QString title = GetErrorMessageTitle();
        logFormat(logInfo, QStringLiteral("%s.Connect(%d): Connect to database."), {title, n});
        throw Exception(title + QStringLiteral(".Connect(): Connect to database."));
    }
    // A fresh connection has no DML counted.
    nDMLSqlCount_ = 0;
    touch();
}

void TCommDMBase::Reconnect(int nTryCount, const QString &sqlstr)
{
    // Already connected: nothing to do. RunSQL_Once calls this before every statement.
    if (GetConnected())
        return;
    try {
        Connect(false, -1);
    } catch (Exception &e) {
        // The caught exception object itself gets the RunSQL context and the SQL, and is then
        // rethrown.
        e.setMessage(GetErrorMessageTitle() + QStringLiteral(".RunSQL(") + QString::number(nTryCount)
                     + QStringLiteral("):Reconnect: ") + e.message() + QStringLiteral("\r\n\r\n")
                     + QStringLiteral("- SQL:") + sqlstr);
        logFormat(logError, QStringLiteral("Error RunSQL_Once.Reconnect: %s"), {e.message()});
        throw;
    }
}

void TCommDMBase::Disconnect()
{
    nDMLSqlCount_ = 0;
    // Up to connectRetryCount_ + 1 tries.
    for (int n = 0; n <= connectRetryCount_; ++n) {
        const QString title = GetErrorMessageTitle();
        logFormat(logInfo, QStringLiteral("%s Try Disconnect."), {title});
        try {
            connection_->disconnect();
            logFormat(logInfo, QStringLiteral("%s Success Disconnect."), {title});
            logLine(logInfo, kDashes);
        } catch (const Exception &e) {
            // Only logged: callers disconnect on their way out of failures, so this never raises.
            logFormat(logInfo, QStringLiteral("%s Fail Disconnect. Error: %s"), {title, e.message()});
        } catch (const std::exception &e) {
            logFormat(logInfo, QStringLiteral("%s Fail Disconnect. Error: %s"), {title, QString::fromUtf8(e.what())});
        }
        if (!connection_->connected())
            break;
        wait(kRetryWaitMs);
    }
    // Still connected after every try is only logged; Disconnect does not throw.
    if (connection_->connected()) {
        logFormat(logInfo, QStringLiteral("%s Fail Disconnect."), {GetErrorMessageTitle()});
        logLine(logInfo, kDashes);
    }
}

bool TCommDMBase::IsError_Disconnect(int code) const
{
    // Only Firebird codes count as disconnect errors, so RunSQL never retries for the other types.
    switch (aDBType_) {
    case tdbFireBird:
        switch (code) {
        case -901:
        case -902:
        case -904:
        case -923:
        case -924:
        case -999:
            return true;
        default:
            return false;
        }
    case tdbSQLServer:
    case tdbMySQL:
    case tdbMDB:
        return false;
    }
    // Reached only for a type value outside the enum's four cases.
    throw Exception(QStringLiteral("TCommDMBase.IsError_Disconnect: Unknown DB Type."));
}

// --- Statements ---

QString TCommDMBase::FirebirdFixUp(const QString &sql)
{
    // Strips characters of code 32 or below from both ends, and also trailing ";": "  select 1;;
    // \n" becomes "select 1", then "select 1;" once the final ";" is appended.
    qsizetype begin = 0;
    qsizetype end = sql.size();
    while (begin < end && sql.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && (sql.at(end - 1).unicode() <= 32 || sql.at(end - 1) == u';'))
        --end;

    // ";;" becomes ";" in one pass, outside '...' literals (a doubled quote stays inside) and
    // "..." identifiers, whose text must go to the server as written.
    QString result;
    result.reserve(end - begin + 1);
    QChar quote;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and reopens: the same text either way
            result += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            result += c;
        } else if (c == u';' && i + 1 < end && sql.at(i + 1) == u';') {
            result += c;
            ++i;
        } else {
            result += c;
        }
    }
    result += QLatin1Char(';');
    return result;
}

QString TCommDMBase::MaskPassword(const QString &connectionText)
{
    QString result;
    qsizetype i = 0;
    const qsizetype n = connectionText.size();
    while (i < n) {
        // One attribute: name "=" value up to ";" (or a braced value with "}}" inside).
        const qsizetype eq = connectionText.indexOf(QLatin1Char('='), i);
        if (eq < 0) {
            result += connectionText.mid(i);
            break;
        }
        qsizetype j = eq + 1;
        if (j < n && connectionText.at(j) == u'{') {
            ++j;
            while (j < n) {
                if (connectionText.at(j) == u'}') {
                    if (j + 1 < n && connectionText.at(j + 1) == u'}') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        }
        const qsizetype semi = connectionText.indexOf(QLatin1Char(';'), j);
        // The last attribute may have no ";", in which case it runs to the end of the text.
        const qsizetype next = semi < 0 ? n : semi + 1;
        const QString name = connectionText.mid(i, eq - i);
        // The name is trimmed and compared without case, so " pwd" is masked too.
        if (sameTextAZ(trimText(name), QStringLiteral("Pwd")))
            result += name + QStringLiteral("=***") + (semi < 0 ? QString() : QStringLiteral(";"));
        else
            result += connectionText.mid(i, next - i);
        i = next;
    }
    return result;
}

void TCommDMBase::RunSQL(SqlQuery &q, const QString &sqlstr)
{
    int tryCount = 0;
    // The query is bound to the connection in use before each run.
    q.setConnection(connection_);
    try {
        RunSQL_Once(q, sqlstr, tryCount);
    } catch (Exception &e) {
        const QString title = GetErrorMessageTitle();
        if (const DbError *error = codedError(e)) {
            logFormat(logInfo, error->className() + QStringLiteral(": %s Fail RunSQL(%d), Error:[%d]%s."),
                      {title, tryCount, error->code(), e.message()});
            // Reconnecting would lose DML already run in this transaction, so the error goes
            // straight to the caller.
            if (GetInTransaction() && nDMLSqlCount_ > 0)
                throw;
            if (!IsError_Disconnect(error->code())) {
                logFormat(logInfo, QStringLiteral("%s Fail RunSQL(%d), Unknown Error :[%s]%s."),
                          {title, tryCount, e.className(), e.message()});
                throw;
            }
            // tryCount 1 marks the single retry; the second RunSQL_Once is outside this try, so a
            // further failure reaches the caller.
            ++tryCount;
        } else {
            // Errors without a code are rethrown; only for SQL Server does this log line also
            // carry the SQL.
            if (aDBType_ == tdbSQLServer) {
                logFormat(logInfo,
                          QStringLiteral("Exception: %s Fail RunSQL(%d), Unknown Error :[%s]%s.\r\n - SQL: %s"),
                          {title, tryCount, e.className(), e.message(), sqlstr});
            } else {
                logFormat(logInfo, QStringLiteral("Exception: %s Fail RunSQL(%d), Unknown Error :[%s]%s."),
                          {title, tryCount, e.className(), e.message()});
            }
            throw;
        }
    }
    if (tryCount <= 0)
        return;

    logFormat(logInfo, QStringLiteral("%s.Reconnect(%d) by Error."), {GetErrorMessageTitle(), tryCount});
    // A transaction that had changed nothing yet is opened again at the same depth, so what
    // follows does not silently auto-commit and the caller's Commit still has its transaction.
    const int depth = connection_->transactionDepth();
    Disconnect();
    // With no transaction open, RunSQL_Once's own Reconnect makes the connection.
    if (depth > 0) {
        Reconnect(tryCount, sqlstr);
        for (int level = 0; level < depth; ++level)
            StartTransaction();
    }
    RunSQL_Once(q, sqlstr, tryCount);
}

void TCommDMBase::RunSQL_Once(SqlQuery &q, const QString &sqlstr, int tryCount)
{
    Reconnect(tryCount, sqlstr);
    // Firebird text is normalised by FirebirdFixUp; the other dialects get the SQL as given.
    const QString sql = aDBType_ == tdbFireBird ? FirebirdFixUp(sqlstr) : sqlstr;
    try {
        // Closing and clearing first keeps the previous statement and its result from lingering.
        q.close();
        q.clearSql();
        q.setSql(sql);
        if (isQuery(q, sql)) {
            q.open();
        } else {
            q.execSQL();
            q.close();
            // Only DML inside a transaction is counted; RunSQL uses this count to decide whether
            // reconnecting is allowed.
            if (GetInTransaction())
                ++nDMLSqlCount_;
            if (logSQL_ && CommLogger) {
                try {
                    CommLogger->sqllog(sql);
                } catch (const std::exception &) {
                    // The statement has run: an SQL log that cannot be written must not fail it.
                }
            }
        }
        touch();
    } catch (Exception &e) {
        QString message = GetErrorMessageTitle() + QStringLiteral(".RunSQL(") + QString::number(tryCount)
            + QStringLiteral("): ") + e.className() + QLatin1Char(':') + e.message();
        if (aDBType_ == tdbMDB) {
            QString shown = sql;
            shown.replace(QLatin1Char('%'), QStringLiteral("%%"));
            message += QStringLiteral("\r\n\r\n") + QStringLiteral("- SQL:") + shown;
        }
        e.setMessage(message);
        logFormat(logError, QStringLiteral("%s.\r\n - SQL:%s."), {message, sql});
        throw;
    }
}

bool TCommDMBase::Ping(SqlQuery &q)
{
    // With no helper, or with empty ping SQL, Ping throws before any statement runs.
    const QString sql = DBHelper_ ? DBHelper_->GetPingSQL() : QString();
    if (sql.isEmpty())
        throw Exception(QStringLiteral("TCommDMBase.Ping: Unknown DB Type or not support ping."));
    try {
        RunSQL(q, sql);
        logFormat(logInfo, QStringLiteral("%s Ping....."), {GetErrorMessageTitle()});
        // RunSQL's touch already set both times; this refreshes only the last-touched time.
        dtLastTouchedTime_ = nowDateTime();
    } catch (Exception &e) {
        const QString title = GetErrorMessageTitle();
        e.setMessage(title + QStringLiteral(".Ping(): ") + e.message());
        logFormat(logError, QStringLiteral("%s Error - Ping: %s."), {title, e.message()});
        throw;
    }
    return true;
}

// --- Transactions ---

void TCommDMBase::StartTransaction()
{
    try {
        // Connects on demand; if every try fails, Connect throws and the catch below adds context.
        if (!GetConnected())
            Connect(false, -1);
        if (GetConnected()) {
            // Only the outermost start resets the DML count; nested starts keep it.
            if (!GetInTransaction())
                nDMLSqlCount_ = 0;
            connection_->startTransaction();
        }
    } catch (Exception &e) {
        const QString title = GetErrorMessageTitle();
        e.setMessage(title + QStringLiteral(".StartTransaction(): ") + e.message());
        logFormat(logError, QStringLiteral("%s Error - StartTransaction: %s."), {title, e.message()});
        throw;
    }
}

bool TCommDMBase::Commit()
{
    try {
        // Failures return false instead of throwing, so callers must check the result.
        connection_->commit();
    } catch (const Exception &e) {
        logFormat(logError, QStringLiteral("%s Error - Commit %s."), {GetErrorMessageTitle(), e.message()});
        return false;
    }
    // The count is reset only when the outermost level ends; DML from inner levels still counts
    // until then.
    if (!GetInTransaction())
        nDMLSqlCount_ = 0;
    return true;
}

bool TCommDMBase::Rollback()
{
    try {
        connection_->rollback();
    } catch (const Exception &e) {
        logFormat(logError, QStringLiteral("%s Error - Rollback %s."), {GetErrorMessageTitle(), e.message()});
        return false;
    }
    if (!GetInTransaction())
        nDMLSqlCount_ = 0;
    return true;
}

bool TCommDMBase::CommitAll()
{
    try {
        // Commits level by level until none is open; a failure part way leaves the remaining
        // levels open and the DML count unchanged.
        while (GetInTransaction()) {
            connection_->commit();
            processPendingEvents();
        }
    } catch (const Exception &e) {
        logFormat(logError, QStringLiteral("%s Error - CommitAll: %s."), {GetErrorMessageTitle(), e.message()});
        return false;
    }
    nDMLSqlCount_ = 0;
    return true;
}

bool TCommDMBase::RollbackAll()
{
    try {
        // Rolls back each nested level in turn; as with CommitAll, a failure leaves the remaining
        // levels and the count as they were.
        while (GetInTransaction()) {
            connection_->rollback();
            processPendingEvents();
        }
    } catch (const Exception &e) {
        logFormat(logError, QStringLiteral("%s Error - RollbackAll %s."), {GetErrorMessageTitle(), e.message()});
        return false;
    }
    nDMLSqlCount_ = 0;
    return true;
}
