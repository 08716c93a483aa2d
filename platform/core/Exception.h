#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one exception base of the system. It carries the class name the user sees in error texts
// ("Unknown Error :[EConvertError]...") and a message that a handler may rewrite before the
// same failure goes on with `throw;`.
class Exception : public std::exception
{
public:
    explicit Exception(QString message, QString className = QStringLiteral("Exception"));

    const QString &className() const noexcept { return className_; }
    const QString &message() const noexcept { return message_; }
    void setMessage(QString message);

    const char *what() const noexcept override { return what_.constData(); }

private:
    QString className_;
    QString message_;
    QByteArray what_;
};

// Reading or writing a file failed.
class IoError : public Exception
{
public:
    explicit IoError(QString message) : Exception(std::move(message), QStringLiteral("EInOutError")) {}
};

// A text could not be converted (number, date, format arguments).
class ConvertError : public Exception
{
public:
    explicit ConvertError(QString message) : Exception(std::move(message), QStringLiteral("EConvertError")) {}
};

// Bytes that do not decode in the expected encoding.
class EncodingError : public Exception
{
public:
    explicit EncodingError(QString message) : Exception(std::move(message), QStringLiteral("EEncodingError")) {}
};

// A system call failed; the text is "System Error. Code: <n>." CR LF and the system's message.
class OsError : public Exception
{
public:
    explicit OsError(int code);
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A component cannot be made or named as asked (a name already taken under the same form).
class ComponentError : public Exception
{
public:
    explicit ComponentError(QString message) : Exception(std::move(message), QStringLiteral("EComponentError")) {}
};

// A floating-point operation that has no defined result.
class InvalidOpError : public Exception
{
public:
    explicit InvalidOpError(QString message) : Exception(std::move(message), QStringLiteral("EInvalidOp")) {}
};
