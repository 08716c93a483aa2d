#pragma once

#include <QFontComboBox>

// A font family list that selects and reports by family name. QFontComboBox::setCurrentFont
// with a family the machine lacks keeps the old item selected while currentFont() names the
// missing family; here the name always is the selected item's.
class FontComboBox : public QFontComboBox
{
    Q_OBJECT
public:
    explicit FontComboBox(QWidget *parent = nullptr);

    // The selected item's family; "" when none is selected.
    QString fontName() const;
    // Selects the item of exactly that family, currentFont() with it (also while the box's
    // signals are blocked); an absent family leaves the box as it is.
    void setFontName(const QString &name);
};
