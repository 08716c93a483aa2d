#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <thread>

// What a user can place under a file's name instead of a regular file, for tables of cases over
// every reader of such files (and the log).
enum class PlacedKind {
    LinkToRegular, // a symbolic link to a regular file in another folder
    Fifo,          // a FIFO: open() and read() would wait for a writer for good
    Folder,
    LinkToDevZero, // a symbolic link to /dev/zero: read without end
};

// Adds the column "kind" (int) and one row per kind, named as above.
void addPlacedKindRows();

// Puts `kind` at `path` (its folder must exist) and takes it away again when it goes out of
// scope. A link's target lives in a folder of its own and holds `content`.
//
// A reader or writer that (wrongly) waits on the FIFO would hang the test: after a few seconds
// the FIFO's other end is opened once, briefly, so such a wait ends and the test fails instead.
class PlacedFile
{
public:
    PlacedFile(PlacedKind kind, const QString &path, const QByteArray &content = QByteArray());
    ~PlacedFile();
    PlacedFile(const PlacedFile &) = delete;
    PlacedFile &operator=(const PlacedFile &) = delete;

    // The link's target (empty for a FIFO or folder).
    QString target() const { return target_; }
    // Whether the place was made; a test cannot go on otherwise.
    bool ok() const { return ok_; }

private:
    void releaseStuckFifo();

    QString path_;
    QString target_;
    QTemporaryDir targetDir_;
    bool ok_ = false;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread release_;
};
