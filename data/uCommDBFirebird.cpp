/*
 * Implements the Firebird dialect of TCommDB. Each operation builds a statement, runs it through
 * the data module's RunSQL on the caller's query and reads the answer from that query, which stays
 * open on the last result. Catalogue questions go to the RDB$ system tables, and names read back
 * are right-trimmed. Changing a column's NOT NULL mark first reads the engine's major version,
 * because the catalogue write and the ALTER TABLE form each serve a different range of server
 * versions.
 */
#include "data/uCommDBFirebird.h"

#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"
#include "platform/db/SqlQuery.h"

namespace {

// Column list of GetTableSchema. The CASE turns RDB$FIELD_TYPE codes into the type names callers
// see, with any code not listed becoming 'UNKNOWN', and each COALESCE gives a missing catalogue
// value as 0 or ''. The text ends at "=" so that the quoted table name can be appended.
const QString kSchemaSQL = QStringLiteral(
    "SELECT COALESCE(r.RDB$FIELD_NAME,'') AS field_name, CASE COALESCE(f.RDB$FIELD_TYPE,0) WHEN 261 THEN 'BLOB' "
    "WHEN 14  THEN 'CHAR' WHEN 40  THEN 'CSTRING' WHEN 11  THEN 'D_FLOAT' WHEN 27  THEN 'DOUBLE' WHEN 10  THEN "
    "'FLOAT' WHEN 16  THEN 'INT64' WHEN 8   THEN 'INTEGER' WHEN 9   THEN 'QUAD' WHEN 7   THEN 'SMALLINT' WHEN "
    "12  THEN 'DATE' WHEN 13  THEN 'TIME' WHEN 35  THEN 'TIMESTAMP' WHEN 37  THEN 'VARCHAR' ELSE          "
    "'UNKNOWN' END AS field_type, COALESCE(r.RDB$NULL_FLAG,0) AS field_null, COALESCE(f.RDB$FIELD_LENGTH,0) AS "
    "field_length, COALESCE(f.RDB$FIELD_SCALE,0)  AS field_scale, COALESCE(f.RDB$CHARACTER_LENGTH,0) AS "
    "field_char_length   FROM RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = "
    "f.RDB$FIELD_NAME WHERE r.RDB$RELATION_NAME = ");

} // namespace

QString TCommDBFirebird::GetPingSQL()
{
    return QStringLiteral("select CAST(current_timestamp as varchar(30)) from rdb$database");
}

QString TCommDBFirebird::GetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nIncrement)
{
    // The statement is built as text, so the generator name goes in unquoted and must come from
    // trusted code. An nIncrement of 0 reads the current value without advancing it.
    DM_->RunSQL(qr,
                QStringLiteral("SELECT GEN_ID ( ") + sGeneratorName + QStringLiteral(", ") + QString::number(nIncrement)
                    + QStringLiteral(" ) FROM RDB$DATABASE"));
    // No row raises an Exception whose message starts with the data module's error title.
    if (qr.recordCount() <= 0) {
        throw Exception(DM_->GetErrorMessageTitle() + QStringLiteral(".GetGenerator: Cannot get value from generator ")
                        + sGeneratorName + QLatin1Char('.'));
    }
    return qr.fieldByName(QStringLiteral("GEN_ID"))->asString();
}

void TCommDBFirebird::SetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nInit)
{
    DM_->RunSQL(qr,
                QStringLiteral("SET GENERATOR  ") + sGeneratorName + QStringLiteral(" TO ") + QString::number(nInit)
                    + QLatin1Char(' '));
}

bool TCommDBFirebird::GetTableSchema(SqlQuery &qr, const QString &sTableName, RCommTableSchema &fldInfo,
                                     bool usedDefault)
{
    fldInfo.clear();
    // The table name is quoted but not upper-cased, so it must match the stored name exactly. Rows
    // come in column position order, which MoveFieldAfter relies on.
    DM_->RunSQL(qr,
                kSchemaSQL + QuotedStr(sTableName) + QLatin1Char(' ') + QStringLiteral("ORDER BY RDB$FIELD_POSITION "));
    // An unknown table returns false with fldInfo empty, since it was cleared first.
    if (qr.recordCount() <= 0)
        return false;
    fldInfo.reserve(qr.recordCount());
    for (qr.first(); !qr.eof(); qr.next()) {
        RCommFieldSchema entry;
        entry.sName = trimRightText(QueryFieldAsString(qr, QStringLiteral("field_name"), QString()));
        entry.sType = trimRightText(QueryFieldAsString(qr, QStringLiteral("field_type"), QString()));
        // RDB$NULL_FLAG 1 marks NOT NULL; the query has already turned a NULL flag into 0.
        entry.isNotNull = QueryFieldAsInteger(qr, QStringLiteral("field_null"), 0) == 1;
        entry.nLength = static_cast<std::int16_t>(QueryFieldAsInteger(qr, QStringLiteral("field_length"), 0));
        entry.nScale = static_cast<std::int16_t>(QueryFieldAsInteger(qr, QStringLiteral("field_scale"), 0));
        entry.nCharLength = static_cast<std::int16_t>(QueryFieldAsInteger(qr, QStringLiteral("field_char_length"), 0));
        entry.used = usedDefault;
        fldInfo.append(entry);
    }
    return true;
}

bool TCommDBFirebird::ExistTable(SqlQuery &qr, const QString &sTableName)
{
    DM_->RunSQL(qr,
                QStringLiteral("SELECT FIRST 1 RDB$RELATION_NAME   FROM RDB$RELATION_FIELDS  WHERE "
                               "RDB$SYSTEM_FLAG = 0    AND RDB$VIEW_CONTEXT IS NULL    AND RDB$RELATION_NAME = ")
                    + QuotedStr(sTableName));
    return qr.recordCount() > 0;
}

bool TCommDBFirebird::GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList)
{
    return runNameList(qr,
                       QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME  FROM RDB$RELATION_FIELDS WHERE "
                                      "RDB$SYSTEM_FLAG=0   AND RDB$VIEW_CONTEXT IS NULL ORDER BY RDB$RELATION_NAME"),
                       nameList, true);
}

bool TCommDBFirebird::MoveFieldAfter(SqlQuery &qr, const QString &sTableName, const QString &sFieldname,
                                     const QString &sPrevFieldname)
{
    if (sPrevFieldname.isEmpty())
        return false;
    RCommTableSchema schema;
    // The result is not checked: an unknown table gives an empty schema, so prevIndex stays -1 and
    // false is returned.
    GetTableSchema(qr, sTableName, schema, true);
    int prevIndex = -1;
    int fieldIndex = -1;
    for (int i = 0; i < schema.size(); ++i) {
        if (prevIndex < 0 && sameTextAZ(schema[i].sName, sPrevFieldname))
            prevIndex = i;
        if (fieldIndex < 0 && sameTextAZ(schema[i].sName, sFieldname))
            fieldIndex = i;
    }
    if (prevIndex < 0)
        return false;
    // POSITION is 1-based and counts the columns without the moved one: a column standing before
    // the previous one frees a place in front of it.
    const int position = (fieldIndex >= 0 && fieldIndex < prevIndex) ? prevIndex + 1 : prevIndex + 2;
    try {
        DM_->RunSQL(qr,
                    QStringLiteral("ALTER TABLE ") + sTableName + QLatin1Char(' ') + QStringLiteral("ALTER COLUMN ")
                        + sFieldname + QStringLiteral(" POSITION ") + QString::number(position) + QLatin1Char(' '));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool TCommDBFirebird::SetNullIfBlank(SqlQuery &qr, const QString &sTable, const QString &sField)
{
    // The flag is 1 when the column's type code is one kSchemaSQL names BLOB, a number type, DATE,
    // TIME or TIMESTAMP; CHAR, CSTRING and VARCHAR give 0.
    DM_->RunSQL(qr,
                QStringLiteral("SELECT CASE WHEN f.RDB$FIELD_TYPE in (261,11,27,10,16,8,9,7,12,13,35) THEN 1 ELSE "
                               "0 END AS FLAG   FROM RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON "
                               "r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME WHERE r.RDB$RELATION_NAME = ")
                    + QuotedStr(sTable) + QLatin1Char(' ') + QStringLiteral("  AND r.RDB$FIELD_NAME = ")
                    + QuotedStr(sField) + QLatin1Char(' '));
    // A table or column that does not exist returns no row and so gives false.
    return qr.recordCount() > 0 && QueryFieldAsInteger(qr, 0, 0) == 1;
}

QString TCommDBFirebird::GetPrimaryKeyName(SqlQuery &qr, const QString &sTableName)
{
    // The table name is upper-cased before quoting, since Firebird stores unquoted identifiers in
    // upper case.
    DM_->RunSQL(qr,
                QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ")
                    + QuotedStr(upperCaseAZ(sTableName)) + QLatin1Char(' ')
                    + QStringLiteral("AND RDB$CONSTRAINT_TYPE = ") + QuotedStr(QStringLiteral("PRIMARY KEY"))
                    + QLatin1Char(' '));
    if (qr.recordCount() <= 0)
        return QString();
    // Constraint names come from a CHAR column, so the padding is trimmed.
    return trimRightText(QueryFieldAsString(qr, 0, QString()));
}

bool TCommDBFirebird::AlterFieldToNotNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName)
{
    return alterNullFlag(qr, sTableName, sFieldName, true);
}

bool TCommDBFirebird::AlterFieldToNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName)
{
    return alterNullFlag(qr, sTableName, sFieldName, false);
}

int TCommDBFirebird::GetEngineMajorVersion(SqlQuery &qr)
{
    DM_->RunSQL(qr, QStringLiteral("select rdb$get_context('SYSTEM','ENGINE_VERSION') from rdb$database"));
    // Only the leading digits count: "3.0.11" gives 3, and an empty answer or text starting with a
    // non-digit gives 0. The loop stops once the value passes 1000, so a long run of digits cannot
    // overflow.
    const QString version = trimText(QueryFieldAsString(qr, 0, QString()));
    int major = 0;
    for (const QChar c : version) {
        if (c < u'0' || c > u'9')
            break;
        major = major * 10 + (c.unicode() - u'0');
        if (major > 1000)
            break;
    }
    return major;
}

bool TCommDBFirebird::alterNullFlag(SqlQuery &qr, const QString &sTableName, const QString &sFieldName, bool notNull)
{
    // Upper-cased and quoted for the catalogue statements; the ALTER TABLE below uses the names as
    // given.
    const QString table = QuotedStr(upperCaseAZ(sTableName));
    const QString field = QuotedStr(upperCaseAZ(sFieldName));
    if (GetEngineMajorVersion(qr) < 3) {
        DM_->RunSQL(qr,
                    QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ")
                        + (notNull ? QStringLiteral("1") : QStringLiteral("NULL"))
                        + QStringLiteral(" WHERE RDB$RELATION_NAME = ") + table + QLatin1Char(' ')
                        + QStringLiteral("AND RDB$FIELD_NAME = ") + field + QLatin1Char(' '));
        // No affected row means the table or column was not found.
        return qr.rowsAffected() > 0;
    }
    DM_->RunSQL(qr,
                QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ") + table
                    + QStringLiteral(" AND RDB$FIELD_NAME = ") + field);
    if (qr.recordCount() <= 0)
        return false;
    DM_->RunSQL(qr,
                QStringLiteral("ALTER TABLE ") + sTableName + QStringLiteral(" ALTER ") + sFieldName
                    + (notNull ? QStringLiteral(" SET NOT NULL") : QStringLiteral(" DROP NOT NULL")));
    return true;
}
