#pragma once
// The preview window of prepared pages: one page at a time at the chosen zoom, page navigation,
// printing (with the printer dialog) and the exports to PDF and CSV. The window keeps its own
// copy of the pages, so the report that prepared them may go away.

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrint.h"

#include <QtWidgets/QDialog>
#include <functional>

class QLabel;
class QComboBox;
class QScrollArea;
class QToolBar;
class QAction;
class TRptPageWidget;

class TRptPreview : public QDialog {
public:
    // How the zoom follows the window: a fixed factor, the whole page or the page's width.
    enum class TZoomMode { Fixe, PageEntiere, LargeurPage };

    TRptPreview(TRptPreparedPages APages, const QString &ATitle, QWidget *AParent = nullptr);
    ~TRptPreview() override;

    const TRptPreparedPages &Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }
    // The page shown, from 0.
    int PageCourante() const { return FPage; }
    // Shows page APage (kept between the first and the last).
    void AllerPage(int APage);
    void PremierePage() { AllerPage(0); }
    void PagePrecedente() { AllerPage(FPage - 1); }
    void PageSuivante() { AllerPage(FPage + 1); }
    void DernierePage() { AllerPage(PageCount() - 1); }
    // "Page 2 / 5"
    QString TextePage() const;

    // Zoom factor (1 = the paper's size at the screen's resolution), kept between 10 % and 500 %.
    double Zoom() const { return FZoom; }
    void SetZoom(double AZoom);
    TZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TZoomMode AMode);

    TRptPrintOptions &PrintOptions() { return FPrintOptions; }
    // Prints the pages (printer dialog as the options say); false when the user cancelled.
    bool Imprimer();
    // Ask a file name, then write it; false when the user cancelled.
    bool ExporterPdf();
    bool ExporterCsv();

    // Asks the name of the file to write (title, filter "Fichier PDF (*.pdf)"); empty when
    // cancelled. A file dialog by default; tests replace it.
    std::function<QString(QWidget *AOwner, const QString &ATitle, const QString &AFilter)> ChoixFichier;

protected:
    // The zoom modes follow the size of the page area.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Actualiser();
    void AppliquerZoom();
    // Runs a button's work; a failure is shown and the window stays open.
    template <typename F> void Action(F &&f);

    TRptPreparedPages FPages;
    QString FTitle;
    int FPage = 0;
    double FZoom = 1;
    TZoomMode FZoomMode = TZoomMode::LargeurPage;
    TRptPrintOptions FPrintOptions;
    QToolBar *FBar;
    QScrollArea *FScroll;
    TRptPageWidget *FPageWidget;
    QLabel *FLabelPage;
    QComboBox *FZoomBox;
    QAction *FPremiere, *FPrecedente, *FSuivante, *FDerniere;
};
