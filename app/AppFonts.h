#pragma once

#include <QFont>

// Tahoma at `pixelSize` pixels, as the forms are designed; Nanum Gothic stands in where Tahoma
// is missing and has the Korean glyphs Tahoma lacks.
QFont tahomaFont(int pixelSize);
