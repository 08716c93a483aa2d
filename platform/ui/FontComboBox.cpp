#include "platform/ui/FontComboBox.h"

FontComboBox::FontComboBox(QWidget *parent) : QFontComboBox(parent) {}

QString FontComboBox::fontName() const
{
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void FontComboBox::setFontName(const QString &name)
{
    const int index = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
}
