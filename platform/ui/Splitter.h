#pragma once

#include <QSize>
#include <QSplitter>

// A splitter between two controls: the first is widget(0), the second widget(1). Positions are
// given as the first control's size along the splitter's axis; the second takes the rest.
// Sizes across the axis follow the splitter and cannot be set.
class Splitter : public QSplitter
{
    Q_OBJECT
public:
    explicit Splitter(QWidget *parent = nullptr);
    explicit Splitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    // nullptr when there is none.
    QWidget *firstControl() const { return widget(0); }
    QWidget *secondControl() const { return widget(1); }

    // Gives the first control exactly `size` pixels along the axis (QSplitter::setSizes would
    // share the room in proportion); the second gets what remains. Nothing without two controls.
    void setFirstSize(int size);
    // Width and height of a control as shown; (0, 0) for none.
    static QSize controlSize(const QWidget *control);
};
