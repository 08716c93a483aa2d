/*
 * Opens a path only when it names a regular file: stat or lstat checks it before a non-blocking
 * open, and fstat checks the descriptor after it. Blocking mode is then restored unless the caller
 * asked for O_NONBLOCK.
 */
#include "platform/core/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileOpen openRegularFile(const QByteArray &name, int flags, mode_t mode)
{
    const bool noFollow = (flags & O_NOFOLLOW) != 0;
    struct stat st = {};
    const int found = noFollow ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st);
    if (found == 0 && !S_ISREG(st.st_mode))
        return {-1, true, 0};
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return {-1, noFollow && errno == ELOOP, errno};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {-1, true, 0};
    }
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, false, 0};
}
