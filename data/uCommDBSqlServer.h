#pragma once

#include "data/uCommDB.h"

// The SQL Server dialect: INFORMATION_SCHEMA for tables, the maximum and next-value queries;
// sequences and the catalogue-changing and schema operations are refused (plain Exception, no
// statement run, nothing logged).
class TCommDBSqlServer : public TCommDB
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
};
