#pragma once

#include <QString>
#include <memory>

class QByteArray;
class QFileDevice;
class QIODevice;

// Writes a file whole or not at all. A new or regular file is written to a temporary name beside
// it (QSaveFile), flushed and checked, synced, and renamed over it only when every byte arrived;
// an existing file that is no regular file (a device such as /dev/null or /dev/full, a pipe) is
// written directly, since renaming over it would replace the device itself. A target that is a
// folder is refused. A write error (full disk, EFBIG) makes commit() fail with the system's
// reason; a writer never committed leaves the target as it was and removes its temporary file.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString &fileName);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Opens for writing; false with errorString() when the file cannot be made.
    bool open();
    QIODevice *device();
    // Writes all of `bytes`; false with errorString() when some could not be written.
    bool write(const QByteArray &bytes);
    // Whether a write has failed already, so a long writer can stop early.
    bool failed() const;
    // Finishes the file; false with errorString() when any byte could not be written. The file
    // is given up then, as by cancel().
    bool commit();
    // Gives the file up after the caller's own writing failed (a stream that could not write):
    // the target stays as it was, and errorString() names the system's cause where there is one.
    void cancel();
    QString errorString() const;

private:
    bool flushed();
    void giveUp();

    std::unique_ptr<QFileDevice> file_;
    bool direct_ = false;
    QString error_; // kept from before the file is given up, which resets the device's error
};
