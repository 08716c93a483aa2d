/*
 * Answers the MySQL dialect's catalogue questions: ping SQL, table existence and the sorted
 * table-name list, all read from Information_schema and restricted to the database named by DM_'s
 * current connection. The maximum-value SQL is built by the base class's maxValueSQL, with a MySQL
 * cast type chosen for 32-bit and 64-bit columns. The generator calls and every schema-changing or
 * schema-reading operation throw Exception before any statement is run. ExistTable runs its query
 * through DM_->RunSQL and judges the result by the record count that qr holds afterwards.
 */
#include "data/uCommDBMySQL.h"

#include "platform/core/Exception.h"
#include "platform/db/SqlQuery.h"

namespace {

// Marked [[noreturn]], so the bool and QString overrides can end with this call and need no return
// statement; the message names the class and the refused operation.
[[noreturn]] void refuse(const char *operation)
{
    throw Exception(QStringLiteral("TCommDBMySQL.") + QLatin1String(operation)
                    + QStringLiteral(": MySQL is not supported..."));
}

} // namespace

QString TCommDBMySQL::GetPingSQL()
{
    return QStringLiteral("select Now()");
}

QString TCommDBMySQL::GetGenerator(SqlQuery &, const QString &, int)
{
    throw Exception(QStringLiteral("TCommDBMySQL.GetGenerator: Use only on Firebird."));
}

void TCommDBMySQL::SetGenerator(SqlQuery &, const QString &, int)
{
    throw Exception(QStringLiteral("TCommDBMySQL.SetGenerator: Use only on Firebird."));
}

QString TCommDBMySQL::maxIntSQL(const QString &sTable, const QString &sGetField, std::int32_t iDefValue,
                                const QString &sWhere)
{
    // UNSIGNED is the cast type passed for the 32-bit maximum; iDefValue goes in as decimal text,
    // e.g. -1 becomes "-1".
    return maxValueSQL(sTable, sGetField, QStringLiteral("UNSIGNED"), QString::number(iDefValue), sWhere);
}

QString TCommDBMySQL::maxInt64SQL(const QString &sTable, const QString &sGetField, std::int64_t iDefValue,
                                  const QString &sWhere)
{
    // DECIMAL(20) has room for any 64-bit value, which has at most 19 digits.
    return maxValueSQL(sTable, sGetField, QStringLiteral("DECIMAL(20)"), QString::number(iDefValue), sWhere);
}

bool TCommDBMySQL::GetTableSchema(SqlQuery &, const QString &, RCommTableSchema &, bool)
{
    refuse("GetTableSchema");
}

bool TCommDBMySQL::ExistTable(SqlQuery &qr, const QString &sTableName)
{
    // The TABLE_SCHEMA filter keeps a table of the same name in another database on the server
    // from matching; LIMIT 1 is enough because only presence matters.
    DM_->RunSQL(qr,
                QStringLiteral("SELECT TABLE_NAME ") + QStringLiteral("FROM Information_schema.tables  ")
                    + QStringLiteral("WHERE TABLE_SCHEMA = ") + quotedDatabase() + QLatin1Char(' ')
                    + QStringLiteral("AND TABLE_NAME = ") + QuotedStr(sTableName) + QLatin1Char(' ')
                    + QStringLiteral("LIMIT 1 "));
    // True when at least one row came back, read from qr after RunSQL has opened it.
    return qr.recordCount() > 0;
}

bool TCommDBMySQL::GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList)
{
    // DISTINCT and ORDER BY give each name once, in sorted order.
    return runNameList(qr,
                       QStringLiteral("SELECT DISTINCT TABLE_NAME ")
                           + QStringLiteral("FROM Information_schema.tables  ")
                           + QStringLiteral("WHERE TABLE_SCHEMA = ") + quotedDatabase() + QLatin1Char(' ')
                           + QStringLiteral("ORDER BY TABLE_NAME "),
                       nameList, false);
}

bool TCommDBMySQL::MoveFieldAfter(SqlQuery &, const QString &, const QString &, const QString &)
{
    refuse("MoveFieldAfter");
}

bool TCommDBMySQL::SetNullIfBlank(SqlQuery &, const QString &, const QString &)
{
    refuse("SetNullIfBlank");
}

QString TCommDBMySQL::GetPrimaryKeyName(SqlQuery &, const QString &)
{
    refuse("GetPrimaryKeyName");
}

bool TCommDBMySQL::AlterFieldToNotNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNotNull");
}

bool TCommDBMySQL::AlterFieldToNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNull");
}

QString TCommDBMySQL::quotedDatabase() const
{
    const DbConnection *connection = DM_->GetConnection();
    // When DM_ has no connection, an empty name is quoted in its place.
    return QuotedStr(connection ? connection->database() : QString());
}
