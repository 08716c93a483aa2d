// The picture helpers of TCommDB: pictures made in the test (Qt writes PNG, JPEG and BMP; the GIF
// is written by hand, since Qt cannot), a memory table for a blob field, and one round trip
// through a blob column of an embedded Firebird file.

#include "data/uCommDB.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlQuery.h"
#include "platform/ui/ImageList.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // N - 1 drops the literal's terminating zero while keeping any zeros inside it, which a plain
    // char-pointer constructor would stop at.
    return QByteArray(text, N - 1);
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The return value is not checked; a failed save would leave the bytes empty.
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor color)
{
    // RGB32 has no alpha, so the pixel comparisons below see opaque colours.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A 1 x 1 GIF89a: screen descriptor with a two-colour table, one image, LZW data, trailer.
QByteArray tinyGif()
{
    // The length is given explicitly because the data contains zero bytes.
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                      35);
}

const QColor quadrantColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow}; // TL, TR, BL, BR

// A bitmap of size x size in four coloured quadrants.
QByteArray quadrantBitmap(int size)
{
    QImage image = filled(size, size, Qt::black);
    QPainter painter(&image);
    // h is half the side: a size of 64 gives four 32 x 32 quadrants.
    const int h = size / 2;
    painter.fillRect(0, 0, h, h, quadrantColors[0]);
    painter.fillRect(h, 0, h, h, quadrantColors[1]);
    painter.fillRect(0, h, h, h, quadrantColors[2]);
    painter.fillRect(h, h, h, h, quadrantColors[3]);
    painter.end();
    return encoded(image, "BMP");
}

QByteArray withBytes(QByteArray data, int at, const QByteArray &bytes)
{
    // Overwrites in place: the size stays the same and only the bytes from at onward change.
    data.replace(at, bytes.size(), bytes);
    return data;
}

// A one-row table whose blob field "P" holds `bytes`.
struct BlobRow
{
    explicit BlobRow(const QByteArray &bytes)
    {
        // The field is declared before createDataSet, and the row is posted, so field(0) reads the
        // stored value.
        table.addField(QStringLiteral("P"), ftBlob);
        table.createDataSet();
        table.append();
        table.field(0)->setValue(bytes);
        table.post();
    }
    const Field &field() const { return *table.field(0); }

    MemTable table;
};

} // namespace

class TestCommDBImages : public QObject
{
    Q_OBJECT

private slots:
    void detectImageFormat_data();
    void detectImageFormat();
    void imageStreamShowsPicture_data();
    void imageStreamShowsPicture();
    void imageStreamLeavesLabel_data();
    void imageStreamLeavesLabel();
    void imageListScalesWholeBitmap_data();
    void imageListScalesWholeBitmap();
    void imageListRefusesOtherKinds();
    void blobRoundTripThroughFirebird();
};

void TestCommDBImages::detectImageFormat_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("kind");
    // Detection works from the first bytes only. BMP is accepted in upper or lower case and also
    // as CI. JPEG needs JFIF or Exif, in any case, at offset 6. Five bytes are enough for GIF, but
    // three are too few for PNG. Empty input gives "".
    QTest::newRow("BM alone") << QByteArray("BM") << "BMP";
    QTest::newRow("bm lower case") << raw("bm\x10\x00\x00\x00") << "BMP";
    QTest::newRow("OS/2 CI") << raw("CI\x10\x00\x00\x00") << "BMP";
    QTest::newRow("JFIF at 6") << raw("\xff\xd8\xff\xe0\x00\x10JFIF\x00") << "JPG";
    QTest::newRow("Exif at 6") << raw("\xff\xd8\xff\xe1\x00\x10"
                                      "Exif\x00")
                               << "JPG";
    QTest::newRow("exif lower case") << raw("\xff\xd8\xff\xe1\x00\x10"
                                            "exif")
                                     << "JPG";
    QTest::newRow("other marker at 6") << raw("\xff\xd8\xff\xe2\x00\x10ICC_\x00") << "";
    QTest::newRow("GIF89a") << QByteArray("GIF89a") << "GIF";
    QTest::newRow("five bytes GIF89") << QByteArray("GIF89") << "GIF";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n") << "PNG";
    QTest::newRow("three bytes 89 PN") << QByteArray("\x89PN") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestCommDBImages::detectImageFormat()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, kind);
    QCOMPARE(TCommDB::DetectImageFormat(header), kind);
}

void TestCommDBImages::imageStreamShowsPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    // The PNG (about 90 bytes) and the GIF (35) are far below the 512 header bytes the sniffer
    // reads: small pictures are tested on the bytes they have.
    QTest::newRow("PNG 1x1") << encoded(filled(1, 1, Qt::red), "PNG") << "PNG" << QSize(1, 1);
    QTest::newRow("GIF 1x1") << tinyGif() << "GIF" << QSize(1, 1);
    QTest::newRow("JPEG") << encoded(filled(5, 3, Qt::blue), "JPEG") << "JPG" << QSize(5, 3);
    QTest::newRow("BMP") << encoded(filled(4, 7, Qt::green), "BMP") << "BMP" << QSize(4, 7);
}

void TestCommDBImages::imageStreamShowsPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QLabel label;
    // The detected kind is returned and the label gets a pixmap of the picture's own size.
    QCOMPARE(TCommDB::ImageStreamToImage(bytes, &label), kind);
    QCOMPARE(label.pixmap().size(), size);
}

void TestCommDBImages::imageStreamLeavesLabel_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // "" when nothing is raised and "" returned
    const QByteArray png = encoded(filled(40, 40, Qt::red), "PNG");
    const QByteArray jpeg = encoded(filled(8, 8, Qt::blue), "JPEG");
    QTest::newRow("empty") << QByteArray() << "";
    // A JPEG whose tag at offset 6 is overwritten is not recognised, so "" is returned without
    // raising.
    QTest::newRow("JPEG without JFIF or Exif") << withBytes(jpeg, 6, "ICC_") << "";
    QTest::newRow("PNG cut inside its data")
        << png.left(png.indexOf("IDAT") + 8) << "TCommDB.ImageStreamToImage: Cannot load the PNG picture.";
    // The lower-case header passes detection as BMP, but the bitmap loader refuses it.
    QTest::newRow("bm bitmap") << withBytes(encoded(filled(4, 4, Qt::green), "BMP"), 0, "bm")
                               << "TCommDB.ImageStreamToImage: Cannot load the BMP picture.";
    QTest::newRow("JFIF marker on garbage") << raw("\xff\xd8\xff\xe0\x00\x10JFIF\x00 not a picture")
                                            << "TCommDB.ImageStreamToImage: Cannot load the JPG picture.";
}

void TestCommDBImages::imageStreamLeavesLabel()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QLabel label;
    label.setPixmap(QPixmap::fromImage(filled(9, 9, Qt::cyan)));
    // The cache key identifies the pixmap, so an unchanged key shows the label was not touched.
    const qint64 before = label.pixmap().cacheKey();
    // A value no call returns, so an actual "" result can be told apart.
    QString result = QStringLiteral("unset");
    const auto e = raisedBy([&] { result = TCommDB::ImageStreamToImage(bytes, &label); });
    if (error.isEmpty()) {
        QVERIFY(!e);
        QCOMPARE(result, QString());
    } else {
        QVERIFY(e);
        QCOMPARE(e->message(), error);
    }
    QCOMPARE(label.pixmap().cacheKey(), before);
}

void TestCommDBImages::imageListScalesWholeBitmap_data()
{
    QTest::addColumn<int>("size");
    // The bitmap is scaled both down and up to the list's 32 x 32.
    QTest::newRow("64 down to 32") << 64;
    QTest::newRow("16 up to 32") << 16;
}

void TestCommDBImages::imageListScalesWholeBitmap()
{
    QFETCH(int, size);
    const BlobRow row(quadrantBitmap(size));
    // The image list holds 32 x 32 pictures.
    ImageList list(32, 32);
    TCommDB::AddBLOBImageToImageList(row.field(), list);
    QCOMPARE(list.count(), 1);
    const QImage added = list.pixmap(0).toImage();
    // The picture is scaled, not cropped: its corners still show all four quadrant colours.
    QCOMPARE(added.size(), QSize(32, 32));
    // The whole picture is there: each corner shows its own quadrant's colour.
    QCOMPARE(added.pixel(0, 0), quadrantColors[0].rgb());
    QCOMPARE(added.pixel(31, 0), quadrantColors[1].rgb());
    QCOMPARE(added.pixel(0, 31), quadrantColors[2].rgb());
    QCOMPARE(added.pixel(31, 31), quadrantColors[3].rgb());
}

void TestCommDBImages::imageListRefusesOtherKinds()
{
    // Only bitmaps: a PNG is not recognised here.
    const BlobRow row(encoded(filled(32, 32, Qt::red), "PNG"));
    ImageList list(32, 32);
    const auto e = raisedBy([&] { TCommDB::AddBLOBImageToImageList(row.field(), list); });
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("TCommDB.AddBLOBImageToImageList: Cannot load the bitmap."));
    // A refused picture adds nothing to the list.
    QCOMPARE(list.count(), 0);
}

void TestCommDBImages::blobRoundTripThroughFirebird()
{
    TestDatabase files;
    // Creates an empty database file; the table comes from the script below.
    const QString path = files.create(QStringLiteral("pictures.fdb"));
    QVERIFY2(!path.isEmpty(), qPrintable(files.lastError()));
    QString error;
    // Sub-type 0 is a binary blob, so the bytes come back unchanged.
    QVERIFY2(TestDatabase::runScript(path,
                                     QStringLiteral("create table PIC (ID integer not null primary key, "
                                                    "P blob sub_type 0);"),
                                     &error),
             qPrintable(error));
    QtDbConnection connection;
    connection.setProtocol(QStringLiteral("firebird-2.1"));
    connection.setDatabase(path);
    connection.connect();

    const QByteArray png = encoded(filled(6, 2, Qt::magenta), "PNG");
    const QByteArray bmp = quadrantBitmap(64);
    SqlQuery ins(&connection);
    ins.setSql(QStringLiteral("insert into PIC (ID, P) values (:ID, :P)"));
    ins.addParam(QStringLiteral("ID"), ftInteger).value = 1;
    ins.addParam(QStringLiteral("P"), ftBlob).value = png;
    ins.execSQL();
    // The same statement and parameters are reused for the second row.
    ins.paramByName(QStringLiteral("ID")).value = 2;
    ins.paramByName(QStringLiteral("P")).value = bmp;
    ins.execSQL();

    SqlQuery sel(&connection);
    sel.setSql(QStringLiteral("select P from PIC order by ID"));
    sel.open();
    // The reference stays bound to the query's first field, so after next() it reads the second
    // row's blob.
    const Field &blob = *sel.field(0);
    QByteArray bytes;
    TCommDB::BLOBToBytes(blob, bytes);
    // The blob comes back byte for byte identical to what was inserted.
    QCOMPARE(bytes, png);
    QLabel label;
    TCommDB::BLOBImageToImage(blob, &label);
    QCOMPARE(label.pixmap().size(), QSize(6, 2));

    sel.next();
    // bytes is overwritten with the second row's blob, not appended to.
    TCommDB::BLOBToBytes(blob, bytes);
    QCOMPARE(bytes, bmp);
    ImageList list(16, 16);
    TCommDB::AddBLOBImageToImageList(blob, list);
    QCOMPARE(list.count(), 1);
    // The 64 x 64 bitmap is scaled down to the list's 16 x 16.
    QCOMPARE(list.pixmap(0).size(), QSize(16, 16));
    connection.disconnect();
}

QTEST_MAIN(TestCommDBImages)
#include "tst_commdb_images.moc"
