#include "platform/ui/PageFile.h"

#include "platform/core/Exception.h"
#include "platform/core/RegularFileReader.h"
#include "platform/core/WholeFileWriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// The header: magic, version, orientation, page count.
constexpr qint64 kHeaderBytes = 4 + 4 + 1 + 4;
// The fewest bytes an item takes (a text item with two empty strings) and a page (its count).
constexpr qint64 kMinItemBytes = 1 + 4 + 4 + 4 + 4 + 4;
constexpr qint64 kMinPageBytes = 4;
// UTF-8 takes at most three bytes per UTF-16 unit.
constexpr quint32 kMaxTextBytes = 3 * PageLimits::kMaxTextLength;
constexpr quint32 kMaxFamilyBytes = 3 * PageLimits::kMaxFamilyLength;
// Items are checked as they are read; the pages hold no more than this ahead of their items.
constexpr quint32 kMaxItemsReserved = 4096;

// The file's structure is broken somewhere.
struct Damaged
{};
// The file is no saved page file at all.
struct NotPageFile
{};
struct WrongVersion
{
    quint32 version;
};
struct TooLarge
{};

class Writer
{
public:
    explicit Writer(QIODevice *device) : stream_(device) { stream_.setVersion(kStreamVersion); }

    bool ok() const { return stream_.status() == QDataStream::Ok; }

    template <typename T>
    void put(T value)
    {
        stream_ << value;
    }

    void putString(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        stream_ << static_cast<quint32>(bytes.size());
        stream_.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
    }

    void putPoint(const QPoint &p)
    {
        put<qint32>(p.x());
        put<qint32>(p.y());
    }

    void putPen(const PageItem &item)
    {
        put<qint32>(item.penWidth);
        put<quint32>(item.penColor);
        put<quint8>(static_cast<quint8>(item.penStyle));
    }

    void putPage(const Page &page)
    {
        put<quint32>(static_cast<quint32>(page.size()));
        for (const PageItem &item : page) {
            put<quint8>(item.kind);
            putPoint(item.p1);
            switch (item.kind) {
            case PageItem::Text:
                putString(item.family);
                put<qint32>(item.pixelSize);
                putString(item.text);
                break;
            case PageItem::Line:
                putPoint(item.p2);
                putPen(item);
                break;
            case PageItem::Rect:
                putPoint(item.p2);
                putPen(item);
                put<quint32>(item.brushColor);
                put<quint8>(item.brushSolid ? 1 : 0);
                break;
            }
        }
    }

private:
    QDataStream stream_;
};

// Reads from a device of a known size, checking every value as it comes.
class Reader
{
public:
    explicit Reader(QIODevice *device) : stream_(device), size_(device->size()) { stream_.setVersion(kStreamVersion); }

    qint64 pos() const { return stream_.device()->pos(); }
    qint64 left() const { return size_ - pos(); }

    template <typename T>
    T get()
    {
        T value{};
        stream_ >> value;
        if (stream_.status() != QDataStream::Ok)
            throw Damaged{};
        return value;
    }

    quint8 getByte(quint8 high)
    {
        const auto value = get<quint8>();
        if (value > high)
            throw Damaged{};
        return value;
    }

    // A count of at most `most` things that take at least `minBytes` each in what is left.
    quint32 getCount(qint64 minBytes, quint32 most)
    {
        const auto count = get<quint32>();
        if (count > most || static_cast<qint64>(count) > left() / minBytes)
            throw Damaged{};
        return count;
    }

    QString getString(quint32 maxBytes)
    {
        const auto bytes = get<quint32>();
        if (bytes > maxBytes || static_cast<qint64>(bytes) > left())
            throw Damaged{};
        QByteArray raw(static_cast<qsizetype>(bytes), Qt::Uninitialized);
        if (stream_.readRawData(raw.data(), static_cast<int>(bytes)) != static_cast<int>(bytes))
            throw Damaged{};
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw);
        if (decoder.hasError())
            throw Damaged{};
        return text;
    }

    QPoint getPoint()
    {
        const auto x = get<qint32>();
        const auto y = get<qint32>();
        return QPoint(x, y);
    }

    void getPen(PageItem &item)
    {
        item.penWidth = get<qint32>();
        item.penColor = get<quint32>();
        item.penStyle = static_cast<Qt::PenStyle>(getByte(Qt::DashDotDotLine));
    }

    PageItem getItem()
    {
        PageItem item;
        item.kind = static_cast<PageItem::Kind>(getByte(PageItem::Rect));
        item.p1 = getPoint();
        switch (item.kind) {
        case PageItem::Text:
            item.family = getString(kMaxFamilyBytes);
            item.pixelSize = get<qint32>();
            item.text = getString(kMaxTextBytes);
            break;
        case PageItem::Line:
            item.p2 = getPoint();
            getPen(item);
            break;
        case PageItem::Rect:
            item.p2 = getPoint();
            getPen(item);
            item.brushColor = get<quint32>();
            item.brushSolid = getByte(1) == 1;
            break;
        }
        if (!PageLimits::withinLimits(item))
            throw Damaged{};
        return item;
    }

    // Reads one page; into `page` when it is given, else only checks it.
    void getPage(Page *page)
    {
        const quint32 count = getCount(kMinItemBytes, PageLimits::kMaxItemsPerPage);
        if (page)
            page->reserve(std::min(count, kMaxItemsReserved));
        qsizetype text = 0;
        for (quint32 i = 0; i < count; ++i) {
            PageItem item = getItem();
            text += item.text.size();
            if (text > PageLimits::kMaxTextPerPage)
                throw Damaged{};
            if (page)
                page->push_back(std::move(item));
        }
    }

private:
    QDataStream stream_;
    qint64 size_;
};

QString loadError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot load pages from \"%1\": %2").arg(fileName, reason);
}

// Checks the whole file as it is read from the device and notes where each page starts. The
// header comes first, so a file of another kind is refused after its first bytes.
PageFile::Loaded check(QIODevice *device)
{
    Reader reader(device);
    if (reader.left() < 4 || reader.get<quint32>() != PageFile::kMagic)
        throw NotPageFile{};
    const auto version = reader.get<quint32>();
    if (version != PageFile::kVersion)
        throw WrongVersion{version};
    if (device->size() > PageFile::kMaxFileBytes)
        throw TooLarge{};
    PageFile::Loaded loaded;
    loaded.orientation = reader.getByte(1);
    const quint32 pages = reader.getCount(kMinPageBytes, PageLimits::kMaxPages);
    loaded.pageOffsets.reserve(pages);
    for (quint32 p = 0; p < pages; ++p) {
        loaded.pageOffsets.push_back(reader.pos());
        reader.getPage(nullptr);
    }
    if (reader.left() != 0)
        throw Damaged{};
    return loaded;
}

// The checked file's bytes, read by the size it was checked at.
std::shared_ptr<const QByteArray> readChecked(QFile &file, qint64 size)
{
    auto data = std::make_shared<QByteArray>(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!file.seek(0) || file.read(data->data(), size) != size)
        throw Damaged{};
    return data;
}

} // namespace

void PageFile::save(const QString &fileName, int orientation, int total, const std::function<Page(int)> &page)
{
    const auto failed = [&fileName](const QString &error) {
        return IoError(QStringLiteral("Cannot save pages to \"%1\": %2.").arg(fileName, error));
    };
    // The loader's bounds: a file it would refuse is not written.
    if (total < 0 || static_cast<quint32>(total) > PageLimits::kMaxPages)
        throw failed(QStringLiteral("%1 pages are more than a saved page file holds").arg(total));
    WholeFileWriter file(fileName);
    if (!file.open())
        throw failed(file.errorString());
    Writer writer(file.device());
    writer.put<quint32>(kMagic);
    writer.put<quint32>(kVersion);
    writer.put<quint8>(static_cast<quint8>(orientation));
    writer.put<quint32>(static_cast<quint32>(total));
    for (int p = 1; p <= total && writer.ok() && !file.failed(); ++p) {
        const Page recorded = page(p);
        if (!PageLimits::withinLimits(recorded))
            throw failed(QStringLiteral("page %1 holds more than a saved page file holds").arg(p));
        writer.putPage(recorded);
    }
    // A stream that stopped writing gives the file up; the file then tells why.
    if (!writer.ok())
        file.cancel();
    else if (file.commit())
        return;
    throw failed(file.errorString());
}

PageFile::Loaded PageFile::load(const QString &fileName)
{
    RegularFileReader reader(fileName);
    if (!reader.open())
        throw IoError(loadError(fileName,
                                reader.refused() ? QStringLiteral("not a regular file.")
                                                 : reader.errorString() + QLatin1Char('.')));
    QFile &file = reader.file();
    try {
        Loaded loaded = check(&file);
        loaded.data = readChecked(file, file.size());
        return loaded;
    } catch (const NotPageFile &) {
        throw IoError(loadError(fileName, QStringLiteral("not a saved page file.")));
    } catch (const WrongVersion &wrong) {
        throw IoError(loadError(fileName, QStringLiteral("unsupported version %1.").arg(wrong.version)));
    } catch (const TooLarge &) {
        throw IoError(loadError(fileName, QStringLiteral("the file is too large.")));
    } catch (const Damaged &) {
        throw IoError(loadError(fileName, QStringLiteral("the file is damaged.")));
    } catch (const std::bad_alloc &) {
        throw IoError(loadError(fileName, QStringLiteral("not enough memory to hold the pages.")));
    }
}

Page PageFile::readPage(const QByteArray &data, qint64 offset)
{
    QBuffer buffer;
    buffer.setData(data);
    Page page;
    try {
        if (!buffer.open(QIODevice::ReadOnly) || !buffer.seek(offset))
            return page;
        Reader(&buffer).getPage(&page);
    } catch (const Damaged &) {
        return Page(); // checked when loaded: cannot happen
    }
    return page;
}
