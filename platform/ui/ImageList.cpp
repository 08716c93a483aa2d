/*
 * Keeps masked copies of pictures and draws them by index, cut to the list's fixed size.
 */
#include "platform/ui/ImageList.h"

#include <QPainter>
#include <algorithm>

ImageList::ImageList(int width, int height) : width_(width), height_(height) {}

int ImageList::append(const QPixmap &pixmap, const QBitmap &mask)
{
    // A deep copy, so setting the mask leaves the caller's pixmap untouched.
    QPixmap copy = pixmap.copy();
    if (!mask.isNull())
        copy.setMask(mask);
    images_.push_back(copy);
    return count() - 1;
}

QPixmap ImageList::pixmap(int i) const
{
    return i >= 0 && i < count() ? images_[static_cast<size_t>(i)] : QPixmap();
}

void ImageList::draw(QPainter &painter, int x, int y, int i) const
{
    if (i < 0 || i >= count())
        return;
    const QPixmap &image = images_[static_cast<size_t>(i)];
    // A smaller picture is drawn whole; a larger one is cut to width x height.
    painter.drawPixmap(x, y, image, 0, 0, std::min(width_, image.width()), std::min(height_, image.height()));
}
