// Grid exports: the rows and columns as the grid shows them, the file asked through the save
// dialog hook, the names completed with their extension, and nothing left behind on failure.

#include "kit/GridExport.h"
#include "platform/DateTime.h"
#include "platform/FileErrors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridTableView.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace {

// One row of the grid. A null note and a zero date both stand for "nothing there" and must come
// out as empty cells.
struct Ligne {
    QString code;
    double montant;
    double date; // day number, 0 for none
    QString note;
    bool actif;
    QString interne;
};

// Feeds the grid from a vector the tests change directly. The grid learns of a change through
// DataChanged, so every change to the rows is followed by that call. The item numbers match the
// order in which SetUp creates the columns.
class LignesSource : public TGridDataSource {
public:
    std::vector<Ligne> lignes;
    int GetRecordCount() override { return int(lignes.size()); }
    QVariant GetValue(int r, int item) override {
        const Ligne &l = lignes[size_t(r)];
        switch (item) {
        case 0:
            return l.code;
        case 1:
            return l.montant;
        case 2:
            return l.date;
        case 3:
            // A null note becomes an invalid QVariant, which is no value at all, rather than an
            // empty text.
            return l.note.isNull() ? QVariant() : QVariant(l.note);
        case 4:
            return l.actif;
        default:
            return l.interne;
        }
    }
};

// What the save dialog was asked, and the answer it gives.
struct Dialogue {
    // Tells a cancelled dialog (1) from one that was never opened (0); both make the export return
    // false.
    int appels = 0;
    QString titre, filtres;
    QString reponse;
    QString filtreChoisi; // empty: keeps the proposed one
};

class GridExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const char *noms[] = {"Code", "Montant", "Date", "Note", "Actif", "Interne"};
        for (const char *n : noms)
            view.CreateColumn()->SetCaption(QString::fromLatin1(n));
        view.Columns(1)->SetValueType(TGridValueType::Float);
        view.Columns(1)->SetDisplayFormat(QStringLiteral("0.00"));
        view.Columns(2)->SetValueType(TGridValueType::DateTime);
        view.Columns(2)->SetEditorKind(TGridEditorKind::Date);
        view.Columns(3)->SetValueType(TGridValueType::String);
        view.Columns(4)->SetEditorKind(TGridEditorKind::CheckBox);
        view.Columns(5)->SetVisible(false);
        // Moves the column on screen only: Columns(3) is still the note afterwards, and Columns(1)
        // still the amount.
        view.Columns(3)->SetPosition(0); // shown first
        // Each row carries awkward cases: a semicolon inside a text, a negative amount with
        // neither note nor date, and a text with quotes.
        source.lignes = {
            {QStringLiteral("A1"), 1234.5, DateTime::EncodeDate(2024, 3, 15), QStringLiteral("Alger; centre"),
             true, "x"},
            {QStringLiteral("B2"), -7, 0, QString(), false, "y"},
            {QStringLiteral("C3"), 0.25, DateTime::EncodeDate(2023, 12, 31), QStringLiteral("dit \"vite\""),
             true, "z"},
        };
        view.DataController()->SetCustomDataSource(&source);
        source.DataChanged();
        // The dialog hook is shared by the whole program, so the previous one is kept for
        // TearDown. The replacement captures this fixture and must not outlive it.
        sauve = ChoixFichierExport();
        ChoixFichierExport() = [this](QWidget *, const QString &titre, const QString &filtres,
                                      QString *choisi) {
            ++dialogue.appels;
            dialogue.titre = titre;
            dialogue.filtres = filtres;
            if (!dialogue.filtreChoisi.isEmpty())
                *choisi = dialogue.filtreChoisi;
            // An empty answer means the user cancelled.
            return dialogue.reponse;
        };
    }
    void TearDown() override { ChoixFichierExport() = sauve; }

    QString Chemin(const QString &nom) const { return dir.filePath(nom); }
    static QByteArray Lire(const QString &chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    // Directories are not listed.
    QStringList Fichiers() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // A member of the workbook, through the unzip tool.
    static QString Membre(const QString &classeur, const QString &membre) {
        // With -p, unzip writes the member to its standard output. If the tool is missing or the
        // member unknown, the result is empty, which the workbook test checks before it looks for
        // cells.
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), classeur, membre});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;
    // Declared before the view: members are destroyed in reverse order, so the view goes first and
    // never refers to a dead source.
    LignesSource source;
    TGridTableView view;
    Dialogue dialogue;
    TChoixFichierExport sauve;
};

// Expected file: UTF-8 mark, CRLF line ends, dates as day/month/year, amounts in the column's own
// format (-7 becomes -7.00) and booleans as Vrai or Faux. A text holding the separator or a quote
// is quoted and its quotes doubled, so dit "vite" becomes "dit ""vite""". The missing note and
// date of B2 leave empty fields.
const QByteArray CsvAttendu = "\xEF\xBB\xBF"
                              "Note;Code;Montant;Date;Actif\r\n"
                              "\"Alger; centre\";A1;1234.50;15/03/2024;Vrai\r\n"
                              ";B2;-7.00;;Faux\r\n"
                              "\"dit \"\"vite\"\"\";C3;0.25;31/12/2023;Vrai\r\n";

TEST_F(GridExportTest, CsvHoldsTheVisibleColumnsInDisplayOrderUnderTheirCaptions) {
    dialogue.reponse = Chemin(QStringLiteral("liste"));
    ASSERT_TRUE(ExporterGrilleCsv(nullptr, &view, QStringLiteral("Liste des articles"), QStringLiteral(";")));
    EXPECT_EQ(dialogue.titre, QStringLiteral("Liste des articles"));
    EXPECT_EQ(dialogue.filtres, QStringLiteral("Fichier csv (*.csv)"));
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("liste.csv")}) << "the extension is added";
    EXPECT_EQ(Lire(Chemin(QStringLiteral("liste.csv"))), CsvAttendu);
}

TEST_F(GridExportTest, CsvFollowsTheGridsFilterAndSortAndKeepsAGivenExtension) {
    // Descending amounts put 1234.50 before 0.25, and the filter removes B2. With | as separator
    // the semicolon in "Alger; centre" no longer calls for quotes, and the name liste.txt gets no
    // second extension.
    view.DataController()->SetSort(view.Columns(1), TGridSortOrder::Descending);
    view.DataController()->AddFilter(
        {view.Columns(0), TGridFilterOperator::NotEqual, QStringLiteral("B2"), {}});
    dialogue.reponse = Chemin(QStringLiteral("liste.txt"));
    ASSERT_TRUE(ExporterGrilleCsv(nullptr, &view, QString(), QStringLiteral("|")));
    EXPECT_EQ(Lire(Chemin(QStringLiteral("liste.txt"))),
              QByteArray("\xEF\xBB\xBF"
                         "Note|Code|Montant|Date|Actif\r\n"
                         "Alger; centre|A1|1234.50|15/03/2024|Vrai\r\n"
                         "\"dit \"\"vite\"\"\"|C3|0.25|31/12/2023|Vrai\r\n"));
}

// Cases where no file may appear.
TEST_F(GridExportTest, NothingIsWrittenForAnEmptyGridOrACancelledDialog) {
    struct Cas {
        const char *nom;
        bool vide;
        const char *reponse;
        int appels;
    } const cas[] = {
        {"empty grid: not even asked", true, "liste", 0},
        {"dialog cancelled", false, "", 1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The first case empties the vector, so growing it to 3 afterwards makes three blank rows.
        // That is enough, as only their number matters here.
        source.lignes.resize(c.vide ? 0 : 3);
        source.DataChanged();
        // Starts the call count again from zero and drops the previous answer.
        dialogue = {};
        dialogue.reponse =
            QString::fromLatin1(c.reponse).isEmpty() ? QString() : Chemin(QString::fromLatin1(c.reponse));
        EXPECT_FALSE(ExporterGrilleCsv(nullptr, &view, QString(), QStringLiteral(";")));
        EXPECT_EQ(dialogue.appels, c.appels);
        EXPECT_TRUE(Fichiers().isEmpty());
    }
    dialogue = {};
    EXPECT_FALSE(ExporterGrilleExcel(&view)) << "cancelled";
    EXPECT_TRUE(Fichiers().isEmpty());
}

// A file that cannot be written raises a French error naming it and leaves nothing; an earlier
// file under the name is left as it was.
TEST_F(GridExportTest, AWriteFailureRaisesAndLeavesNoPartialFile) {
    // The folder "absent" does not exist, so no file can be created in it.
    const QString absent = Chemin(QStringLiteral("absent/liste"));
    // The same export writes a workbook or a text depending on the chosen filter; both writers
    // have to fail in the same way.
    for (const QString &filtre :
         {QStringLiteral("Fichier Excel (*.xlsx)"), QStringLiteral("Fichier csv (*.csv)")}) {
        SCOPED_TRACE(filtre.toStdString());
        dialogue.reponse = absent;
        dialogue.filtreChoisi = filtre;
        try {
            ExporterGrilleExcel(&view);
            // Reached only if the export returned normally, which would let the test pass without
            // checking the message.
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible d'écrire le fichier « ")))
                << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("absent"))) << e.what();
        }
        EXPECT_TRUE(Fichiers().isEmpty());
    }

    // A directory in the way of the final name: the workbook cannot be put in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pris.xlsx")));
    dialogue.reponse = Chemin(QStringLiteral("pris.xlsx"));
    dialogue.filtreChoisi.clear();
    EXPECT_THROW(ExporterGrilleExcel(&view), EFCreateError);
    // The directory itself is not counted, so an entry here would be a workbook written under
    // another name and left behind.
    EXPECT_TRUE(Fichiers().isEmpty()) << Fichiers().join(QLatin1Char(',')).toStdString();
}

TEST_F(GridExportTest, WorkbookKeepsNumbersDatesAndTexts) {
    dialogue.reponse = Chemin(QStringLiteral("classeur"));
    ASSERT_TRUE(ExporterGrilleExcel(&view));
    EXPECT_EQ(dialogue.titre, QStringLiteral("Exportation de la grille vers excel"));
    EXPECT_EQ(dialogue.filtres, QStringLiteral("Fichier Excel (*.xlsx);;Fichier csv (*.csv)"));
    const QString chemin = Chemin(QStringLiteral("classeur.xlsx"));
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("classeur.xlsx")});
    // A workbook is a zip archive, and those begin with these two letters.
    EXPECT_TRUE(Lire(chemin).startsWith("PK"));

    // Text cells hold only an index into the shared strings (t="s"), so the sheet shows a cell's
    // type and the other member shows its words.
    const QString feuille = Membre(chemin, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString textes = Membre(chemin, QStringLiteral("xl/sharedStrings.xml"));
    ASSERT_FALSE(feuille.isEmpty()) << "unzip could not read the workbook";
    // Row 2: the note (text), the code (text), the amount and the date as numbers, a boolean.
    const struct {
        const char *cellule;
        // The captions fill row 1, so A1's data are in row 2. Dates are stored as day numbers: 15
        // March 2024 is 45366, and it needs a style (s) to be shown as a date. For amounts the
        // style is optional, but the value must be the bare number, 1234.5 and not 1234.50.
        const char *motif;
    } cellules[] = {
        {"A2", "<c r=\"A2\"[^>]*t=\"s\"[^>]*>"},           {"B2", "<c r=\"B2\"[^>]*t=\"s\"[^>]*>"},
        {"C2", "<c r=\"C2\"( s=\"\\d+\")?><v>1234.5</v>"}, {"D2", "<c r=\"D2\" s=\"\\d+\"><v>45366</v>"},
        {"E2", "<c r=\"E2\"[^>]*t=\"b\"[^>]*><v>1</v>"},   {"C3", "<c r=\"C3\"( s=\"\\d+\")?><v>-7</v>"},
        {"A1", "<c r=\"A1\"[^>]*t=\"s\"[^>]*>"},
    };
    for (const auto &c : cellules)
        EXPECT_TRUE(feuille.contains(QRegularExpression(QString::fromLatin1(c.motif)))) << c.cellule;
    // D3 is the date of B2, stored as 0: writing it would show a meaningless day.
    EXPECT_FALSE(feuille.contains(QStringLiteral("r=\"D3\""))) << "no date, no cell";
    EXPECT_FALSE(feuille.contains(QStringLiteral("r=\"F1\""))) << "hidden column";
    for (const char *t : {"Note", "Alger; centre", "A1", "dit \"vite\""})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(t))) << t;
    // The date style must carry this pattern, or 45366 would appear as a plain number.
    EXPECT_TRUE(Membre(chemin, QStringLiteral("xl/styles.xml")).contains(QStringLiteral("dd/mm/yyyy")));
}

TEST_F(GridExportTest, ExcelExportWritesTextWhenTheCsvChoiceIsMade) {
    const struct {
        const char *reponse;
        const char *filtre;
        const char *fichier;
    } cas[] = {
        {"sans-extension", "Fichier csv (*.csv)", "sans-extension.csv"},
        {"nomme.CSV", "Fichier Excel (*.xlsx)", "nomme.CSV"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.reponse);
        dialogue.reponse = Chemin(QString::fromLatin1(c.reponse));
        dialogue.filtreChoisi = QString::fromLatin1(c.filtre);
        ASSERT_TRUE(ExporterGrilleExcel(&view));
        // Both ways lead to the same bytes as the plain csv export with a semicolon.
        EXPECT_EQ(Lire(Chemin(QString::fromLatin1(c.fichier))), CsvAttendu);
    }
}

} // namespace
