#pragma once

#include <QString>
#include <cstdint>

// Colour values as the stored settings hold them: 0x00BBGGRR, plus the "none", "default" and
// system colour codes (0xFF0000nn). Names carry the "cl" prefix ("clRed", "clBtnFace") and
// compare without regard to A-Z case. False for an unknown name.
bool colorByName(const QString &name, std::uint32_t &value);
