#pragma once

#include <QString>

// A new file beside a target, for a writer that opens its file by name itself (libxlsxwriter).
// It is made under a name nobody else uses in the target's folder, and replaceTarget() puts it
// in the target's place the way every whole-file write does: synced to the disk, given the
// permissions of the file it replaces, renamed over it. A file that never replaced its target
// is removed when this goes, whatever ended the writing.
class FileBeside
{
public:
    explicit FileBeside(QString target);
    ~FileBeside();
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;

    // Makes the empty file; false with errorString() when it cannot be made. A target that is
    // a folder is refused before anything is made.
    bool create();
    const QString &path() const { return path_; }
    // False with errorString() when the file cannot be synced or renamed.
    bool replaceTarget();
    const QString &errorString() const { return error_; }

    // The steps every whole-file write shares. Why a file cannot be put in `target`'s place
    // ("Is a directory"), or empty.
    static QString refusal(const QString &target);
    // Writes the open file's data through to the disk: empty, or the system's reason (a delayed
    // write that failed, EIO). A file that cannot be synced (a device, a pipe) passes.
    static QString sync(int fd);

private:
    QString target_;
    QString path_;
    QString error_;
};
