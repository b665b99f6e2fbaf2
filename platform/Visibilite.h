#pragma once
// Shows or hides a widget of a window that may still be being built.
//
// A child that nobody hid follows its window: it shows when the window shows. Showing it
// before that gains nothing and costs the most of building a window: Qt lays its layout out at
// once (every size hint under it, the word-wrapped labels' the dearest), at a size it does not
// have yet, and again at every change of the build. Hiding, and showing what was hidden or is
// in a window on screen, go through as they are.

#include <QtWidgets/QWidget>

inline void MontrerWidget(QWidget *AWidget, bool AVisible) {
    if (AVisible && !AWidget->isHidden() && !AWidget->isVisible())
        return;
    AWidget->setVisible(AVisible);
}
