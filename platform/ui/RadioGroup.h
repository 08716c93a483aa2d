#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

// A titled group of radio buttons, one per item, of which at most one is selected.
// itemIndex() is -1 while none is. clicked() reports a button the user pressed.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    QStringList items() const { return items_; }
    // Replaces the buttons; none is selected afterwards.
    void setItems(const QStringList &items);
    int count() const { return static_cast<int>(items_.size()); }
    // "" outside the items.
    QString itemText(int index) const;

    // Buttons are laid out top to bottom in this many columns (at least 1).
    int columns() const { return columns_; }
    void setColumns(int columns);

    int itemIndex() const;
    // Clamped to -1 .. count() - 1; -1 unselects every button.
    void setItemIndex(int index);

signals:
    void clicked();

private:
    void layOut();

    QStringList items_;
    int columns_ = 1;
    QButtonGroup *group_;
    QGridLayout *layout_;
};
