#pragma once

#include "common/uCommColor.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <functional>

class ImageList;
class QPainter;

// Gradient kinds. Only gtVert is drawn; the others have names only, and choosing one gives
// gtVert (see SetGradType).
enum TGradType { gtVert, gtHorz, gtVertCenter, gtHorzCenter };

// A light button that paints itself: a top-to-bottom colour gradient with cut corners, a grey
// outline, a highlight and a shadow edge, a centred caption and an optional picture or image
// of an image list. Its colours change while the mouse is over it and while the left button
// holds it down. It never takes the keyboard focus: only the mouse works it. 50 x 25 when
// made. A QAbstractButton, not a QPushButton: nothing takes it for a bit button.
//
// Colour writes store and repaint when the value differs, except the hover colours, which are
// only seen at the next paint.
class TGradRoundBtn : public QAbstractButton
{
    Q_OBJECT
    // The settings a copy of the button takes over (see TCommComponent::CopyObject).
    Q_PROPERTY(TColor BeginColor READ BeginColor WRITE SetBeginColor)
    Q_PROPERTY(TColor EndColor READ EndColor WRITE SetEndColor)
    Q_PROPERTY(TColor MouseInBeginColor READ MouseInBeginColor WRITE SetMouseInBeginColor)
    Q_PROPERTY(TColor MouseInEndColor READ MouseInEndColor WRITE SetMouseInEndColor)
    Q_PROPERTY(TColor HighLightLineColor READ HighLightLineColor WRITE SetHighLightLineColor)
    Q_PROPERTY(TColor ShadowLineColor READ ShadowLineColor WRITE SetShadowLineColor)
    Q_PROPERTY(int RoundDegree READ RoundDegree WRITE SetRoundDegree)
    Q_PROPERTY(int TextOffSetX READ TextOffSetX WRITE SetTextOffSetX)
    Q_PROPERTY(int TextOffSetY READ TextOffSetY WRITE SetTextOffSetY)
    Q_PROPERTY(int BitmapOffSetX READ BitmapOffSetX WRITE SetBitmapOffSetX)
    Q_PROPERTY(int BitmapOffSetY READ BitmapOffSetY WRITE SetBitmapOffSetY)
    Q_PROPERTY(QPixmap Bitmap READ Bitmap WRITE SetBitmapPicture)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)

public:
    // Fills the face with two colours; the default is GradientFill. While the button is down
    // it is handed the colours swapped.
    using TGradFill = std::function<void(QPainter &painter, TColor BeginC, TColor EndC)>;

    // Invokable, so that a form's controls can be duplicated.
    Q_INVOKABLE explicit TGradRoundBtn(QWidget *parent = nullptr);

    TColor BeginColor() const { return FBeginColor; }
    void SetBeginColor(TColor value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor value);
    TColor MouseInBeginColor() const { return FMouseInBeginColor; }
    void SetMouseInBeginColor(TColor value) { FMouseInBeginColor = value; }
    TColor MouseInEndColor() const { return FMouseInEndColor; }
    void SetMouseInEndColor(TColor value) { FMouseInEndColor = value; }
    TColor HighLightLineColor() const { return FHighLightLineColor; }
    void SetHighLightLineColor(TColor value);
    TColor ShadowLineColor() const { return FShadowLineColor; }
    void SetShadowLineColor(TColor value);

    TGradType GradType() const { return FGradType; }
    // A kind other than the stored one makes the kind gtVert again and the fill GradientFill.
    void SetGradType(TGradType value);
    // Replaces the face fill (an empty one fills nothing).
    void SetGradFill(TGradFill fill) { FGradFill = std::move(fill); }

    // Size of the cut corners in pixels; only 0..10 is taken.
    int RoundDegree() const { return FRoundDegree; }
    void SetRoundDegree(int value);
    int TextOffSetX() const { return FTextOffSetX; }
    void SetTextOffSetX(int value);
    int TextOffSetY() const { return FTextOffSetY; }
    void SetTextOffSetY(int value);
    int BitmapOffSetX() const { return FBitmapOffSetX; }
    void SetBitmapOffSetX(int value);
    int BitmapOffSetY() const { return FBitmapOffSetY; }
    void SetBitmapOffSetY(int value);

    // The button's own picture, drawn with its top-left pixel's colour transparent. Setting
    // copies the picture, nullptr removes it; neither repaints.
    const QPixmap &Bitmap() const { return FBitmap; }
    void SetBitmap(const QPixmap *value);
    // The same for a picture by value: a null one removes the picture.
    void SetBitmapPicture(const QPixmap &value) { SetBitmap(value.isNull() ? nullptr : &value); }
    // An image list that is not owned and must outlive its use here; its image ImageIndex is
    // drawn in place of the picture. Both setters repaint, also for the same value.
    ImageList *GetImageList() const { return FImageList; }
    void SetImageList(ImageList *value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    // Held down: by the left button or set here.
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool MouseIn() const { return FMouseIn; }

    QSize sizeHint() const override;

    // The default face fill: the gradient rows, the outline and, unless the button is down, the
    // edge lines, in the hover colours while the mouse is in, flat BeginColor while down.
    void GradientFill(QPainter &painter, TColor BeginC, TColor EndC);

    // Row y's span of the face on a button W x H with round degree R: x from first to last - 1.
    struct RowSpan
    {
        int first;
        int last;
    };
    static RowSpan FaceRowSpan(int y, int W, int H, int R);
    // Row y's colour of a gradient over H rows: per channel begin + MulDiv(y, end - begin, H).
    static TColor RowColor(TColor begin, TColor end, int y, int H);
    // The gradient rows alone, in RGB colours.
    static void PaintFaceRows(QPainter &painter, int W, int H, int R, TColor begin, TColor end);
    // The caption's top-left corner for a caption tw x th on a button W x H.
    static QPoint CaptionPosition(QSize button, QSize text, int offsetX, int offsetY);

signals:
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void DoGradFill(QPainter &painter, TColor BeginC, TColor EndC);
    void PaintEdges(QPainter &painter, int W, int H, int R) const;
    static void DrawTransparentBitmap(QPainter &painter, int x, int y, const QPixmap &bitmap);
    // GradientFill as a fill routine.
    TGradFill OwnFill();
    // Stores `value` in `field` and repaints when it differs.
    template <typename T>
    void setAndUpdate(T &field, T value);

    TColor FBeginColor = 0xFFFFFF;
    TColor FEndColor = 0xC5C5C5;
    TColor FMouseInBeginColor = 0xFFFFFF;
    TColor FMouseInEndColor = 0x959595;
    TColor FHighLightLineColor = 0xFFFFFF;
    TColor FShadowLineColor = 0x808080;
    bool FDown = false;
    TGradFill FGradFill;
    TGradType FGradType = gtVert;
    bool FMouseIn = false;
    QPixmap FBitmap;
    ImageList *FImageList = nullptr;
    int FImageIndex = 0;
    int FTextOffSetX = 0;
    int FTextOffSetY = 0;
    int FBitmapOffSetX = 0;
    int FBitmapOffSetY = 0;
    int FRoundDegree = 3;
};
