#pragma once

#include <optional>

// Input-method modes, numbered as stored settings hold them.
enum TImeMode {
    imDisable = 0,
    imClose = 1,
    imOpen = 2,
    imDontCare = 3,
    imSAlpha = 4,
    imAlpha = 5,
    imHira = 6,
    imSKata = 7,
    imKata = 8,
    imChinese = 9,
    imSHanguel = 10,
    imHanguel = 11,
};

// The conversion flags a mode asks of the input method: none for the modes that set nothing
// (imDisable, imClose, imOpen, imDontCare); 0 alphanumeric, 1 native (Hangul, Hiragana,
// Chinese), 2 Katakana. The sentence mode is always 0.
std::optional<int> imeConversionFlags(TImeMode mode);
