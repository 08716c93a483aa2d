/*
 * Answers the SQL Server dialect's catalogue questions: the ping SQL, table existence and the
 * table-name list, read from INFORMATION_SCHEMA.TABLES and limited to base tables, so views never
 * count. Every other override, the generators included, goes through refuse and throws Exception
 * before any statement is run. ExistTable runs through DM_->RunSQL and reads the record count left
 * in qr.
 */
#include "data/uCommDBSqlServer.h"

#include "platform/core/Exception.h"
#include "platform/db/SqlQuery.h"

namespace {

[[noreturn]] void refuse(const char *operation)
{
    throw Exception(QStringLiteral("TCommDBSqlServer.") + QLatin1String(operation)
                    + QStringLiteral(": SQL Server is not supported..."));
}

} // namespace

QString TCommDBSqlServer::GetPingSQL()
{
    // Cast to varchar(30), so the ping returns the server time as text.
    return QStringLiteral("select CAST(current_timestamp as varchar(30))");
}

QString TCommDBSqlServer::GetGenerator(SqlQuery &, const QString &, int)
{
    // Sequences are refused here as well, unlike the MySQL dialect, which names Firebird in its
    // message.
    refuse("GetGenerator");
}

void TCommDBSqlServer::SetGenerator(SqlQuery &, const QString &, int)
{
    refuse("SetGenerator");
}

bool TCommDBSqlServer::GetTableSchema(SqlQuery &, const QString &, RCommTableSchema &, bool)
{
    refuse("GetTableSchema");
}

bool TCommDBSqlServer::ExistTable(SqlQuery &qr, const QString &sTableName)
{
    // TOP 1 is enough because only presence matters. No schema filter is applied, so a table of
    // this name in any schema of the database matches.
    DM_->RunSQL(qr,
                QStringLiteral("SELECT TOP 1 TABLE_NAME ") + QStringLiteral("FROM INFORMATION_SCHEMA.TABLES ")
                    + QStringLiteral("WHERE TABLE_TYPE = ") + QuotedStr(QStringLiteral("BASE TABLE")) + QLatin1Char(' ')
                    + QStringLiteral("AND TABLE_NAME = ") + QuotedStr(sTableName) + QLatin1Char(' '));
    return qr.recordCount() > 0;
}

bool TCommDBSqlServer::GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList)
{
    // DISTINCT lists a name only once, even when several schemas hold it.
    return runNameList(qr,
                       QStringLiteral("SELECT DISTINCT TABLE_NAME ") + QStringLiteral("FROM INFORMATION_SCHEMA.TABLES ")
                           + QStringLiteral("WHERE TABLE_TYPE = ") + QuotedStr(QStringLiteral("BASE TABLE"))
                           + QLatin1Char(' ') + QStringLiteral("ORDER BY TABLE_NAME "),
                       nameList, false);
}

bool TCommDBSqlServer::MoveFieldAfter(SqlQuery &, const QString &, const QString &, const QString &)
{
    refuse("MoveFieldAfter");
}

bool TCommDBSqlServer::SetNullIfBlank(SqlQuery &, const QString &, const QString &)
{
    refuse("SetNullIfBlank");
}

QString TCommDBSqlServer::GetPrimaryKeyName(SqlQuery &, const QString &)
{
    refuse("GetPrimaryKeyName");
}

bool TCommDBSqlServer::AlterFieldToNotNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNotNull");
}

bool TCommDBSqlServer::AlterFieldToNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNull");
}
