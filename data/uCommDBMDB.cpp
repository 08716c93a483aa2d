/*
 * Supplies the Access (MDB) dialect for TCommDB: it builds Access SQL text, looks up tables in the
 * MSysObjects system table, and throws for every operation it does not support. Statements go
 * through DM_->RunSQL or runNameList. Date and time values become #-delimited literals, so each
 * quoted variant returns the same text as its unquoted one. CASE expressions are written as Access
 * SWITCH calls.
 */
#include "data/uCommDBMDB.h"

#include "platform/core/Exception.h"
#include "platform/db/SqlQuery.h"

namespace {

// Throws "TCommDBMDB.<operation>: MDB is not supported..."; being [[noreturn]] lets each refusing
// method end without a return statement.
[[noreturn]] void refuse(const char *operation)
{
    throw Exception(QStringLiteral("TCommDBMDB.") + QLatin1String(operation)
                    + QStringLiteral(": MDB is not supported..."));
}

// Example: "CLng", "T", "ID", "X=1" gives "SELECT MAX(CLng(ID)) FROM T WHERE X=1". With an empty
// condition the text ends in a space after the table name.
QString maxSQL(const QString &conversion, const QString &sTable, const QString &sGetField, const QString &sWhere)
{
    QString sql = QStringLiteral("SELECT MAX(") + conversion + QLatin1Char('(') + sGetField + QStringLiteral(")) ")
        + QStringLiteral("FROM ") + sTable + QLatin1Char(' ');
    if (!sWhere.isEmpty())
        sql += QStringLiteral("WHERE ") + sWhere;
    return sql;
}

// Puts '#' before and after the pattern, so the formatted text comes out wrapped in the hashes
// that Access needs around a date or time literal.
QString hashed(const QString &pattern, TDateTime value)
{
    return FormatDateTime(QLatin1Char('#') + pattern + QLatin1Char('#'), value);
}

} // namespace

QString TCommDBMDB::GetPingSQL()
{
    return QStringLiteral("select Now()");
}

QString TCommDBMDB::GetGenerator(SqlQuery &, const QString &, int)
{
    refuse("GetGenerator");
}

void TCommDBMDB::SetGenerator(SqlQuery &, const QString &, int)
{
    refuse("SetGenerator");
}

// MAX yields one NULL row on no match, so these statements carry no default of their own.
// CLng (32-bit) and CDbl (wider than any Access integer) in place of CInt and CLng: CInt stops at
// 32767.
QString TCommDBMDB::maxIntSQL(const QString &sTable, const QString &sGetField, std::int32_t, const QString &sWhere)
{
    return maxSQL(QStringLiteral("CLng"), sTable, sGetField, sWhere);
}

QString TCommDBMDB::maxInt64SQL(const QString &sTable, const QString &sGetField, std::int64_t, const QString &sWhere)
{
    return maxSQL(QStringLiteral("CDbl"), sTable, sGetField, sWhere);
}

bool TCommDBMDB::GetTableSchema(SqlQuery &, const QString &, RCommTableSchema &, bool)
{
    refuse("GetTableSchema");
}

// True when the lookup returns at least one row. The name goes through QuotedStr, so a quote
// inside the name is escaped rather than ending the string.
bool TCommDBMDB::ExistTable(SqlQuery &qr, const QString &sTableName)
{
    DM_->RunSQL(qr,
                QStringLiteral("SELECT TOP 1 NAME ") + QStringLiteral("FROM MSysObjects ")
                    + QStringLiteral("WHERE NAME = ") + QuotedStr(sTableName) + QLatin1Char(' ')
                    + QStringLiteral("AND TYPE = 1 "));
    return qr.recordCount() > 0;
}

bool TCommDBMDB::GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList)
{
    // The LIKE uses Access's '*' wildcard to leave out every name starting with MSys. DISTINCT
    // with ORDER BY gives each name once, in sorted order.
    return runNameList(qr,
                       QStringLiteral("SELECT DISTINCT NAME ") + QStringLiteral("FROM MSysObjects ")
                           + QStringLiteral("WHERE TYPE = 1 ") + QStringLiteral("AND NAME NOT LIKE 'MSys*' ")
                           + QStringLiteral("ORDER BY NAME "),
                       nameList, false);
}

bool TCommDBMDB::MoveFieldAfter(SqlQuery &, const QString &, const QString &, const QString &)
{
    refuse("MoveFieldAfter");
}

bool TCommDBMDB::SetNullIfBlank(SqlQuery &, const QString &, const QString &)
{
    refuse("SetNullIfBlank");
}

QString TCommDBMDB::GetPrimaryKeyName(SqlQuery &, const QString &)
{
    refuse("GetPrimaryKeyName");
}

bool TCommDBMDB::AlterFieldToNotNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNotNull");
}

bool TCommDBMDB::AlterFieldToNull(SqlQuery &, const QString &, const QString &)
{
    refuse("AlterFieldToNull");
}

// --- Date and time texts ---

QString TCommDBMDB::ToDateString(TDateTime dDateTime, const QString &sFormat)
{
    return hashed(sFormat, dDateTime);
}

QString TCommDBMDB::ToTimeString(TDateTime dDateTime, const QString &sFormat)
{
    return hashed(sFormat, dDateTime);
}

QString TCommDBMDB::ToTimeMilliString(TDateTime dDateTime)
{
    // Uses the same seconds-level pattern as the other time texts, so no milliseconds appear in
    // the result.
    return hashed(QStringLiteral("hh.nn.ss"), dDateTime);
}

QString TCommDBMDB::ToDateTimeString(TDateTime dDateTime)
{
    return hashed(QStringLiteral("YYYY-MM-DD hh.nn.ss"), dDateTime);
}

QString TCommDBMDB::ToDateTimeMilliString(TDateTime dDateTime)
{
    // Returns exactly the same text as ToDateTimeString.
    return hashed(QStringLiteral("YYYY-MM-DD hh.nn.ss"), dDateTime);
}

QString TCommDBMDB::ToDateQuotedString(TDateTime dDateTime, const QString &sFormat)
{
    // The '#' delimiters already mark the literal, so no further quoting is added.
    return ToDateString(dDateTime, sFormat);
}

QString TCommDBMDB::ToTimeQuotedString(TDateTime dDateTime, const QString &sFormat)
{
    return ToTimeString(dDateTime, sFormat);
}

QString TCommDBMDB::ToTimeMilliQuotedString(TDateTime dDateTime)
{
    return ToTimeMilliString(dDateTime);
}

QString TCommDBMDB::ToDateTimeQuotedString(TDateTime dDateTime)
{
    return ToDateTimeString(dDateTime);
}

QString TCommDBMDB::ToDateTimeMilliQuotedString(TDateTime dDateTime)
{
    return ToDateTimeMilliString(dDateTime);
}

// --- CASE as SWITCH ---

QString TCommDBMDB::CaseSQL(TCommStringPairArray &aStringPairArray, const QString &sFieldName, bool keyQuote,
                            bool valueQuote, const QString &sNoneValue)
{
    // An empty array is handed to the base TCommDB::CaseSQL, because SWITCH needs at least one
    // pair.
    if (aStringPairArray.isEmpty())
        return TCommDB::CaseSQL(aStringPairArray, sFieldName, keyQuote, valueQuote, sNoneValue);
    // Example: the pair A→1, field F, no quoting and default 0 give "SWITCH ( F = A, 1, F = F, 0 )
    // ". SWITCH returns the value of the first condition that is true.
    QString result = QStringLiteral("SWITCH ( ");
    for (const RCommStringPair &pair : std::as_const(aStringPairArray)) {
        result += sFieldName + QStringLiteral(" = ") + (keyQuote ? QuotedStr(pair.Key) : pair.Key)
            + QStringLiteral(", ") + (valueQuote ? QuotedStr(pair.Value) : pair.Value) + QStringLiteral(", ");
    }
    // The catch-all is true for every non-NULL value, so a NULL column gives NULL, not the default.
    result += sFieldName + QStringLiteral(" = ") + sFieldName + QStringLiteral(", ")
        + (valueQuote ? QuotedStr(sNoneValue) : sNoneValue) + QLatin1Char(' ');
    result += QStringLiteral(") ");
    return result;
}
