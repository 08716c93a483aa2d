/*
 * Builds the fake opener in a temporary folder. The constructor writes the script and puts its
 * folder ahead of PATH, the destructor puts the saved PATH back, and arguments() and pid() read
 * the files left by the script's last run.
 */
#include "tests/support/FakeXdgOpen.h"

#include <QFile>

FakeXdgOpen::FakeXdgOpen(const QString &body) : oldPath_(qgetenv("PATH"))
{
    // PATH becomes the empty temporary folder alone, so no command at all can be found by name.
    if (body.isNull()) {
        qputenv("PATH", QFile::encodeName(dir_.path()));
        return;
    }
    const QString script = dir_.filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    // %1 is the folder, so the output files land beside the script. $$ is written before the body
    // runs, so a body such as "exec sleep 60" keeps that same process id.
    const QByteArray text = QStringLiteral("#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > '%1/arguments'\n"
                                           "echo $$ > '%1/pid'\n"
                                           "%2\n")
                                .arg(dir_.path(), body)
                                .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(script));
    file.close();
    // The owner-execute bit is needed for a PATH lookup to run the script.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
}

FakeXdgOpen::~FakeXdgOpen()
{
    qputenv("PATH", oldPath_);
}

QStringList FakeXdgOpen::arguments() const
{
    QFile file(dir_.filePath(QStringLiteral("arguments")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One argument per line, with empty lines skipped, so the trailing newline adds no entry.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

qint64 FakeXdgOpen::pid() const
{
    QFile file(dir_.filePath(QStringLiteral("pid")));
    // A missing file gives 0; trimmed drops the newline that echo writes.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}
