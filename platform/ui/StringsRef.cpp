/*
 * Implements the StringsRef adapters over a combo box, a list widget and a plain pair of lists.
 * Indexes outside 0..count()-1 read as "" or slot -1 and are ignored on write, and a control that
 * is gone, as its QPointer shows, counts as empty. beginUpdate and endUpdate keep a nesting count
 * per adapter, switching repainting off on the first begin and back on at the matching last end.
 */
#include "platform/ui/StringsRef.h"

#include "platform/ui/CheckListBox.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

bool validIndex(int index, int count)
{
    return index >= 0 && index < count;
}

int slotOf(const QVariant &data)
{
    // An item added without data holds an invalid QVariant and reads as -1.
    return data.isValid() ? data.toInt() : -1;
}

// Nested repaint switching of a widget.
void beginWidgetUpdate(QWidget *widget, int &updates)
{
    // Only the step from 0 to 1 turns repainting off; begin, begin, end leaves it off until the
    // second end.
    if (widget && updates++ == 0)
        widget->setUpdatesEnabled(false);
}

void endWidgetUpdate(QWidget *widget, int &updates)
{
    // An end without a begin is ignored, so the count never goes below 0.
    if (updates == 0)
        return;
    // A control that is gone still has its count brought down, so later begins and ends stay
    // paired.
    if (--updates == 0 && widget)
        widget->setUpdatesEnabled(true);
}

} // namespace

int ComboBoxStrings::count() const
{
    return combo_ ? combo_->count() : 0;
}

QString ComboBoxStrings::text(int index) const
{
    return validIndex(index, count()) ? combo_->itemText(index) : QString();
}

void ComboBoxStrings::setText(int index, const QString &text)
{
    if (validIndex(index, count()))
        combo_->setItemText(index, text);
}

int ComboBoxStrings::slot(int index) const
{
    return validIndex(index, count()) ? slotOf(combo_->itemData(index, Qt::UserRole)) : -1;
}

// The program's own changes of the items select nothing and report nothing: Qt would select
// the first item added to an empty box and signal both that and clearing.
int ComboBoxStrings::add(const QString &text, int slot)
{
    if (!combo_)
        return -1;
    const QSignalBlocker blocker(combo_);
    // On an empty box this is -1, and restoring it after addItem leaves nothing selected.
    const int selected = combo_->currentIndex();
    combo_->addItem(text, slot);
    combo_->setCurrentIndex(selected);
    // addItem appends, so the new item is the last.
    return combo_->count() - 1;
}

void ComboBoxStrings::clear()
{
    if (!combo_)
        return;
    const QSignalBlocker blocker(combo_);
    combo_->clear();
}

void ComboBoxStrings::beginUpdate()
{
    beginWidgetUpdate(combo_, updates_);
}

void ComboBoxStrings::endUpdate()
{
    endWidgetUpdate(combo_, updates_);
}

int ListWidgetStrings::count() const
{
    return list_ ? list_->count() : 0;
}

QString ListWidgetStrings::text(int index) const
{
    return validIndex(index, count()) ? list_->item(index)->text() : QString();
}

void ListWidgetStrings::setText(int index, const QString &text)
{
    if (validIndex(index, count()))
        list_->item(index)->setText(text);
}

int ListWidgetStrings::slot(int index) const
{
    return validIndex(index, count()) ? slotOf(list_->item(index)->data(Qt::UserRole)) : -1;
}

int ListWidgetStrings::add(const QString &text, int slot)
{
    if (!list_)
        return -1;
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, slot);
    // Only a CheckListBox's items get a check box, starting unchecked.
    if (qobject_cast<CheckListBox *>(list_)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    list_->addItem(item);
    // A sorting list places the item by its text.
    return list_->row(item);
}

void ListWidgetStrings::clear()
{
    if (list_)
        list_->clear();
}

void ListWidgetStrings::beginUpdate()
{
    beginWidgetUpdate(list_, updates_);
}

void ListWidgetStrings::endUpdate()
{
    endWidgetUpdate(list_, updates_);
}

QString StringListStrings::text(int index) const
{
    return validIndex(index, count()) ? texts_[index] : QString();
}

void StringListStrings::setText(int index, const QString &text)
{
    if (validIndex(index, count()))
        texts_[index] = text;
}

int StringListStrings::slot(int index) const
{
    return validIndex(index, count()) ? slots_[index] : -1;
}

int StringListStrings::add(const QString &text, int slot)
{
    // Both lists grow and clear together, so an index valid for texts_ is valid for slots_.
    texts_.append(text);
    slots_.append(slot);
    return count() - 1;
}

void StringListStrings::clear()
{
    texts_.clear();
    slots_.clear();
}
