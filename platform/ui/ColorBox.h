#pragma once

#include <QComboBox>
#include <cstdint>

// A colour list: the sixteen standard colours, then one "Custom" entry that holds any other
// value, so every colour survives being set and read back, system colours (0xFF0000nn) and
// "none" included. Colours are 0x00BBGGRR values as stored settings hold them. changed()
// follows the selected entry.
class ColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorBox(QWidget *parent = nullptr);

    std::uint32_t selected() const;
    void setSelected(std::uint32_t color);

signals:
    void changed();

private:
    int customIndex() const { return count() - 1; }
    void setItemColor(int index, std::uint32_t color);
};
