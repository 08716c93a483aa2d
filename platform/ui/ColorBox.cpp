/*
 * A combo box of sixteen named colours plus a Custom entry at customIndex(). Each item stores its
 * colour value as item data and shows a swatch when colorToQColor gives a valid colour.
 * setSelected picks a standard entry holding the value, or else stores the value in the Custom
 * entry. changed is emitted on every index change, and also when Custom takes a new value while it
 * is already current.
 */
#include "platform/ui/ColorBox.h"

#include "platform/ui/ColorValue.h"

#include <QIcon>
#include <QPixmap>

namespace {

struct StandardColor
{
    const char *name;
    std::uint32_t value;
};

constexpr StandardColor kStandard[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// A swatch for plain RGB values; special codes get none.
QIcon swatch(std::uint32_t color)
{
    const QColor rgb = colorToQColor(color);
    // colorToQColor gives an invalid colour for values it does not treat as plain RGB; such items
    // get no icon.
    if (!rgb.isValid())
        return QIcon();
    QPixmap pixmap(16, 12);
    pixmap.fill(rgb);
    return QIcon(pixmap);
}

} // namespace

ColorBox::ColorBox(QWidget *parent) : QComboBox(parent)
{
    for (const StandardColor &c : kStandard) {
        addItem(QString::fromLatin1(c.name));
        // count() - 1 is the item just added.
        setItemColor(count() - 1, c.value);
    }
    addItem(QStringLiteral("Custom"));
    setItemColor(customIndex(), 0);
    // The first index is set before the connection, so construction emits no changed.
    setCurrentIndex(0);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit changed(); });
}

std::uint32_t ColorBox::selected() const
{
    // With no current item the result is 0.
    return currentIndex() < 0 ? 0 : itemData(currentIndex()).value<std::uint32_t>();
}

void ColorBox::setSelected(std::uint32_t color)
{
    // Only the entries before customIndex() are searched, and the first equal one wins, so a value
    // equal to a standard colour never lands in Custom.
    for (int i = 0; i < customIndex(); ++i) {
        if (itemData(i).value<std::uint32_t>() == color) {
            setCurrentIndex(i);
            return;
        }
    }
    setItemColor(customIndex(), color);
    // setCurrentIndex to the index already current emits no currentIndexChanged, so changed has to
    // be emitted directly.
    if (currentIndex() == customIndex())
        emit changed(); // the same entry, another colour
    else
        setCurrentIndex(customIndex());
}

void ColorBox::setItemColor(int index, std::uint32_t color)
{
    setItemData(index, QVariant::fromValue(color));
    setItemIcon(index, swatch(color));
}
