#include "platform/ui/Splitter.h"

#include <algorithm>

Splitter::Splitter(QWidget *parent) : QSplitter(parent) {}

Splitter::Splitter(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent) {}

void Splitter::setFirstSize(int size)
{
    if (!firstControl() || !secondControl())
        return;
    // The two controls share the room they have now; further controls keep theirs.
    QList<int> wanted = sizes();
    int room = wanted[0] + wanted[1];
    if (room <= 0)
        room = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth(); // not laid out yet
    room = std::max(room, 0);
    wanted[0] = std::clamp(size, 0, room);
    wanted[1] = room - wanted[0];
    setSizes(wanted);
}

QSize Splitter::controlSize(const QWidget *control)
{
    return control ? control->size() : QSize(0, 0);
}
