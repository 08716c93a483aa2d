#include "platform/core/WholeFileWriter.h"

#include "platform/core/FileBeside.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

WholeFileWriter::WholeFileWriter(const QString &fileName)
{
    const QFileInfo info(fileName);
    direct_ = info.exists() && !info.isFile() && !info.isDir();
    if (direct_)
        file_ = std::make_unique<QFile>(fileName);
    else
        file_ = std::make_unique<QSaveFile>(fileName);
}

// An uncommitted QSaveFile discards its temporary file when it goes.
WholeFileWriter::~WholeFileWriter() = default;

bool WholeFileWriter::open()
{
    error_ = FileBeside::refusal(file_->fileName());
    return error_.isEmpty() && file_->open(QIODevice::WriteOnly);
}

QIODevice *WholeFileWriter::device()
{
    return file_.get();
}

bool WholeFileWriter::write(const QByteArray &bytes)
{
    // A write stopped part-way by a full disk or a size limit sets no error: writing on from
    // where it stopped meets the cause.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file_->write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool WholeFileWriter::failed() const
{
    return file_->error() != QFileDevice::NoError;
}

bool WholeFileWriter::commit()
{
    // QSaveFile::commit() would rename the file after a failed final flush of its buffer (Qt
    // 6.4), and a file under the buffer's 16 KiB is written by that flush alone: the buffer goes
    // out and the data reaches the disk first, each step checked.
    bool written = flushed();
    if (written && !direct_) {
        error_ = FileBeside::sync(file_->handle());
        written = error_.isEmpty();
    }
    if (!written) {
        giveUp();
        return false;
    }
    if (direct_) {
        file_->close();
        return true;
    }
    if (static_cast<QSaveFile *>(file_.get())->commit())
        return true;
    error_ = file_->errorString();
    return false;
}

void WholeFileWriter::cancel()
{
    flushed();
    giveUp();
}

QString WholeFileWriter::errorString() const
{
    return error_.isEmpty() ? file_->errorString() : error_;
}

// Writes out the buffer and says whether every byte so far arrived, keeping the cause when not.
// A flush stopped part-way by a full disk or a size limit sets no system error and keeps the
// rest: the next try, starting where it stopped, fails with the cause.
bool WholeFileWriter::flushed()
{
    const bool before = !failed();
    qint64 left = file_->bytesToWrite();
    bool ok = file_->flush();
    while (!ok && file_->bytesToWrite() < left) {
        left = file_->bytesToWrite();
        ok = file_->flush();
    }
    if (before && ok)
        return true;
    if (error_.isEmpty())
        error_ = file_->errorString();
    return false;
}

// Closes the file and, for a temporary one, removes it now; the target stays as it was.
void WholeFileWriter::giveUp()
{
    if (error_.isEmpty())
        error_ = file_->errorString();
    if (!file_->isOpen())
        return;
    if (direct_) {
        file_->close();
        return;
    }
    auto *save = static_cast<QSaveFile *>(file_.get());
    save->cancelWriting();
    save->commit(); // refuses after cancelWriting(): closes and removes the temporary file
}
