#pragma once

#include "platform/ui/PageItem.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Saved pages (".prn"), our own format: a QDataStream (fixed version, big-endian) holding
//   magic "KVPG" (quint32), format version (quint32), orientation (quint8: 0 portrait,
//   1 landscape), page count (quint32), then per page its item count (quint32) and items:
//   kind (quint8), then
//     text: x, baseline (qint32), family (string), pixel size (qint32), text (string)
//     line: x1, y1, x2, y2 (qint32), pen
//     rect: x1, y1, x2, y2 (qint32), pen, brush colour (quint32), brush solid (quint8)
//   with pen = width (qint32), colour (quint32 ARGB), Qt pen style (quint8), and strings as a
//   byte count (quint32) and UTF-8.
// A file is untrusted input: reading checks the magic and version before anything else, then its
// size, and reads the rest as the file declares it, checking as it goes: every count bounded by
// the bytes left and by PageLimits, every item within PageLimits, every enumeration, the stream's
// status after each read, and that nothing trails the last page. Only a file found sound is held
// in memory. Saving refuses pages the loader would refuse.
class PageFile
{
public:
    static constexpr quint32 kMagic = 0x4B565047; // "KVPG"
    static constexpr quint32 kVersion = 1;
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    // A checked file: its bytes and where each page starts.
    struct Loaded
    {
        int orientation = 0;
        std::shared_ptr<const QByteArray> data;
        std::vector<qint64> pageOffsets;
    };

    // Writes the pages page(1)..page(total), each recorded in turn, whole or not at all.
    // Raises IoError "Cannot save pages to "<file>": <error>." also for pages beyond PageLimits.
    static void save(const QString &fileName, int orientation, int total, const std::function<Page(int)> &page);
    // Reads and checks a whole file. Raises IoError "Cannot load pages from "<file>": " and
    // "not a regular file." (a FIFO, a folder, a device: RegularFileReader), "not a saved page
    // file.", "unsupported version <n>.", "the file is too large.", "the file is damaged.",
    // "not enough memory to hold the pages." or the reason the file cannot be read.
    static Loaded load(const QString &fileName);
    // The page at `offset` of a checked file.
    static Page readPage(const QByteArray &data, qint64 offset);
};
