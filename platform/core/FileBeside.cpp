/*
 * Creates a randomly named hidden .tmp file in the target's folder, then syncs it, copies the
 * target's permissions and renames it over the target. The destructor deletes whatever path_
 * names, so replaceTarget() clears path_ only after a successful rename.
 */
#include "platform/core/FileBeside.h"

#include "platform/core/SystemText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

FileBeside::FileBeside(QString target) : target_(std::move(target)) {}

FileBeside::~FileBeside()
{
    if (!path_.isEmpty())
        QFile::remove(path_);
}

bool FileBeside::create()
{
    error_ = refusal(target_);
    if (!error_.isEmpty())
        return false;
    const QString folder = QFileInfo(target_).absolutePath();
    for (int attempt = 0;; ++attempt) {
        const QString candidate = folder + QStringLiteral("/.")
            + QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".tmp");
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path_ = candidate;
            return true;
        }
        // Only a name already taken earns another random try, up to attempt 100; any other open
        // failure ends at once with its error text.
        if (!QFileInfo::exists(candidate) || attempt == 100) {
            error_ = file.errorString();
            return false;
        }
    }
}

bool FileBeside::replaceTarget()
{
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // The file is reopened by name just to fsync it; rename runs only when that open and the sync
    // both succeeded.
    error_ = fd < 0 ? systemText(errno) : sync(fd);
    if (fd >= 0)
        ::close(fd);
    if (error_.isEmpty()) {
        if (QFileInfo::exists(target_))
            QFile::setPermissions(path_, QFile::permissions(target_));
        if (std::rename(native.constData(), QFile::encodeName(target_).constData()) != 0)
            error_ = systemText(errno);
    }
    if (!error_.isEmpty())
        return false;
    path_.clear(); // it is the target now
    return true;
}

QString FileBeside::refusal(const QString &target)
{
    return QFileInfo(target).isDir() ? systemText(EISDIR) : QString();
}

QString FileBeside::sync(int fd)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // EINTR retries the sync; EINVAL and EROFS count as success.
    return result == 0 || errno == EINVAL || errno == EROFS ? QString() : systemText(errno);
}
