#pragma once

#include "data/uCommDB.h"

// The MS Access dialect: MSysObjects for tables, "#" date literals, SWITCH in place of CASE; sequences
// and the catalogue-changing and schema operations are refused (plain Exception, no statement run,
// nothing logged).
class TCommDBMDB : public TCommDB
{
public:
    using TCommDB::TCommDB;

    QString GetPingSQL() override;
    QString GetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nIncrement) override;
    void SetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nInit) override;
    bool GetTableSchema(SqlQuery &qr, const QString &sTableName, RCommTableSchema &fldInfo, bool usedDefault) override;
    bool ExistTable(SqlQuery &qr, const QString &sTableName) override;
    bool GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList) override;
    bool MoveFieldAfter(SqlQuery &qr, const QString &sTableName, const QString &sFieldname,
                        const QString &sPrevFieldname) override;
    bool SetNullIfBlank(SqlQuery &qr, const QString &sTable, const QString &sField) override;
    QString GetPrimaryKeyName(SqlQuery &qr, const QString &sTableName) override;
    bool AlterFieldToNotNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) override;
    bool AlterFieldToNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) override;

    // "#"-delimited texts; the time parts use "." and carry no fraction of a second. The quoted
    // forms equal the unquoted ones: "#" already delimits the literal.
    QString ToDateString(TDateTime dDateTime, const QString &sFormat) override;
    QString ToTimeString(TDateTime dDateTime, const QString &sFormat) override;
    QString ToTimeMilliString(TDateTime dDateTime) override;
    QString ToDateTimeString(TDateTime dDateTime) override;
    QString ToDateTimeMilliString(TDateTime dDateTime) override;
    QString ToDateQuotedString(TDateTime dDateTime, const QString &sFormat) override;
    QString ToTimeQuotedString(TDateTime dDateTime, const QString &sFormat) override;
    QString ToTimeMilliQuotedString(TDateTime dDateTime) override;
    QString ToDateTimeQuotedString(TDateTime dDateTime) override;
    QString ToDateTimeMilliQuotedString(TDateTime dDateTime) override;

    // SWITCH ( F = K, V, ..., F = F, N ) ; an empty array gives the base text.
    QString CaseSQL(TCommStringPairArray &aStringPairArray, const QString &sFieldName, bool keyQuote, bool valueQuote,
                    const QString &sNoneValue) override;

protected:
    QString maxIntSQL(const QString &sTable, const QString &sGetField, std::int32_t iDefValue,
                      const QString &sWhere) override;
    QString maxInt64SQL(const QString &sTable, const QString &sGetField, std::int64_t iDefValue,
                        const QString &sWhere) override;
};
