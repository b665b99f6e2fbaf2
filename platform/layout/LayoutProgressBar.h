#pragma once
// A flat progress bar for layout items: no text, a light background with a thin flat border, and
// the filled part in one colour that the screen chooses (a status colour, say). The colours stay
// readable from the bar, so that a test sees what the user sees.

#include <QtGui/QColor>
#include <QtWidgets/QProgressBar>

class TLayoutProgressBar : public QProgressBar {
public:
    explicit TLayoutProgressBar(QWidget *AParent = nullptr);

    QColor BarColor() const { return FBarColor; }
    void SetBarColor(const QColor &v);
    QColor BackgroundColor() const { return FBackgroundColor; }
    QColor BorderColor() const { return FBorderColor; }
    void SetColors(const QColor &ABackground, const QColor &ABorder);

private:
    void ApplyStyle();
    QColor FBarColor{0x14, 0x5B, 0xA8};
    QColor FBackgroundColor{0xE3, 0xE9, 0xEF};
    QColor FBorderColor{0xCE, 0xD8, 0xE2};
};
