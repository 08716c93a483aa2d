/*
 * Qt Test cases for ImageList, a list of pixmaps with optional masks that draws each entry at the
 * list's own width and height. filled makes one-colour pictures, and drawn paints one entry on a
 * white 12 x 12 canvas so that single pixels can be checked. The cases check that append keeps its
 * own copy and returns the new index, that drawing follows the mask and stays inside the list's 4
 * x 4 size, and that an index outside the list draws nothing.
 */
#include "platform/ui/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// The image list draws its pictures through their masks at the list's size.
class TestImageList : public QObject
{
    Q_OBJECT

private slots:
    void appendKeepsCopies();
    void drawsThroughTheMaskAtTheListSize();
    void indexOutsideDrawsNothing_data();
    void indexOutsideDrawsNothing();
};

namespace {

QPixmap filled(int w, int h, QColor color)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

// A white canvas with image i of the list drawn at (2, 2).
QImage drawn(const ImageList &list, int i)
{
    QImage canvas(12, 12, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The entry's top-left goes to (2, 2), so a 4 x 4 entry covers x and y from 2 to 5.
    list.draw(painter, 2, 2, i);
    return canvas;
}

} // namespace

void TestImageList::appendKeepsCopies()
{
    ImageList list(4, 4);
    QPixmap red = filled(4, 4, Qt::red);
    QCOMPARE(list.append(red), 0);
    QCOMPARE(list.append(filled(4, 4, Qt::blue)), 1);
    // Repainting the caller's pixmap after append leaves the list's entry red.
    red.fill(Qt::green);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.pixmap(0).toImage().pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(list.pixmap(1).toImage().pixelColor(1, 1), QColor(Qt::blue));
    // An index past the end or below zero gives a null pixmap.
    QVERIFY(list.pixmap(2).isNull());
    QVERIFY(list.pixmap(-1).isNull());
}

void TestImageList::drawsThroughTheMaskAtTheListSize()
{
    ImageList list(4, 4);
    // A 6 x 6 red picture whose mask keeps only its left half.
    QBitmap mask(6, 6);
    mask.fill(Qt::color0);
    {
        QPainter maskPainter(&mask);
        // color1 marks pixels kept, so the mask keeps only columns 0 and 1 of the picture.
        maskPainter.fillRect(0, 0, 2, 6, Qt::color1);
    }
    list.append(filled(6, 6, Qt::red), mask);
    const QImage canvas = drawn(list, 0);
    QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::red)); // masked in
    QCOMPARE(canvas.pixelColor(3, 5), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(4, 2), QColor(Qt::white)); // masked out
    QCOMPARE(canvas.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(2, 6), QColor(Qt::white)); // below the list's height
    QCOMPARE(canvas.pixelColor(1, 1), QColor(Qt::white));
}

void TestImageList::indexOutsideDrawsNothing_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // The list holds one image, so index 1 equals the count and is the first index past the end.
    QTest::newRow("count") << 1;
}

void TestImageList::indexOutsideDrawsNothing()
{
    QFETCH(int, index);
    ImageList list(4, 4);
    list.append(filled(4, 4, Qt::black));
    QImage white(12, 12, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The canvas must still be plain white.
    QCOMPARE(drawn(list, index), white);
}

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
