/*
 * Turns a Qt SQL error into a DbError, keeping the native code only when it parses as a number and
 * preferring the database's text over the driver's.
 */
#include "platform/db/DbError.h"

#include <QSqlError>

DbError DbError::fromSqlError(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().trimmed().toInt(&numeric);
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return DbError(text, numeric ? code : 0);
}
