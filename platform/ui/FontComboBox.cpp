#include "platform/ui/FontComboBox.h"

FontComboBox::FontComboBox(QWidget *parent) : QFontComboBox(parent) {}

QString FontComboBox::fontName() const
{
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void FontComboBox::setFontName(const QString &name)
{
    const int index = findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // The box keeps currentFont() in step by hearing its own signals, which a silent set holds
    // back: the font is set directly first. Then the exact item, since the font may resolve to
    // another family ("Serif" to "DejaVu Serif").
    setCurrentFont(QFont(name));
    setCurrentIndex(index);
}
