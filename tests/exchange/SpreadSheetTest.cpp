#include "exchange/Kv7SpreadSheet.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImporterCsv.h"
#include "kit/Kv7Progress.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"
#include "platform/workbook/Workbook.h"
#include "tests/support/PgTest.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

const TUpdateKInds kFeuilleIns = 1u << unsigned(Upd_Insert);
const TUpdateKInds kFeuilleLoc = 1u << unsigned(Upd_Locate);
const TUpdateKInds kFeuilleCle = 1u << unsigned(Upd_Key);
const TUpdateKInds kFeuilleUpd = 1u << unsigned(Upd_Update);

// The rows written to an .xlsx file and opened in the sheet, as a user opens a file.
void FeuilleOuvrir(Tkv7SpreadSheet &ASheet, const std::vector<std::vector<QVariant>> &ARows) {
    static QTemporaryDir dir;
    TWorkbook wb;
    TWbSheet &s = wb.AddSheet(QStringLiteral("Données"));
    for (size_t r = 0; r < ARows.size(); ++r)
        for (size_t c = 0; c < ARows[r].size(); ++c)
            if (ARows[r][c].isValid())
                s.SetCell(int(r), int(c), ARows[r][c]);
    const QString f = dir.filePath(QStringLiteral("feuille.xlsx"));
    wb.SaveToFile(f);
    ASheet.LoadFromFile(f);
}

// The captions of a menu's entries, submenus as "caption>" followed by their entries' count.
QStringList FeuilleEntrees(QMenu &AMenu) {
    QStringList out;
    for (QAction *a : AMenu.actions()) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << a->text() + QStringLiteral(">") + QString::number(a->menu()->actions().size());
        else
            out << a->text();
    }
    return out;
}

QAction *FeuilleAction(QMenu &AMenu, const QString &AChemin) {
    const QStringList parts = AChemin.split(u'/');
    QMenu *m = &AMenu;
    for (int i = 0; i < parts.size(); ++i)
        for (QAction *a : m->actions())
            if (a->text() == parts[i]) {
                if (i == parts.size() - 1)
                    return a;
                m = a->menu();
                break;
            }
    return nullptr;
}

class SpreadSheetMapping : public ::testing::Test {
protected:
    void SetUp() override {
        imp.Add(QStringLiteral("article"), QStringLiteral("codeabarre"), kFeuilleLoc)->Title =
            QStringLiteral("Code barre");
        imp.Add(QStringLiteral("ligne"), QStringLiteral("quantite"), kFeuilleIns)->Title =
            QStringLiteral("Quantité");
        imp.Add(QStringLiteral("ligne"), QStringLiteral("libelle"), kFeuilleIns)->Title =
            QStringLiteral("Libellé");
        sheet.SetImporterCsv(&imp);
        // Four title lines, then the data from row 5 on; column B runs longer than A.
        FeuilleOuvrir(sheet, {{QStringLiteral("Tarifs")},
                              {},
                              {},
                              {QStringLiteral("code"), QStringLiteral("qte")},
                              {QStringLiteral("B1"), 1.0},
                              {QStringLiteral("B2"), 2.0},
                              {QVariant(), 3.0},
                              {QVariant(), 4.0}});
        v = sheet.ActiveSheet();
    }
    // Maps a field through the cell menu as a user does.
    void Mapper(int ARow, int ACol, const QString &AChemin) {
        v->SetFocusedCell(ARow, ACol);
        QMenu m;
        v->RemplirMenu(m);
        QAction *a = FeuilleAction(m, AChemin);
        ASSERT_NE(a, nullptr) << AChemin.toStdString();
        a->trigger();
    }
    QColor Fond(int r, int c) { return v->model()->index(r, c).data(Qt::BackgroundRole).value<QColor>(); }
    QColor Encre(int r, int c) { return v->model()->index(r, c).data(Qt::ForegroundRole).value<QColor>(); }

    Tkv7ImporterCsv imp;
    Tkv7SpreadSheet sheet;
    Tkv7SpreadSheetTableView *v = nullptr;
};

TEST_F(SpreadSheetMapping, HeaderRowAreaAndColours) {
    Mapper(4, 0, QStringLiteral("Champs de localisation/Code barre"));
    // The header row is inserted as row 5; the data start at row 6.
    EXPECT_EQ(v->HeaderRow(), 4);
    EXPECT_EQ(v->Sheet().Text(4, 0), QStringLiteral("Code barre"));
    EXPECT_EQ(v->Sheet().Text(5, 0), QStringLiteral("B1"));
    EXPECT_EQ(v->Sheet().Text(3, 0), QStringLiteral("code"));
    // The area ends at the last non-empty cell of the column.
    EXPECT_EQ(v->Headers().GetItems(0).FColRect, QRect(QPoint(0, 5), QPoint(0, 6)));

    Mapper(4, 1, QStringLiteral("Champs de modification/Quantité"));
    EXPECT_EQ(v->Headers().GetItems(1).FColRect, QRect(QPoint(1, 5), QPoint(1, 8)));
    v->SetFocusedCell(4, 2);
    v->CreerResultats();
    EXPECT_EQ(v->ColResultat(), 2);
    EXPECT_EQ(v->Sheet().Text(4, 2), QStringLiteral("Résultats"));

    struct {
        int r, c;
        QColor fond, encre;
    } const cas[] = {
        {4, 5, QColor(0xFD, 0xEE, 0xFB), QColor(0x80, 0x00, 0x00)}, // the header row, even unmapped
        {4, 0, QColor(0xFD, 0xEE, 0xFB), QColor(0x80, 0x00, 0x00)},
        {5, 0, QColor(0xDF, 0xDF, 0xFF), QColor(0xDF, 0x00, 0xD5)}, // locate
        {8, 1, QColor(0xFF, 0xE8, 0xFF), QColor(0x00, 0x00, 0xFF)}, // other field
        {6, 2, QColor(0xED, 0xF7, 0xF4), QColor(0x00, 0x00, 0xFF)}, // results, the first area's rows
    };
    for (const auto &k : cas) {
        EXPECT_EQ(Fond(k.r, k.c), k.fond) << k.r << "," << k.c;
        EXPECT_EQ(Encre(k.r, k.c), k.encre) << k.r << "," << k.c;
    }
    EXPECT_FALSE(Fond(8, 2).isValid());
    EXPECT_FALSE(Fond(3, 0).isValid());

    // A column inserted before the mapped ones moves them with their header cells.
    v->InsererColonnes(0);
    EXPECT_EQ(v->Headers().GetItems(0).FCell, QPoint(1, 4));
    EXPECT_EQ(v->Headers().GetItems(1).FCell, QPoint(2, 4));
    EXPECT_EQ(v->ColResultat(), 3);
}

TEST_F(SpreadSheetMapping, ReplacingAndRemovingMappings) {
    Mapper(4, 1, QStringLiteral("Champs de modification/Quantité"));
    // Mapping the header cell again replaces its mapping.
    Mapper(4, 1, QStringLiteral("Champs de modification/Libellé"));
    ASSERT_EQ(v->Headers().Count(), 1);
    EXPECT_EQ(v->Headers().GetItems(0).FFieldIndex, 2);
    EXPECT_EQ(v->HeaderRow(), 4);
    EXPECT_EQ(v->Sheet().Text(4, 1), QStringLiteral("Libellé"));
    EXPECT_EQ(v->Sheet().Text(5, 1), QStringLiteral("1"));

    // A results column asked on a header cell: the old one goes, no new one is made.
    v->SetFocusedCell(4, 3);
    v->CreerResultats();
    ASSERT_EQ(v->ColResultat(), 3);
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        Mapper(4, 1, QStringLiteral("Résultats"));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Vous ne pouvez utiliser cette colonne, elle contient des données"));
    }
    EXPECT_EQ(v->ColResultat(), -1);
    v->SetFocusedCell(4, 0);
    v->CreerResultats();
    EXPECT_EQ(v->Headers().GetItems(0).FCell, QPoint(2, 4));

    // Removing the last mapping restores the colours and removes the header row and the
    // results column.
    Mapper(4, 2, QStringLiteral("Annuler Libellé"));
    EXPECT_EQ(v->HeaderRow(), -1);
    EXPECT_EQ(v->ColResultat(), -1);
    EXPECT_EQ(v->Headers().Count(), 0);
    EXPECT_EQ(v->Sheet().Text(4, 1), QStringLiteral("1"));
    EXPECT_EQ(v->Sheet().Text(3, 0), QStringLiteral("code"));
    EXPECT_FALSE(Fond(4, 1).isValid());
}

TEST(SpreadSheetMenu, SubmenusOfTheScript) {
    struct {
        int champs;
        bool locateMappe;
        QStringList attendu;
    } const cas[] = {
        {20,
         false,
         {QStringLiteral("-"), QStringLiteral("Champs de localisation>1"),
          QStringLiteral("Champs des clées unqiues>1"), QStringLiteral("Champs de modification>18"),
          QStringLiteral("Résultats")}},
        {45,
         false,
         {QStringLiteral("-"), QStringLiteral("Champs de localisation>1"),
          QStringLiteral("Champs des clées unqiues>1"), QStringLiteral("Champs de modification 1>18"),
          QStringLiteral("Champs de modification 2>20"), QStringLiteral("Champs de modification 3>5"),
          QStringLiteral("Résultats")}},
        // Once the locate field is mapped: no locate submenu, its header may be unmapped.
        {20,
         true,
         {QStringLiteral("-"), QStringLiteral("Annuler F0"), QStringLiteral("Champs des clées unqiues>1"),
          QStringLiteral("Champs de modification>18"), QStringLiteral("Résultats")}},
    };
    for (const auto &k : cas) {
        Tkv7ImporterCsv imp;
        for (int i = 0; i < k.champs; ++i) {
            const TUpdateKInds roles = i == 0   ? kFeuilleLoc
                                       : i == 1 ? kFeuilleCle
                                                : (i % 2 ? kFeuilleIns : kFeuilleUpd);
            imp.Add(QStringLiteral("t"), QStringLiteral("f%1").arg(i), roles)->Title =
                QStringLiteral("F%1").arg(i);
        }
        Tkv7SpreadSheet sheet;
        sheet.SetImporterCsv(&imp);
        Tkv7SpreadSheetTableView *v = sheet.ActiveSheet();
        if (k.locateMappe)
            v->MapperChamp(0);
        QMenu m;
        v->SetFocusedCell(0, 0);
        v->AjouterEntreesImport(m);
        EXPECT_EQ(FeuilleEntrees(m), k.attendu) << k.champs << k.locateMappe;
        // Below the header row the import offers nothing.
        if (k.locateMappe) {
            QMenu dessous;
            v->SetFocusedCell(3, 0);
            v->AjouterEntreesImport(dessous);
            EXPECT_TRUE(dessous.actions().isEmpty());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Runs against the dossier server

class SpreadSheetRun : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db = Connect();
        ExecAdmin(QStringLiteral(R"sql(
SET client_min_messages = warning;
DROP TABLE IF EXISTS fe_ligne;
CREATE TABLE fe_ligne (code serial PRIMARY KEY, cle text, qte double precision, CHECK (qte IS NULL OR qte >= 0));
INSERT INTO fe_ligne (cle, qte) VALUES ('D', 0), ('D', 0), ('U', 0);
)sql"));
        imp.SetDatabase(db.get());
        imp.Add(QStringLiteral("fe_ligne"), QStringLiteral("cle"), kFeuilleIns)->Title =
            QStringLiteral("Clé");
        imp.Add(QStringLiteral("fe_ligne"), QStringLiteral("qte"), kFeuilleIns)->Title =
            QStringLiteral("Qté");
        imp.OnImporterJobEnd = [this](QObject *, int n) { succes.push_back(n); };
        sheet.SetImporterCsv(&imp);
        v = sheet.ActiveSheet();
    }
    void Preparer(const std::vector<std::vector<QVariant>> &ARows) {
        FeuilleOuvrir(sheet, ARows);
        v = sheet.ActiveSheet();
        v->SetFocusedCell(0, 0);
        v->MapperChamp(0);
        v->SetFocusedCell(0, 1);
        v->MapperChamp(1);
        v->SetFocusedCell(0, 2);
        v->CreerResultats();
    }
    QStringList Lignes() {
        auto q = TKvPgSql::CreateRead(db.get(), QStringLiteral("SELECT coalesce(cle, '<null>') || ':' || "
                                                               "coalesce(qte::text, '<null>') FROM fe_ligne "
                                                               "WHERE code > 3 ORDER BY code"));
        q->Execute();
        QStringList out;
        for (int i = 0; i < q->RecordCount(); ++i)
            out << q->AsString(0, i);
        return out;
    }
    QStringList Verdicts() {
        QStringList out;
        for (int r = 1; r < v->Sheet().RowCount(); ++r)
            out << v->Sheet().Text(r, 2);
        return out;
    }

    std::unique_ptr<TKvPgDataBase> db;
    Tkv7ImporterCsv imp;
    Tkv7SpreadSheet sheet;
    Tkv7SpreadSheetTableView *v = nullptr;
    std::vector<int> succes;
};

TEST_F(SpreadSheetRun, WhichRowsAreImported) {
    // A missing first cell skips the row even with a quantity; a present empty one is
    // imported; a CATEGORIE= line in any case is skipped.
    Preparer({{QStringLiteral("A"), 1.0},
              {QVariant(), 2.0},
              {QVariant(), 3.0},
              {QStringLiteral("xx Categorie=Bon"), 4.0},
              {QStringLiteral("B"), QStringLiteral("NULL")}});
    v->Sheet().CellRef(3, 0).Value = QString(QLatin1String(""));
    const Tkv7SpreadSheetTableView::TBilan bilan = v->OutPutData();
    EXPECT_EQ(Lignes(),
              (QStringList{QStringLiteral("A:1"), QStringLiteral(":3"), QStringLiteral("B:<null>")}));
    EXPECT_EQ(Verdicts(),
              (QStringList{QStringLiteral("Ok"), {}, QStringLiteral("Ok"), {}, QStringLiteral("Ok")}));
    EXPECT_EQ(succes, (std::vector<int>{3}));
    // The summary counts the rows written and names the one passed over that held a value.
    EXPECT_EQ(bilan.Importees, 3);
    EXPECT_EQ(bilan.Echecs, 0);
    ASSERT_EQ(bilan.Ignorees.size(), 1);
    EXPECT_EQ(Tkv7SpreadSheetTableView::TexteBilan(bilan),
              QStringLiteral("Importation terminée : 3 ligne(s) importée(s).\n1 ligne(s) ignorée(s), leur "
                             "première colonne associée étant vide : %1.")
                  .arg(bilan.Ignorees[0]));
}

TEST_F(SpreadSheetRun, PassesAndVerdicts) {
    // Each field inserts and is a parameter of the script's own statement: the insert pass
    // runs first, then the statement's, whose verdict each row shows: "D" changes two of the
    // rows there before, "X" none, "U" one.
    for (int i = 0; i < 2; ++i)
        imp.Fields()[i]->SetUpdKInd(kFeuilleIns | (1u << unsigned(Upd_Proc)));
    imp.ProcSql() =
        QStringList{QStringLiteral("WITH k AS (SELECT CAST(:cle AS text) AS cle)"),
                    QStringLiteral("UPDATE fe_ligne SET qte = :qte FROM k WHERE fe_ligne.cle = k.cle "
                                   "AND code <= 3")};
    Preparer({{QStringLiteral("D"), 7.0}, {QStringLiteral("X"), 7.0}, {QStringLiteral("U"), 7.0}});
    QStringList titres;
    v->OnLigneTraitee = [&](TFormProgress &p) {
        if (titres.isEmpty() || titres.back() != p.Title())
            titres << p.Title();
    };
    v->OutPutData();
    EXPECT_EQ(titres,
              (QStringList{QStringLiteral("Insert: fe_ligne"), QStringLiteral("Execute requête sql")}));
    EXPECT_EQ(Verdicts(),
              (QStringList{QStringLiteral("Doublé"), QStringLiteral("Echec"), QStringLiteral("Ok")}));
    // Every request of a row counts: three inserts, then Doublé and Ok; Echec does not.
    EXPECT_EQ(succes, (std::vector<int>{5}));
    EXPECT_EQ(Lignes().size(), 3);
    // The run can be repeated on the same mapping.
    v->OutPutData();
    EXPECT_EQ(succes, (std::vector<int>{5, 5}));
}

TEST_F(SpreadSheetRun, StoppedRunsWriteNothing) {
    Preparer({{QStringLiteral("A"), 1.0}, {QStringLiteral("B"), 2.0}, {QStringLiteral("C"), -1.0}});
    // Without mapping the run is refused.
    {
        Tkv7SpreadSheet vide;
        vide.SetImporterCsv(&imp);
        try {
            vide.OutPutData();
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Aucune données sélectionées pour le remplissage"));
        }
    }
    // A row the server refuses stops the run with that row's own error, naming it: nothing is
    // kept, the verdicts written stay and the refused row's says why.
    try {
        v->OutPutData();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ligne "))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("ROLLBACK"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("fe_ligne"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Lignes().isEmpty());
    ASSERT_EQ(Verdicts().size(), 3);
    EXPECT_EQ(Verdicts()[0], QStringLiteral("Ok"));
    EXPECT_EQ(Verdicts()[1], QStringLiteral("Ok"));
    EXPECT_TRUE(Verdicts()[2].startsWith(QStringLiteral("Echec : "))) << Verdicts()[2].toStdString();
    EXPECT_EQ(succes, (std::vector<int>{2}));
    EXPECT_FALSE(v->EnExecution());
    EXPECT_EQ(db->TransactionLevel(), 0);

    // "Annuler" after the first row stops the run and nothing is kept; while it runs the
    // sheet says so.
    v->Sheet().CellRef(3, 1).Value = 3.0;
    std::vector<bool> etats;
    sheet.OnExecution = [&](bool b) { etats.push_back(b); };
    v->OnLigneTraitee = [&](TFormProgress &p) {
        EXPECT_TRUE(v->EnExecution());
        EXPECT_EQ(p.Title(), QStringLiteral("Insert: fe_ligne"));
        p.BoutonAnnuler()->click();
    };
    v->OutPutData();
    EXPECT_TRUE(Lignes().isEmpty());
    EXPECT_EQ(etats, (std::vector<bool>{true, false}));
    EXPECT_EQ(succes.back(), 1);
}

} // namespace
