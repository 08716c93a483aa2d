#pragma once

#include <QString>
#include <QStringList>

// Reads a whole text file into lines. The bytes are split at CR LF, LF and CR, then each line
// is decoded strictly in the given code page ("UTF-8", "CP949", ...). A leading UTF-8
// byte-order mark is skipped. Only ASCII-compatible code pages (single-byte, UTF-8, DBCS) can be
// split as bytes: UTF-16 and UTF-32 raise EncodingError.
struct LineReadResult
{
    QStringList lines; // lines decoded before the first bad one
    int badLine = -1;  // 0-based index of the first line that did not decode, or -1
};

// Raises IoError (the system's text, or "\"<path>\" is not a regular file." for a FIFO, a folder
// or a device: RegularFileReader) when the file cannot be read.
LineReadResult readTextLines(const QString &path, const QString &codePage);
