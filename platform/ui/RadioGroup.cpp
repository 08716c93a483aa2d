/*
 * Keeps one radio button per item text in an exclusive QButtonGroup, giving each button the group
 * id equal to its item index, so checkedId() is the selected index and button(i) finds item i.
 * setItems rebuilds the buttons and lays them out, setColumns lays them out again, and
 * setItemIndex checks one button or clears the selection.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    group_->setExclusive(true);
    // idClicked fires only when the user presses a button, not on setChecked, so setItemIndex
    // never emits clicked().
    connect(group_, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
}

void RadioGroup::setItems(const QStringList &items)
{
    // Deleting the old buttons also drops any checked one, so nothing is selected once the new
    // buttons are in.
    for (QAbstractButton *b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < count(); ++i)
        group_->addButton(new QRadioButton(items_[i], this), i);
    layOut();
}

QString RadioGroup::itemText(int index) const
{
    return index >= 0 && index < count() ? items_[index] : QString();
}

void RadioGroup::setColumns(int columns)
{
    columns_ = std::max(columns, 1);
    layOut();
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items the range is -1..-1, so any index
    // becomes -1.
    index = std::clamp(index, -1, count() - 1);
    if (index >= 0) {
        group_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group never lets its last checked button go.
    if (QAbstractButton *b = group_->checkedButton()) {
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
}

void RadioGroup::layOut()
{
    const int n = count();
    // rows is the item count divided by the columns, rounded up, and at least 1 so the divisions
    // below never divide by zero; 5 items in 2 columns give 3 rows, putting items 0-2 in column 0
    // and 3-4 in column 1.
    const int rows = std::max((n + columns_ - 1) / columns_, 1);
    for (int i = 0; i < n; ++i) {
        QAbstractButton *b = group_->button(i);
        // Removing first lets a button that already sits in the grid move to its new cell on a
        // re-layout.
        layout_->removeWidget(b);
        layout_->addWidget(b, i % rows, i / rows);
    }
}
