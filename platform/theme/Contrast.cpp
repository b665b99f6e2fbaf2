/*
 * Turns each colour into a luminance by weighting its linear channels, then compares two
 * luminances as a ratio.
 */
#include "platform/theme/Contrast.h"

#include <QtGui/QColor>
#include <algorithm>
#include <cmath>

double LineariserComposante(int AComposante) {
    const double c = std::clamp(AComposante, 0, 255) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LuminanceRelative(const QColor &AColor) {
    const QColor c = AColor.toRgb();
    return 0.2126 * LineariserComposante(c.red()) + 0.7152 * LineariserComposante(c.green()) +
           0.0722 * LineariserComposante(c.blue());
}

double RapportContraste(const QColor &AColor1, const QColor &AColor2) {
    const double l1 = LuminanceRelative(AColor1), l2 = LuminanceRelative(AColor2);
    // Adding 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}
