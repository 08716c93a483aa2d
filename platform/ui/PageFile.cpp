#include "platform/ui/PageFile.h"

#include "platform/core/Exception.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// The fewest bytes an item takes (a text item with two empty strings) and a page (its count).
constexpr qint64 kMinItemBytes = 1 + 4 + 4 + 4 + 4 + 4;
constexpr qint64 kMinPageBytes = 4;
constexpr quint32 kMaxStringBytes = 1 << 20;
// Coordinates within 10 m of the page, fonts and pens up to a page's height: anything larger is
// no page of ours and could make a painter allocate without bound.
constexpr qint32 kMaxCoordinate = 1000000;
constexpr qint32 kMaxFontUnits = 29700;
constexpr qint32 kMaxPenWidth = 29700;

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

class Reader
{
public:
    Reader(const QByteArray &data, qint64 offset) : stream_(data), size_(data.size())
    {
        stream_.setVersion(kStreamVersion);
        if (!stream_.device()->seek(offset))
            throw Damaged{};
    }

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

    qint32 getInt(qint32 low, qint32 high)
    {
        const auto value = get<qint32>();
        if (value < low || value > high)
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

    // A count of things that take at least `minBytes` each in what is left.
    quint32 getCount(qint64 minBytes)
    {
        const auto count = get<quint32>();
        if (static_cast<qint64>(count) > left() / minBytes)
            throw Damaged{};
        return count;
    }

    QString getString()
    {
        const auto bytes = get<quint32>();
        if (bytes > kMaxStringBytes || static_cast<qint64>(bytes) > left())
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
        const qint32 x = getInt(-kMaxCoordinate, kMaxCoordinate);
        const qint32 y = getInt(-kMaxCoordinate, kMaxCoordinate);
        return QPoint(x, y);
    }

    void getPen(PageItem &item)
    {
        item.penWidth = getInt(0, kMaxPenWidth);
        item.penColor = get<quint32>();
        item.penStyle = static_cast<Qt::PenStyle>(getByte(Qt::DashDotDotLine));
    }

    Page getPage()
    {
        const quint32 count = getCount(kMinItemBytes);
        Page page;
        page.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            PageItem item;
            item.kind = static_cast<PageItem::Kind>(getByte(PageItem::Rect));
            item.p1 = getPoint();
            switch (item.kind) {
            case PageItem::Text:
                item.family = getString();
                item.pixelSize = getInt(1, kMaxFontUnits);
                item.text = getString();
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
            page.push_back(std::move(item));
        }
        return page;
    }

private:
    QDataStream stream_;
    qint64 size_;
};

QString loadError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot load pages from \"%1\": %2").arg(fileName, reason);
}

} // namespace

void PageFile::save(const QString &fileName, int orientation, int total, const std::function<Page(int)> &page)
{
    const auto failed = [&fileName](const QString &error) {
        return IoError(QStringLiteral("Cannot save pages to \"%1\": %2.").arg(fileName, error));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    Writer writer(&file);
    writer.put<quint32>(kMagic);
    writer.put<quint32>(kVersion);
    writer.put<quint8>(static_cast<quint8>(orientation));
    writer.put<quint32>(static_cast<quint32>(total));
    for (int p = 1; p <= total && writer.ok(); ++p)
        writer.putPage(page(p));
    if (!writer.ok() || !file.commit())
        throw failed(file.errorString());
}

PageFile::Loaded PageFile::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(loadError(fileName, file.errorString() + QLatin1Char('.')));
    if (file.size() > kMaxFileBytes)
        throw IoError(loadError(fileName, QStringLiteral("the file is too large.")));
    auto data = std::make_shared<QByteArray>(file.readAll());
    if (data->size() != file.size())
        throw IoError(loadError(fileName, file.errorString() + QLatin1Char('.')));

    Loaded loaded;
    try {
        Reader reader(*data, 0);
        if (reader.left() < 4 || reader.get<quint32>() != kMagic)
            throw NotPageFile{};
        const auto version = reader.get<quint32>();
        if (version != kVersion)
            throw WrongVersion{version};
        loaded.orientation = reader.getByte(1);
        const quint32 pages = reader.getCount(kMinPageBytes);
        loaded.pageOffsets.reserve(pages);
        for (quint32 p = 0; p < pages; ++p) {
            loaded.pageOffsets.push_back(reader.pos());
            reader.getPage();
        }
        if (reader.left() != 0)
            throw Damaged{};
    } catch (const NotPageFile &) {
        throw IoError(loadError(fileName, QStringLiteral("not a saved page file.")));
    } catch (const WrongVersion &wrong) {
        throw IoError(loadError(fileName, QStringLiteral("unsupported version %1.").arg(wrong.version)));
    } catch (const Damaged &) {
        throw IoError(loadError(fileName, QStringLiteral("the file is damaged.")));
    }
    loaded.data = std::move(data);
    return loaded;
}

Page PageFile::readPage(const QByteArray &data, qint64 offset)
{
    try {
        Reader reader(data, offset);
        return reader.getPage();
    } catch (const Damaged &) {
        return Page(); // checked when loaded: cannot happen
    }
}
