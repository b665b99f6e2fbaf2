// The report engine over a user dataset: band order, groups with sums, page breaks with the page
// count of two passes, details under their master, variables printed as values, append versus
// clear, expression errors that name their object, and the CSV and PDF outputs.
#include "platform/report/ReportEngine.h"
#include "platform/Exception.h"
#include "platform/report/ReportOutputs.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {

// The callbacks capture this, so an instance must be used where it was built. A test may replace
// one of them after construction, as the detail and the error tests do.
struct TLignes : TRptUserDataSet {
    // Rows may be added after construction: the end test compares At with the current size on each
    // call.
    std::vector<std::vector<QVariant>> Rows;
    size_t At = 0;
    TLignes(QStringList AFields, std::vector<std::vector<QVariant>> ARows) : Rows(std::move(ARows)) {
        // FieldNames belongs to the base, so it cannot be set in the initializer list next to
        // Rows.
        FieldNames = std::move(AFields);
        OnFirst = [this] { At = 0; };
        OnNext = [this] { ++At; };
        OnCheckEOF = [this] { return At >= Rows.size(); };
        // An unknown field gives index -1, which becomes a huge size_t, and at() throws
        // std::out_of_range.
        OnGetValue = [this](const QString &f) { return Rows.at(At).at(size_t(FieldNames.indexOf(f))); };
    }
};

// AParent is a page for most bands and the master band for groups and details. The reference
// returned is the object inside the report, so properties set on it later reach the printing.
TRptObject &Bande(TRptObject &AParent, const QString &AKind, const QString &AName, double AHeight = 5) {
    TRptObject &b = AParent.Add(AKind, AName);
    b.SetNum(QStringLiteral("Height"), AHeight);
    return b;
}

// ALeft counts from the left margin, so 0 lands at 10 on the default page. The fixed height of 4
// fits in the 5 mm band.
TRptObject &Texte(TRptObject &ABand, const QString &AName, const QString &AText, double ALeft = 0,
                  double AWidth = 40) {
    TRptObject &t = ABand.Add(RptKind::Text, AName);
    t.SetProp(QStringLiteral("Text"), AText);
    t.SetNum(QStringLiteral("Left"), ALeft);
    t.SetNum(QStringLiteral("Width"), AWidth);
    t.SetNum(QStringLiteral("Height"), 4);
    return t;
}

// Rows of two families; page of 30 mm of printable height so that breaks are easy to count.
struct ReportEngine : ::testing::Test {
    // The two rows of Outils follow each other so that they form one group. "Blanc; mat" contains
    // the CSV separator, which forces quotes around that cell.
    TLignes Ventes{{QStringLiteral("FAMILLE"), QStringLiteral("ARTICLE"), QStringLiteral("MONTANT")},
                   {{QStringLiteral("Outils"), QStringLiteral("Marteau"), 10.5},
                    {QStringLiteral("Outils"), QStringLiteral("Scie"), 20},
                    {QStringLiteral("Peinture"), QStringLiteral("Blanc; mat"), 7.25}}};
    TRptReport R;
    // Page and Maitre point to objects of R, set in SetUp; nothing here deletes them.
    TRptObject *Page = nullptr;
    TRptObject *Maitre = nullptr;

    void SetUp() override {
        Page = &R.AddPage(QStringLiteral("Page1"));
        Maitre = &Bande(*Page, RptKind::MasterData, QStringLiteral("Maitre"));
        Maitre->SetProp(QStringLiteral("DataSet"), QStringLiteral("Ventes"));
        Texte(*Maitre, QStringLiteral("Article"), QStringLiteral("[<Ventes.\"ARTICLE\">]"), 0);
        // Article covers 0 to 40, so starting at 50 puts the amount in a second cell beside it,
        // clear of the first.
        Texte(*Maitre, QStringLiteral("Montant"), QStringLiteral("[<Ventes.\"MONTANT\">]"), 50)
            .SetProp(QStringLiteral("DisplayFormat"), QStringLiteral("0.00"));
    }
    // Tests that want groups call this before preparing. It stays out of SetUp because the header
    // and footer lines would upset the row counts of the page break tests.
    void Groupes() {
        // Both group bands are children of the master band, whose rows they enclose.
        TRptObject &gh = Bande(*Maitre, RptKind::GroupHeader, QStringLiteral("EnteteFamille"));
        gh.SetProp(QStringLiteral("Condition"), QStringLiteral("<Ventes.\"FAMILLE\">"));
        Texte(gh, QStringLiteral("Famille"), QStringLiteral("Famille : [<Ventes.\"FAMILLE\">]"));
        TRptObject &gf = Bande(*Maitre, RptKind::GroupFooter, QStringLiteral("PiedFamille"));
        Texte(gf, QStringLiteral("Total"), QStringLiteral("Total"), 0);
        // The sum and the count start again with each group: 10.50 + 20.00 = 30.50 over 2 rows,
        // then 7.25 over 1.
        Texte(gf, QStringLiteral("Somme"), QStringLiteral("[SUM(<Ventes.\"MONTANT\">)]"), 50)
            .SetProp(QStringLiteral("DisplayFormat"), QStringLiteral("0.00"));
        Texte(gf, QStringLiteral("Nombre"), QStringLiteral("[COUNT(<Ventes.\"MONTANT\">)] ligne(s)"), 100);
    }
    // The engine ends with this method. The pages are returned by value, so they remain usable
    // after it.
    TRptPreparedPages Preparer() {
        TRptEngine e(R);
        e.AddDataSet(QStringLiteral("Ventes"), &Ventes);
        e.PrepareReport();
        return e.Prepared();
    }
    // The texts come in the order of the page's items, which lets tests name the first and the
    // last printed text; other kinds of primitive are skipped.
    static QStringList Textes(const TRptPreparedPage &p) {
        QStringList r;
        for (const auto &i : p.Items)
            if (i.K == TRptPrimitive::TextKind)
                r << i.Text;
        return r;
    }
};

TEST_F(ReportEngine, GroupsPrintHeaderRowsAndFooterWithTheirSumsInCsvLines) {
    Groupes();
    // The title is added after the master band and yet prints first, since a band's kind sets its
    // place.
    TRptObject &titre = Bande(*Page, RptKind::ReportTitle, QStringLiteral("Titre"));
    Texte(titre, QStringLiteral("MemoTitre"), QStringLiteral("Ventes"));
    TRptObject &resume = Bande(*Page, RptKind::ReportSummary, QStringLiteral("Resume"));
    // The same SUM as in the footer, but in the summary it covers all the groups: 30.50 + 7.25 =
    // 37.75.
    Texte(resume, QStringLiteral("Grand"), QStringLiteral("[SUM(<Ventes.\"MONTANT\">)]"), 50)
        .SetProp(QStringLiteral("DisplayFormat"), QStringLiteral("0.00"));
    const auto pages = Preparer();
    ASSERT_EQ(pages.size(), 1u);
    // Cells are joined by the texts present, not by position: the summary's only text stands at 50
    // and still gives "37.75" without a leading semicolon.
    EXPECT_EQ(RptCsvBytes(pages), QByteArray("Ventes\r\n"
                                             "Famille : Outils\r\n"
                                             "Marteau;10.50\r\n"
                                             "Scie;20.00\r\n"
                                             "Total;30.50;2 ligne(s)\r\n"
                                             "Famille : Peinture\r\n"
                                             "\"Blanc; mat\";7.25\r\n"
                                             "Total;7.25;1 ligne(s)\r\n"
                                             "37.75\r\n"));
    // the row keeps its source value
    for (const auto &i : pages[0].Items)
        if (i.Object == QLatin1String("Montant")) {
            // The text printed is "10.50" while Value stays the number 10.5. The loop stops at the
            // first amount, that of Marteau.
            EXPECT_EQ(i.Value.toDouble(), 10.5);
            break;
        }
}

TEST_F(ReportEngine, BreaksPagesAndCountsThemInTwoPasses) {
    Page->SetNum(QStringLiteral("PaperHeight"), 60); // 40 mm between the margins
    TRptObject &ph = Bande(*Page, RptKind::PageHeader, QStringLiteral("EntetePage"));
    Texte(ph, QStringLiteral("Colonnes"), QStringLiteral("Article"));
    TRptObject &pf = Bande(*Page, RptKind::PageFooter, QStringLiteral("PiedPage"));
    Texte(pf, QStringLiteral("NumPage"), QStringLiteral("Page [Page] / [TotalPages]"));
    // A0 to A6 follow the three rows of the fixture, which makes ten.
    for (int i = 0; i < 7; ++i)
        Ventes.Rows.push_back({QStringLiteral("Divers"), QStringLiteral("A%1").arg(i), i});
    // 10 rows of 5 mm; 40 - 5 (header) - 5 (footer) leaves 30 mm: 6 rows a page
    const auto pages = Preparer();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Textes(pages[0]).first(), QStringLiteral("Article")) << "page header first";
    // One header text, six rows of two cells and one footer text: 14.
    EXPECT_EQ(Textes(pages[0]).count(), 1 + 6 * 2 + 1);
    EXPECT_EQ(Textes(pages[0]).last(), QStringLiteral("Page 1 / 2"));
    EXPECT_EQ(Textes(pages[1]).last(), QStringLiteral("Page 2 / 2"));
    // Page one ends with Blanc; mat, A0, A1 and A2. On page two index 0 is the header, so index 1
    // is the article of the first row.
    EXPECT_EQ(Textes(pages[1])[1], QStringLiteral("A3")) << "rows go on in order";
    for (const auto &i : pages[0].Items) {
        if (i.Object == QLatin1String("NumPage")) {
            // Positions are in millimetres from the top of the paper: 60 less the bottom margin of
            // 10 and the footer's own 5 gives 45.
            EXPECT_DOUBLE_EQ(i.Box.top(), 60 - 10 - 5) << "page footer at the bottom margin";
        }
    }
}

TEST_F(ReportEngine, ColumnFooterScriptHidesItOnTheLastPage) {
    // 45 less two margins of 10 leaves 25; the column footer takes 5, so four rows of 5 fit on a
    // page.
    Page->SetNum(QStringLiteral("PaperHeight"), 45); // 25 mm
    TRptObject &cf = Bande(*Page, RptKind::ColumnFooter, QStringLiteral("ColumnFooter"));
    Texte(cf, QStringLiteral("Suite"), QStringLiteral("à suivre"));
    // The script reaches the band by its object name, so name and script must change together. It
    // depends on <TotalPages>, known only after a first pass, and its first condition keeps the
    // footer on a report of a single page.
    cf.SetProp(QStringLiteral("OnBeforePrint"),
               QStringLiteral("ColumnFooter.Visible := (<TotalPages> = 1) or (<Page> < <TotalPages>);"));
    for (int i = 0; i < 6; ++i)
        Ventes.Rows.push_back({QStringLiteral("Divers"), QStringLiteral("A%1").arg(i), i});
    const auto pages = Preparer(); // 9 rows, 4 a page
    // The nine rows split into 4, 4 and 1. Page 3 is the last one, so the condition 3 < 3 fails
    // there and the footer is hidden.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(Textes(pages[0]).contains(QStringLiteral("à suivre")));
    EXPECT_TRUE(Textes(pages[1]).contains(QStringLiteral("à suivre")));
    EXPECT_FALSE(Textes(pages[2]).contains(QStringLiteral("à suivre")));
}

// Each case sets the page of ten rows of 5 mm (eight fit between the margins of a 60 mm page) and
// checks where they land: columns, mirrored margins, an endless width, a second report page
// printed on the first one's sheet, and the trays and duplex mode each prepared page carries.
TEST_F(ReportEngine, PageSettingsPlaceTheRowsAndMarkThePages) {
    // regler changes the report before it is prepared, and verifier then reads the finished pages.
    // Both take the place of a separate test for each setting.
    struct Cas {
        const char *nom;
        // The report is passed along with its page because one case adds a second page to it.
        std::function<void(TRptReport &, TRptObject &)> regler;
        std::function<void(const TRptPreparedPages &)> verifier;
    };
    // left edge of each printed article, page by page
    auto gauches = [](const TRptPreparedPage &p) {
        std::vector<double> r;
        for (const auto &i : p.Items)
            if (i.Object == QLatin1String("Article"))
                r.push_back(i.Box.left());
        return r;
    };
    const std::vector<Cas> cas = {
        {"two columns share the width between the margins",
         [](TRptReport &, TRptObject &p) { p.SetNum(QStringLiteral("Columns"), 2); },
         [&](const TRptPreparedPages &pages) {
             // A failed ASSERT returns only from this lambda, so the loop still runs the remaining
             // cases.
             ASSERT_EQ(pages.size(), 1u) << "the second column takes what the first cannot";
             // The 210 mm page less two margins of 10 leaves 190, or 95 a column: the second one
             // starts at 10 + 95 = 105 and takes the last two rows.
             EXPECT_EQ(gauches(pages[0]), (std::vector<double>{10, 10, 10, 10, 10, 10, 10, 10, 105, 105}));
             // The last item belongs to the second row of column two, one row of 5 below the top
             // margin: 10 + 5 = 15.
             EXPECT_EQ(pages[0].Items.back().Box.top(), 15) << "the column starts at the top again";
         }},
        {"columns at the positions given",
         [](TRptReport &, TRptObject &p) {
             p.SetNum(QStringLiteral("Columns"), 2);
             p.SetNum(QStringLiteral("ColumnWidth"), 60);
             p.SetProp(QStringLiteral("ColumnPositions"), QStringLiteral("0;120"));
         },
         [&](const TRptPreparedPages &pages) {
             ASSERT_EQ(pages.size(), 1u);
             // Column positions count from the left margin, so 120 lands at 130.
             EXPECT_EQ(gauches(pages[0]).back(), 130);
         }},
        {"one column is the plain page",
         [](TRptReport &, TRptObject &p) { p.SetNum(QStringLiteral("Columns"), 1); },
         [&](const TRptPreparedPages &pages) { EXPECT_EQ(pages.size(), 2u); }},
        {"mirrored margins bind even pages on their right",
         [](TRptReport &, TRptObject &p) {
             // The margins must differ for the swap to show: rows start at 10 on page one and,
             // with the sides exchanged, at 30 on page two.
             p.SetNum(QStringLiteral("RightMargin"), 30);
             p.SetFlag(QStringLiteral("MirrorMargins"), true);
         },
         [&](const TRptPreparedPages &pages) {
             ASSERT_EQ(pages.size(), 2u);
             EXPECT_EQ(gauches(pages[0]).front(), 10);
             EXPECT_EQ(gauches(pages[1]).front(), 30);
         }},
        {"an endless width widens the page to what it holds",
         [](TRptReport &, TRptObject &p) {
             p.SetFlag(QStringLiteral("EndlessWidth"), true);
             // Find searches below the direct children: Montant is inside the master band, not on
             // the page itself. At 250 it starts beyond the width of the paper.
             p.Find(QStringLiteral("Montant"))->SetNum(QStringLiteral("Left"), 250);
         },
         [&](const TRptPreparedPages &pages) {
             ASSERT_EQ(pages.size(), 2u);
             // Left margin, position, width of the cell, right margin: 310 in all. Only the width
             // grows, so the rows still need two pages.
             EXPECT_DOUBLE_EQ(pages[0].Width, 10 + 250 + 40 + 10);
         }},
        {"a page printed on the previous one goes on below it",
         [](TRptReport &r, TRptObject &) {
             TRptObject &p2 = r.AddPage(QStringLiteral("Page2"));
             p2.SetNum(QStringLiteral("PaperHeight"), 60);
             p2.SetFlag(QStringLiteral("PrintOnPreviousPage"), true);
             // The second page holds just this band and no dataset.
             TRptObject &fin = Bande(p2, RptKind::ReportSummary, QStringLiteral("Fin"));
             Texte(fin, QStringLiteral("Mot"), QStringLiteral("Fin de liste"));
         },
         [&](const TRptPreparedPages &pages) {
             // The ten rows already fill one sheet and start a second; a sheet for Page2 would
             // make three.
             ASSERT_EQ(pages.size(), 2u) << "no sheet of its own";
             EXPECT_EQ(Textes(pages[1]).last(), QStringLiteral("Fin de liste"));
             // The two rows left on that sheet run from 10 to 20, and the added band starts where
             // they end.
             EXPECT_EQ(pages[1].Items.back().Box.top(), 20) << "below the last two rows";
         }},
        {"the first page's tray, then the other pages' one, and the duplex mode on each",
         [](TRptReport &, TRptObject &p) {
             // Two different tray numbers, so that exchanging them would show in the check.
             p.SetNum(QStringLiteral("Bin"), 3);
             p.SetNum(QStringLiteral("BinOtherPages"), 1);
             p.SetNum(QStringLiteral("Duplex"), 2);
         },
         [&](const TRptPreparedPages &pages) {
             ASSERT_EQ(pages.size(), 2u);
             EXPECT_EQ(pages[0].Bin, 3);
             EXPECT_EQ(pages[1].Bin, 1);
             EXPECT_EQ(pages[0].Duplex, 2);
             EXPECT_EQ(pages[1].Duplex, 2);
         }},
        {"without trays the printer keeps its own", [](TRptReport &, TRptObject &) {},
         [&](const TRptPreparedPages &pages) {
             ASSERT_EQ(pages.size(), 2u);
             // -1 and 0 are what a page carries when neither a tray nor a duplex mode has been
             // set.
             EXPECT_EQ(pages[1].Bin, -1);
             EXPECT_EQ(pages[1].Duplex, 0);
         }},
    };
    // The rows are added once for all the cases, which share Ventes; adding them inside the loop
    // would make each case longer than the one before. Each run goes back to row 0 through
    // OnFirst.
    for (int i = 0; i < 7; ++i)
        Ventes.Rows.push_back({QStringLiteral("Divers"), QStringLiteral("A%1").arg(i), i});
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case builds its own report and leaves the fixture's R aside, so the settings of one
        // case cannot reach the next.
        TRptReport r;
        TRptObject &page = r.AddPage(QStringLiteral("Page1"));
        page.SetNum(QStringLiteral("PaperHeight"), 60);
        TRptObject &m = Bande(page, RptKind::MasterData, QStringLiteral("Maitre"));
        m.SetProp(QStringLiteral("DataSet"), QStringLiteral("Ventes"));
        Texte(m, QStringLiteral("Article"), QStringLiteral("[<Ventes.\"ARTICLE\">]"), 0);
        Texte(m, QStringLiteral("Montant"), QStringLiteral("[<Ventes.\"MONTANT\">]"), 50);
        // This has to come after the bands are built, as one case looks for Montant, and before
        // the engine prepares the pages.
        c.regler(r, page);
        TRptEngine e(r);
        e.AddDataSet(QStringLiteral("Ventes"), &Ventes);
        e.PrepareReport();
        c.verifier(e.Prepared());
    }
}

TEST_F(ReportEngine, PrintsDetailRowsUnderTheirMaster) {
    TLignes lignes{{QStringLiteral("ARTICLE"), QStringLiteral("LOT")},
                   {{QStringLiteral("Scie"), QStringLiteral("L1")},
                    {QStringLiteral("Marteau"), QStringLiteral("L2")},
                    {QStringLiteral("Scie"), QStringLiteral("L3")}}};
    // the detail dataset follows its master's current row
    TLignes filtre{{QStringLiteral("LOT")}, {}};
    // The detail is started again for each master row, so refilling here gives it the lots of the
    // current article. This replaces the constructor's callback and must therefore reset At
    // itself.
    filtre.OnFirst = [&] {
        filtre.Rows.clear();
        filtre.At = 0;
        // This reads Ventes at its current row, so the details have to be run before the master
        // moves on.
        const QString art = Ventes.Value(QStringLiteral("ARTICLE")).toString();
        for (const auto &l : lignes.Rows)
            if (l[0].toString() == art)
                filtre.Rows.push_back({l[1]});
    };
    // The band is a child of Maitre, which is what makes it repeat under each master row.
    TRptObject &d = Bande(*Maitre, RptKind::DetailData, QStringLiteral("Detail"));
    d.SetProp(QStringLiteral("DataSet"), QStringLiteral("Lots"));
    // [Line] counts within the current master row: Scie prints L1 (1) and L3 (2), and Marteau's L2
    // is again (1).
    Texte(d, QStringLiteral("Lot"), QStringLiteral("- [<Lots.\"LOT\">] ([Line])"), 10);
    TRptEngine e(R);
    e.AddDataSet(QStringLiteral("Ventes"), &Ventes);
    e.AddDataSet(QStringLiteral("Lots"), &filtre);
    e.PrepareReport();
    // "Blanc; mat" has no lot, so nothing prints under it, not even an empty line.
    EXPECT_EQ(RptCsvBytes(e.Prepared()), QByteArray("Marteau;10.50\r\n- L2 (1)\r\n"
                                                    "Scie;20.00\r\n- L1 (1)\r\n- L3 (2)\r\n"
                                                    "\"Blanc; mat\";7.25\r\n"));
}

TEST_F(ReportEngine, VariablesAndUserFunctionsArePrintedAsValues) {
    // The value looks like an expression, with a field, quotes and a system variable; evaluating
    // it a second time would put Marteau or a page number in the title.
    R.SetVariable(QStringLiteral("TITRE"), QStringLiteral("Prix [<Ventes.\"ARTICLE\">] 'x' \"y\" <Page>"));
    TRptObject &titre = Bande(*Page, RptKind::ReportTitle, QStringLiteral("Titre"));
    Texte(titre, QStringLiteral("MemoTitre"), QStringLiteral("[<TITRE>]"));
    // One text may hold several expressions, and the space between them is kept. Without a display
    // format 10.5 * 2 prints as 21.
    Texte(titre, QStringLiteral("MemoFonction"),
          QStringLiteral("[Double(<Ventes.\"MONTANT\">)] [UpperCase(<TITRE>)]"), 60);
    TRptEngine e(R);
    e.AddDataSet(QStringLiteral("Ventes"), &Ventes);
    // The function has the same name as its argument type, so the script has to tell a call to
    // Double from the type Double.
    e.AddFunction({QStringLiteral("function Double(X: Double): Double"), QStringLiteral("VELMOR"),
                   QStringLiteral("Deux fois X"), [](TPsCall &c) { return TPsValue(c.Dbl(0) * 2); }});
    // The title band prints ahead of the rows but reads a field, so the dataset must stand on a
    // real row: Marteau, 10.5.
    Ventes.At = 0;
    e.PrepareReport();
    const QStringList t = Textes(e.Prepared()[0]);
    EXPECT_EQ(t[0], QStringLiteral("Prix [<Ventes.\"ARTICLE\">] 'x' \"y\" <Page>"));
    EXPECT_EQ(t[1], QStringLiteral("21 PRIX [<VENTES.\"ARTICLE\">] 'X' \"Y\" <PAGE>"));
}

TEST_F(ReportEngine, AppendsPreparedPagesOrClearsThem) {
    TRptEngine e(R);
    e.AddDataSet(QStringLiteral("Ventes"), &Ventes);
    e.PrepareReport();
    // With false the pages of the first run stay and the new one is added: 1 + 1 = 2.
    e.PrepareReport(false);
    EXPECT_EQ(e.Prepared().size(), 2u);
    // With true both earlier pages go and a single one remains.
    e.PrepareReport(true);
    EXPECT_EQ(e.Prepared().size(), 1u);
}

TEST_F(ReportEngine, ExpressionErrorsNameTheObjectAndPosition) {
    struct Cas {
        const char *Texte;
        // Only the beginning of the message is compared, so cases one and three can leave out the
        // cause that follows.
        const char *Attendu;
    };
    // Positions count from 1 in the object's whole text, not in the expression: in "Total : [1 +*
    // 2]" the opening bracket is the ninth character.
    const Cas cas[] = {
        {"Total : [1 +* 2]", "Expression « 1 +* 2 » de l'objet « Faute » (position 9)"},
        {"[<Inconnue>]",
         "Expression « <Inconnue> » de l'objet « Faute » (position 1) : Variable « Inconnue » inconnue"},
        {"[<Ventes.\"ABSENT\">]", "Expression « <Ventes.\"ABSENT\"> » de l'objet « Faute »"},
    };
    for (const auto &c : cas) {
        // Each case uses a report of its own, so an object named Faute exists once and the
        // previous error leaves nothing behind.
        TRptReport r;
        TRptObject &p = r.AddPage(QStringLiteral("P"));
        TRptObject &b = Bande(p, RptKind::ReportTitle, QStringLiteral("T"));
        Texte(b, QStringLiteral("Faute"), QString::fromUtf8(c.Texte));
        TRptEngine e(r);
        // A dataset with one field, A. Its callback refuses other names with the platform's
        // Exception, the type caught below, where the default one would throw std::out_of_range.
        TLignes vide{{QStringLiteral("A")}, {{1}}};
        vide.OnGetValue = [&](const QString &f) -> QVariant {
            if (f != QLatin1String("A"))
                throw Exception(QStringLiteral("Champ '%1' non trouvé.").arg(f));
            return 1;
        };
        e.AddDataSet(QStringLiteral("Ventes"), &vide);
        try {
            e.PrepareReport();
            // Reached only when nothing was thrown. ADD_FAILURE records it and lets the other
            // cases run.
            ADD_FAILURE() << c.Texte;
        } catch (const Exception &ex) {
            EXPECT_TRUE(MessageException(ex).startsWith(QString::fromUtf8(c.Attendu)))
                << MessageException(ex).toStdString();
        }
    }
}

TEST_F(ReportEngine, PdfHoldsThePrintedTexts) {
    Groupes();
    const auto pages = Preparer();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // The file is written in a temporary directory that disappears with dir, so it must be read
    // before the test ends.
    RptExportPdf(pages, pdf, QStringLiteral("Ventes"));
    QProcess p;
    // This needs the pdftotext program on the PATH; the last "-" sends the text to standard
    // output, where it is read back.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // It also returns false when the program could not be started, so a missing tool fails here
    // and not in the text checks.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The texts are looked for one at a time, because the spacing between the cells of a line
    // depends on the tool.
    for (const char *s : {"Famille : Outils", "Marteau", "10.50", "30.50", "Blanc; mat", "Total"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

// Frame edges are stroked per band after the band's texts, a shared edge once: every edge must
// still reach the page, in its own band's colour, whatever follows it on the page.
TEST(RptPaintPage, DrawsEveryFrameEdgeInItsOwnColour) {
    // AFrame is a set of bits: as the points checked below show, 1 | 4 draws the two sides, 8 adds
    // the bottom and 15 draws all four edges. Each cell is 20 wide and 10 high, with its top at
    // 10.
    auto cellule = [](int ABand, double ALeft, int AFrame, QColor AColor, QColor AFill = {}) {
        TRptPrimitive p;
        p.Band = ABand;
        p.Box = QRectF(ALeft, 10, 20, 10);
        p.Frame = AFrame;
        p.FrameColor = AColor;
        p.Fill = AFill;
        return p;
    };
    auto trait = [](double ALeft, double ATop) {
        TRptPrimitive l;
        l.K = TRptPrimitive::LineKind;
        l.Band = 9;
        // A height of 0 gives a horizontal line, drawn in green so that it differs from the frames
        // and the fill.
        l.Box = QRectF(ALeft, ATop, 20, 0);
        l.FrameColor = Qt::green;
        return l;
    };
    struct TBord {
        double X, Y; // millimetres, a point on the edge
        QColor Couleur;
    };
    struct TCas {
        const char *Nom;
        std::vector<TRptPrimitive> Items;
        std::vector<TBord> Bords;
    } cas[] = {
        {"side by side cells share their middle edge",
         {cellule(1, 10, 1 | 4, Qt::red), cellule(1, 30, 1 | 4, Qt::red), cellule(1, 50, 1 | 4, Qt::red)},
         {{10, 15, Qt::red}, {30, 15, Qt::red}, {50, 15, Qt::red}, {70, 15, Qt::red}}},
        {"two bands keep their own pens",
         {cellule(1, 10, 15, Qt::red),
          [&] {
              // This cell belongs to another band and leaves out its top edge, so the line at 20
              // where the two cells meet is asked for by the red one alone.
              auto p = cellule(2, 10, 1 | 4 | 8, Qt::blue);
              // moveTop keeps the height, so the cell runs from 20 to 30, just under the first.
              p.Box.moveTop(20);
              return p;
          }()},
         {{10, 15, Qt::red},
          {20, 10, Qt::red},
          {30, 15, Qt::red},
          {10, 25, Qt::blue},
          {30, 25, Qt::blue},
          {20, 30, Qt::blue}}},
        {"a framed cell, then a filled one and a line in the same band",
         {cellule(1, 10, 1 | 4, Qt::red), cellule(1, 30, 0, QColor(), Qt::yellow), trait(10, 15)},
         {{10, 12, Qt::red}, {20, 15, Qt::green}, {40, 15, Qt::yellow}}},
    };
    // The scale turns the millimetres of a TBord into dots: (10, 15) is looked for around dot
    // (100, 150).
    const double k = 10; // dots per millimetre
    for (const TCas &c : cas) {
        TRptPreparedPage page;
        page.Items = c.Items;
        QImage img(int(page.Width * k), int(page.Height * k), QImage::Format_RGB32);
        // A new QImage holds undefined pixels; without a fill, leftover memory could be taken for
        // an edge.
        img.fill(Qt::white);
        {
            // The painter must end before the pixels are read, hence the block of its own.
            QPainter painter(&img);
            RptPaintPage(painter, page, k);
        }
        for (const TBord &b : c.Bords) {
            // the stroke is a few dots wide: look around the exact place
            bool vu = false;
            // A square of five dots by five is searched until one pixel has the exact colour; a
            // blended shade at the border of a stroke does not count.
            for (int dx = -2; dx <= 2 && !vu; ++dx)
                for (int dy = -2; dy <= 2 && !vu; ++dy)
                    vu = img.pixelColor(int(b.X * k) + dx, int(b.Y * k) + dy) == b.Couleur;
            EXPECT_TRUE(vu) << c.Nom << ": " << b.X << "," << b.Y << " " << b.Couleur.name().toStdString();
        }
    }
}

} // namespace
