#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/resource.h>

// Writes `bytes` to `path` as the whole file, making its folder when needed. A test cannot go
// on without its input, so a failure ends the test program.
void writeBytes(const QString &path, const QByteArray &bytes);
// The whole file, or "<missing>" when it cannot be read.
QByteArray readBytes(const QString &path);

// Runs `work` in a forked child whose files cannot grow past `limit` bytes (RLIMIT_FSIZE, with
// SIGXFSZ ignored): a write beyond it fails with EFBIG, as on a full disk, without needing one.
// Returns the text the child's work answered.
QString inLimitedChild(rlim_t limit, const std::function<QString()> &work);

// The process's open descriptors, each with the file it names ("7 -> /tmp/a.xlsx (deleted)").
QStringList openFiles();
