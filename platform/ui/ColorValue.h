#pragma once

#include <QColor>
#include <cstdint>

// A stored colour value (0x00BBGGRR) as Qt's colour. The special and system codes (above
// 0xFFFFFF) have no fixed RGB: they give an invalid QColor, which drawing code reads as "keep
// the widget's own colour".
QColor colorToQColor(std::uint32_t color);
