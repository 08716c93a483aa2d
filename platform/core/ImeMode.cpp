/*
 * Maps each input-method mode to its conversion flag value, grouped by script; the four modes that
 * set no flags give no value.
 */
#include "platform/core/ImeMode.h"

std::optional<int> imeConversionFlags(TImeMode mode)
{
    switch (mode) {
    case imSAlpha:
    case imAlpha:
        return 0;
    case imHira:
    case imChinese:
    case imSHanguel:
    case imHanguel:
        return 1;
    case imSKata:
    case imKata:
        return 2;
    case imDisable:
    case imClose:
    case imOpen:
    case imDontCare:
        break;
    }
    return std::nullopt;
}
