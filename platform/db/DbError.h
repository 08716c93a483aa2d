#pragma once

#include "platform/core/Exception.h"

class QSqlError;

// A database failure. Driver errors carry the driver's code (Firebird: the SQLCODE, -902 for a
// lost or refused link) and the class name "EZSQLException" that error texts show; misuse of a
// dataset (unknown field, bad conversion) uses "EDatabaseError".
class DbError : public Exception
{
public:
    DbError(QString message, int code, QString className = QStringLiteral("EZSQLException"))
        : Exception(std::move(message), std::move(className)), code_(code)
    {}

    int code() const noexcept { return code_; }

    // Misuse of a dataset or field.
    static DbError misuse(const QString &message) { return DbError(message, 0, QStringLiteral("EDatabaseError")); }
    // A driver error: code from the native error code when numeric, else 0; message from the
    // database text, else the driver text.
    static DbError fromSqlError(const QSqlError &error);

private:
    int code_;
};
