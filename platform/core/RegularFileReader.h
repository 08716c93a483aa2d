#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens a file that a user can name or place (settings, language files, saved pages, text
// lists) for reading, and reads it only when it is a regular file. A FIFO would hold the program
// in open() or read() for good, and a signal does not end either (the call is restarted); a
// device such as /dev/zero would be read without end; a folder is no file. So the open never
// blocks and anything but a regular file is refused, by name before it is opened and again on
// the open descriptor, since the name can change in between. A symbolic link to a regular file
// is followed: users link their settings.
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
