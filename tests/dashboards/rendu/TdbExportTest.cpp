// The dashboard export: file and sheet names, the columns a sheet takes, the workbook read back
// from its XML, the capture of a scrolled dashboard and its PDF read back as text.

#include "dashboards/export/TdbExport.h"

#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPreview.h"
#include "tests/dashboards/rendu/TdbVisuelsSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// An xlsx workbook is a zip of XML parts, and unzip -p writes one member to standard output. If
// the tool, the archive or the member is missing, the result is an empty string: a check that a
// text is present then fails, but a check that a text is absent passes, so it needs a positive
// check on the same string beside it.
QString DezipperExport(const QString &AFichier, const QString &AMembre) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), AFichier, AMembre});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each forbidden character becomes one dash, with no merging: the nine between a and b in the
// second case, tab included, give nine dashes. Spaces and accented letters stay, and the date is
// written year first.
TEST(TdbExportNoms, FileNameOfTheDayWithoutForbiddenCharacters) {
    EXPECT_EQ(NomFichierExport(QStringLiteral("Ventes/Achats"), QStringLiteral(".png"), QDate(2026, 3, 5)),
              QStringLiteral("Tableau de bord Ventes-Achats 2026-03-05.png"));
    EXPECT_EQ(
        NomFichierExport(QStringLiteral("a\"*:<>?\\|\tb é"), QStringLiteral(".xlsx"), QDate(2026, 12, 31)),
        QStringLiteral("Tableau de bord a---------b é 2026-12-31.xlsx"));
}

// The cases share one list of names in use, so their order matters: each expected suffix depends
// on the names given out by the cases above it.
TEST(TdbExportNoms, SheetNamesAreCleanedCutAndMadeUnique) {
    const QString quarante = QStringLiteral("Chiffre d'affaires mensuel par clients !");
    // The two cut names below rest on this length: 40 characters are cut to 31, the longest sheet
    // name Excel takes, and to 27 when the four characters of " (2)" must fit in the same 31.
    ASSERT_EQ(quarante.size(), 40);
    QStringList utilises;
    struct {
        QString nom;
        QString attendu;
    } cas[] = {
        {QStringLiteral("Synthèse"), QStringLiteral("Synthèse")},
        {QStringLiteral("SYNTHÈSE"), QStringLiteral("SYNTHÈSE (2)")},
        {QStringLiteral("Synthèse"), QStringLiteral("Synthèse (3)")},
        {quarante, quarante.left(31)},
        {quarante, quarante.left(27) + QStringLiteral(" (2)")},
        {QStringLiteral("[]:*?/\\"), QStringLiteral("Element")},
        {QStringLiteral("  "), QStringLiteral("Element (2)")},
        {QStringLiteral("Ventes: [mars]/avril"), QStringLiteral("Ventes   mars  avril")},
    };
    // Uniqueness ignores case, as Excel does: "SYNTHÈSE" clashes with "Synthèse" and takes (2), so
    // the next "Synthèse" takes (3). Forbidden characters become spaces one for one, which leaves
    // three spaces after "Ventes" in the last case, and a name with nothing left falls back on
    // "Element".
    for (const auto &c : cas)
        EXPECT_EQ(NomFeuille(c.nom, utilises), c.attendu) << c.nom.toStdString();
    // The list must hold the name as given out, suffix included, or a later sheet could receive
    // the same one.
    EXPECT_TRUE(utilises.contains(QStringLiteral("SYNTHÈSE (2)")));
}

// Text has an empty format, meaning no number format at all. The names of technical columns are
// recognised whatever their case, as "CLE2" and "Avertissement" show.
TEST(TdbExportNoms, CellFormatsAndTechnicalColumns) {
    EXPECT_EQ(FormatCellule(tfMontant), QStringLiteral("#,##0.00"));
    EXPECT_EQ(FormatCellule(tfNombre), QStringLiteral("#,##0.##"));
    EXPECT_EQ(FormatCellule(tfTaux), QStringLiteral("0.0%"));
    EXPECT_EQ(FormatCellule(tfDate), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(FormatCellule(tfTexte), QString());
    for (const char *n : {"cle", "CLE2", "ordre", "Avertissement", "rang"})
        EXPECT_TRUE(ColonneTechnique(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(ColonneTechnique(QStringLiteral("libelle")));
}

// Each test gets a new fixture, hence its own renderer and its own temporary folder, which is
// deleted with its files when the test ends. A failed assertion in SetUp keeps the test body from
// running without a folder.
class TdbExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dossier.isValid()); }
    // Gives a path inside the temporary folder and creates nothing, so a test can check that the
    // export itself wrote the file.
    QString Fichier(const QString &ANom) const { return QDir(Dossier.path()).filePath(ANom); }
    TRenduVisuelsTest T;
    QTemporaryDir Dossier;
};

// Keeps the order of the columns, so that one comparison checks titles, order and absence of extra
// columns together.
QStringList TitresExport(const QList<TColonneExport> &AColonnes) {
    QStringList r;
    for (const auto &c : AColonnes)
        r << c.Titre;
    return r;
}

// The same one-row result goes through a card and a table, so the differences come from the kind
// of element. Both drop the technical "cle" and "rang"; the table adds the label column, titled by
// its axis. "extra", unknown to the source, keeps its raw name as title and is formatted as a
// number.
TEST_F(TdbExportTest, ColumnsOfACardAndOfATableByClient) {
    const auto R =
        ResultatVisuelsTest({QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("ca"),
                             QStringLiteral("comparaison"), QStringLiteral("rang"), QStringLiteral("extra")},
                            {"c1", "Alpha", 10.0, 8.0, 1, 3.0});
    TTdbElement carte = ElementVisuelsTest(teKpi);
    TTdbElementAffiche *K = T.Creer(carte);
    T.Montrer(K, R);
    EXPECT_EQ(TitresExport(ColonnesExport(*K, *R)),
              QStringList({"Chiffre d'affaires", "CA comparé", "Variation", "extra"}));

    TTdbElementAffiche *A = T.Creer(ElementVisuelsTest(teTableau));
    T.Montrer(A, R);
    const QList<TColonneExport> c = ColonnesExport(*A, *R);
    EXPECT_EQ(TitresExport(c),
              QStringList({"Client", "Chiffre d'affaires", "CA comparé", "Variation", "extra"}));
    EXPECT_EQ(c[0].Format, tfTexte);
    EXPECT_EQ(c[1].Format, tfMontant);
    EXPECT_TRUE(c[3].Variation);
    // The variation is not a column of the result: it carries the name of the measure it is
    // derived from, and only the Variation flag and the rate format tell it from the amount column
    // c[1].
    EXPECT_EQ(c[3].Nom, QStringLiteral("ca"));
    EXPECT_EQ(c[3].Format, tfTaux);
    EXPECT_EQ(c[4].Format, tfNombre);

    // With the element's own comparison set to none, the derived variation goes, while the
    // comparison column stays because the result still holds it.
    A->Config.AvecComparaison = true;
    A->Config.Comparaison = tcAucune;
    T.Montrer(A, R);
    EXPECT_EQ(TitresExport(ColonnesExport(*A, *R)),
              QStringList({"Client", "Chiffre d'affaires", "CA comparé", "extra"}));
}

TEST_F(TdbExportTest, WorkbookHasASynthesisAndOneSheetPerElement) {
    TTdbElement tableau = ElementVisuelsTest(teTableau);
    // This title clashes on purpose with the name of the synthesis sheet, which is reserved first,
    // so the table's sheet has to become "Synthèse (2)".
    tableau.Titre = QStringLiteral("Synthèse");
    TTdbElementAffiche *A = T.Creer(tableau);
    // The first row has a reference: (1234.5 - 1000) / 1000 = 0.2345, the value looked for in the
    // sheet below. The second has none, so no variation can be computed for it.
    T.Montrer(A, ResultatVisuelsTest({QStringLiteral("cle"), QStringLiteral("libelle"), QStringLiteral("ca"),
                                      QStringLiteral("comparaison"), QStringLiteral("taux")},
                                     {"c1", "Un client au nom assez long pour élargir", 1234.5, 1000.0, 0.25,
                                      "c2", "Bêta", 10.0, QVariant(), QVariant()}));
    TTdbElement attente = ElementVisuelsTest(teKpi);
    attente.Titre = QStringLiteral("Carte en attente");
    TTdbElementAffiche *B = T.Creer(attente);
    T.Rendu->Calculer(B, TTdbParametres::Defaut()); // still waiting at the export
    // The warning, the "(non calculé)" mention and the note in the element's sheet all depend on
    // this calculation still being pending when the export starts.
    ASSERT_TRUE(B->Calcul);

    const QString fichier = Fichier(QStringLiteral("tdb"));
    // The answers are used in the order of the prompts: save dialog, warning, then the offer to
    // open the file. The last is No so that the test starts no outside application. The text added
    // next is the path typed in the save dialog.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK, TPromptResult::No});
    prompts.AddText(fichier);
    ExporterClasseur(*T.Rendu, QStringLiteral("Direction"), QStringLiteral("Mars 2026"),
                     QStringLiteral("Calculé le 05/03/2026"));
    // The count is asserted, not just expected, because the lines below index the list.
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::SaveFile);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Exporter les données du tableau de bord"));
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("1 élément(s) n'étaient pas encore calculés : leur feuille l'indique."));
    EXPECT_EQ(prompts.Asked()[2].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[2].Buttons, pbYesNo);
    EXPECT_TRUE(prompts.Asked()[2].Text.startsWith(QStringLiteral("Fichier enregistré :\r\n")));
    EXPECT_TRUE(prompts.Asked()[2].Text.endsWith(QStringLiteral("\r\n\r\nL'ouvrir maintenant ?")));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());

    const QString xlsx = fichier + QStringLiteral(".xlsx");
    ASSERT_TRUE(QFileInfo::exists(xlsx)) << "a name without extension gets the export's";
    const QString classeur = DezipperExport(xlsx, QStringLiteral("xl/workbook.xml"));
    // The closing quote belongs to the searched text, so "Synthèse" cannot match "Synthèse (2)". A
    // missing name gives -1, and the chained comparison then fails for any of the three.
    const qsizetype s1 = classeur.indexOf(QStringLiteral("name=\"Synthèse\""));
    const qsizetype s2 = classeur.indexOf(QStringLiteral("name=\"Synthèse (2)\""));
    const qsizetype s3 = classeur.indexOf(QStringLiteral("name=\"Carte en attente\""));
    EXPECT_TRUE(s1 >= 0 && s1 < s2 && s2 < s3) << classeur.toStdString();
    // The synthesis is the first sheet and the selected one, so the workbook opens on it.
    EXPECT_TRUE(DezipperExport(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral("tabSelected=\"1\"")));

    // This part gathers the cell texts of the sheets: the checks prove that a text is in the
    // workbook, not which sheet shows it.
    const QString textes = DezipperExport(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    for (const char *t :
         {"Tableau de bord Direction", "Mars 2026", "Calculé le 05/03/2026", "Élément", "Indicateur",
          "Feuille", "Carte en attente (non calculé)", "Ventes. Mars 2026", "Client", "Variation",
          "Élément non calculé (calcul en cours ou en erreur) : actualisez le tableau puis exportez de "
          "nouveau."})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(t))) << t;

    const QString styles = DezipperExport(xlsx, QStringLiteral("xl/styles.xml"));
    for (const char *f : {"#,##0.00", "0.0%"})
        EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"%1\"").arg(QString::fromLatin1(f)))) << f;
    EXPECT_TRUE(styles.contains(QStringLiteral("<sz val=\"14\"/>")));

    // the synthesis' widths, and the table's: the long label wider than its title, the rest by title
    const QString synthese = DezipperExport(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The searched text stops before the value, and the values added below have no closing quote,
    // so further decimals in the file do not matter.
    const QString colonneA = QStringLiteral(R"(<col min="1" max="1" width=)");
    EXPECT_TRUE(synthese.contains(colonneA + QStringLiteral(R"("45)"))) << synthese.toStdString();
    // Sheets follow the order of the elements after the synthesis, so sheet2 is the table. Its
    // width of 352 pixels, divided by 7 pixels a digit, gives 50.2857, hence the 50.28 looked for.
    const QString feuille = DezipperExport(xlsx, QStringLiteral("xl/worksheets/sheet2.xml"));
    // "Un client au nom assez long pour élargir": 40 characters, 8 × 42 + 16 = 352 pixels (50.28 widths of a
    // digit)
    EXPECT_TRUE(feuille.contains(colonneA + QStringLiteral(R"("50.28)"))) << feuille.toStdString();
    // the variation of 1 234.5 against 1 000 is a number; the one without reference is left out
    EXPECT_TRUE(feuille.contains(QStringLiteral("<v>0.2345</v>"))) << feuille.toStdString();
}

// One information message and nothing else: the emptiness is checked before the save dialog, so
// the user never picks a file that would not be written.
TEST_F(TdbExportTest, NoElementSaysSoAndAsksNoFile) {
    TScriptedPrompts prompts({TPromptResult::OK});
    ExporterClasseur(*T.Rendu, QStringLiteral("Vide"), QString(), QString());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Ce tableau de bord n'a aucun élément à exporter."));
}

// A content of 400 × 900: red above 450, blue below, in a scroll area 300 high.
struct TContenuDefileExport {
    // The content has a fixed size greater than the height of the area, so it scrolls instead of
    // shrinking. The area is shown because its viewport needs a real layout before its width can
    // be read.
    TContenuDefileExport() {
        Zone.resize(420, 300);
        Contenu = new QWidget;
        Contenu->setFixedSize(400, 900);
        Contenu->setAutoFillBackground(true);
        auto *haut = new QWidget(Contenu);
        haut->setGeometry(0, 0, 400, 450);
        haut->setStyleSheet(QStringLiteral("background: #ff0000"));
        auto *bas = new QWidget(Contenu);
        bas->setGeometry(0, 450, 400, 450);
        bas->setStyleSheet(QStringLiteral("background: #0000ff"));
        Zone.setWidget(Contenu);
        Zone.show();
    }
    QScrollArea Zone;
    // Owned by Zone once setWidget has been called; it is not to be deleted here.
    QWidget *Contenu;
};

// Scrolled to 200, the area shows roughly the rows 200 to 500. The two pixels tested, at rows 10
// and 880, are both outside that part, so they prove that hidden content is drawn. The picture
// takes the width of the viewport, not the 400 of the content.
TEST_F(TdbExportTest, CaptureTakesTheWholeScrolledContentAndKeepsTheScrollPosition) {
    TContenuDefileExport d;
    d.Zone.verticalScrollBar()->setValue(200);
    const QImage image = CapturerTableau(d.Contenu);
    EXPECT_EQ(image.height(), 900);
    EXPECT_EQ(image.width(), d.Zone.viewport()->width());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 880), QColor(0, 0, 255));
    EXPECT_EQ(d.Zone.verticalScrollBar()->value(), 200);

    // a dashboard shorter than its window: a picture of the window's height
    QWidget court;
    // This widget is in no scroll area, so its own size is the size of the picture.
    court.resize(300, 200);
    EXPECT_EQ(CapturerTableau(&court).size(), QSize(300, 200));
}

TEST_F(TdbExportTest, PictureAndPdfFiles) {
    TContenuDefileExport d;
    const QString png = Fichier(QStringLiteral("image.png"));
    {
        // Each script of answers lives in its own block, so that it is gone before the next one is
        // set up and its count of prompts covers one export only.
        TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No});
        prompts.AddText(png);
        ExporterImage(d.Contenu, QStringLiteral("Ventes/Achats"));
        ASSERT_EQ(prompts.Asked().size(), 2);
        EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Exporter le tableau de bord en image"));
        // Read back from the disk, the picture has the full 900 pixels of the content, not the 300
        // of the area.
        EXPECT_EQ(QImage(png).height(), 900);
    }
    {
        // cancelled: nothing more
        TScriptedPrompts prompts({TPromptResult::Cancel});
        // The last argument chooses the output: false writes a PDF after a save dialog, true shows
        // the preview, as at the end of this test.
        ImprimerTableau(d.Contenu, QStringLiteral("Ventes"), QStringLiteral("Mars 2026"), false);
        EXPECT_EQ(prompts.Asked().size(), 1);
    }
    const QString pdf = Fichier(QStringLiteral("tableau.pdf"));
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No});
    prompts.AddText(pdf);
    ImprimerTableau(d.Contenu, QStringLiteral("Ventes"), QStringLiteral("Mars 2026"), false);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    // 900 pixels high in slices of a landscape page's 170 mm over 277 mm of the picture's width
    const int tranche = int(std::lround(170.0 * d.Zone.viewport()->width() / 277));
    const int attendues = (900 + tranche - 1) / tranche;
    // At least two pages are needed, since the checks below read pages[1].
    ASSERT_GE(attendues, 2);
    // pdftotext ends each page with a form feed, which would leave an empty last part; it is
    // skipped. No real page is lost, as each has its "Page n sur m" line.
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), attendues) << texte.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Tableau de bord Ventes")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Mars 2026")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 sur %1").arg(attendues)));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Tableau de bord Ventes"))) << "the title on page 1 only";
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 sur %1").arg(attendues)));
    EXPECT_TRUE(pages[1].contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_FALSE(texte.contains(QStringLiteral("1899"))) << "the time of printing alone";

    // the preview shows the same pages
    int nbPages = 0;
    // The preview function is a replaceable global returned by reference. It is saved and put
    // back, because the replacement refers to a local variable that dies with this test.
    auto avant = AfficherApercuTableauBord();
    AfficherApercuTableauBord() = [&nbPages](TRptPreview &APreview) { nbPages = APreview.PageCount(); };
    ImprimerTableau(d.Contenu, QStringLiteral("Ventes"), QStringLiteral("Mars 2026"), true);
    AfficherApercuTableauBord() = avant;
    EXPECT_EQ(nbPages, attendues);
}

TEST_F(TdbExportTest, TheFileIsProposedInTheDocumentsFolderUnderTheDashboardsName) {
    QString propose;
    // The proposed path is read through the request's Input, which may be null, and the dialog is
    // then cancelled. Cancelling must return false and leave the output name empty.
    Prompts::SetHandler([&propose](const TPromptRequest &r) {
        propose = r.Input ? *r.Input : QString();
        return TPromptResult::Cancel;
    });
    QString fichier;
    EXPECT_FALSE(ChoisirFichierExport(QStringLiteral("T"), QStringLiteral("Ventes"),
                                      QStringLiteral("Image PNG (*.png)"), QStringLiteral(".png"), fichier));
    // The handler outlives this function unless it is reset, and it holds a reference to the local
    // "propose".
    Prompts::SetHandler({});
    EXPECT_TRUE(fichier.isEmpty());
    EXPECT_EQ(QFileInfo(propose).fileName(),
              NomFichierExport(QStringLiteral("Ventes"), QStringLiteral(".png")));
    EXPECT_EQ(QFileInfo(propose).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
}

// Reads the PDF without -layout, in the text's own order; pages stay separated by form feeds. A
// failed run gives an empty string, which the page count in the caller catches.
QString TextePdfExport(const QString &AFichier) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {AFichier, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(TdbExportTest, TheDeliveredSalesColumnsGiveNoEmptyDetailAndTheOriginInWords) {
    // The sales source's columns as the dossier delivers them: the detail label is an axis
    // column, the origin a code.
    T.Services.Sources[0].Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"cle","role":"cle"},{"nom":"libelle","titre":"Libellé"},{"nom":"cle2","role":"info"},)"
        R"({"nom":"libelle2","titre":"Détail"},)"
        R"({"nom":"ca","titre":"Chiffre d'affaires","role":"mesure","format":"montant"},)"
        R"({"nom":"comparaison","titre":"CA comparé","role":"comparaison","format":"montant"},)"
        R"({"nom":"origine","role":"info"}])"));
    const QStringList noms = {QStringLiteral("cle"),    QStringLiteral("libelle"),
                              QStringLiteral("cle2"),   QStringLiteral("libelle2"),
                              QStringLiteral("ca"),     QStringLiteral("comparaison"),
                              QStringLiteral("origine")};
    // Two rows of seven values, in the order of the names above. The detail, "cle2" and
    // "libelle2", is null in both, and the origins are one code that has words and one that has
    // none.
    const auto R = ResultatVisuelsTest(noms, {"c1", "Alpha", QVariant(), QVariant(), 10.0, 8.0, "livre", "c2",
                                              "Bêta", QVariant(), QVariant(), 5.0, 4.0, "inconnue"});
    TTdbElement tableau = ElementVisuelsTest(teTableau);
    tableau.Titre = QStringLiteral("Par client");
    TTdbElementAffiche *A = T.Creer(tableau);
    T.Montrer(A, R);
    EXPECT_EQ(TitresExport(ColonnesExport(*A, *R)), QStringList({"Client", "Chiffre d'affaires", "CA comparé",
                                                                 "Variation", "Origine des chiffres"}));

    // with a second axis the detail has its column, titled by that axis
    TTdbElement croise = ElementVisuelsTest(teGraphique, tgBarresEmpilees);
    croise.Axe2 = QStringLiteral("mois");
    croise.Titre = QStringLiteral("Par client et par mois");
    TTdbElementAffiche *C = T.Creer(croise);
    // The same result, its detail still null, now gives the detail column: the second axis
    // decides, not the values.
    T.Montrer(C, R);
    EXPECT_TRUE(TitresExport(ColonnesExport(*C, *R)).contains(QStringLiteral("Mois")));

    const QString fichier = Fichier(QStringLiteral("origine.xlsx"));
    // Two answers are enough here: both elements already show their result, so no warning comes
    // between the save dialog and the offer to open the file.
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No});
    prompts.AddText(fichier);
    ExporterClasseur(*T.Rendu, QStringLiteral("Ventes"), QStringLiteral("Mars 2026"), QString());
    const QString textes = DezipperExport(fichier, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(textes.contains(QStringLiteral("CA livré (documents rattachés au stock)")))
        << textes.toStdString();
    // The angle brackets limit the search to a whole cell text in the XML, so the raw code is
    // found only if it was written as it stands.
    EXPECT_FALSE(textes.contains(QStringLiteral(">livre<")));
    EXPECT_FALSE(textes.contains(QStringLiteral(">inconnue<"))) << "a code without words stays empty";
    EXPECT_FALSE(textes.contains(QStringLiteral("Total de la période")));
}

TEST_F(TdbExportTest, ThePdfHoldsTheDashboardsTextsAsText) {
    QScrollArea zone;
    zone.resize(700, 300);
    auto *contenu = new QWidget;
    contenu->setFixedSize(680, 900);
    auto *haut = new QLabel(QStringLiteral("Chiffre d'affaires du mois"), contenu);
    haut->setGeometry(10, 10, 400, 30);
    // below the visible part and on the second page
    auto *bas = new QLabel(QStringLiteral("Créances échues"), contenu);
    bas->setGeometry(10, 820, 400, 30);
    zone.setWidget(contenu);
    zone.show();
    const QString pdf = Fichier(QStringLiteral("texte.pdf"));
    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::No});
    prompts.AddText(pdf);
    ImprimerTableau(contenu, QStringLiteral("Direction"), QStringLiteral("Mars 2026"), false);
    // the reader's ligatures ("ﬀ") read as their letters
    const QString texte = TextePdfExport(pdf).normalized(QString::NormalizationForm_KC);
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << texte.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Chiffre d'affaires du mois"))) << texte.toStdString();
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Créances échues"))) << texte.toStdString();

    // drawn at the scale of the page: the label, 400 of the 680 pixels, ends in the left part
    QProcess p;
    // With -bbox, pdftotext writes each word with its coordinates on the page; -f 1 and -l 1 keep
    // to the first page.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString boites = QString::fromUtf8(p.readAllStandardOutput());
    // Captures the page width, then the right edge of the word "mois", the last of the label. The
    // dot must match line breaks because the page tag and the word are on different lines, and
    // [^>]* keeps the edge within the tag of that very word.
    const QRegularExpression mot(QStringLiteral(R"re(<page width="([\d.]+)".*xMax="([\d.]+)"[^>]*>mois<)re"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = mot.match(boites);
    ASSERT_TRUE(m.hasMatch()) << boites.toStdString();
    EXPECT_LT(m.captured(2).toDouble(), m.captured(1).toDouble() * 0.5) << boites.toStdString();
}

TEST_F(TdbExportTest, TheSaveDialogOpensInTheLastFolderUsedElseInAnExistingDocumentsFolder) {
    // an account without a Documents folder yet
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", Dossier.path().toLocal8Bit());
    // Qt also looks for the user's folders in a file of the configuration directory; pointing it
    // at a folder that does not exist keeps the real account's Documents out of the test.
    qputenv("XDG_CONFIG_HOME", Fichier(QStringLiteral("config")).toLocal8Bit());
    // The last folder is shared by the whole process, and an earlier test may have left its own
    // there.
    DernierDossierExport().clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(QFileInfo::exists(documents));
    QStringList proposes;
    // Opens the dialog once and records the path it proposes. An empty answer cancels; any other
    // is written back through Input, as a user's choice would be. The handler refers to the
    // argument and is therefore reset before returning.
    auto choisir = [&](const QString &AReponse) {
        Prompts::SetHandler([&](const TPromptRequest &r) {
            proposes << (r.Input ? *r.Input : QString());
            if (AReponse.isEmpty())
                return TPromptResult::Cancel;
            *r.Input = AReponse;
            return TPromptResult::OK;
        });
        QString fichier;
        ChoisirFichierExport(QStringLiteral("T"), QStringLiteral("Ventes"),
                             QStringLiteral("Image PNG (*.png)"), QStringLiteral(".png"), fichier);
        Prompts::SetHandler({});
    };
    // Four dialogs in turn: the first finds no last folder, the second chooses a file in
    // "exports", the third should start from there, and the fourth comes after that folder was
    // removed. Choosing is enough to remember the folder, as no file is written.
    choisir(QString());
    const QString autre = Fichier(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(autre));
    choisir(QDir(autre).filePath(QStringLiteral("a.png")));
    choisir(QString());
    QDir(autre).removeRecursively();
    choisir(QString());
    // Restored before the final checks, because a failing ASSERT leaves the function at once and
    // the following tests would run with the temporary home.
    qputenv("HOME", home);
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    DernierDossierExport().clear();
    ASSERT_EQ(proposes.size(), 4);
    EXPECT_EQ(QFileInfo(proposes[0]).absolutePath(), QDir(documents).absolutePath());
    // The folder did not exist at the start, so the choice of a file must have created it; the
    // path was computed before the environment was restored.
    EXPECT_TRUE(QFileInfo(documents).isDir()) << "the dialog opens on a folder that exists";
    EXPECT_EQ(QFileInfo(proposes[2]).absolutePath(), QDir(autre).absolutePath()) << "the last folder used";
    EXPECT_EQ(QFileInfo(proposes[3]).absolutePath(), QDir(documents).absolutePath())
        << "a last folder removed since";
}

} // namespace
