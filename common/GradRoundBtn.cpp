/*
 * Paints its own button face: a top-to-bottom colour gradient cut to a rounded outline, bevel
 * lines, a centred caption, and an image from an image list or a bitmap. paintEvent calls through
 * FGradFill, which OwnFill binds to GradientFill; GradientFill picks colours from the hover and
 * pressed state, fills the face row by row, then draws the outline and the edges. Property setters
 * repaint only on a real change, through setAndUpdate. Mouse press, release, enter and leave
 * update FDown and FMouseIn and repaint at once.
 */
#include "common/GradRoundBtn.h"

#include "platform/core/MulDiv.h"
#include "platform/ui/ColorValue.h"
#include "platform/ui/ImageList.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QRgb kOutlineColor = qRgb(0x80, 0x80, 0x80);

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// A line from a towards b without b itself, as Windows' LineTo leaves the end point out, so
// joined segments never draw a pixel twice. Lines here are level, upright or at 45 degrees.
void lineWithoutEnd(QPainter &painter, QPoint a, QPoint b)
{
    if (a == b)
        return;
    // Steps back one pixel along each moving axis: (0,0) to (5,0) draws up to (4,0), while (0,0)
    // to (1,1) draws only (0,0).
    const QPoint end = b - QPoint(sign(b.x() - a.x()), sign(b.y() - a.y()));
    if (end == a)
        painter.drawPoint(a);
    else
        painter.drawLine(a, end);
}

} // namespace

TGradRoundBtn::TGradRoundBtn(QWidget *parent) : QAbstractButton(parent)
{
    FGradFill = OwnFill();
    resize(50, 25);
    // A button painted on its parent's surface: the mouse alone works it. Tab passes it by and a
    // click leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

TGradRoundBtn::TGradFill TGradRoundBtn::OwnFill()
{
    // The fill is bound to this button; SetGradType rebinds it.
    return [this](QPainter &painter, TColor BeginC, TColor EndC) { GradientFill(painter, BeginC, EndC); };
}

template <typename T>
void TGradRoundBtn::setAndUpdate(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TGradRoundBtn::SetBeginColor(TColor value)
{
    setAndUpdate(FBeginColor, value);
}

void TGradRoundBtn::SetEndColor(TColor value)
{
    setAndUpdate(FEndColor, value);
}

void TGradRoundBtn::SetHighLightLineColor(TColor value)
{
    setAndUpdate(FHighLightLineColor, value);
}

void TGradRoundBtn::SetShadowLineColor(TColor value)
{
    setAndUpdate(FShadowLineColor, value);
}

void TGradRoundBtn::SetGradType(TGradType value)
{
    if (value == FGradType)
        return;
    // Only the vertical gradient exists: any other choice falls back to it.
    FGradType = gtVert;
    FGradFill = OwnFill();
    update();
}

void TGradRoundBtn::SetRoundDegree(int value)
{
    // Values outside 0 to 10 are ignored without any change.
    if (value >= 0 && value <= 10)
        setAndUpdate(FRoundDegree, value);
}

void TGradRoundBtn::SetTextOffSetX(int value)
{
    setAndUpdate(FTextOffSetX, value);
}

void TGradRoundBtn::SetTextOffSetY(int value)
{
    setAndUpdate(FTextOffSetY, value);
}

void TGradRoundBtn::SetBitmapOffSetX(int value)
{
    setAndUpdate(FBitmapOffSetX, value);
}

void TGradRoundBtn::SetBitmapOffSetY(int value)
{
    setAndUpdate(FBitmapOffSetY, value);
}

void TGradRoundBtn::SetBitmap(const QPixmap *value)
{
    // A null pointer clears the bitmap; otherwise the copy keeps the shown image independent of
    // the caller's pixmap.
    FBitmap = value ? value->copy() : QPixmap();
}

void TGradRoundBtn::SetImageList(ImageList *value)
{
    // In paintEvent an image list, when set, is drawn instead of the bitmap.
    FImageList = value;
    update();
}

void TGradRoundBtn::SetImageIndex(int value)
{
    FImageIndex = value;
    update();
}

void TGradRoundBtn::SetDown(bool value)
{
    setAndUpdate(FDown, value);
}

QSize TGradRoundBtn::sizeHint() const
{
    return {50, 25};
}

void TGradRoundBtn::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // repaint draws at once rather than queueing, so the pressed look shows before the handler
        // returns.
        FDown = true;
        repaint();
    }
}

void TGradRoundBtn::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        FDown = false;
        repaint();
    }
}

// Even with the focus forced on it, no key works the button.
void TGradRoundBtn::keyPressEvent(QKeyEvent *event)
{
    // QWidget's handler is called instead of QAbstractButton's, so no key press triggers a click.
    QWidget::keyPressEvent(event);
}

void TGradRoundBtn::keyReleaseEvent(QKeyEvent *event)
{
    QWidget::keyReleaseEvent(event);
}

void TGradRoundBtn::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    FMouseIn = true;
    emit mouseEnter();
    repaint();
}

void TGradRoundBtn::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    FMouseIn = false;
    emit mouseLeave();
    repaint();
}

void TGradRoundBtn::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The caption's size and position depend on the font, so a font change needs a repaint.
    if (event->type() == QEvent::FontChange)
        update();
}

void TGradRoundBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressing swaps the colours here, but GradientFill then uses FBeginColor for both, so a
    // pressed face is flat.
    if (FDown)
        DoGradFill(painter, FEndColor, FBeginColor);
    else
        DoGradFill(painter, FBeginColor, FEndColor);

    const QFontMetrics metrics(font());
    const QPoint at =
        CaptionPosition(size(), QSize(metrics.horizontalAdvance(text()), metrics.height()), FTextOffSetX, FTextOffSetY);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    // drawText takes a baseline, so the ascent is added to the top edge that CaptionPosition
    // returns.
    painter.drawText(at.x(), at.y() + metrics.ascent(), text());

    const int H = height();
    // Images sit at x = 4 and are centred vertically; the image-list path ignores the bitmap
    // offsets.
    if (FImageList)
        FImageList->draw(painter, 4, (H - FImageList->height()) / 2, FImageIndex);
    else if (!FBitmap.isNull())
        DrawTransparentBitmap(painter, FBitmapOffSetX + 4, (H - FBitmap.height()) / 2 + FBitmapOffSetY, FBitmap);
}

void TGradRoundBtn::DoGradFill(QPainter &painter, TColor BeginC, TColor EndC)
{
    if (FGradFill)
        FGradFill(painter, BeginC, EndC);
}

void TGradRoundBtn::GradientFill(QPainter &painter, TColor BeginC, TColor EndC)
{
    // The hover colours replace the given ones, and the pressed state overrides both, so pressed
    // wins over hover.
    if (FMouseIn) {
        BeginC = FMouseInBeginColor;
        EndC = FMouseInEndColor;
    }
    if (FDown) {
        BeginC = FBeginColor;
        EndC = FBeginColor;
    }
    const int W = width();
    const int H = height();
    const int R = FRoundDegree;
    PaintFaceRows(painter, W, H, R, ColorToRGB(BeginC), ColorToRGB(EndC));

    painter.setPen(QColor(kOutlineColor));
    painter.setBrush(Qt::NoBrush);
    // The rectangle ends at W - 1 and H - 1 so the one-pixel outline stays inside the widget.
    painter.drawRoundedRect(QRect(0, 0, W - 1, H - 1), R, R);
    if (!FDown)
        PaintEdges(painter, W, H, R);
}

void TGradRoundBtn::PaintEdges(QPainter &painter, int W, int H, int R) const
{
    // Highlight lines run along the top, the left and the top-left diagonal; shadow lines run
    // along the right, the bottom and the bottom-right diagonal.
    painter.setPen(colorToQColor(ColorToRGB(FHighLightLineColor)));
    lineWithoutEnd(painter, {R, 1}, {W - R, 1});
    lineWithoutEnd(painter, {1, R}, {1, H - R});
    lineWithoutEnd(painter, {1, R}, {R, 1});
    painter.setPen(colorToQColor(ColorToRGB(FShadowLineColor)));
    lineWithoutEnd(painter, {W - 2, R}, {W - 2, H - R});
    lineWithoutEnd(painter, {R, H - 2}, {W - R, H - 2});
    lineWithoutEnd(painter, {W - R - 1, H - 1}, {W - 1, H - R - 1});
}

TGradRoundBtn::RowSpan TGradRoundBtn::FaceRowSpan(int y, int W, int H, int R)
{
    // The row inset makes the corners round: with R = 4 and H = 25, row 0 is inset 4, row 3 by 1,
    // rows 4 to 21 by 0, row 22 by 1 and row 24 by 3; the span is [L, W - L).
    int L = 0;
    if (y < R)
        L = R - y;
    else if (y > H - R)
        L = R - (H - y);
    return {L, W - L};
}

TColor TGradRoundBtn::RowColor(TColor begin, TColor end, int y, int H)
{
    TColor color = 0;
    // Each byte channel is interpolated as b + y·(e − b)/H through MulDiv, so with b = 0, e = 200,
    // H = 25 and y = 10 the channel is 80; the top byte stays zero.
    for (int shift : {0, 8, 16}) {
        const int b = int((begin >> shift) & 0xFF);
        const int e = int((end >> shift) & 0xFF);
        color |= TColor((b + MulDiv(y, e - b, H)) & 0xFF) << shift;
    }
    return color;
}

void TGradRoundBtn::PaintFaceRows(QPainter &painter, int W, int H, int R, TColor begin, TColor end)
{
    for (int y = 0; y < H; ++y) {
        const RowSpan span = FaceRowSpan(y, W, H, R);
        // Rows whose inset meets or passes the middle (W ≤ 2L) are skipped.
        if (span.last > span.first)
            painter.fillRect(span.first, y, span.last - span.first, 1, colorToQColor(RowColor(begin, end, y, H)));
    }
}

QPoint TGradRoundBtn::CaptionPosition(QSize button, QSize text, int offsetX, int offsetY)
{
    const int W = button.width();
    const int H = button.height();
    const int tw = text.width();
    const int th = text.height();
    // The fit tests are strict. Offsets apply only on an axis where the text fits, except that x
    // uses offsetX when neither fits. For example, W = 50, H = 25, text 30×15 gives (10,5) plus
    // the offsets.
    const bool fitsWide = tw < W;
    const bool fitsHigh = th < H;
    if (fitsWide && fitsHigh)
        return {(W - tw) / 2 + offsetX, (H - th) / 2 + offsetY};
    if (fitsWide)
        return {(W - tw) / 2 + offsetX, 2};
    if (fitsHigh)
        return {2, (H - th) / 2 + offsetY};
    return {2 + offsetX, 2};
}

void TGradRoundBtn::DrawTransparentBitmap(QPainter &painter, int x, int y, const QPixmap &bitmap)
{
    // The top-left pixel's colour is the transparent one.
    const QColor transparent = bitmap.toImage().pixelColor(0, 0);
    // The mask is set on a copy, so the caller's pixmap gains no mask; MaskInColor makes every
    // pixel of that colour transparent.
    QPixmap masked = bitmap.copy();
    masked.setMask(bitmap.createMaskFromColor(transparent, Qt::MaskInColor));
    painter.drawPixmap(x, y, masked);
}
