/*
 * Sends prepared pages to a QPrinter. RptPrint makes the printer, lets the replaceable dialog set
 * it up and passes it to RptPrintOn, which reads the chosen range back from it and paints page by
 * page. Paper size, orientation and tray belong to the page, so they are set before its sheet is
 * started; the duplex mode is taken once, from the first page printed.
 */
#include "platform/report/ReportPrint.h"

#include "platform/Exception.h"
#include "platform/report/ReportOutputs.h"

#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

namespace {

// The choices made in the dialog are stored in APrinter itself, where RptPrintOn finds the page
// range.
bool DialogueQt(QPrinter &APrinter, int APageCount, QWidget *AParent) {
    QPrintDialog d(&APrinter, AParent);
    d.setWindowTitle(QStringLiteral("Imprimer"));
    d.setMinMax(1, std::max(1, APageCount));
    d.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return d.exec() == QDialog::Accepted;
}

// The page's own size and orientation, without margins: the primitives are placed from the
// paper's corner.
void Mettre(QPrinter &APrinter, const TRptPreparedPage &APage) {
    // QPageSize gets the upright size and the layout turns it: a page of 297 x 210 mm becomes 210
    // x 297 with Landscape.
    const bool paysage = APage.Width > APage.Height;
    const QSizeF portrait = paysage ? QSizeF(APage.Height, APage.Width) : QSizeF(APage.Width, APage.Height);
    APrinter.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                       paysage ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Puts the painter's origin at the paper's corner instead of the corner of the printable area.
    APrinter.setFullPage(true);
}

void Bac(QPrinter &APrinter, const TRptPreparedPage &APage) {
    // A Bin that is negative or not below LastPaperSource leaves the printer's source as it is.
    if (APage.Bin >= 0 && APage.Bin < QPrinter::LastPaperSource && APrinter.paperSource() != APage.Bin)
        APrinter.setPaperSource(QPrinter::PaperSource(APage.Bin));
}

} // namespace

const std::vector<TRptBac> &RptBacs() {
    static const std::vector<TRptBac> bacs = {
        {QStringLiteral("Sélection automatique"), QPrinter::Auto},
        {QStringLiteral("Bac supérieur"), QPrinter::Upper},
        {QStringLiteral("Bac du milieu"), QPrinter::Middle},
        {QStringLiteral("Bac inférieur"), QPrinter::Lower},
        {QStringLiteral("Alimentation manuelle"), QPrinter::Manual},
        {QStringLiteral("Enveloppe"), QPrinter::Envelope},
        {QStringLiteral("Enveloppe manuelle"), QPrinter::EnvelopeManual},
        {QStringLiteral("Tracteur"), QPrinter::Tractor},
        {QStringLiteral("Petit format"), QPrinter::SmallFormat},
        {QStringLiteral("Grand format"), QPrinter::LargeFormat},
        {QStringLiteral("Grande capacité"), QPrinter::LargeCapacity},
        {QStringLiteral("Cassette"), QPrinter::Cassette},
        {QStringLiteral("Bac à formulaires"), QPrinter::FormSource},
    };
    return bacs;
}

int RptBacAutomatique() {
    return QPrinter::Auto;
}

// The index is the page's Duplex number. RptPrintOn maps 1 to the long side, 2 to the short side
// and 3 to one side; other values leave the printer's own setting.
const QStringList &RptModesRectoVerso() {
    static const QStringList modes = {QStringLiteral("Par défaut"), QStringLiteral("Vertical"),
                                      QStringLiteral("Horizontal"), QStringLiteral("Recto seul")};
    return modes;
}

// Assigning through the reference replaces the dialog for the whole program. An emptied function
// makes RptPrint answer false whenever ShowDialog is set.
TRptDialogueImprimante &RptDialogueImprimante() {
    static TRptDialogueImprimante dialogue = DialogueQt;
    return dialogue;
}

void RptPrintOn(const TRptPreparedPages &APages, QPrinter &APrinter) {
    if (APages.empty())
        throw Exception(QStringLiteral("Aucune page préparée à imprimer."));
    const int n = int(APages.size());
    int premiere = 1;
    int derniere = n;
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        // With 5 pages, a range of 2 to 0 prints 2 to 5 and 4 to 9 prints 4 to 5. An end before
        // the start, such as 4 to 2, is raised to 4 and prints one page.
        premiere = std::clamp(APrinter.fromPage(), 1, n);
        derniere = std::clamp(APrinter.toPage() > 0 ? APrinter.toPage() : n, premiere, n);
    }
    // Layout, duplex and tray have to be in place before begin, which starts the job with its
    // first sheet.
    Mettre(APrinter, APages[size_t(premiere - 1)]);
    // the job's duplex mode and the first page's tray; a tray changes before the page that asks
    if (const int d = APages[size_t(premiere - 1)].Duplex; d > 0 && d <= 3)
        APrinter.setDuplex(d == 1   ? QPrinter::DuplexLongSide
                           : d == 2 ? QPrinter::DuplexShortSide
                                    : QPrinter::DuplexNone);
    Bac(APrinter, APages[size_t(premiere - 1)]);
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw Exception(
            QStringLiteral("L'imprimante « %1 » ne peut pas être ouverte.").arg(APrinter.printerName()));
    for (int i = premiere; i <= derniere; ++i) {
        const TRptPreparedPage &page = APages[size_t(i - 1)];
        if (i > premiere) {
            // Layout and tray come before newPage, since a change made during a job applies to the
            // next sheet.
            Mettre(APrinter, page);
            Bac(APrinter, page);
            APrinter.newPage();
        }
        // dots per millimetre of the device, so the page fills the paper whatever the resolution
        const double k = APrinter.resolution() / 25.4;
        // At 600 dots per inch k is about 23.6, so a 210 mm page is painted about 4961 dots wide.
        RptPaintPage(painter, page, k);
    }
    painter.end();
}

bool RptPrint(const TRptPreparedPages &APages, const TRptPrintOptions &AOptions, QWidget *AParent) {
    // Checked before the dialog, so that the user is not asked to set up a job that cannot run.
    if (APages.empty())
        throw Exception(QStringLiteral("Aucune page préparée à imprimer."));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(AOptions.Title.isEmpty() ? QStringLiteral("Velmor") : AOptions.Title);
    if (AOptions.ShowDialog &&
        !(RptDialogueImprimante() && RptDialogueImprimante()(printer, int(APages.size()), AParent)))
        return false;
    RptPrintOn(APages, printer);
    return true;
}
