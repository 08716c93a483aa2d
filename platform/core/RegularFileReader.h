#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens a file that a user can name or place (settings, language files, saved pages, text
// lists) for reading, and reads it only when it is a regular file (openRegularFile): a FIFO
// would hold the program in open() or read() for good, a device such as /dev/zero would be read
// without end, and a folder is no file. A symbolic link to a regular file is followed: users
// link their settings.
class RegularFileReader
{
public:
    explicit RegularFileReader(const QString &fileName) : fileName_(fileName) {}

    // False with errorString() when the file cannot be opened (the system's text) or is no
    // regular file ("\"<file>\" is not a regular file.").
    bool open();
    // The open file: seekable, its size known.
    QFile &file() { return file_; }
    QString errorString() const { return error_.isEmpty() ? file_.errorString() : error_; }
    // Whether open() failed because the file is no regular file.
    bool refused() const { return refused_; }

    // The whole file. Raises IoError with errorString() when it cannot be opened or read.
    static QByteArray readAll(const QString &fileName);

private:
    bool refuse();

    QString fileName_;
    QFile file_;
    QString error_; // why open() failed
    bool refused_ = false;
};
