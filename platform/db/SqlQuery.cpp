/*
 * Runs SQL statements through a DbConnection and keeps the result rows in memory. The parameters
 * become bindings, with each NULL given a type from its field type, and they are sent with the
 * statement; afterwards the values of output parameters are copied back. execSQL asks for no rows,
 * while doOpen asks for rows, builds fields from the result columns and turns each value into its
 * field's stored type. Changing the connection or the SQL text closes the query first, so open
 * rows always belong to the current statement.
 */
#include "platform/db/SqlQuery.h"

#include "platform/core/Strings.h"
#include "platform/db/DbError.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// The QMetaType a field type stores, for typed NULL parameters and the fast path of open().
QMetaType storedType(FieldType type)
{
    // ftADT and ftUnknown give an invalid QMetaType, whose id no non-null value carries, so doOpen
    // runs every non-null value of such a field through coerce.
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftFixedWideChar:
        return QMetaType(QMetaType::QString);
    case ftShortint:
    case ftByte:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QMetaType(QMetaType::Int);
    case ftLargeint:
    case ftLongWord:
        return QMetaType(QMetaType::LongLong);
    case ftBoolean:
        return QMetaType(QMetaType::Bool);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return QMetaType(QMetaType::Double);
    case ftDate:
        return QMetaType(QMetaType::QDate);
    case ftTime:
        return QMetaType(QMetaType::QTime);
    case ftDateTime:
    case ftTimeStamp:
        return QMetaType(QMetaType::QDateTime);
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
        return QMetaType(QMetaType::QByteArray);
    case ftADT:
    case ftUnknown:
        break;
    }
    return QMetaType();
}

} // namespace

SqlQuery::SqlQuery(QObject *parent) : DataSet(parent) {}

SqlQuery::SqlQuery(DbConnection *connection, QObject *parent) : DataSet(parent), connection_(connection) {}

SqlQuery::~SqlQuery() = default;

void SqlQuery::setConnection(DbConnection *connection)
{
    // The same connection changes nothing, and the rows already read stay.
    if (connection == connection_)
        return;
    close();
    connection_ = connection;
}

void SqlQuery::setSql(const QString &sql)
{
    if (sql == sql_)
        return;
    close();
    sql_ = sql;
}

SqlParam *SqlQuery::findParam(const QString &name)
{
    for (SqlParam &param : params_) {
        // The first match wins, so among parameters added twice under one name the earliest is
        // found.
        if (sameTextAZ(param.name, name))
            return &param;
    }
    return nullptr;
}

SqlParam &SqlQuery::paramByName(const QString &name)
{
    if (SqlParam *param = findParam(name))
        return *param;
    throw DbError::misuse(QStringLiteral("Parameter '%1' not found").arg(name));
}

SqlParam &SqlQuery::addParam(const QString &name, FieldType type, ParamDirection direction)
{
    // No check for an existing name; the value starts invalid, which isNull counts as NULL.
    params_.append(SqlParam{name, type, direction, QVariant()});
    return params_.last();
}

DbConnection &SqlQuery::requireConnection() const
{
    // Both checks come before any driver call, so execSQL and open fail alike; a text of only
    // blanks counts as empty.
    if (!connection_)
        throw DbError::misuse(QStringLiteral("Database connection component is not assigned"));
    if (trimText(sql_).isEmpty())
        throw DbError::misuse(QStringLiteral("SQL statement is empty"));
    return *connection_;
}

QList<DbBinding> SqlQuery::bindings() const
{
    QList<DbBinding> result;
    result.reserve(params_.size());
    for (const SqlParam &param : params_) {
        QVariant value = param.value;
        if (param.isNull())
            value = QVariant(storedType(param.dataType)); // a typed NULL: drivers need the type
        result.append(DbBinding{param.name, value, param.direction});
    }
    return result;
}

void SqlQuery::takeOutputs(const QList<DbBinding> &bindings)
{
    // The bindings line up with params_ by index because bindings() builds them in that order.
    // Only parameters not marked Input take a value back, and a null comes back as an invalid
    // QVariant, the form SqlParam treats as NULL.
    for (int i = 0; i < bindings.size() && i < params_.size(); ++i) {
        if (params_[i].direction != ParamDirection::Input) {
            const QVariant &v = bindings[i].value;
            params_[i].value = v.isNull() ? QVariant() : v;
        }
    }
}

void SqlQuery::execSQL()
{
    DbConnection &connection = requireConnection();
    QList<DbBinding> values = bindings();
    // takeOutputs then reads the output values from this same list.
    const DbResult result = connection.execute(sql_, values, DbConnection::FetchMode::NoRows);
    takeOutputs(values);
    rowsAffected_ = result.rowsAffected;
}

FieldType SqlQuery::fieldTypeFor(const DbColumn &column)
{
    // Any Qt type not listed here falls back to ftString.
    switch (column.type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ftString;
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftSmallint;
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat; // Firebird NUMERIC and DECIMAL arrive as double
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        break;
    }
    return ftString;
}

void SqlQuery::makeFields(const QList<DbColumn> &columns)
{
    // Names the driver gives twice ("SELECT A, A") get a suffix, as dataset fields must differ.
    QStringList names;
    QList<FieldType> types;
    for (const DbColumn &column : columns) {
        QString name = column.name;
        // Each repeat gets the first free suffix, compared without regard to case: columns "A",
        // "A", "a" become "A", "A_1", "a_2".
        for (int n = 1; names.contains(name, Qt::CaseInsensitive); ++n)
            name = column.name + QLatin1Char('_') + QString::number(n);
        names << name;
        types << fieldTypeFor(column);
    }

    // Fields are rebuilt only when the count, a name or a type differs, so Field pointers held by
    // callers stay good when the same statement is opened again.
    bool same = fieldCount() == columns.size();
    for (int i = 0; same && i < fieldCount(); ++i)
        same = field(i)->fieldName() == names[i] && field(i)->dataType() == types[i];
    if (same)
        return;
    clearFields();
    for (int i = 0; i < columns.size(); ++i) {
        // Only string fields take the column length, and a negative length becomes 0.
        const int size = isStringFieldType(types[i]) ? std::max(0, columns[i].length) : 0;
        addField(names[i], types[i], size);
    }
}

void SqlQuery::doOpen()
{
    DbConnection &connection = requireConnection();
    QList<DbBinding> values = bindings();
    DbResult result = connection.execute(sql_, values, DbConnection::FetchMode::Rows);
    takeOutputs(values);
    // A statement that returns no columns can't be opened, though its output parameters have
    // already been taken.
    if (result.columns.isEmpty())
        throw DbError(QStringLiteral("Can not open a Resultset."), 0);

    makeFields(result.columns);
    clearRows();
    const int count = fieldCount();
    // The stored type id of each field is worked out once, so each value needs only one id
    // comparison.
    std::vector<int> stored(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        stored[static_cast<size_t>(i)] = storedType(field(i)->dataType()).id();

    rows_.reserve(static_cast<size_t>(result.rows.size()));
    for (QList<QVariant> &source : result.rows) {
        Row row(static_cast<size_t>(count));
        // A source row shorter than the field list leaves the remaining values invalid (NULL);
        // extra values are ignored.
        for (int i = 0; i < count && i < source.size(); ++i) {
            QVariant &v = source[i];
            if (v.isNull())
                continue; // NULL is an invalid QVariant in a dataset
            // A value already of the stored type is moved in without conversion; any other value
            // goes through the field's coerce.
            if (v.typeId() == stored[static_cast<size_t>(i)])
                row[static_cast<size_t>(i)] = std::move(v);
            else
                row[static_cast<size_t>(i)] = field(i)->coerce(v);
        }
        appendRow(std::move(row));
        source = QList<QVariant>(); // free the driver's copy as we go
    }
    rowsAffected_ = result.rowsAffected;
}

void SqlQuery::doClose()
{
    clearRows();
}

void SqlQuery::emptyDataSet()
{
    if (!active())
        return;
    clearRows();
    settleCursor();
    notifyReset();
}
