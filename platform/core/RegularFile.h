#pragma once

#include <QByteArray>
#include <sys/types.h>

// A file opened only when it is a regular file, or why not.
struct RegularFileOpen
{
    int fd = -1;          // the open descriptor, blocking unless the flags asked otherwise
    bool refused = false; // no regular file: a FIFO, a folder, a device (or a link, with O_NOFOLLOW)
    int error = 0;        // errno of an open that failed otherwise
};

// Opens `name` with the open(2) `flags` (and `mode` for O_CREAT), close-on-exec, only when it is
// a regular file. A FIFO would hold open() for good, and a signal does not end the wait (the call
// is restarted); opening a device alone can act on it. So the name is checked before the open,
// the open never blocks, and the open descriptor is checked again, since the name can change in
// between. With O_NOFOLLOW a symbolic link is refused as well.
RegularFileOpen openRegularFile(const QByteArray &name, int flags, mode_t mode = 0);
