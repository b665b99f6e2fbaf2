#include "platform/layout/LayoutProgressBar.h"

TLayoutProgressBar::TLayoutProgressBar(QWidget *AParent) : QProgressBar(AParent) {
    setTextVisible(false);
    setRange(0, 100);
    setFocusPolicy(Qt::NoFocus);
    ApplyStyle();
}

void TLayoutProgressBar::SetBarColor(const QColor &v) {
    if (FBarColor == v)
        return;
    FBarColor = v;
    ApplyStyle();
}

void TLayoutProgressBar::SetColors(const QColor &ABackground, const QColor &ABorder) {
    FBackgroundColor = ABackground;
    FBorderColor = ABorder;
    ApplyStyle();
}

void TLayoutProgressBar::ApplyStyle() {
    // A style sheet of the bar alone: its chunk has no other way to take a colour of its own under
    // every style.
    setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; border-radius: 0px; }"
                                 "QProgressBar::chunk { background: %3; }")
                      .arg(FBackgroundColor.name(), FBorderColor.name(), FBarColor.name()));
}
