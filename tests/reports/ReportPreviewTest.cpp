// The preview window of prepared pages (navigation kept inside the pages, the page label, the
// zoom modes, the exports asked through its file chooser) and printing on a QPrinter (the page
// range of the printer dialog, a refused dialog printing nothing).

#include "platform/report/ReportPreview.h"
#include "platform/Exception.h"
#include "platform/report/ReportPrint.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <gtest/gtest.h>

namespace {

// Three pages, each with its own text; the second one lying (landscape).
TRptPreparedPages TroisPages() {
    TRptPreparedPages pages(3);
    for (int i = 0; i < 3; ++i) {
        TRptPrimitive t;
        t.Text = QStringLiteral("Contenu de la page %1").arg(i + 1);
        t.Box = QRectF(20, 20, 150, 10);
        t.FontSize = 12;
        pages[size_t(i)].Items.push_back(t);
    }
    // Only this page sets its own size. Pages 0 and 2 keep the defaults of the page type, which
    // the zoom test relies on being upright.
    pages[1].Width = 297;
    pages[1].Height = 210;
    return pages;
}

// Returns the text of each page of a PDF. With "-" as its output, pdftotext writes to standard
// output and ends each page with a form feed, so three pages arrive as "A\fB\fC\f" and the empty
// piece after the last one is skipped. A page without text would be skipped too, so the size
// counts pages that carry text. If the tool cannot start or gives no output, the list is empty and
// the callers' size checks fail.
QStringList PagesPdf(const QString &APdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

TEST(ReportPreview, NavigatesInsideThePagesAndZooms) {
    TRptPreview v(TroisPages(), QStringLiteral("Ventes"));
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Aperçu : Ventes"));
    // One step of a single walk through the same window: the expected page depends on the steps
    // before it, so the rows cannot be reordered or run alone.
    struct Pas {
        const char *nom;
        std::function<void()> action;
        int page;
    };
    const Pas pas[] = {
        {"opens on the first page", [] {}, 0},
        {"next", [&] { v.PageSuivante(); }, 1},
        {"last", [&] { v.DernierePage(); }, 2},
        {"next stays on the last", [&] { v.PageSuivante(); }, 2},
        {"first", [&] { v.PremierePage(); }, 0},
        {"previous stays on the first", [&] { v.PagePrecedente(); }, 0},
        {"a page beyond the end", [&] { v.AllerPage(9); }, 2},
    };
    for (const Pas &p : pas) {
        p.action();
        EXPECT_EQ(v.PageCourante(), p.page) << p.nom;
        // PageCourante counts from 0 and the label from 1: asked for page 9 of three, the window
        // stops at index 2 and shows "Page 3 / 3".
        EXPECT_EQ(v.TextePage(), QStringLiteral("Page %1 / 3").arg(p.page + 1)) << p.nom;
    }
    // The zoom is a factor, not a percentage: 20 is brought down to 5. Giving a number also puts
    // the mode on Fixe.
    v.SetZoom(20);
    EXPECT_DOUBLE_EQ(v.Zoom(), 5) << "kept at 500 %";
    EXPECT_EQ(v.ZoomMode(), TRptPreview::TZoomMode::Fixe);
    v.resize(800, 600);
    v.show(); // the modes follow the page area's size
    // The walk above ended on the third page, an upright one. On the lying second page, fitting
    // the width would not have to give a larger factor than fitting the whole page.
    v.SetZoomMode(TRptPreview::TZoomMode::PageEntiere);
    const double entiere = v.Zoom();
    v.SetZoomMode(TRptPreview::TZoomMode::LargeurPage);
    EXPECT_GT(v.Zoom(), entiere) << "an upright page is taller than wide";

    // Without pages the index stays at 0 but the label shows 0, not index + 1, and moving forward
    // does nothing.
    TRptPreview vide(TRptPreparedPages{}, QString());
    EXPECT_EQ(vide.TextePage(), QStringLiteral("Page 0 / 0"));
    vide.PageSuivante();
    EXPECT_EQ(vide.PageCourante(), 0);
}

TEST(ReportPreview, ExportsThePagesToTheChosenFile) {
    QTemporaryDir dir;
    TRptPreview v(TroisPages(), QStringLiteral("Ventes"));
    QString reponse;
    QStringList titres;
    // Replaces the file chooser. The answer is read through a reference at each call, so changing
    // reponse changes what the next export gets; left unset, it counts as a cancelled chooser.
    v.ChoixFichier = [&](QWidget *, const QString &t, const QString &) {
        titres << t;
        return reponse;
    };
    EXPECT_FALSE(v.ExporterPdf()) << "cancelled";
    reponse = dir.filePath(QStringLiteral("apercu")); // the extension is added
    EXPECT_TRUE(v.ExporterPdf());
    const QStringList pages = PagesPdf(reponse + QStringLiteral(".pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Contenu de la page 2")));
    EXPECT_TRUE(v.ExporterCsv());
    QFile csv(reponse + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(),
              QByteArray("Contenu de la page 1\r\nContenu de la page 2\r\nContenu de la page 3\r\n"));
    // Three titles for three calls: the cancelled export had asked for its file as well.
    EXPECT_EQ(titres, (QStringList{QStringLiteral("Exporter en PDF"), QStringLiteral("Exporter en PDF"),
                                   QStringLiteral("Exporter en CSV")}));
}

TEST(ReportPrint, PrintsThePageRangeTheDialogChose) {
    QTemporaryDir dir;
    // The call gives access to one shared function that the loop replaces. The copy is put back
    // after the loop, because the replacements refer to local variables of this test.
    const TRptDialogueImprimante sauve = RptDialogueImprimante();
    struct Cas {
        const char *nom;
        bool montrer;
        bool accepter;
        int de, a;
        QStringList attendu;
    };
    const Cas cas[] = {
        {"every page",
         true,
         true,
         0,
         0,
         {QStringLiteral("page 1"), QStringLiteral("page 2"), QStringLiteral("page 3")}},
        {"pages 2 to 3", true, true, 2, 3, {QStringLiteral("page 2"), QStringLiteral("page 3")}},
        {"a range past the end is cut", true, true, 3, 7, {QStringLiteral("page 3")}},
        {"refused dialog", true, false, 0, 0, {}},
    };
    int n = 0;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(++n));
        int appels = 0;
        // Plays the printer dialog: it turns the printer into a PDF writer, sets the range of the
        // row and answers as the user would. A row with de at 0 leaves the range alone, which
        // prints the three pages; 3 to 7 prints page 3 alone.
        RptDialogueImprimante() = [&](QPrinter &pr, int nb, QWidget *) {
            ++appels;
            EXPECT_EQ(nb, 3);
            pr.setOutputFormat(QPrinter::PdfFormat);
            pr.setOutputFileName(pdf);
            if (c.de > 0) {
                pr.setPrintRange(QPrinter::PageRange);
                pr.setFromTo(c.de, c.a);
            }
            return c.accepter;
        };
        EXPECT_EQ(RptPrint(TroisPages(), TRptPrintOptions{c.montrer, QStringLiteral("Ventes")}), c.accepter);
        EXPECT_EQ(appels, 1);
        if (c.attendu.isEmpty()) {
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        const QStringList pages = PagesPdf(pdf);
        // Must stop the test on a mismatch, since the loop below reads attendu at the same
        // indexes.
        ASSERT_EQ(pages.size(), c.attendu.size());
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(pages[i].contains(c.attendu[i])) << pages[i].toStdString();
    }
    RptDialogueImprimante() = sauve;

    // without the dialog, straight to the printer given
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    QPrinter pr;
    pr.setOutputFormat(QPrinter::PdfFormat);
    pr.setOutputFileName(pdf);
    RptPrintOn(TroisPages(), pr);
    EXPECT_EQ(PagesPdf(pdf).size(), 3);
    // The dialog is turned off, so the exception comes from the empty page list without a window
    // being involved.
    EXPECT_THROW(RptPrint(TRptPreparedPages{}, TRptPrintOptions{false, {}}), Exception);
}

// The printer takes the tray of each page it prints (the other pages' tray is the one left at
// the end); pages that name no tray leave the printer's own. (A PDF printer keeps no duplex mode,
// so the mode is seen on the prepared pages only.)
TEST(RptPrintOn, GivesThePrinterThePagesTrays) {
    QTemporaryDir dir;
    struct Cas {
        const char *nom;
        // One entry per page, in printing order; -1 stands for a page that names no tray.
        std::vector<int> bacs;
        QPrinter::PaperSource attendu;
    };
    const Cas cas[] = {
        {"one page from the manual feed", {QPrinter::Manual}, QPrinter::Manual},
        {"the other pages' tray comes last", {QPrinter::Manual, QPrinter::Lower}, QPrinter::Lower},
        {"automatic", {QPrinter::Auto}, QPrinter::Auto},
        {"nothing asked", {-1}, QPrinter::Cassette},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TRptPreparedPages pages;
        for (int bac : c.bacs) {
            TRptPreparedPage p;
            p.Bin = bac;
            TRptPrimitive t;
            t.Text = QStringLiteral("Page");
            t.Box = QRectF(10, 10, 40, 5);
            p.Items.push_back(t);
            pages.push_back(p);
        }
        QPrinter pr;
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(dir.filePath(QStringLiteral("bacs.pdf")));
        // Differs from the trays the other rows ask for, so finding Cassette at the end means that
        // the pages left the printer's tray untouched.
        pr.setPaperSource(QPrinter::Cassette); // what the printer held before
        RptPrintOn(pages, pr);
        EXPECT_EQ(pr.paperSource(), c.attendu);
    }
}

} // namespace
