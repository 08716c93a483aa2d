#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` as the whole file, making its folder when needed. A test cannot go
// on without its input, so a failure ends the test program.
void writeBytes(const QString &path, const QByteArray &bytes);
// The whole file, or "<missing>" when it cannot be read.
QByteArray readBytes(const QString &path);
