/*
 * Opens a file through openRegularFile and hands the descriptor to a QFile, which closes it from
 * then on. A refusal becomes the "not a regular file" text and any other failure becomes the
 * system's text. readAll uses a short-lived reader and turns each failure into IoError.
 */
#include "platform/core/RegularFileReader.h"

#include "platform/core/Exception.h"
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

bool RegularFileReader::refuse()
{
    refused_ = true;
    error_ = QStringLiteral("\"%1\" is not a regular file.").arg(fileName_);
    return false;
}

bool RegularFileReader::open()
{
    const RegularFileOpen opened = openRegularFile(QFile::encodeName(fileName_), O_RDONLY);
    if (opened.refused)
        return refuse();
    if (opened.fd < 0) {
        error_ = qt_error_string(opened.error);
        return false;
    }
    if (!file_.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error_ = file_.errorString();
        ::close(opened.fd);
        return false;
    }
    return true;
}

QByteArray RegularFileReader::readAll(const QString &fileName)
{
    RegularFileReader reader(fileName);
    if (!reader.open())
        throw IoError(reader.errorString());
    QByteArray bytes = reader.file().readAll();
    // readAll returns the bytes it read even after a read error, so the error state is checked.
    if (reader.file().error() != QFileDevice::NoError)
        throw IoError(reader.file().errorString());
    return bytes;
}
