#pragma once
// Relative luminance and contrast ratio of two colours (WCAG 2.0), used to pick readable text
// colours over skin and user colours.

class QColor;

// One sRGB channel (0..255) made linear.
double LineariserComposante(int AComposante);
// 0 (black) to 1 (white).
double LuminanceRelative(const QColor &AColor);
// 1 (same luminance) to 21 (black on white); the order of the colours does not matter.
double RapportContraste(const QColor &AColor1, const QColor &AColor2);
