#pragma once

#include <QPoint>
#include <QRgb>
#include <QString>
#include <Qt>
#include <vector>

// One drawing of a recorded page, in whole units of 0.01 mm with the origin at the page's
// top-left corner and y growing downwards.
//   Text: family and pixel size (units) as requested, p1 = (left, baseline), text.
//   Line: from p1 to p2 with the pen.
//   Rect: corners p1 and p2, outlined with the pen, filled with the brush when it is solid.
// Text is always black and never fills its background.
struct PageItem
{
    enum Kind : quint8 { Text = 0, Line = 1, Rect = 2 };

    Kind kind = Text;
    QPoint p1;
    QPoint p2;
    QString family;
    int pixelSize = 0;
    QString text;
    int penWidth = 1;
    QRgb penColor = qRgb(0, 0, 0);
    Qt::PenStyle penStyle = Qt::SolidLine;
    QRgb brushColor = qRgb(255, 255, 255);
    bool brushSolid = true;

    bool operator==(const PageItem &other) const = default;
};

// A page is its display list, drawn in order.
using Page = std::vector<PageItem>;

// Bounds that no real page reaches, in one place: the canvas records every item within them,
// saved pages beyond them are neither written nor read. Past them a page costs the painter time and memory
// without bound (a megabyte of text in a page-high font takes seconds per repaint) while nothing
// more of it could be seen on a 210 x 297 mm page.
namespace PageLimits {
constexpr int kMaxCoordinate = 1000000; // 10 m from the page's corner, either way
constexpr int kMaxTextLength = 4096;    // UTF-16 units of one text item
constexpr int kMaxFamilyLength = 256;
constexpr int kMaxPixelSize = 10000; // a 100 mm font (283 pt)
constexpr int kMaxPenWidth = 1000;   // 10 mm
constexpr quint32 kMaxItemsPerPage = 200000;
constexpr qsizetype kMaxTextPerPage = 262144; // UTF-16 units of all texts on a page
constexpr quint32 kMaxPages = 1000000;

// Whether one item keeps to the bounds (a text's font also at least one unit high).
bool withinLimits(const PageItem &item);
// Whether a whole page does: its item count, every item and all its text together.
bool withinLimits(const Page &page);
} // namespace PageLimits
