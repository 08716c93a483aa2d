#include "common/uCommColor.h"

#include "platform/core/ColorNames.h"

#include <QGuiApplication>
#include <QPalette>
#include <iterator>

TColor StrToColorDef(const QString &text, TColor defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    if (text.front() == u'$') {
        const QStringView hex = QStringView(text).mid(1);
        if (hex.isEmpty() || hex.size() > 8)
            return defaultValue;
        TColor value = 0;
        for (QChar ch : hex) {
            const char16_t c = ch.unicode();
            unsigned digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return defaultValue;
            value = (value << 4) | digit;
        }
        return value;
    }
    std::uint32_t value = 0;
    if (!colorByName(QStringLiteral("cl") + text, value))
        return defaultValue;
    return value;
}

namespace {

struct SystemColorRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette role standing in for each Windows system colour index (COLOR_SCROLLBAR = 0 ..
// COLOR_MENUBAR = 30); index 25 is unused.
constexpr SystemColorRole kSystemColors[] = {
    {QPalette::Active, QPalette::Button},            // scroll bar
    {QPalette::Active, QPalette::Dark},              // desktop
    {QPalette::Active, QPalette::Highlight},         // active caption
    {QPalette::Inactive, QPalette::Highlight},       // inactive caption
    {QPalette::Active, QPalette::Window},            // menu
    {QPalette::Active, QPalette::Base},              // window
    {QPalette::Active, QPalette::Shadow},            // window frame
    {QPalette::Active, QPalette::WindowText},        // menu text
    {QPalette::Active, QPalette::Text},              // window text
    {QPalette::Active, QPalette::HighlightedText},   // caption text
    {QPalette::Active, QPalette::Window},            // active border
    {QPalette::Active, QPalette::Window},            // inactive border
    {QPalette::Active, QPalette::Dark},              // application work space
    {QPalette::Active, QPalette::Highlight},         // highlight
    {QPalette::Active, QPalette::HighlightedText},   // highlight text
    {QPalette::Active, QPalette::Button},            // button face
    {QPalette::Active, QPalette::Mid},               // button shadow
    {QPalette::Disabled, QPalette::Text},            // grey text
    {QPalette::Active, QPalette::ButtonText},        // button text
    {QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    {QPalette::Active, QPalette::Light},             // button highlight
    {QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 3-D light
    {QPalette::Active, QPalette::ToolTipText},       // info text
    {QPalette::Active, QPalette::ToolTipBase},       // info background
    {QPalette::Active, QPalette::NoRole},            // unused
    {QPalette::Active, QPalette::Link},              // hot light
    {QPalette::Active, QPalette::Highlight},         // gradient active caption
    {QPalette::Inactive, QPalette::Highlight},       // gradient inactive caption
    {QPalette::Active, QPalette::Highlight},         // menu highlight
    {QPalette::Active, QPalette::Window},            // menu bar
};

constexpr TColor kSignBit = 0x80000000;

} // namespace

TColor ColorToRGB(TColor color)
{
    // Windows takes any value with the sign bit as a system colour, indexed by its low byte.
    if (!(color & kSignBit))
        return color & 0xFFFFFF;
    const TColor index = color & 0xFF;
    if (index >= std::size(kSystemColors) || kSystemColors[index].role == QPalette::NoRole)
        return 0;
    const SystemColorRole &entry = kSystemColors[index];
    const QColor rgb = QGuiApplication::palette().color(entry.group, entry.role);
    return TColor(rgb.red()) | TColor(rgb.green()) << 8 | TColor(rgb.blue()) << 16;
}
