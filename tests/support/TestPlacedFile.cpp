/*
 * Places the chosen kind of file at a path and removes it again. For a FIFO, the constructor also
 * starts a thread that waits five seconds unless the destructor signals stop first. After that
 * wait it opens the FIFO briefly, so that a blocked open on it returns. The destructor stops and
 * joins that thread before it removes the path.
 */
#include "tests/support/TestPlacedFile.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void addPlacedKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("symlink to a regular file") << int(PlacedKind::LinkToRegular);
    QTest::newRow("FIFO") << int(PlacedKind::Fifo);
    QTest::newRow("folder") << int(PlacedKind::Folder);
    QTest::newRow("/dev/zero through a link") << int(PlacedKind::LinkToDevZero);
}

PlacedFile::PlacedFile(PlacedKind kind, const QString &path, const QByteArray &content) : path_(path)
{
    switch (kind) {
    case PlacedKind::LinkToRegular:
        target_ = targetDir_.filePath(QStringLiteral("target"));
        writeBytes(target_, content);
        // The target sits in targetDir_, so removing the path later deletes only the link, and the
        // target goes with its temporary folder.
        ok_ = QFile::link(target_, path);
        break;
    case PlacedKind::Fifo:
        ok_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        // The thread starts only once the FIFO exists, so joinable() in the destructor is true
        // just for that case.
        if (ok_)
            release_ = std::thread([this] { releaseStuckFifo(); });
        break;
    case PlacedKind::Folder:
        ok_ = QDir().mkdir(path);
        break;
    case PlacedKind::LinkToDevZero:
        target_ = QStringLiteral("/dev/zero");
        ok_ = QFile::link(target_, path);
        break;
    }
}

PlacedFile::~PlacedFile()
{
    if (release_.joinable()) {
        {
            // stopping_ is set under the mutex, so the thread cannot check it and then sleep
            // through the notify.
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        release_.join();
    }
    // rmdir removes the folder kind; for a link or a FIFO it fails and the entry is removed as a
    // file, which leaves a link's target alone.
    if (!QDir().rmdir(path_))
        QFile::remove(path_);
}

void PlacedFile::releaseStuckFifo()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; }))
        return;
    // Opening both ends never waits; it lets a waiting open() on either side return. Held a
    // moment so a released writer finds a reader, then closed so a released reader sees the end.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    stop_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
    if (fd >= 0)
        ::close(fd);
}
