/*
 * Checks recorded items and pages against the bounds in PageLimits. An item must first have p1
 * inside the coordinate square, then pass a test for its kind; a page adds a cap on its item count
 * and on the length of all its texts together.
 */
#include "platform/ui/PageItem.h"

namespace PageLimits {

namespace {

// Both coordinates must lie in -kMaxCoordinate..kMaxCoordinate inclusive: (1000000, -1000000)
// passes, (1000001, 0) fails.
bool within(const QPoint &p)
{
    return p.x() >= -kMaxCoordinate && p.x() <= kMaxCoordinate && p.y() >= -kMaxCoordinate && p.y() <= kMaxCoordinate;
}

} // namespace

bool withinLimits(const PageItem &item)
{
    if (!within(item.p1))
        return false;
    switch (item.kind) {
    case PageItem::Text:
        // A text uses neither p2 nor the pen, so only its strings and font size are checked, and a
        // font size of 0 fails.
        return item.family.size() <= kMaxFamilyLength && item.text.size() <= kMaxTextLength && item.pixelSize >= 1
            && item.pixelSize <= kMaxPixelSize;
    case PageItem::Line:
    case PageItem::Rect:
        // The style range runs from NoPen through DashDotDotLine, so CustomDashLine or any larger
        // value read from a file fails.
        return within(item.p2) && item.penWidth >= 0 && item.penWidth <= kMaxPenWidth && item.penStyle >= Qt::NoPen
            && item.penStyle <= Qt::DashDotDotLine;
    }
    // A kind outside the enumeration, such as a bad byte cast to Kind, ends up here.
    return false;
}

bool withinLimits(const Page &page)
{
    // The item count is checked before any item, so a page of 200001 items fails without a walk.
    if (page.size() > kMaxItemsPerPage)
        return false;
    qsizetype text = 0;
    for (const PageItem &item : page) {
        if (!withinLimits(item))
            return false;
        text += item.text.size();
    }
    return text <= kMaxTextPerPage;
}

} // namespace PageLimits
