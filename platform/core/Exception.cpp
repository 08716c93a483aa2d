/*
 * Holds each exception's message with its UTF-8 copy for what(); OsError builds its message from
 * the code and systemText().
 */
#include "platform/core/Exception.h"

#include "platform/core/SystemText.h"

Exception::Exception(QString message, QString className)
    : className_(std::move(className)), message_(std::move(message)), what_(message_.toUtf8())
{}

void Exception::setMessage(QString message)
{
    message_ = std::move(message);
    // Re-encoded so what() reports the rewritten message.
    what_ = message_.toUtf8();
}

OsError::OsError(int code)
    : Exception(QStringLiteral("System Error. Code: %1.\r\n%2").arg(code).arg(systemText(code)),
                QStringLiteral("EOSError")),
      code_(code)
{}
