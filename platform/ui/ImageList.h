#pragma once

#include <QBitmap>
#include <QPixmap>
#include <vector>

class QPainter;

// A list of pictures of one fixed width and height, drawn by index. Each picture may carry a
// mask in Qt's sense (set bits are drawn, clear bits let the background show); a picture
// without one is drawn whole. The list keeps its own copies.
class ImageList
{
public:
    ImageList(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return static_cast<int>(images_.size()); }

    // Appends a copy of `pixmap` (and of `mask` unless it is null) and returns its index.
    int append(const QPixmap &pixmap, const QBitmap &mask = QBitmap());
    // Picture i with its mask applied; a null pixmap outside 0..count() - 1.
    QPixmap pixmap(int i) const;
    // Draws the top-left width x height of picture i with its top-left corner at (x, y),
    // through its mask; nothing for an index outside the list.
    void draw(QPainter &painter, int x, int y, int i) const;

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_; // masks already applied
};
