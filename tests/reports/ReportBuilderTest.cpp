// Reports made in code: a pay register laid out with the building API prints its groups, sums,
// variables and user functions, keeps every setting up to the printed primitives, and stores and
// reloads to the same report.
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportOutputs.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The callbacks capture this, so a copy would go on reading the original's rows. Use an instance
// where it was built, and keep it alive while an engine prepares with it.
struct TSalaries : TRptUserDataSet {
    // Rows of one service must be neighbours, since a group ends when its condition changes. The
    // nets have decimals so that rounding shows: 45210.4 prints as 45 210.00 and 38000.6 as 38
    // 001.00.
    std::vector<std::vector<QVariant>> Rows{{QStringLiteral("Atelier"), QStringLiteral("Benali"), 45210.4},
                                            {QStringLiteral("Atelier"), QStringLiteral("Cherif"), 38000.6},
                                            {QStringLiteral("Bureau"), QStringLiteral("Djebbar"), 52500.0}};
    // Index of the current row, moved by OnFirst and OnNext; after the last row it equals
    // Rows.size().
    size_t At = 0;
    TSalaries() {
        FieldNames = {QStringLiteral("SERVICE"), QStringLiteral("NOM"), QStringLiteral("NET")};
        OnFirst = [this] { At = 0; };
        OnNext = [this] { ++At; };
        OnCheckEOF = [this] { return At >= Rows.size(); };
        // Field names are matched with their case. An unknown one gives -1, a huge index once
        // turned into size_t, so at() throws and no wrong value is read.
        OnGetValue = [this](const QString &f) { return Rows.at(At).at(size_t(FieldNames.indexOf(f))); };
    }
};

// The register: title with the period, one group per service with its total, a detail line with a
// rounded net, a summary, page numbers over two passes.
void Registre(TRptBuilder &b) {
    // The value of Periode holds brackets, quotes and <Page> to prove that a variable's content is
    // printed as it stands and not evaluated again. Arrondi is C++ code kept by the builder, so an
    // engine receives it through Install.
    b.Name(QStringLiteral("Livre de paie"))
        .Description(QStringLiteral("Registre mensuel"))
        .Variable(QStringLiteral("Periode"), QStringLiteral("Janvier [2025] 'paie' <Page>"))
        .Function(QStringLiteral("function Arrondi(V: Double): Double"), QStringLiteral("PAIE"),
                  QStringLiteral("Arrondit au dinar"),
                  [](TPsCall &c) { return TPsValue(std::round(c.Dbl(0))); });
    // Positions inside bands count from the margins: the title at (0, 0) is printed at (15, 10).
    TRptPageBuilder p = b.Page(QStringLiteral("Page1")).Landscape().Margins(15, 10, 15, 10);
    p.Band(RptKind::ReportTitle, QStringLiteral("Titre"), 8)
        .Text(QStringLiteral("Periode"), QStringLiteral("Période : [<Periode>]"))
        .At(0, 0, 120, 6)
        .Font(QStringLiteral("Arial"), 12, true)
        .Align(Qt::AlignHCenter | Qt::AlignVCenter)
        .Frame(RptFrame::Bottom, Qt::darkBlue, 1)
        .Fill(QColor(230, 230, 250))
        .FontColor(Qt::darkRed);
    // The band is kept in a variable because the group header and footer are added to it, not to
    // the page.
    TRptBandBuilder m =
        p.Band(RptKind::MasterData, QStringLiteral("Lignes"), 5).DataSet(QStringLiteral("Salaries"));
    m.Text(QStringLiteral("Nom"), QStringLiteral("[<Salaries.\"NOM\">]")).At(0, 0, 60, 4);
    // The value is rounded first and formatted afterwards. The comma in the format asks for
    // thousands, giving 45 210.00, while the total's plain 0.00 gives 83211.00.
    m.Text(QStringLiteral("Net"), QStringLiteral("[Arrondi(<Salaries.\"NET\">)]"))
        .At(70, 0, 30, 4)
        .Format(QStringLiteral("#,0.00"));
    // The header is added after the detail cells and still prints ahead of the rows: the kind of a
    // band sets its place, not the order of the calls.
    m.Band(RptKind::GroupHeader, QStringLiteral("EnteteService"), 5)
        .Condition(QStringLiteral("<Salaries.\"SERVICE\">"))
        .Text(QStringLiteral("Service"), QStringLiteral("[<Salaries.\"SERVICE\">]"))
        .At(0, 0, 60, 4);
    // Two objects go into this band, so it is held in a variable and not chained.
    TRptBandBuilder pied = m.Band(RptKind::GroupFooter, QStringLiteral("PiedService"), 5);
    // In a group footer SUM covers its own group and adds the nets before rounding: 45210.4 +
    // 38000.6 = 83211.00, then 52500.00 for Bureau alone.
    pied.Text(QStringLiteral("TotalService"), QStringLiteral("Total [SUM(<Salaries.\"NET\">)]"))
        .At(0, 0, 100, 4)
        .Format(QStringLiteral("0.00"));
    // A height of 0 makes the line horizontal. It holds no text and so adds no cell to the CSV.
    pied.Line(QStringLiteral("Trait")).At(0, 4.5, 100, 0).Color(Qt::gray);
    // In the summary COUNT runs over the whole report: 3 rows, not the single row of the last
    // group.
    p.Band(RptKind::ReportSummary, QStringLiteral("Resume"), 5)
        .Text(QStringLiteral("Effectif"), QStringLiteral("[COUNT(<Salaries.\"NOM\">)] salariés"))
        .At(0, 0, 60, 4);
    // The total is unknown while the first page is being laid out, which is why this text needs a
    // counting pass before the final one.
    p.Band(RptKind::PageFooter, QStringLiteral("PiedPage"), 5)
        .Text(QStringLiteral("NumPage"), QStringLiteral("[Page]/[TotalPages]"))
        .At(0, 0, 20, 4);
}

TEST(ReportBuilder, RegisterPrintsGroupsSumsVariablesAndUserFunctions) {
    TRptReport r;
    TRptBuilder b(r);
    Registre(b);
    TSalaries rows;
    TRptEngine e(r);
    // The functions must be installed before PrepareReport, since the Net cell calls Arrondi. rows
    // is given by address and has to stay alive until the pages are prepared.
    b.Install(e);
    e.AddDataSet(QStringLiteral("Salaries"), &rows);
    e.PrepareReport();
    ASSERT_EQ(e.Prepared().size(), 1u);
    // Each printed band gives one line, its texts separated by semicolons and ended by CR LF.
    EXPECT_EQ(RptCsvBytes(e.Prepared()), QByteArray("Période : Janvier [2025] 'paie' <Page>\r\n"
                                                    "Atelier\r\n"
                                                    "Benali;45 210.00\r\n"
                                                    "Cherif;38 001.00\r\n"
                                                    "Total 83211.00\r\n"
                                                    "Bureau\r\n"
                                                    "Djebbar;52 500.00\r\n"
                                                    "Total 52500.00\r\n"
                                                    "3 salariés\r\n"
                                                    "1/1\r\n"));
    ASSERT_EQ(e.Functions().size(), 1u);
    EXPECT_EQ(e.Functions()[0].Category, QStringLiteral("PAIE"));
    // landscape A4, the settings of the title as printed
    const TRptPreparedPage &page = e.Prepared()[0];
    EXPECT_DOUBLE_EQ(page.Width, 297);
    EXPECT_DOUBLE_EQ(page.Height, 210);
    // The title band prints first, so its only text is the first item of the page.
    const TRptPrimitive &titre = page.Items.front();
    EXPECT_EQ(titre.Object, QStringLiteral("Periode"));
    EXPECT_EQ(titre.Box, QRectF(15, 10, 120, 6));
    EXPECT_TRUE(titre.Bold);
    EXPECT_DOUBLE_EQ(titre.FontSize, 12);
    EXPECT_EQ(titre.Align, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(titre.Frame, RptFrame::Bottom);
    EXPECT_EQ(titre.FrameColor, QColor(Qt::darkBlue));
    EXPECT_EQ(titre.Fill, QColor(230, 230, 250));
    EXPECT_EQ(titre.FontColor, QColor(Qt::darkRed));
    for (const auto &i : page.Items)
        if (i.Object == QLatin1String("Trait")) {
            // A line has no frame of its own; its colour travels in FrameColor.
            EXPECT_EQ(i.K, TRptPrimitive::LineKind);
            EXPECT_EQ(i.FrameColor, QColor(Qt::gray));
        }
}

TEST(ReportBuilder, BuiltReportStoresAndReloadsToTheSameReport) {
    TRptReport r;
    TRptBuilder b(r);
    Registre(b);
    // objects kept at any depth, in a file and in a stream alike
    TRptBandBuilder(*r.Find(QStringLiteral("Resume")))
        .Rectangle(QStringLiteral("Cadre"))
        .Child(RptKind::Text, QStringLiteral("Interieur"))
        .Child(RptKind::Text, QStringLiteral("PlusBas"))
        .Set(QStringLiteral("Text"), QStringLiteral("niveau 3"));
    // Taken before any reload, these bytes are the reference: a setting lost or changed on the way
    // through the file would make the copy's bytes differ.
    const QByteArray bytes = r.SaveToBytes();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registre.xml"));
    r.SaveToFile(file);
    TRptReport copie;
    copie.LoadFromFile(file);
    EXPECT_EQ(copie.SaveToBytes(), bytes);
    QBuffer flux;
    flux.open(QIODevice::ReadWrite);
    // The copy read from the file is what goes into the stream, so relu has been through both ways
    // of storing.
    copie.SaveToStream(flux);
    // Writing leaves the position at the end of the buffer; without going back to 0 the load would
    // find nothing to read.
    flux.seek(0);
    TRptReport relu;
    relu.LoadFromStream(flux);
    EXPECT_EQ(relu.Name, QStringLiteral("Livre de paie"));
    EXPECT_EQ(relu.Description, QStringLiteral("Registre mensuel"));
    ASSERT_NE(relu.Find(QStringLiteral("PlusBas")), nullptr);
    // PlusBas sits in Interieur, itself in Cadre, so two steps up must reach the rectangle.
    EXPECT_EQ(relu.Find(QStringLiteral("PlusBas"))->Parent()->Parent()->Name(), QStringLiteral("Cadre"));

    // the reloaded report prints the same pages
    auto csv = [&](TRptReport &AReport) {
        TSalaries rows;
        TRptEngine e(AReport);
        b.Install(e);
        e.AddDataSet(QStringLiteral("Salaries"), &rows);
        e.PrepareReport();
        return RptCsvBytes(e.Prepared());
    };
    EXPECT_EQ(csv(relu), csv(r));
}

// Pay slips: one page per slip (a group header that starts a page), cells written
// [Bulletin."field"], numbers in "%2.2n" with zeros hidden where asked.
TEST(ReportBuilder, PaySlipsTakeOnePageEachAndHideZeroCells) {
    TRptUserDataSet lignes;
    const std::vector<std::vector<QVariant>> rows{
        {QStringLiteral("F1"), QStringLiteral("Salaire de base"), 45000.0, 0.0},
        {QStringLiteral("F1"), QStringLiteral("IRG"), 0.0, 1234.5},
        {QStringLiteral("F2"), QStringLiteral("Salaire de base"), 1234567.891, 0.0}};
    // The callbacks hold at, rows and lignes by reference, so all three must outlive
    // PrepareReport.
    size_t at = 0;
    lignes.FieldNames = {QStringLiteral("facture_id"), QStringLiteral("rubrique"), QStringLiteral("gain"),
                         QStringLiteral("retenue")};
    lignes.OnFirst = [&] { at = 0; };
    lignes.OnNext = [&] { ++at; };
    lignes.OnCheckEOF = [&] { return at >= rows.size(); };
    lignes.OnGetValue = [&](const QString &f) {
        return rows.at(at).at(size_t(lignes.FieldNames.indexOf(f)));
    };

    TRptReport r;
    TRptBuilder b(r);
    TRptPageBuilder p = b.Name(QStringLiteral("Bulletins de paie")).Page(QStringLiteral("Page1"));
    TRptBandBuilder m =
        p.Band(RptKind::MasterData, QStringLiteral("Lignes"), 5).DataSet(QStringLiteral("Bulletin"));
    // The two slips give exactly two pages: the page start asked for by the first header does not
    // leave a blank sheet ahead of it.
    m.Band(RptKind::GroupHeader, QStringLiteral("Entete"), 8)
        .Condition(QStringLiteral("<Bulletin.\"facture_id\">"))
        .StartNewPage()
        .Text(QStringLiteral("Fiche"), QStringLiteral("Fiche [Bulletin.\"facture_id\"]"))
        .At(0, 0, 60, 6);
    m.Text(QStringLiteral("Rubrique"), QStringLiteral("[Bulletin.\"rubrique\"]")).At(0, 0, 56, 5);
    // A hidden zero prints an empty text but keeps its cell, so the IRG line reads "IRG;;1 234.50"
    // and the deduction stays in the third column.
    m.Text(QStringLiteral("Gain"), QStringLiteral("[Bulletin.\"gain\"]"))
        .At(150, 0, 20, 5)
        .Format(QStringLiteral("%2.2n"))
        .HideZeros();
    // The same format without HideZeros prints the zero as 0.00.
    m.Text(QStringLiteral("Retenue"), QStringLiteral("[Bulletin.\"retenue\"]"))
        .At(170, 0, 20, 5)
        .Format(QStringLiteral("%2.2n"));
    TRptEngine e(r);
    e.AddDataSet(QStringLiteral("Bulletin"), &lignes);
    e.PrepareReport();
    ASSERT_EQ(e.Prepared().size(), 2u);
    EXPECT_EQ(RptCsvBytes({e.Prepared()[0]}), QByteArray("Fiche F1\r\n"
                                                         "Salaire de base;45 000.00;0.00\r\n"
                                                         "IRG;;1 234.50\r\n"));
    // 1234567.891 is rounded to two decimals and grouped by thousands: 1 234 567.89.
    EXPECT_EQ(RptCsvBytes({e.Prepared()[1]}), QByteArray("Fiche F2\r\n"
                                                         "Salaire de base;1 234 567.89;0.00\r\n"));
}

// A group footer prints once the next group's first row is read, and after the last row: its
// fields still show its own group's last row.
TEST(ReportBuilder, GroupFootersShowTheirOwnGroupsLastRow) {
    TSalaries rows;
    TRptReport r;
    TRptBuilder b(r);
    TRptPageBuilder p = b.Page(QStringLiteral("Page1"));
    TRptBandBuilder m =
        p.Band(RptKind::MasterData, QStringLiteral("Lignes"), 5).DataSet(QStringLiteral("Salaries"));
    m.Text(QStringLiteral("Nom"), QStringLiteral("[<Salaries.\"NOM\">]")).At(0, 0, 60, 4);
    m.Band(RptKind::GroupHeader, QStringLiteral("EnteteService"), 5)
        .Condition(QStringLiteral("<Salaries.\"SERVICE\">"))
        .Text(QStringLiteral("Service"), QStringLiteral("[<Salaries.\"SERVICE\">]"))
        .At(0, 0, 60, 4);
    // When the first footer prints, the dataset already stands on Djebbar. Reading the fields
    // directly would print "Fin Bureau : Djebbar" under Atelier.
    m.Band(RptKind::GroupFooter, QStringLiteral("PiedService"), 5)
        .Text(QStringLiteral("Dernier"),
              QStringLiteral("Fin [<Salaries.\"SERVICE\">] : [<Salaries.\"NOM\">]"))
        .At(0, 0, 100, 4);
    TRptEngine e(r);
    e.AddDataSet(QStringLiteral("Salaries"), &rows);
    e.PrepareReport();
    // The last footer prints once At has reached 3, where Rows.at(3) would throw; its fields must
    // therefore come from values kept from the last row.
    EXPECT_EQ(RptCsvBytes(e.Prepared()), QByteArray("Atelier\r\n"
                                                    "Benali\r\n"
                                                    "Cherif\r\n"
                                                    "Fin Atelier : Cherif\r\n"
                                                    "Bureau\r\n"
                                                    "Djebbar\r\n"
                                                    "Fin Bureau : Djebbar\r\n"));
}

} // namespace
