#include "platform/core/RegularFileReader.h"

#include "platform/core/Exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool RegularFileReader::refuse()
{
    refused_ = true;
    error_ = QStringLiteral("\"%1\" is not a regular file.").arg(fileName_);
    return false;
}

bool RegularFileReader::open()
{
    const QByteArray name = QFile::encodeName(fileName_);
    struct stat st = {};
    // Refused before it is opened: opening a device alone can act on it.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return refuse();
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = qt_error_string(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error_ = file_.errorString();
        ::close(fd);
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
    if (reader.file().error() != QFileDevice::NoError)
        throw IoError(reader.file().errorString());
    return bytes;
}
