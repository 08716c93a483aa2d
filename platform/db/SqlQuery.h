#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DbConnection.h"
#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

// One parameter of a statement, bound to the placeholder ":name".
struct SqlParam
{
    QString name;
    FieldType dataType = ftUnknown; // gives a null value its type
    ParamDirection direction = ParamDirection::Input;
    QVariant value; // invalid or null: NULL

    bool isNull() const { return !value.isValid() || value.isNull(); }
    void clear() { value = QVariant(); }
};

// A statement on a connection. open() reads every row of the result at once, so the record
// count is known before iterating, no read transaction stays open and no driver statement
// outlives the call; the rows then stay in memory until close(). Fields are made from the
// result's columns on open (kept when a reopen gives the same names and types, so pointers
// taken from fieldByName stay good). CHAR values arrive blank-padded from Firebird and are
// kept so: callers trim where a name is compared.
class SqlQuery : public DataSet
{
    Q_OBJECT
public:
    explicit SqlQuery(QObject *parent = nullptr);
    explicit SqlQuery(DbConnection *connection, QObject *parent = nullptr);
    ~SqlQuery() override;

    DbConnection *connection() const { return connection_; }
    void setConnection(DbConnection *connection); // closes the query when it changes

    const QString &sql() const { return sql_; }
    void setSql(const QString &sql); // closes the query when the text changes
    void clearSql() { setSql(QString()); }

    // Parameters are bound only when there are any; without them the text runs unprepared.
    // References are valid until the next add or clear.
    QList<SqlParam> &params() { return params_; }
    const QList<SqlParam> &params() const { return params_; }
    int paramCount() const { return static_cast<int>(params_.size()); }
    SqlParam *findParam(const QString &name);   // folds A-Z
    SqlParam &paramByName(const QString &name); // raises EDatabaseError when unknown
    SqlParam &addParam(const QString &name, FieldType type, ParamDirection direction = ParamDirection::Input);
    void clearParams() { params_.clear(); }

    // Runs a statement that returns no rows; output parameters take their values.
    void execSQL();
    // Rows changed by the last execSQL (-1 when the driver cannot tell); kept after close().
    qint64 rowsAffected() const { return rowsAffected_; }

    // Drops the rows read so far: an open query stays open, with its fields and no rows, so a
    // grid on it shows an empty table. A closed query is left as it is.
    void emptyDataSet();

    // The field type a result column maps to.
    static FieldType fieldTypeFor(const DbColumn &column);

protected:
    void doOpen() override;
    void doClose() override;

private:
    DbConnection &requireConnection() const;
    QList<DbBinding> bindings() const;
    void takeOutputs(const QList<DbBinding> &bindings);
    void makeFields(const QList<DbColumn> &columns);

    DbConnection *connection_ = nullptr;
    QString sql_;
    QList<SqlParam> params_;
    qint64 rowsAffected_ = -1;
};
