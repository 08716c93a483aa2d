/*
 * Small file and process helpers for tests. They write and read whole files, run work in a forked
 * child with a file-size limit and bring its text answer back through a pipe, and list the
 * process's open descriptors from /proc/self/fd.
 */
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so a test never goes on with a file that holds only
    // part of its bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QString inLimitedChild(rlim_t limit, const std::function<QString()> &work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        const QByteArray answer = work().toUtf8();
        const bool sent = ::write(fds[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buffer[4096];
    // Reads until the child's end closes at _exit, so the whole answer arrives however it is
    // split; the parent closed its own write end first, or read would never see end of file.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(answer);
}

QStringList openFiles()
{
    QStringList files;
    DIR *const dir = ::opendir("/proc/self/fd");
    if (!dir)
        return files;
    while (const dirent *entry = ::readdir(dir)) {
        const QString fd = QString::fromLatin1(entry->d_name);
        // Skips "." and ".." and the descriptor that opendir itself holds, which would otherwise
        // show up in the list.
        if (fd.startsWith(u'.') || fd.toInt() == ::dirfd(dir))
            continue;
        files << fd + QStringLiteral(" -> ") + QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
    }
    ::closedir(dir);
    files.sort();
    return files;
}
