/*
 * Splits a 0x00BBGGRR value into red, green and blue; larger codes give an invalid colour.
 */
#include "platform/ui/ColorValue.h"

QColor colorToQColor(std::uint32_t color)
{
    if (color > 0xFFFFFF)
        return QColor();
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}
