// The column-header menu of the grids: the standard items then the program's seven, the CSV lines
// (selection order, quotes doubled, regional decimals, nine decimals, header alone, the records
// the user sees without selection), the Excel export's choice of format by the name, the reset
// item shown only with a layout store, and the ellipsis switch.

#include "kit/GridExport.h"
#include "kit/Kv7PropertiesStore.h"
#include "kit/KvGridHeaderPopupMenu.h"
#include "platform/FormatSettings.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Serves records from memory. The item number is used directly as a position in the row, so each
// row needs one value per column, in the order the columns were created; nothing checks the range.
class Source : public TGridDataSource {
public:
    std::vector<std::vector<QVariant>> rows;
    int GetRecordCount() override { return int(rows.size()); }
    QVariant GetValue(int r, int item) override { return rows[size_t(r)][size_t(item)]; }
};

// A window holding one three-column grid over four records. The view is a child of the window,
// which deletes it. The window's title matters too: the exports hand it on as the caption when
// they ask for a file.
struct Grille {
    QWidget fenetre;
    TGridTableView *view = new TGridTableView(&fenetre);
    Source source;
    Grille() {
        fenetre.setWindowTitle(QStringLiteral("Liste des clients"));
        for (const char *n : {"Nom", "Solde", "Visites"})
            view->CreateColumn()->SetCaption(QString::fromLatin1(n));
        // The values are picked for the CSV rules: a text with quotes to double, a third to be cut
        // at nine decimals, nulls to leave fields empty, and a negative balance that a filter on
        // positive amounts drops.
        source.rows = {{QStringLiteral("Benali"), 1234.5, 3},
                       {QStringLiteral("Dit \"le grand\""), 1.0 / 3, 0},
                       {QVariant(), -2.0, QVariant()},
                       {QStringLiteral("Cherif"), 10.0, 7}};
        view->DataController()->SetCustomDataSource(&source);
        source.DataChanged();
    }
    // Asks for the menu the way the grid does, then moves ownership from the general pointer to
    // one of the kit's own type. The result is null when the menu made is of another class, which
    // the first test asserts against.
    std::unique_ptr<TkvGridStdHeaderMenu> Menu(int colonne = 0) {
        auto m = CreerMenuEntete(view, view->Columns(colonne));
        auto *k = dynamic_cast<TkvGridStdHeaderMenu *>(m.get());
        m.release();
        return std::unique_ptr<TkvGridStdHeaderMenu>(k);
    }
};

// Writes each separator as "-", so that one list comparison checks the grouping of the items as
// well as their texts and order.
QStringList Textes(const QMenu &m) {
    QStringList r;
    for (QAction *a : m.actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

TEST(GridHeaderMenu, StandardItemsThenTheProgramsSeven) {
    Grille g;
    auto m = g.Menu();
    ASSERT_TRUE(m) << "the kit's menu replaces the grid's own";
    EXPECT_EQ(Textes(*m), (QStringList{"Trier par ordre croissant",
                                       "Trier par ordre décroissant",
                                       "Effacer le tri",
                                       "-",
                                       "Grouper selon cette colonne",
                                       "Zone de regroupement",
                                       "-",
                                       "Alignement",
                                       "Ajustement optimal",
                                       "Ajustement optimal (toutes les colonnes)",
                                       "-",
                                       "Retirer cette colonne",
                                       "Sélecteur de colonnes",
                                       "-",
                                       "Pied de grille",
                                       "Panneau de recherche",
                                       "-",
                                       "Exporter vers csv",
                                       "Exporter vers excel",
                                       "Imprimer Fr4",
                                       "Imprimer",
                                       "Effacer les réglages",
                                       "Requêtte SQL",
                                       "Colonne point de suspension"}));
    // The menu was made for column 0, so triggering an item acts on that column without naming it
    // again.
    m->Item(QStringLiteral("Trier par ordre décroissant"))->trigger();
    EXPECT_EQ(g.view->Columns(0)->SortOrder(), TGridSortOrder::Descending);
    m->Item(QStringLiteral("Grouper selon cette colonne"))->trigger();
    EXPECT_EQ(g.view->Columns(0)->GroupIndex(), 0);
    // A new menu is asked for after the grouping: for a column that is already grouped, it offers
    // "Dégrouper".
    EXPECT_TRUE(g.Menu()->Item(QStringLiteral("Dégrouper")));
}

TEST(GridHeaderMenu, CsvLinesAsTheUserSeesTheRecords) {
    // One case: a setup run on a fresh grid, the decimal separator in force while the lines are
    // made, and the exact lines expected, header first.
    struct Cas {
        const char *nom;
        std::function<void(Grille &)> regler;
        QChar decimale;
        QStringList lignes;
    };
    const QString entete = QStringLiteral("Nom;Solde;Visites");
    // Expected fields follow the type of the value: text is quoted, numbers are not, and a null
    // leaves nothing between the separators. Nine decimals is a maximum without padding: 1.0 / 3
    // gives 0.333333333, while 1234.5 stays 1234.5 and -2.0 becomes -2.
    const QList<Cas> cas = {
        {"every record in record order, quotes doubled, nine decimals",
         [](Grille &) {},
         QLatin1Char('.'),
         {entete, "\"Benali\";1234.5;3", "\"Dit \"\"le grand\"\"\";0.333333333;0", ";-2;",
          "\"Cherif\";10;7"}},
        {"French decimals",
         [](Grille &) {},
         QLatin1Char(','),
         {entete, "\"Benali\";1234,5;3", "\"Dit \"\"le grand\"\"\";0,333333333;0", ";-2;",
          "\"Cherif\";10;7"}},
        {"selected rows in the order they were picked",
         [](Grille &g) {
             // Record 3 is picked before record 0, so Cherif must come out ahead of Benali, the
             // reverse of record order.
             g.view->DataController()->SelectRecord(3, true);
             g.view->DataController()->SelectRecord(0, true);
         },
         QLatin1Char('.'),
         {entete, "\"Cherif\";10;7", "\"Benali\";1234.5;3"}},
        {"without selection, the records the filter keeps, in record order whatever the sort",
         [](Grille &g) {
             // The sort is there to be ignored. Descending balances would give Benali (1234.5),
             // Cherif (10), then the 0.333 record, but the expected lines keep record order. The
             // filter does count: the record at -2.0 is gone.
             g.view->DataController()->SetSort(g.view->Columns(1), TGridSortOrder::Descending);
             g.view->DataController()->AddFilter({g.view->Columns(1), TGridFilterOperator::Greater, 0.0, {}});
         },
         QLatin1Char('.'),
         {entete, "\"Benali\";1234.5;3", "\"Dit \"\"le grand\"\"\";0.333333333;0", "\"Cherif\";10;7"}},
        {"a hidden column is left out",
         [](Grille &g) {
             // The hidden column has to vanish from the header as well as from the lines, or the
             // remaining fields would shift under the wrong titles.
             g.view->Columns(1)->SetVisible(false);
             g.view->DataController()->SelectRecord(3, true);
         },
         QLatin1Char('.'),
         {QStringLiteral("Nom;Visites"), "\"Cherif\";7"}},
        {"the header alone for an empty grid",
         [](Grille &g) {
             g.source.rows.clear();
             g.source.DataChanged();
         },
         QLatin1Char('.'),
         {entete}},
    };
    // The format settings are shared by the whole program. They are copied here and put back after
    // each case, so that a comma set for one case can't reach the next case or another test.
    const TFormatSettings avant = FormatSettings();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Grille g;
        c.regler(g);
        FormatSettings().DecimalSeparator = c.decimale;
        EXPECT_EQ(TkvGridStdHeaderMenu::LignesCsv(g.view), c.lignes);
        FormatSettings() = avant;
    }
}

TEST(GridHeaderMenu, ExportsAskTheFileWithTheWindowCaption) {
    QTemporaryDir dir;
    const TChoixFichierExport avant = ChoixFichierExport();
    QString nom, titre;
    // Takes the place of the question put to the user. It returns whatever nom holds at the moment
    // of the call, so assigning nom before an export chooses its file, and it keeps the title it
    // was given.
    ChoixFichierExport() = [&](QWidget *, const QString &t, const QString &, QString *) {
        titre = t;
        return nom;
    };
    Grille g;
    auto m = g.Menu();
    nom = dir.filePath(QStringLiteral("clients")); // the csv extension is added
    m->ExporterCsv();
    EXPECT_EQ(titre, QStringLiteral("Liste des clients"));
    QFile csv(nom + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, and its lines end in CR LF. The hex escape
    // stops before the N of Nom because N is not a hexadecimal digit.
    EXPECT_TRUE(csv.readAll().startsWith("\xEF\xBB\xBFNom;Solde;Visites\r\n\"Benali\""));

    // Here fichier is the name the user would give and ecrit the file expected on disk; they
    // differ when the export adds an extension.
    struct Cas {
        const char *nom;
        const char *fichier;
        const char *ecrit;
        QByteArray debut;
    };
    // An xlsx workbook is a ZIP archive, hence the expected "PK" at its start. The second case
    // shows that the extension is compared without regard to case and that the name is kept as
    // given.
    const Cas cas[] = {
        {"no extension: a workbook", "classeur", "classeur.xlsx", QByteArray("PK")},
        {"upper-case .CSV: text with ;", "texte.CSV", "texte.CSV",
         QByteArray("\xEF\xBB\xBFNom;Solde;Visites")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        nom = dir.filePath(QString::fromLatin1(c.fichier));
        m->ExporterXls();
        QFile f(dir.filePath(QString::fromLatin1(c.ecrit)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith(c.debut));
    }
    // The replacement holds references to nom and titre, which end with this test, so the former
    // function must be back in place before they go.
    ChoixFichierExport() = avant;
}

TEST(GridHeaderMenu, ResetItemOnlyWithALayoutStoreAndEllipsisSwitch) {
    // Without a store in the window the item still exists in the menu, which is why the first test
    // lists its text; it is merely not visible.
    Grille sans;
    EXPECT_FALSE(sans.Menu()->Item(QStringLiteral("Effacer les réglages"))->isVisible());
    Grille avec;
    // The store is a child of the window, not of the view, and is still found when starting from
    // the view. The window also deletes it.
    auto *store = new Tkv7PropertiesStore(&avec.fenetre);
    EXPECT_EQ(TkvGridStdHeaderMenu::MagasinReglages(avec.view), store);
    EXPECT_TRUE(avec.Menu()->Item(QStringLiteral("Effacer les réglages"))->isVisible());

    Grille g;
    // The item is checked for a Label column that doesn't wrap its text. Column 1, left with its
    // initial editor, is unchecked, and turning on word wrap for column 0 unchecks it there too.
    g.view->Columns(0)->SetEditorKind(TGridEditorKind::Label);
    EXPECT_TRUE(g.Menu(0)->Item(QStringLiteral("Colonne point de suspension"))->isChecked());
    EXPECT_FALSE(g.Menu(1)->Item(QStringLiteral("Colonne point de suspension"))->isChecked());
    g.view->Columns(0)->Properties().WordWrap = true;
    EXPECT_FALSE(g.Menu(0)->Item(QStringLiteral("Colonne point de suspension"))->isChecked());
    auto m = g.Menu(0);
    // Two calls on the same menu go there and back: the first gives automatic heights for cells
    // and headers and no cell ellipsis, the second drops the automatic cell height and brings both
    // ellipses back.
    m->Ellipse();
    EXPECT_TRUE(g.view->OptionsView().CellAutoHeight);
    EXPECT_TRUE(g.view->OptionsView().HeaderAutoHeight);
    EXPECT_FALSE(g.view->OptionsView().CellEndEllipsis);
    m->Ellipse();
    EXPECT_FALSE(g.view->OptionsView().CellAutoHeight);
    EXPECT_TRUE(g.view->OptionsView().CellEndEllipsis);
    EXPECT_TRUE(g.view->OptionsView().HeaderEndEllipsis);
    m->RequeteSql(); // not an SQL grid: nothing to show
}

} // namespace
