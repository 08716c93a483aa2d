/*
 * Maps colour names to their stored 32-bit values by a linear scan of a fixed table, comparing
 * with sameTextAZ so "CLRED" finds clRed. On a match the value is written and true returned;
 * otherwise the output is left unchanged and the result is false.
 */
#include "platform/core/ColorNames.h"

#include "platform/core/Strings.h"

namespace {

struct NamedColor
{
    const char16_t *name;
    std::uint32_t value;
};

// Values are 0x00BBGGRR, so clRed is 0x0000FF with red in the low byte, and clBlue is 0xFF0000.
// Among the system colours, index 0x19 has no entry.
constexpr NamedColor kColors[] = {
    {u"clBlack", 0x000000},
    {u"clMaroon", 0x000080},
    {u"clGreen", 0x008000},
    {u"clOlive", 0x008080},
    {u"clNavy", 0x800000},
    {u"clPurple", 0x800080},
    {u"clTeal", 0x808000},
    {u"clGray", 0x808080},
    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF},
    {u"clLime", 0x00FF00},
    {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000},
    {u"clFuchsia", 0xFF00FF},
    {u"clAqua", 0xFFFF00},
    {u"clWhite", 0xFFFFFF},
    {u"clNone", 0x1FFFFFFF},
    {u"clDefault", 0x20000000},
    // System colours: the high byte marks them, the low byte is the system colour index.
    {u"clScrollBar", 0xFF000000},
    {u"clBackground", 0xFF000001},
    {u"clActiveCaption", 0xFF000002},
    {u"clInactiveCaption", 0xFF000003},
    {u"clMenu", 0xFF000004},
    {u"clWindow", 0xFF000005},
    {u"clWindowFrame", 0xFF000006},
    {u"clMenuText", 0xFF000007},
    {u"clWindowText", 0xFF000008},
    {u"clCaptionText", 0xFF000009},
    {u"clActiveBorder", 0xFF00000A},
    {u"clInactiveBorder", 0xFF00000B},
    {u"clAppWorkSpace", 0xFF00000C},
    {u"clHighlight", 0xFF00000D},
    {u"clHighlightText", 0xFF00000E},
    {u"clBtnFace", 0xFF00000F},
    {u"clBtnShadow", 0xFF000010},
    {u"clGrayText", 0xFF000011},
    {u"clBtnText", 0xFF000012},
    {u"clInactiveCaptionText", 0xFF000013},
    {u"clBtnHighlight", 0xFF000014},
    {u"cl3DDkShadow", 0xFF000015},
    {u"cl3DLight", 0xFF000016},
    {u"clInfoText", 0xFF000017},
    {u"clInfoBk", 0xFF000018},
    {u"clHotLight", 0xFF00001A},
    {u"clGradientActiveCaption", 0xFF00001B},
    {u"clGradientInactiveCaption", 0xFF00001C},
    {u"clMenuHighlight", 0xFF00001D},
    {u"clMenuBar", 0xFF00001E},
};

} // namespace

bool colorByName(const QString &name, std::uint32_t &value)
{
    for (const NamedColor &color : kColors) {
        // Each table name becomes a QString for the comparison; the first match ends the scan.
        if (sameTextAZ(name, QString::fromUtf16(color.name))) {
            value = color.value;
            return true;
        }
    }
    return false;
}
