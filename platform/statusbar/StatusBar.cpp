/*
 * Builds a row of indexed panels on top of Qt's status bar. Each panel is a container widget with
 * a label in a small layout, added as a permanent widget and recorded in FPanels. The place in
 * FPanels and the place in the bar must stay the same, so adding, inserting and removing change
 * both together. Index lookups go through Panel, which throws on a bad index.
 */
#include "platform/statusbar/StatusBar.h"

#include "platform/Exception.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

TStatusBar::TStatusBar(QWidget *AParent) : QStatusBar(AParent) {
    setSizeGripEnabled(false);
}

int TStatusBar::AddPanel(const QString &AText, int AWidth, bool AStretch) {
    TPanel panel;
    panel.Widget = new QWidget(this);
    auto *layout = new QHBoxLayout(panel.Widget);
    layout->setContentsMargins(2, 0, 2, 0);
    panel.Label = new QLabel(AText, panel.Widget);
    layout->addWidget(panel.Label);
    panel.Stretch = AStretch;
    panel.Width = AWidth;
    if (AStretch) {
        // A stretching panel shares the room left and gives way on a narrow screen: its width is
        // what it asks, not a minimum that would widen the window.
        panel.Widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel.Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    } else {
        panel.Widget->setFixedWidth(AWidth);
    }
    // The factor 1 lets stretching panels divide the free room equally; 0 leaves the others at
    // their fixed width.
    addPermanentWidget(panel.Widget, AStretch ? 1 : 0);
    FPanels.push_back(panel);
    return int(FPanels.size()) - 1;
}

int TStatusBar::InsertPanel(int AIndex, int AWidth, QWidget *AWidget) {
    // With three panels, -1, 3 and 7 all become 3, which appends; 0 to 2 insert before the panel
    // there.
    const int index = AIndex < 0 || AIndex >= PanelCount() ? PanelCount() : AIndex;
    TPanel panel;
    panel.Widget = new QWidget(this);
    auto *layout = new QHBoxLayout(panel.Widget);
    layout->setContentsMargins(2, 0, 2, 0);
    panel.Label = new QLabel(panel.Widget);
    layout->addWidget(panel.Label);
    if (AWidget) {
        panel.Label->hide();
        AWidget->setParent(panel.Widget);
        layout->addWidget(AWidget);
    }
    panel.Width = AWidth;
    panel.Widget->setFixedWidth(AWidth);
    // Every panel is a permanent widget, so a panel's index is its place among them.
    insertPermanentWidget(index, panel.Widget, 0);
    FPanels.insert(FPanels.begin() + index, panel);
    return index;
}

void TStatusBar::RemovePanel(int AIndex) {
    // The pointer is taken before the erase, since the reference from Panel dies with the entry.
    // Deleting the container also deletes its label and the widget it holds.
    QWidget *widget = Panel(AIndex).Widget;
    FPanels.erase(FPanels.begin() + AIndex);
    removeWidget(widget);
    delete widget;
}

// Climbs from AWidget through its parents until one is a panel's container; a null AWidget gives
// -1.
int TStatusBar::IndexOfPanelWidget(const QWidget *AWidget) const {
    for (size_t i = 0; i < FPanels.size(); ++i)
        for (const QWidget *w = AWidget; w; w = w->parentWidget())
            if (w == FPanels[i].Widget)
                return int(i);
    return -1;
}

const TStatusBar::TPanel &TStatusBar::Panel(int AIndex) const {
    if (AIndex < 0 || AIndex >= int(FPanels.size()))
        throw Exception(QStringLiteral("Index de panneau hors limites (%1)").arg(AIndex));
    return FPanels[size_t(AIndex)];
}

QString TStatusBar::PanelText(int AIndex) const {
    return Panel(AIndex).Label->text();
}

void TStatusBar::SetPanelText(int AIndex, const QString &AText) {
    QLabel *label = Panel(AIndex).Label;
    if (label->text() != AText)
        label->setText(AText);
}

int TStatusBar::PanelWidth(int AIndex) const {
    const TPanel &panel = Panel(AIndex);
    // A stretching panel has no fixed width to read back, so the width asked for is answered, not
    // the one on screen.
    return panel.Stretch ? panel.Width : panel.Widget->minimumWidth();
}

void TStatusBar::SetPanelWidth(int AIndex, int AWidth) {
    TPanel &panel = const_cast<TPanel &>(Panel(AIndex));
    panel.Width = AWidth;
    if (!panel.Stretch)
        panel.Widget->setFixedWidth(AWidth);
}

bool TStatusBar::PanelVisible(int AIndex) const {
    return Panel(AIndex).Visible;
}

void TStatusBar::SetPanelVisible(int AIndex, bool AVisible) {
    TPanel &panel = const_cast<TPanel &>(Panel(AIndex));
    panel.Visible = AVisible;
    panel.Widget->setVisible(AVisible);
}

// The label is hidden, not deleted, so the text methods still work on this panel. AWidget must not
// be null here, unlike in InsertPanel.
void TStatusBar::SetPanelWidget(int AIndex, QWidget *AWidget) {
    const TPanel &panel = Panel(AIndex);
    panel.Label->hide();
    AWidget->setParent(panel.Widget);
    panel.Widget->layout()->addWidget(AWidget);
}

int TStatusBar::TextWidth(const QString &AText) const {
    return QFontMetrics(font()).horizontalAdvance(AText);
}

QLabel *TStatusBar::PanelLabel(int AIndex) const {
    return Panel(AIndex).Label;
}
