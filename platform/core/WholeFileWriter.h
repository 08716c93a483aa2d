#pragma once

#include <QString>
#include <memory>

class QFileDevice;
class QIODevice;

// Writes a file whole or not at all. A new or regular file is written to a temporary name beside
// it and renamed over it only when every byte arrived (QSaveFile); an existing file that is no
// regular file (a device such as /dev/null or /dev/full, a pipe) is written directly, since
// renaming over it would replace the device itself. A write error (full disk, EFBIG) makes
// commit() fail with the system's reason; a writer never committed leaves the target as it was.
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
    // Whether a write has failed already, so a long writer can stop early.
    bool failed() const;
    // Finishes the file; false with errorString() when any byte could not be written.
    bool commit();
    QString errorString() const;

private:
    std::unique_ptr<QFileDevice> file_;
    bool direct_ = false;
    QString error_; // kept from before close(), which may reset the device's error
};
