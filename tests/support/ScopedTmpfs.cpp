/*
 * Mounts a tmpfs of a given size with the mount command, fills it up to a free-space limit, and
 * unmounts it. mounted_ records whether the mount made here is still in place; unmount() and the
 * destructor act only while it is set.
 */
#include "tests/support/ScopedTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sys/statvfs.h>

ScopedTmpfs::ScopedTmpfs(QString mountPoint, qint64 kib) : mountPoint_(std::move(mountPoint))
{
    QDir().mkpath(mountPoint_);
    // Counts as mounted only when mount exits with 0; for example, kib 64 passes "size=64k".
    mounted_ = QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=%1k").arg(kib), QStringLiteral("tmpfs"), mountPoint_})
        == 0;
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (!mounted_)
        return;
    const QString failure = unmount();
    if (failure.isEmpty())
        return;
    // After a failed plain unmount, the failure goes to the current test, and "umount -l" detaches
    // the mount even while it is busy.
    QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
}

void ScopedTmpfs::fillUpTo(qint64 bytes) const
{
    QFile filler(mountPoint_ + QStringLiteral("/.filler"));
    // Unbuffered writes reach the filesystem at once, so each statvfs call sees the space taken so
    // far.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        qFatal("cannot fill %s: %s", qPrintable(mountPoint_), qPrintable(filler.errorString()));
    const QByteArray page(4096, 'f');
    struct statvfs fs = {};
    // For example, with 12288 bytes free and bytes 8192, one page leaves 8192, which is still not
    // below the limit, and a second page leaves 4096, which ends the loop.
    while (::statvfs(QFile::encodeName(mountPoint_).constData(), &fs) == 0
           && qint64(fs.f_bavail) * qint64(fs.f_frsize) >= bytes) {
        // A short write, which happens when the filesystem is full, also ends the loop.
        if (filler.write(page) != page.size())
            break;
    }
}

QString ScopedTmpfs::unmount()
{
    if (!mounted_)
        return {};
    // A plain umount fails while the mount is busy; mounted_ then stays set so the destructor
    // tries again.
    if (QProcess::execute(QStringLiteral("umount"), {mountPoint_}) != 0)
        return QStringLiteral("the tmpfs at %1 cannot be unmounted (still in use?)").arg(mountPoint_);
    mounted_ = false;
    return {};
}
