#pragma once
// A status bar of numbered panels: each panel has a text, a width in pixels and may stretch to
// share the room left; code addresses panels by index, as the main window's status code does.
// A panel may hold a widget (a slider) in place of its text.

#include <QtWidgets/QStatusBar>
#include <vector>

class QLabel;

class TStatusBar : public QStatusBar {
public:
    explicit TStatusBar(QWidget *AParent = nullptr);

    // Adds a panel at the end and answers its index.
    int AddPanel(const QString &AText, int AWidth, bool AStretch = false);
    // Inserts a panel at AIndex (appended when the bar has no more panels than that), the panels
    // from there moving one index up; answers its index. Its widget holds AWidget when given.
    int InsertPanel(int AIndex, int AWidth, QWidget *AWidget = nullptr);
    // Removes the panel at AIndex with what it holds; the panels after it move one index down.
    void RemovePanel(int AIndex);
    // The panel that holds AWidget (directly or deeper), -1 when none.
    int IndexOfPanelWidget(const QWidget *AWidget) const;
    int PanelCount() const { return int(FPanels.size()); }

    QString PanelText(int AIndex) const;
    void SetPanelText(int AIndex, const QString &AText);
    int PanelWidth(int AIndex) const;
    void SetPanelWidth(int AIndex, int AWidth);
    // A hidden panel takes no room; isVisible() of the bar may be false while the flag holds.
    bool PanelVisible(int AIndex) const;
    void SetPanelVisible(int AIndex, bool AVisible);
    // Puts AWidget inside the panel (the bar owns it).
    void SetPanelWidget(int AIndex, QWidget *AWidget);
    // Width in pixels of AText in the bar's font.
    int TextWidth(const QString &AText) const;
    QLabel *PanelLabel(int AIndex) const;

private:
    struct TPanel {
        QLabel *Label = nullptr;
        QWidget *Widget = nullptr;
        bool Visible = true;
        bool Stretch = false;
        int Width = 0;
    };
    const TPanel &Panel(int AIndex) const;
    std::vector<TPanel> FPanels;
};
