/*
 * Wraps each mouse and key event of a checkable list so that a mark the user changes raises
 * clickCheck. reportMarkChange records the mark of the affected row, lets QListWidget handle the
 * event and then compares the mark again. setChecked and addCheckItem never pass through these
 * handlers, so they emit nothing.
 */
#include "platform/ui/CheckListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

CheckListBox::CheckListBox(QWidget *parent) : QListWidget(parent) {}

int CheckListBox::addCheckItem(const QString &text, bool checked)
{
    auto *it = new QListWidgetItem(text, this);
    // Without the user-checkable flag QListWidget would not toggle the item for a click or key.
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return row(it);
}

bool CheckListBox::checked(int row) const
{
    const QListWidgetItem *it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int row, bool checked)
{
    if (QListWidgetItem *it = item(row))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int CheckListBox::checkedCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += checked(i) ? 1 : 0;
    return n;
}

template <typename Handle>
void CheckListBox::reportMarkChange(int row, Handle handle)
{
    const QListWidgetItem *it = item(row);
    // A row of -1, as for a click on empty space, has no item, so nothing is emitted.
    const Qt::CheckState before = it ? it->checkState() : Qt::Unchecked;
    handle();
    // The item may be gone when a handler of the event rebuilt the list.
    it = item(row);
    // The row is looked up again, so after a rebuild the item now in that row is the one compared.
    if (it && it->checkState() != before)
        emit clickCheck(row);
}

void CheckListBox::mousePressEvent(QMouseEvent *event)
{
    // The row under the pointer is taken before the base handler runs; press, release and double
    // click are each wrapped because the mark may change on any of them.
    const int r = indexAt(event->position().toPoint()).row();
    reportMarkChange(r, [&] { QListWidget::mousePressEvent(event); });
}

void CheckListBox::mouseReleaseEvent(QMouseEvent *event)
{
    const int r = indexAt(event->position().toPoint()).row();
    reportMarkChange(r, [&] { QListWidget::mouseReleaseEvent(event); });
}

void CheckListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int r = indexAt(event->position().toPoint()).row();
    reportMarkChange(r, [&] { QListWidget::mouseDoubleClickEvent(event); });
}

void CheckListBox::keyPressEvent(QKeyEvent *event)
{
    // Keyboard changes apply to the current row, read before the key is handled.
    reportMarkChange(currentRow(), [&] { QListWidget::keyPressEvent(event); });
}
