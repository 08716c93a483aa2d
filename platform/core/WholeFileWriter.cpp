#include "platform/core/WholeFileWriter.h"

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
    return file_->open(QIODevice::WriteOnly);
}

QIODevice *WholeFileWriter::device()
{
    return file_.get();
}

bool WholeFileWriter::failed() const
{
    return file_->error() != QFileDevice::NoError;
}

bool WholeFileWriter::commit()
{
    if (!direct_)
        return static_cast<QSaveFile *>(file_.get())->commit();
    // flush() reports what the buffer could not write; close() alone would hide it.
    const bool written = !failed() && file_->flush();
    if (!written)
        error_ = file_->errorString();
    file_->close();
    return written;
}

QString WholeFileWriter::errorString() const
{
    return error_.isEmpty() ? file_->errorString() : error_;
}
