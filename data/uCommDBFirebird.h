#pragma once

#include "data/uCommDB.h"

// The Firebird dialect: RDB$DATABASE, generators, FIRST 1, the RDB$ catalogue tables and
// ALTER COLUMN ... POSITION.
//
// Catalogue names (RDB$ columns are CHAR(31)) come back blank-padded from the driver; this
// dialect right-trims every name and type it reads, so callers compare them as written.
class TCommDBFirebird : public TCommDB
{
public:
    using TCommDB::TCommDB;

    QString GetPingSQL() override;
    QString GetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nIncrement) override;
    void SetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nInit) override;
    bool GetTableSchema(SqlQuery &qr, const QString &sTableName, RCommTableSchema &fldInfo, bool usedDefault) override;
    bool ExistTable(SqlQuery &qr, const QString &sTableName) override;
    bool GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList) override;
    // Puts the column directly behind sPrevFieldname, counting positions as they stand before
    // the move (so a column moved forward does not land one place too far).
    bool MoveFieldAfter(SqlQuery &qr, const QString &sTableName, const QString &sFieldname,
                        const QString &sPrevFieldname) override;
    bool SetNullIfBlank(SqlQuery &qr, const QString &sTable, const QString &sField) override;
    QString GetPrimaryKeyName(SqlQuery &qr, const QString &sTableName) override;
    // Firebird 3 and later refuse writes to RDB$RELATION_FIELDS: there the column's NOT NULL
    // mark is changed with ALTER TABLE (true when it ran; false, running nothing, for a column
    // that does not exist). Older servers get the catalogue UPDATE (true when a row changed).
    // Marking a column that holds NULLs fails, and that failure reaches the caller.
    bool AlterFieldToNotNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) override;
    bool AlterFieldToNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) override;

    // The server's major version from ENGINE_VERSION ("3.0.11" -> 3); 0 when unreadable.
    int GetEngineMajorVersion(SqlQuery &qr);

private:
    bool alterNullFlag(SqlQuery &qr, const QString &sTableName, const QString &sFieldName, bool notNull);
};
