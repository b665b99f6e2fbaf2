// Grid printing: the list report generated from a grid (cells by column, formats, the footer of
// sums, the title, the rows walked as displayed, the selection, group rows left out), its pages
// (the column-footer line on every page but the last, the PDF read back), the page options in
// centimetres and the print window's buttons.

#include "kit/GridExport.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/KvRptConcepteur.h"
#include "platform/Exception.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportPrint.h"

#include <set>

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

namespace {

struct Vente {
    QString client;
    QString ville;
    int quantite;
    double montant;
};

// Serves the rows straight from lignes, which the tests may refill at will; after a refill they
// call DataChanged so that the grid takes up the new rows.
class VentesSource : public TGridDataSource {
public:
    std::vector<Vente> lignes;
    int GetRecordCount() override { return int(lignes.size()); }
    // The item numbers follow the order in which Grille creates its columns: 0 client, 1 town, 2
    // quantity, and anything else falls to the amount. The row r is not checked, so it must lie
    // between 0 and GetRecordCount() - 1.
    QVariant GetValue(int r, int item) override {
        const Vente &v = lignes[size_t(r)];
        switch (item) {
        case 0:
            return v.client;
        case 1:
            return v.ville;
        case 2:
            return v.quantite;
        default:
            return v.montant;
        }
    }
};

// Four columns (client, town, quantity, amount) of different widths over three sales.
struct Grille {
    TGridTableView view;
    VentesSource source;
    // Creates the columns first, then connects the source and announces its data, so that every
    // test starts from a grid already filled with three rows.
    Grille() {
        const char *noms[][2] = {
            {"CLIENT", "Client"}, {"VILLE", "Ville"}, {"QTE", "Quantité"}, {"MONTANT", "Montant"}};
        const int largeurs[] = {120, 80, 60, 100};
        for (int i = 0; i < 4; ++i) {
            TGridColumn *c = view.CreateColumn();
            // The name ends up in the names of the printed objects: QTE gives the cells called
            // Ligne_QTE, which the layout test looks up. Changing a name here breaks those
            // lookups.
            c->SetName(QString::fromLatin1(noms[i][0]));
            // Captions hold accented letters and need UTF-8; the names are plain ASCII, for which
            // Latin-1 is enough.
            c->SetCaption(QString::fromUtf8(noms[i][1]));
            c->SetWidth(largeurs[i]);
        }
        // The client and town columns keep the default type. The layout test expects these two
        // typed columns aligned right and the others left.
        view.Columns(2)->SetValueType(TGridValueType::Integer);
        view.Columns(3)->SetValueType(TGridValueType::Float);
        // The rows are out of alphabetical order so that a sort shows, two of them share the town
        // Oran so that a filter and a grouping show, and the amounts add up to 1780.75, which
        // shows the rounding of a one-decimal footer.
        source.lignes = {{QStringLiteral("Benali"), QStringLiteral("Oran"), 2, 1500.5},
                         {QStringLiteral("Amrani"), QStringLiteral("Alger"), 1, 250},
                         {QStringLiteral("Cherif"), QStringLiteral("Oran"), 4, 30.25}};
        // The controller receives the address of the member, so source has to stay in place as
        // long as the view reads rows.
        view.DataController()->SetCustomDataSource(&source);
        source.DataChanged();
    }
    // Builds a new list on each call, so the pages reflect the settings of the view at that
    // moment. They are returned by value and stay usable once the list is gone.
    TRptPreparedPages Pages(const QString &titre = QStringLiteral("Ventes")) {
        TKv7ListeGrille liste(&view, titre);
        return liste.Preparer();
    }
};

class PrintGridTest : public ::testing::Test {
protected:
    // Must come before the two references below, which bind to its members; members are
    // initialised in the order of their declaration.
    Grille g;
    TGridTableView &view = g.view;
    VentesSource &source = g.source;
    TRptPreparedPages Pages(const QString &titre = QStringLiteral("Ventes")) { return g.Pages(titre); }
};

// Every case prints the same grid changed by one setting; the CSV of the pages gives one line per
// printed band, cells in x order: title, header, rows, footer of sums, page number.
struct CasListe {
    const char *nom;
    // Applied to a grid that is already filled, just before it is printed.
    std::function<void(TGridTableView &)> regler;
    const char *csv;
    bool avecEntete = true; // false: csv holds the title and header lines too
};

// Compares the CSV byte for byte, separators, line ends and page number included, so a change in
// the number format or in the band order fails here as well as a missing row.
TEST(PrintGrid, ListReportPrintsTheRowsAsDisplayed) {
    // The two lines shared by the cases that keep all four columns. Cases that lose a column write
    // their own header and set avecEntete to false.
    const QByteArray entete = "Ventes\r\nClient;Ville;Quantité;Montant\r\n";
    const std::vector<CasListe> cas = {
        {"every row in source order, no footer without summaries", [](TGridTableView &) {},
         "Benali;Oran;2;1 500.50\r\nAmrani;Alger;1;250.00\r\nCherif;Oran;4;30.25\r\n1\r\n"},
        {"a sort changes the printed order",
         [](TGridTableView &v) { v.DataController()->SetSort(v.Columns(0), TGridSortOrder::Ascending); },
         "Amrani;Alger;1;250.00\r\nBenali;Oran;2;1 500.50\r\nCherif;Oran;4;30.25\r\n1\r\n"},
        {"one selected row prints them all",
         [](TGridTableView &v) { v.DataController()->SelectRecord(1, true); },
         "Benali;Oran;2;1 500.50\r\nAmrani;Alger;1;250.00\r\nCherif;Oran;4;30.25\r\n1\r\n"},
        {"two selected rows print alone, in display order",
         [](TGridTableView &v) {
             // Selected in the reverse of the display order: Cherif is picked first, yet Benali
             // must be printed first.
             v.DataController()->SelectRecord(2, true);
             v.DataController()->SelectRecord(0, true);
         },
         "Benali;Oran;2;1 500.50\r\nCherif;Oran;4;30.25\r\n1\r\n"},
        {"a filtered row is not printed",
         [](TGridTableView &v) {
             // Only Amrani lives elsewhere (Alger), so that row goes and the two Oran rows keep
             // their order.
             v.DataController()->AddFilter(
                 {v.Columns(1), TGridFilterOperator::Equal, QStringLiteral("Oran"), {}});
         },
         "Benali;Oran;2;1 500.50\r\nCherif;Oran;4;30.25\r\n1\r\n"},
        {"group rows are left out, data rows follow the groups (the grouped column is not shown)",
         [](TGridTableView &v) {
             // The groups come out as Alger, then Oran, hence Amrani before Benali and Cherif,
             // although the source holds Benali first. The groups are expanded because the rows of
             // a collapsed group do not print, as the next case shows.
             v.DataController()->GroupBy(v.Columns(1));
             v.DataController()->FullExpand();
         },
         "Ventes\r\nClient;Quantité;Montant\r\nAmrani;1;250.00\r\nBenali;2;1 "
         "500.50\r\nCherif;4;30.25\r\n1\r\n",
         false},
        {"collapsed groups print nothing of theirs",
         [](TGridTableView &v) {
             // With both groups closed no data row is displayed, which leaves the title, the
             // header and the page number.
             v.DataController()->GroupBy(v.Columns(1));
             v.DataController()->FullCollapse();
         },
         "Ventes\r\nClient;Quantité;Montant\r\n1\r\n", false},
        {"only Sum summaries get a footer cell, in their own format",
         [](TGridTableView &v) {
             // 1500.5 + 250 + 30.25 = 1780.75, which the format 0.0 rounds to 1780.8, without the
             // thousands space the cells have. The Count on the quantity column adds no cell, so
             // the footer line holds that single value.
             v.Columns(3)->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("0.0"));
             v.Columns(2)->SetFooterSummary(TGridSummaryKind::Count);
         },
         "Benali;Oran;2;1 500.50\r\nAmrani;Alger;1;250.00\r\nCherif;Oran;4;30.25\r\n1780.8\r\n1\r\n"},
        {"a hidden column is neither headed nor printed",
         [](TGridTableView &v) { v.Columns(1)->SetVisible(false); },
         "Ventes\r\nClient;Quantité;Montant\r\nBenali;2;1 "
         "500.50\r\nAmrani;1;250.00\r\nCherif;4;30.25\r\n1\r\n",
         false},
    };
    for (const CasListe &c : cas) {
        SCOPED_TRACE(c.nom);
        // A new grid for each case, so that a sort, filter or selection does not carry over into
        // the next one.
        Grille grille;
        c.regler(grille.view);
        const QByteArray csv = RptCsvBytes(grille.Pages());
        // The expected text is either the common header followed by the rows, or the whole text of
        // the case.
        EXPECT_EQ(csv, (c.avecEntete ? entete : QByteArray()) + QByteArray(c.csv));
    }
}

// Checks the position of the cells in millimetres. With widths left at 120, 80, 60 and 100, the
// divisor is 121 + 81 + 61 + 101 = 364, so the town cell measures 80 * 190 / 364 = 41.76 mm and
// the client cell, which starts there, 62.64 mm.
TEST_F(PrintGridTest, CellsShareThePrintedWidthAsTheColumnsShareTheScreen) {
    view.Columns(1)->SetPosition(0); // Ville first on screen, and in print
    // The brackets in the title are there for the check on the first CSV line further down.
    TKv7ListeGrille liste(&view, QStringLiteral("Ventes [2024]"));
    const TRptPreparedPages pages = liste.Preparer();
    ASSERT_EQ(pages.size(), 1u);
    // The widths on screen (the design's, or wider for a header that needs it).
    const double client = view.Columns(0)->Width(), ville = view.Columns(1)->Width(),
                 qte = view.Columns(2)->Width(), montant = view.Columns(3)->Width();
    // Each column counts for one unit more than its width here, while the cells are scaled from
    // the bare width. The cells together therefore stay a little short of the 190 mm available:
    // 360 * 190 / 364 = 187.91 mm for the starting widths.
    const double fwd = (client + 1) + (ville + 1) + (qte + 1) + (montant + 1);
    struct Attendu {
        const char *objet;
        double gauche; // millimetres from the left margin
        double largeur;
        Qt::Alignment align;
    };
    // Listed in display order, town first. Columns(i) still follows the order of creation after
    // SetPosition, so Columns(1) remains the town.
    const Attendu attendus[] = {
        {"Ligne_VILLE", 0, ville * 190 / fwd, Qt::AlignLeft},
        {"Ligne_CLIENT", ville * 190 / fwd, client * 190 / fwd, Qt::AlignLeft},
        {"Ligne_QTE", (ville + client) * 190 / fwd, qte * 190 / fwd, Qt::AlignRight},
        {"Ligne_MONTANT", (ville + client + qte) * 190 / fwd, montant * 190 / fwd, Qt::AlignRight},
    };
    for (const Attendu &a : attendus) {
        SCOPED_TRACE(a.objet);
        // Each printed row has an item of this name; the first is enough, since the rows share the
        // same left edge and width.
        const TRptPrimitive *p = nullptr;
        for (const auto &i : pages[0].Items)
            if (i.Object == QLatin1String(a.objet)) {
                p = &i;
                break;
            }
        // Stops the test when no cell bears the name, before the pointer is used.
        ASSERT_TRUE(p);
        // Boxes are measured from the edge of the paper, so the left margin of 10 mm is added to
        // the expected offset.
        EXPECT_NEAR(p->Box.left(), 10 + a.gauche, 1e-6);
        EXPECT_NEAR(p->Box.width(), a.largeur, 1e-6);
        // The mask drops the vertical flags, which the table does not describe.
        EXPECT_EQ(p->Align & Qt::AlignHorizontal_Mask, a.align);
    }
    // The width of the band is the sum of the four cells, without the extra unit of each column,
    // and not the full 190 mm.
    EXPECT_NEAR(liste.LargeurBande(), (client + ville + qte + montant) * 190 / fwd, 1e-6);
    // the brackets of the title would be read as an expression
    EXPECT_EQ(RptCsvBytes(pages).split('\r').first(), QByteArray("Ventes  2024 "));
    for (const auto &i : pages[0].Items) {
        if (i.Object == QLatin1String("MemoPage")) {
            EXPECT_NEAR(i.Box.width(), liste.LargeurBande(), 1e-6) << "page number centred under the print";
        }
    }
}

// 150 rows spread over three pages, which gives a first, a middle and a last page: the middle one
// tells what repeats on each page from what belongs to the first or the last alone.
TEST_F(PrintGridTest, LongListsCloseEveryPageButTheLastWithTheColumnFooterLine) {
    source.lignes.clear();
    // The amounts are 1.5 times 0 to 149, so their sum is 1.5 * 11175 = 16762.5, printed as
    // 16762.50 by the footer format.
    for (int i = 0; i < 150; ++i)
        source.lignes.push_back({QStringLiteral("Client %1").arg(i), QStringLiteral("Oran"), i, i * 1.5});
    // The view was told of three rows; this makes it take the 150 new ones before the pages are
    // built.
    source.DataChanged();
    view.Columns(3)->SetFooterSummary(TGridSummaryKind::Sum, QStringLiteral("0.00"));
    const TRptPreparedPages pages = Pages(QStringLiteral("Clients d'Oran"));
    ASSERT_EQ(pages.size(), 3u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const bool ligne =
            std::any_of(pages[p].Items.begin(), pages[p].Items.end(),
                        [](const TRptPrimitive &i) { return i.Object == QLatin1String("LineColumnFooter"); });
        // With three pages the line is expected for p = 0 and 1, and must be absent for p = 2.
        EXPECT_EQ(ligne, p + 1 < pages.size()) << "page " << p + 1;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    RptExportPdf(pages, pdf, QStringLiteral("Clients d'Oran"));
    QProcess pt;
    // Needs the pdftotext program on the path. The final dash sends the text to standard output,
    // and -layout keeps the cells of a row on one line.
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // False when the program could not be started as well as when it runs past 20 seconds, so a
    // machine without it fails here rather than on the texts below.
    ASSERT_TRUE(pt.waitForFinished(20000));
    const QString texte = QString::fromUtf8(pt.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page; skipping it makes the count equal to the number of pages.
    const QStringList pagesPdf = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pagesPdf.size(), 3);
    EXPECT_TRUE(pagesPdf[0].contains(QStringLiteral("Clients d'Oran")));
    EXPECT_FALSE(pagesPdf[1].contains(QStringLiteral("Clients d'Oran"))) << "title on the first page only";
    for (const QString &p : pagesPdf)
        EXPECT_TRUE(p.contains(QStringLiteral("Quantité"))) << "header on every page";
    EXPECT_TRUE(pagesPdf[0].contains(QStringLiteral("Client 0")));
    EXPECT_TRUE(pagesPdf[2].contains(QStringLiteral("Client 149")));
    EXPECT_TRUE(pagesPdf[2].contains(QStringLiteral("16762.50"))) << "sum of every row, after the last";
    EXPECT_FALSE(pagesPdf[1].contains(QStringLiteral("16762.50")));
}

TEST_F(PrintGridTest, PageOptionsInCentimetres) {
    TKv7PageOptions o;
    auto rapport = TKv7ListeGrille::Modele();
    // Fills the controls from the first page of the report. Whole centimetres show without
    // decimals (21), other lengths with two (29.70).
    o.LirePage(*rapport);
    EXPECT_EQ(o.Papier()->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(o.Largeur()->text(), QStringLiteral("21"));
    EXPECT_EQ(o.Hauteur()->text(), QStringLiteral("29.70"));
    EXPECT_EQ(o.Marge(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(o.Portrait()->isChecked());

    // The typed lengths go into the boxes before the orientation is applied. A named paper
    // replaces them with its own size; the free size starts from them.
    struct Cas {
        const char *nom;
        const char *papier;
        bool paysage;
        const char *largeurTapee, *hauteurTapee;
        const char *largeur, *hauteur;
    };
    // In the free size, portrait leaves the typed text alone, comma included. Landscape swaps the
    // sides and writes them again in the usual form: 12.5 by 30 becomes 30 by 12.50.
    const Cas cas[] = {
        {"A4 portrait", "A4", false, "", "", "21", "29.70"},
        {"A4 landscape", "A4", true, "", "", "29.70", "21"},
        {"A5 portrait", "A5", false, "", "", "14.80", "21"},
        {"free size keeps the typed lengths", "Personnalisée", false, "12,5", "30", "12,5", "30"},
        {"free size laid down", "Personnalisée", true, "12.5", "30", "30", "12.50"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The same dialog serves all the cases, so each one sets the paper, both lengths and the
        // orientation instead of relying on what the previous case left.
        o.Papier()->setCurrentIndex(o.Papier()->findText(QString::fromUtf8(c.papier)));
        o.Largeur()->setText(QString::fromLatin1(c.largeurTapee));
        o.Hauteur()->setText(QString::fromLatin1(c.hauteurTapee));
        (c.paysage ? o.Paysage() : o.Portrait())->setChecked(true);
        // setChecked does not emit the clicked signal, so the click handler is called directly.
        o.PortraitRBClick();
        EXPECT_EQ(o.Largeur()->text(), QString::fromLatin1(c.largeur));
        EXPECT_EQ(o.Hauteur()->text(), QString::fromLatin1(c.hauteur));
    }

    // back to the page: a comma or a point, millimetres
    o.Papier()->setCurrentIndex(o.Papier()->findText(QStringLiteral("A4")));
    o.Paysage()->setChecked(true);
    // Turns A4 to 29.70 by 21 cm, which the page must then hold as 297 by 210 mm.
    o.PortraitRBClick();
    o.Marge(0)->setText(QStringLiteral("1,5"));
    o.AppliquerPage(*rapport);
    TRptObject *page = rapport->Pages().front();
    EXPECT_DOUBLE_EQ(page->Num(QStringLiteral("PaperWidth")), 297);
    EXPECT_DOUBLE_EQ(page->Num(QStringLiteral("PaperHeight")), 210);
    EXPECT_DOUBLE_EQ(page->Num(QStringLiteral("LeftMargin")), 15);
    EXPECT_EQ(page->Prop(QStringLiteral("Orientation")), QStringLiteral("Landscape"));

    // The first text is not a number. The second is one, but a left margin of 30 cm is wider than
    // the 29.7 cm of the landscape page set above.
    const std::pair<const char *, const char *> fautes[] = {
        {"abc", "« abc » n'est pas une longueur valide pour la marge gauche."},
        {"30", "Les marges ne laissent aucune place sur la page."},
    };
    for (const auto &[texte, message] : fautes) {
        o.Marge(0)->setText(QString::fromLatin1(texte));
        try {
            o.AppliquerPage(*rapport);
            // Reached only when the wrong text was accepted without an exception.
            ADD_FAILURE() << texte;
        } catch (const Exception &e) {
            EXPECT_EQ(MessageException(e), QString::fromUtf8(message));
        }
    }
    // A report without any page gives the dialog nothing to read, and LirePage refuses it with an
    // exception.
    TRptReport sansPage;
    EXPECT_THROW(o.LirePage(sansPage), Exception);
}

// Trays, duplex and "Autres options" go from the page to the controls and back unchanged; a
// wrong length names its box and leaves the page as it was.
TEST_F(PrintGridTest, OtherPageSettingsPassBetweenPageAndDialog) {
    TKv7PageOptions o;
    auto rapport = TKv7ListeGrille::Modele();
    TRptObject *page = rapport->Pages().front();
    o.LirePage(*rapport);
    // The trays are compared by the number stored with each entry, not by the text shown.
    EXPECT_EQ(o.Bac(0)->currentData().toInt(), RptBacAutomatique()) << "a page without trays";
    EXPECT_EQ(o.Bac(1)->currentData().toInt(), RptBacAutomatique());
    EXPECT_EQ(o.Colonnes()->text(), QStringLiteral("0"));
    EXPECT_EQ(o.RectoVerso()->count(), 4);

    struct Cas {
        const char *nom;
        std::function<void(TRptObject &)> page;
        const char *largeurColonne;
        const char *positions;
    };
    // The page keeps millimetres and separates positions with semicolons; the dialog shows
    // centimetres, one position per line. So 92.5 reads as 9.25, and "0;97.50" as 0 and 9.75 on
    // two lines.
    const Cas cas[] = {
        {"two columns at given positions, trays, vertical duplex, two flags",
         [](TRptObject &p) {
             // The tray numbers are taken from the list itself, so the test does not depend on
             // their values, only on the list having at least five entries.
             p.SetNum(QStringLiteral("Bin"), RptBacs()[3].Numero);
             p.SetNum(QStringLiteral("BinOtherPages"), RptBacs()[1].Numero);
             p.SetNum(QStringLiteral("Columns"), 2);
             p.SetNum(QStringLiteral("ColumnWidth"), 92.5);
             p.SetProp(QStringLiteral("ColumnPositions"), QStringLiteral("0;97.50"));
             p.SetNum(QStringLiteral("Duplex"), 1);
             p.SetFlag(QStringLiteral("MirrorMargins"), true);
             p.SetFlag(QStringLiteral("EndlessHeight"), true);
         },
         "9.25", "0\n9.75"},
        {"every other flag, one side only",
         [](TRptObject &p) {
             p.SetNum(QStringLiteral("Bin"), RptBacAutomatique());
             p.SetNum(QStringLiteral("BinOtherPages"), RptBacs()[4].Numero);
             p.SetNum(QStringLiteral("Duplex"), 3);
             for (const char *f : {"PrintOnPreviousPage", "LargeDesignHeight", "EndlessWidth"})
                 p.SetFlag(QString::fromLatin1(f), true);
         },
         "0", ""},
    };
    const QStringList proprietes = {QStringLiteral("Bin"),
                                    QStringLiteral("BinOtherPages"),
                                    QStringLiteral("Columns"),
                                    QStringLiteral("ColumnWidth"),
                                    QStringLiteral("ColumnPositions"),
                                    QStringLiteral("Duplex"),
                                    QStringLiteral("PrintOnPreviousPage"),
                                    QStringLiteral("MirrorMargins"),
                                    QStringLiteral("LargeDesignHeight"),
                                    QStringLiteral("EndlessWidth"),
                                    QStringLiteral("EndlessHeight")};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // This local report hides the fixture's data source of the same name inside the loop.
        auto source = TKv7ListeGrille::Modele();
        TRptObject *p = source->Pages().front();
        c.page(*p);
        o.LirePage(*source);
        EXPECT_EQ(o.LargeurColonne()->text(), QString::fromLatin1(c.largeurColonne));
        EXPECT_EQ(o.Positions()->toPlainText(), QString::fromLatin1(c.positions));
        // Writes to another report than the one read, so equal values can only have passed through
        // the controls. Both cases write to the same page: the second, which sets no columns, must
        // also clear the two columns left by the first.
        o.AppliquerPage(*rapport);
        for (const QString &nom : proprietes)
            EXPECT_EQ(page->Num(nom), p->Num(nom)) << nom.toStdString();
        EXPECT_EQ(page->Flag(QStringLiteral("MirrorMargins")),
                  o.Drapeau(TKv7PageOptions::MargesMiroir)->isChecked());
    }

    // a tray the list does not hold reads as the automatic one
    auto inconnu = TKv7ListeGrille::Modele();
    inconnu->Pages().front()->SetNum(QStringLiteral("Bin"), 999);
    o.LirePage(*inconnu);
    EXPECT_EQ(o.Bac(0)->currentData().toInt(), RptBacAutomatique());

    const std::pair<const char *, const char *> fautes[] = {
        {"x", "« x » n'est pas une longueur valide pour la largeur des colonnes."},
        {"9", "« 9,5 cm » n'est pas une longueur valide pour les positions des colonnes."},
    };
    // The page says 7 columns and the dialog 2. If AppliquerPage wrote anything before checking
    // all the lengths, the 7 would be gone after the exception.
    page->SetNum(QStringLiteral("Columns"), 7);
    o.Colonnes()->setValue(2);
    // The positions are wrong in both rounds, as a length with its unit is refused. In the first
    // round the message names the column width, so that box is checked before the positions; in
    // the second the width 9 is valid and the positions are reported.
    for (const auto &[largeur, message] : fautes) {
        o.LargeurColonne()->setText(QString::fromLatin1(largeur));
        o.Positions()->setPlainText(QStringLiteral("0\n9,5 cm"));
        try {
            o.AppliquerPage(*rapport);
            ADD_FAILURE() << message;
        } catch (const Exception &e) {
            EXPECT_EQ(MessageException(e), QString::fromUtf8(message));
        }
        EXPECT_EQ(page->Num(QStringLiteral("Columns")), 7) << "the page is left as it was";
    }
}

// With several columns, the cells share a column's width, and the rows flow into the next column.
TEST_F(PrintGridTest, ColumnsOfThePageCarryTheList) {
    for (int i = 0; i < 80; ++i)
        source.lignes.push_back({QStringLiteral("Client %1").arg(i), QStringLiteral("Oran"), 1, 10});
    source.DataChanged();
    TKv7ListeGrille liste(&view, QStringLiteral("Ventes"));
    TRptObject *page = liste.Rapport().Pages().front();
    // The page is changed before Preparer, which reads the column settings when it sizes the
    // cells.
    page->SetNum(QStringLiteral("Columns"), 2);
    page->SetNum(QStringLiteral("ColumnWidth"), 90);
    page->SetProp(QStringLiteral("ColumnPositions"), QStringLiteral("0;100"));
    const TRptPreparedPages pages = liste.Preparer();
    double ecran = 0;
    for (int i = 0; i < 4; ++i)
        ecran += view.Columns(i)->Width();
    // Same sharing as on a full page, with 90 mm in place of 190: one extra unit for each of the
    // four columns, so 90 * 360 / 364 = 89.01 mm for widths that add up to 360.
    EXPECT_DOUBLE_EQ(liste.LargeurBande(), 90.0 * ecran / (ecran + 4))
        << "a column's width, shared as on screen";
    ASSERT_EQ(pages.size(), 1u) << "83 rows of 4 mm fit in two columns of one page";
    // A set keeps each left edge once, whatever the number of rows in a column.
    std::set<double> gauches;
    for (const TRptPrimitive &p : pages[0].Items)
        if (p.Object == QLatin1String("Ligne_CLIENT"))
            gauches.insert(p.Box.left());
    // Column positions count from the left margin: 0 and 100 become 10 and 110 mm on the paper.
    EXPECT_EQ(gauches, (std::set<double>{10, 110}));
}

TEST_F(PrintGridTest, PrintWindowPreviewsOrPrintsTheListWithItsPageSettings) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("imprime.pdf"));
    // Both hooks are shared by the whole program, so their values are kept here and put back once
    // the windows have been tried.
    const TApercuRapport apercuSauve = ApercuRapport();
    const TRptDialogueImprimante dialogueSauve = RptDialogueImprimante();
    TRptPreparedPages vus;
    QString titreVu;
    // Stands in for the preview window and keeps what it was given, so that no window opens.
    ApercuRapport() = [&](const TRptPreparedPages &p, const QString &t, QWidget *) {
        vus = p;
        titreVu = t;
    };
    int dialogues = 0;
    bool accepter = false;
    // Stands in for the printer dialog: it sends the output to a PDF file, and answers with
    // accepter, which the test switches from refusal to consent between two clicks.
    RptDialogueImprimante() = [&](QPrinter &pr, int nbPages, QWidget *) {
        ++dialogues;
        EXPECT_EQ(nbPages, 1);
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(pdf);
        return accepter;
    };

    {
        auto f = TKv7FormPrintGrid::createPrintDlg(nullptr, &view, QStringLiteral("Ventes"));
        EXPECT_TRUE(f->BoutonImp()->isDefault());
        EXPECT_FALSE(f->BoutonDesigner()->isHidden());
        EXPECT_FALSE(f->BoutonFichier()->isHidden());
        EXPECT_TRUE(f->Options()->Onglets()->isTabVisible(1)) << "the kit's dialog shows \"Autres options\"";
        // Landscape is chosen so that the setting can be seen in the result: the page becomes 297
        // mm wide instead of 210.
        f->Options()->Paysage()->setChecked(true);
        f->Options()->PortraitRBClick();
        f->VisualiserClick();
        EXPECT_EQ(f->result(), QDialog::Accepted);
        ASSERT_EQ(vus.size(), 1u);
        EXPECT_EQ(titreVu, QStringLiteral("Ventes"));
        EXPECT_DOUBLE_EQ(vus[0].Width, 297) << "the page settings reach the report";
    }
    {
        auto f = TKv7FormPrintGrid::createPrintDlg(nullptr, &view, QStringLiteral("Ventes"));
        f->ImpClick(); // the printer dialog refused: nothing printed
        EXPECT_EQ(dialogues, 1);
        EXPECT_FALSE(QFile::exists(pdf));
        accepter = true;
        // The same window prints after a refusal; the dialog is asked again, which makes two
        // calls.
        f->ImpClick();
        EXPECT_EQ(dialogues, 2);
        QProcess pt;
        pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pt.waitForFinished(20000));
        const QString texte = QString::fromUtf8(pt.readAllStandardOutput());
        for (const char *s : {"Ventes", "Client", "Benali", "1 500.50", "Cherif"})
            EXPECT_TRUE(texte.contains(QString::fromUtf8(s))) << s << "\n" << texte.toStdString();
    }
    // The replacements refer to local variables of this test and must not outlive it.
    ApercuRapport() = apercuSauve;
    RptDialogueImprimante() = dialogueSauve;

    // the grid print command finds this window behind its hook
    ASSERT_TRUE(CreerDialogueImpressionGrille());
    auto d = CreerDialogueImpressionGrille()(nullptr, &view, QStringLiteral("Ventes"));
    EXPECT_TRUE(dynamic_cast<TKv7FormPrintGrid *>(d.get())) << "the kit's own while no window replaces it";
}

// "Designer" builds the list, then opens the designer on it, modal; the designer's preview walks
// the grid's rows.
TEST_F(PrintGridTest, TheDesignerOpensModalOnTheBuiltListAndPreviewsItsRows) {
    TApercuRapport avant = ApercuRapport();
    std::vector<TRptPreparedPages> apercus;
    ApercuRapport() = [&](const TRptPreparedPages &p, const QString &, QWidget *) { apercus.push_back(p); };
    auto f = TKv7FormPrintGrid::createPrintDlg(nullptr, &view, QStringLiteral("Ventes"));
    bool vu = false;
    // Queued before the click, because DesignerClick does not return while the modal designer is
    // open: the timer fires inside the designer's own event loop and works on the window from
    // there.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *c = dynamic_cast<TKvRptConcepteur *>(w);
            if (!c || !c->isVisible())
                continue;
            vu = true;
            EXPECT_EQ(c->windowModality(), Qt::ApplicationModal);
            // The addresses are compared: the designer edits the list's own report, not a copy of
            // it.
            EXPECT_EQ(c->Report(), &f->Liste().Rapport());
            EXPECT_TRUE(c->Source()->toPlainText().contains(QStringLiteral("DataSet")))
                << "the cells were built";
            // The preview button is found by its caption, so renaming that action leaves apercus
            // empty and fails the count at the end.
            for (QToolBar *b : c->findChildren<QToolBar *>())
                for (QAction *a : b->actions())
                    if (a->text() == QStringLiteral("Aperçu"))
                        a->trigger();
            // Ends the modal loop; without it DesignerClick would not return and the test would
            // hang.
            c->close();
        }
    });
    f->DesignerClick();
    ApercuRapport() = avant;
    // The checks inside the timer run only if the designer was found, so this proves that they
    // took place.
    EXPECT_TRUE(vu);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    ASSERT_EQ(apercus.size(), 1u);
    EXPECT_TRUE(QString::fromUtf8(RptCsvBytes(apercus[0])).contains(QStringLiteral("Cherif")));
}

} // namespace
