#pragma once

// a * b / c on a 64-bit product, rounding halves away from zero as Windows' MulDiv does;
// -1 when c is 0 or the result does not fit an int.
int MulDiv(int a, int b, int c);
