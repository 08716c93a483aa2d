/*
 * Checks the gradient round button in two layers. The static helpers FaceRowSpan, PaintFaceRows,
 * RowColor and CaptionPosition are given numbers directly through data-driven rows. The widget
 * itself is rendered with grab() and probed pixel by pixel. Widget checks change state through
 * property setters, synthetic enter and leave events and QTest mouse and key clicks, then read
 * back MouseIn(), Down(), the signals and the focus. Expected colours come from a 50 x 25 button
 * with no size set, so pixel coordinates assume that size.
 */
#include "common/GradRoundBtn.h"
#include "platform/ui/ImageList.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// Registers TColor with the meta-type system so it can serve as a QTest data column and be read
// back with QFETCH in rowColor.
Q_DECLARE_METATYPE(TColor)

// The gradient round button: its face rows, colours and caption placement, then the painted
// button as grabbed from the widget, with the mouse over it and the left button down.
class TestGradRoundBtn : public QObject
{
    Q_OBJECT

private slots:
    void faceRowSpan_data();
    void faceRowSpan();
    void faceRowsFillTheirSpans_data();
    void faceRowsFillTheirSpans();
    void rowColor_data();
    void rowColor();
    void captionPosition_data();
    void captionPosition();

    void propertyWrites();
    void paintsGradientOutlineAndEdges();
    void hoverAndDownChangeTheFace();
    void replacedFillSeesColoursSwappedWhileDown();
    void listImageWinsOverThePicture();
    void pictureTopLeftColourIsTransparent();
    void mouseSignals();
    void neverTakesTheFocus();
};

namespace {

// The FF to C5 step of 0x3A times 12 / 25 is 27.84, rounded to 28, and FF minus 28 is E3; the
// painted face and RowColor must both produce it.
constexpr QRgb kFaceY12 = qRgb(0xE3, 0xE3, 0xE3); // FFFFFF to C5C5C5 at row 12 of 25
constexpr QRgb kGrey = qRgb(0x80, 0x80, 0x80);
constexpr QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

// Grabs a fresh rendering on each call, so a check sees every state change made before it. OR-ing
// in full alpha makes pixels outside the cut corners, which the grab may leave transparent,
// compare by colour alone.
QRgb pixel(TGradRoundBtn &button, int x, int y)
{
    return button.grab().toImage().pixel(x, y) | 0xFF000000;
}

// Solid pixmap of the given size and colour, used both as a button picture and as a list image.
QPixmap filled(int w, int h, QColor color)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

// Delivers an enter event directly, without a real cursor, so hover can be set on a widget that is
// never shown; the local, window and screen positions are all (5, 5), inside the button.
void sendEnter(QWidget &widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&widget, &enter);
}

// Plain Leave event, the counterpart of sendEnter, used to clear MouseIn().
void sendLeave(QWidget &widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

} // namespace

// Spans are half-open on a 50-wide button: first inclusive, last exclusive. Rows above R lose R -
// y pixels per side, so row 0 at R 3 keeps 3..47. Rows near the bottom lose R - (H - y), so row 24
// loses 3 - 1 = 2. On H 4, row 2 is above R and gets 1; row 3 is not, and gets 3 - 1 = 2 from the
// bottom rule.
void TestGradRoundBtn::faceRowSpan_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("R");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("row 0 cut by 3") << 0 << 25 << 3 << 3 << 47;
    QTest::newRow("row 1 cut by 2") << 1 << 25 << 3 << 2 << 48;
    QTest::newRow("row 2 cut by 1") << 2 << 25 << 3 << 1 << 49;
    QTest::newRow("row 3 full") << 3 << 25 << 3 << 0 << 50;
    QTest::newRow("row 22 full") << 22 << 25 << 3 << 0 << 50;
    QTest::newRow("row 23 cut by 1") << 23 << 25 << 3 << 1 << 49;
    QTest::newRow("row 24 cut by 2") << 24 << 25 << 3 << 2 << 48;
    QTest::newRow("R 0, row 0") << 0 << 25 << 0 << 0 << 50;
    QTest::newRow("R 0, row 24") << 24 << 25 << 0 << 0 << 50;
    QTest::newRow("low button: the top rule wins") << 2 << 4 << 3 << 1 << 49;
    QTest::newRow("low button: the bottom rule") << 3 << 4 << 3 << 2 << 48;
}

void TestGradRoundBtn::faceRowSpan()
{
    QFETCH(int, y);
    QFETCH(int, H);
    QFETCH(int, R);
    QFETCH(int, first);
    QFETCH(int, last);
    // Width is fixed at 50, so every expected last value is 50 minus the cut.
    const TGradRoundBtn::RowSpan span = TGradRoundBtn::FaceRowSpan(y, 50, H, R);
    QCOMPARE(span.first, first);
    QCOMPARE(span.last, last);
}

void TestGradRoundBtn::faceRowsFillTheirSpans_data()
{
    QTest::addColumn<int>("R");
    QTest::newRow("R 3") << 3;
    QTest::newRow("R 0") << 0;
    QTest::newRow("R 10") << 10;
}

// Paints onto a transparent image, so any pixel with non-zero alpha was touched by PaintFaceRows.
// Each row must be covered exactly on FaceRowSpan's half-open range, which ties the painter to the
// span helper for R 0, the default 3 and 10.
void TestGradRoundBtn::faceRowsFillTheirSpans()
{
    QFETCH(int, R);
    QImage image(50, 25, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The painter is scoped so it finishes before the pixels are read back.
        TGradRoundBtn::PaintFaceRows(painter, 50, 25, R, 0xFFFFFF, 0xC5C5C5);
    }
    for (int y = 0; y < 25; ++y) {
        const TGradRoundBtn::RowSpan span = TGradRoundBtn::FaceRowSpan(y, 50, 25, R);
        for (int x = 0; x < 50; ++x) {
            const bool inSpan = x >= span.first && x < span.last;
            QVERIFY2((qAlpha(image.pixel(x, y)) != 0) == inSpan,
                     qPrintable(QStringLiteral("x %1, y %2").arg(x).arg(y)));
        }
    }
    // The centre pixel must equal RowColor's value for row 12, the same figure the widget checks
    // use.
    QCOMPARE(image.pixel(25, 12), kFaceY12);
}

// RowColor moves each channel by (end - begin) * y / H and rounds. Row 24 of 25 gives 58 * 24 / 25
// = 55.68, rounded to 56, so FF falls to C7 and the last row never reaches the end colour. Toward
// 959595 the step is 106 * 24 / 25 = 101.76, rounded to 102, giving 99.
void TestGradRoundBtn::rowColor_data()
{
    QTest::addColumn<TColor>("begin");
    QTest::addColumn<TColor>("end");
    QTest::addColumn<int>("y");
    QTest::addColumn<TColor>("expected");

    QTest::newRow("y 0") << TColor(0xFFFFFF) << TColor(0xC5C5C5) << 0 << TColor(0xFFFFFF);
    QTest::newRow("y 12") << TColor(0xFFFFFF) << TColor(0xC5C5C5) << 12 << TColor(0xE3E3E3);
    QTest::newRow("y 24") << TColor(0xFFFFFF) << TColor(0xC5C5C5) << 24 << TColor(0xC7C7C7);
    QTest::newRow("hover y 24") << TColor(0xFFFFFF) << TColor(0x959595) << 24 << TColor(0x999999);
    // Red 255 - 122.4 rounds to 133, blue 122.4 to 122: each channel on its own.
    QTest::newRow("red to blue") << TColor(0x0000FF) << TColor(0xFF0000) << 12 << TColor(0x7A0085);
}

void TestGradRoundBtn::rowColor()
{
    QFETCH(TColor, begin);
    QFETCH(TColor, end);
    QFETCH(int, y);
    QFETCH(TColor, expected);
    QCOMPARE(TGradRoundBtn::RowColor(begin, end, y, 25), expected);
}

// Fitting text is centred and then moved by the offsets: (50 - 20) / 2 + 3 = 18 and (25 - 10) / 2
// + 1 = 8. An odd width of 21 gives 29 / 2 = 14, so x is 17. Text exactly as high as the button
// already gets y 2.
void TestGradRoundBtn::captionPosition_data()
{
    QTest::addColumn<QSize>("text");
    QTest::addColumn<QPoint>("expected");

    // On 50 x 25 with offsets (3, 1).
    QTest::newRow("fits") << QSize(20, 10) << QPoint(18, 8);
    QTest::newRow("halves toward zero") << QSize(21, 10) << QPoint(17, 8);
    QTest::newRow("too high") << QSize(20, 25) << QPoint(18, 2);
    QTest::newRow("too wide: x 2 without the offset") << QSize(60, 10) << QPoint(2, 8);
    QTest::newRow("too wide and too high") << QSize(50, 30) << QPoint(5, 2);
}

void TestGradRoundBtn::captionPosition()
{
    QFETCH(QSize, text);
    QFETCH(QPoint, expected);
    QCOMPARE(TGradRoundBtn::CaptionPosition(QSize(50, 25), text, 3, 1), expected);
}

// A new button is 50 x 25 with round degree 3. SetRoundDegree ignores 11 and -1 and keeps the old
// value, while 10 and 0 are taken. SetGradType(gtHorz) is ignored as well.
void TestGradRoundBtn::propertyWrites()
{
    TGradRoundBtn button;
    QCOMPARE(button.size(), QSize(50, 25));
    QCOMPARE(button.RoundDegree(), 3);
    button.SetRoundDegree(11);
    QCOMPARE(button.RoundDegree(), 3);
    button.SetRoundDegree(-1);
    QCOMPARE(button.RoundDegree(), 3);
    button.SetRoundDegree(10);
    QCOMPARE(button.RoundDegree(), 10);
    button.SetRoundDegree(0);
    QCOMPARE(button.RoundDegree(), 0);

    button.SetGradType(gtHorz);
    QCOMPARE(button.GradType(), gtVert);

    QPixmap picture = filled(4, 4, Qt::red);
    // Refilling the caller's pixmap afterwards does not change what Bitmap() returns, and passing
    // null clears it.
    button.SetBitmap(&picture);
    picture.fill(Qt::blue);
    QCOMPARE(button.Bitmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    button.SetBitmap(nullptr);
    QVERIFY(button.Bitmap().isNull());
}

void TestGradRoundBtn::paintsGradientOutlineAndEdges()
{
    TGradRoundBtn button;
    QCOMPARE(pixel(button, 25, 12), kFaceY12);
    // Outline.
    QCOMPARE(pixel(button, 25, 0), kGrey);
    QCOMPARE(pixel(button, 0, 12), kGrey);
    QCOMPARE(pixel(button, 49, 12), kGrey);
    QCOMPARE(pixel(button, 25, 24), kGrey);
    // Highlight top and left, shadow right and bottom.
    QCOMPARE(pixel(button, 25, 1), kWhite);
    QCOMPARE(pixel(button, 1, 12), kWhite);
    QCOMPARE(pixel(button, 48, 12), kGrey);
    QCOMPARE(pixel(button, 25, 23), kGrey);
    // The left edge runs from row 3 to row 21: its end point (1, 22) is face.
    QCOMPARE(pixel(button, 1, 21), kWhite);
    // For row 22, 58 * 22 / 25 = 51.04, rounded to 51, so FF becomes CC: the edge line has ended
    // and the face shows.
    QCOMPARE(pixel(button, 1, 22), qRgb(0xCC, 0xCC, 0xCC));
    // Cut corners at R 3, square ones at R 0.
    QVERIFY(pixel(button, 0, 0) != kGrey);
    button.SetRoundDegree(0);
    QCOMPARE(pixel(button, 0, 0), kGrey);
}

void TestGradRoundBtn::hoverAndDownChangeTheFace()
{
    TGradRoundBtn button;
    sendEnter(button);
    QVERIFY(button.MouseIn());
    // Hovering makes 959595 the end colour: 106 * 12 / 25 = 50.88, rounded to 51, so the centre is
    // CC.
    QCOMPARE(pixel(button, 25, 12), qRgb(0xCC, 0xCC, 0xCC)); // FFFFFF to 959595
    // TColor keeps red in its low byte, so 0x0000FF paints the hovered shadow line at x 48 pure
    // red.
    button.SetShadowLineColor(0x0000FF);
    QCOMPARE(pixel(button, 48, 12), qRgb(0xFF, 0, 0));

    // A right press must not set Down(); it is released before the left press so the two presses
    // do not overlap.
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(25, 12));
    QVERIFY(!button.Down());
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(25, 12));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 12));
    QVERIFY(button.Down());
    // Flat BeginColor, and no edge lines.
    QCOMPARE(pixel(button, 25, 12), kWhite);
    QCOMPARE(pixel(button, 25, 22), kWhite);
    QCOMPARE(pixel(button, 48, 12), kWhite);
    QCOMPARE(pixel(button, 25, 23), kWhite);
    // Releasing and then leaving brings back the plain, unhovered gradient.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(25, 12));
    QVERIFY(!button.Down());
    sendLeave(button);
    QCOMPARE(pixel(button, 25, 12), kFaceY12);
}

void TestGradRoundBtn::replacedFillSeesColoursSwappedWhileDown()
{
    TGradRoundBtn button;
    QList<QPair<TColor, TColor>> calls;
    // The replacement records each call's colour pair instead of painting, so calls gains one
    // entry per grab.
    button.SetGradFill([&](QPainter &, TColor BeginC, TColor EndC) { calls.append({BeginC, EndC}); });
    button.SetBeginColor(0x111111);
    button.SetEndColor(0x222222);
    button.grab();
    button.SetDown(true);
    button.grab();
    // value() yields a default pair when an entry is missing, so a short list fails the comparison
    // instead of indexing out of range.
    QCOMPARE(calls.value(0), qMakePair(TColor(0x111111), TColor(0x222222)));
    QCOMPARE(calls.value(1), qMakePair(TColor(0x222222), TColor(0x111111)));

    // The same kind keeps the replaced fill; another kind brings the own gradient back.
    button.SetDown(false);
    // Setting the kind the button already has keeps the replacement, and the grab adds a third
    // call.
    button.SetGradType(gtVert);
    button.grab();
    QCOMPARE(calls.size(), 3);
    // Switching to gtHorzCenter brings back the built-in gradient: the pixel is painted while the
    // call count stays at 3.
    button.SetGradType(gtHorzCenter);
    QCOMPARE(pixel(button, 25, 12), qRgb(0x19, 0x19, 0x19));
    QCOMPARE(calls.size(), 3);
}

void TestGradRoundBtn::listImageWinsOverThePicture()
{
    // A blue 10 x 10 picture (white top-left pixel) at x 4..13, y 7..16; a green 8 x 8 list
    // image at x 4..11, y 8..15.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(0, 0, kWhite);
    const QPixmap bitmap = QPixmap::fromImage(picture);
    ImageList list(8, 8);
    list.append(filled(8, 8, Qt::green));

    TGradRoundBtn button;
    button.SetBitmap(&bitmap);
    // (12, 12) lies inside the picture, which is solid blue apart from its top-left pixel.
    QCOMPARE(pixel(button, 12, 12), qRgb(0, 0, 0xFF));
    // The picture's top-left colour, white, is treated as transparent, so that corner matches the
    // face on the same row.
    QCOMPARE(pixel(button, 4, 7), pixel(button, 25, 7)); // the transparent corner shows the face

    // With a list set, its image at the current index is drawn instead of the picture, so (12,
    // 12), outside the 8 x 8 list image, now shows the face.
    button.SetImageList(&list);
    QCOMPARE(pixel(button, 6, 10), qRgb(0, 0xFF, 0));
    QCOMPARE(pixel(button, 12, 12), kFaceY12);
    // Row 16 lies below the list image, which ends at row 15.
    QCOMPARE(pixel(button, 6, 16), pixel(button, 25, 16));

    button.SetImageIndex(1); // outside the list: nothing at all
    QCOMPARE(pixel(button, 6, 10), pixel(button, 25, 10));
    QCOMPARE(pixel(button, 12, 12), kFaceY12);
}

void TestGradRoundBtn::pictureTopLeftColourIsTransparent()
{
    // Every pixel matches the top-left colour, so the whole picture is transparent and the face
    // shows at the probe point after the offset.
    const QPixmap white = filled(10, 10, Qt::white);
    TGradRoundBtn button;
    button.SetBitmap(&white);
    button.SetBitmapOffSetX(20);
    QCOMPARE(pixel(button, 28, 12), kFaceY12);
}

void TestGradRoundBtn::mouseSignals()
{
    // Enter and leave are reported through the button's own signals. A full left click still emits
    // QAbstractButton::clicked, and the leave event clears MouseIn().
    TGradRoundBtn button;
    QSignalSpy entered(&button, &TGradRoundBtn::mouseEnter);
    QSignalSpy left(&button, &TGradRoundBtn::mouseLeave);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    sendEnter(button);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 12));
    QCOMPARE(clicked.count(), 1);
    sendLeave(button);
    QCOMPARE(left.count(), 1);
    QVERIFY(!button.MouseIn());
}

void TestGradRoundBtn::neverTakesTheFocus()
{
    // The button sits between two line edits in a shown, active window, because Tab order and
    // focus only act on such a window. Tab from the first edit skips the button, and clicking the
    // button leaves the focus on the last edit.
    QWidget form;
    auto *first = new QLineEdit(&form);
    auto *button = new TGradRoundBtn(&form);
    auto *last = new QLineEdit(&form);
    button->move(0, 30);
    last->move(0, 60);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    first->setFocus();

    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(25, 12));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(QApplication::focusWidget(), last);
    // Even with the focus forced on it, Space does not click it.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

// Runs the slots above under an application object, which widget grabbing and focus need.
QTEST_MAIN(TestGradRoundBtn)
#include "tst_gradroundbtn.moc"
