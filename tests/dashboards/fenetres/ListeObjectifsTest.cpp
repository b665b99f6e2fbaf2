// The objectives window on the real dossier, offscreen: the indicators offered by the catalogue,
// the grid of a year's lines, a typed total spread over the months (by last year's figures of the
// line's store when no month holds a value), the changed lines saved once each before another
// year is read and before the window closes, and a refused save that keeps the grid, its input
// and the year it shows.

#include "dashboards/editors/ListeObjectifs.h"

#include "dashboards/engine/TdbSources.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/fenetres/TdbGestionSupport.h"

#include <QtCore/QDate>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

namespace {

const char *const MagasinA = "0190eeee-0119-7000-8001-000000000001";
const char *const MagasinB = "0190eeee-0119-7000-8001-000000000002";
const char *const Vendeur = "0190eeee-0119-7000-8002-000000000001";

class ListeObjectifsTest : public TdbGestionTest {
protected:
    void SetUp() override {
        TdbGestionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FAnnee = QDate::currentDate().year();
        Executer(QStringLiteral(
                     "DELETE FROM tdb_objectif;"
                     "INSERT INTO magazin (id, nom) VALUES ('%1', 'Objectifs A'), ('%2', 'Objectifs B') "
                     "ON CONFLICT (id) DO NOTHING;"
                     "INSERT INTO client (id, codeclient, raisonsociale, typex, iscommercial) "
                     "VALUES ('%3', 'OBJ-V1', 'Vendeur des objectifs', 7, true) ON CONFLICT (id) DO NOTHING;"
                     "INSERT INTO catfacture (id, categorie, typex) VALUES "
                     "('0190eeee-0119-7000-8003-000000000001', "
                     "'Ventes des objectifs', 1) ON CONFLICT (id) DO NOTHING;"
                     "DELETE FROM facture WHERE designation = 'Objectifs';"
                     "INSERT INTO facture (id, typex, codecat_id, datefact, mag_id, montantht, designation) "
                     "VALUES "
                     "(uuidv7(), 1, '0190eeee-0119-7000-8003-000000000001', '%4-03-10 10:00', '%1', 1000, "
                     "'Objectifs'),"
                     "(uuidv7(), 1, '0190eeee-0119-7000-8003-000000000001', '%4-06-10 10:00', '%1', 3000, "
                     "'Objectifs');")
                     .arg(QLatin1String(MagasinA), QLatin1String(MagasinB), QLatin1String(Vendeur))
                     .arg(FAnnee - 1));
        ViderCacheSources();
    }
    void TearDown() override {
        if (db) {
            ExecAdmin("SET client_min_messages = warning;"
                      "DROP TRIGGER IF EXISTS objectifs_refus ON tdb_objectif;"
                      "DROP FUNCTION IF EXISTS public.objectifs_refus_essai();");
            if (FCatalogueModifie)
                Executer(QStringLiteral(
                    "UPDATE tdb_source SET parametres = parametres || "
                    "'{\"objectifs\":[\"ca\",\"nb_documents\"]}' "
                    "WHERE code = 'ventes';"
                    "UPDATE tdb_source SET parametres = parametres || '{\"objectifs\":[\"marge\"]}' "
                    "WHERE code = 'marge';"));
        }
        ViderCacheSources();
        TdbGestionTest::TearDown();
    }

    TFrKvListeObjectifs *Ouvrir() {
        TFoKvListeObjectifs *w = OuvrirListeObjectifs();
        return w ? w->FrameObjectifs() : nullptr;
    }
    // The record of the line of that store and salesman (nullptr: every one).
    static int Ligne(TFrKvListeObjectifs *F, const char *AMag, const char *ACommercial) {
        TKv7PgSqlGridView *v = F->view();
        const TGUID mag = AMag ? GuidGestion(AMag) : TGUID::Empty();
        const TGUID com = ACommercial ? GuidGestion(ACommercial) : TGUID::Empty();
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            if (v->GetGuidByColName(QStringLiteral("MAG_ID"), r) == mag &&
                v->GetGuidByColName(QStringLiteral("COMMERCIAL_ID"), r) == com)
                return r;
        return -1;
    }
    // Types AValeur in a cell, as the grid's editor posts it.
    static void Saisir(TFrKvListeObjectifs *F, int ARecord, const char *AColonne, const QVariant &AValeur) {
        TKv7PgSqlGridView *v = F->view();
        TGridColumn *c = v->ColByName(QLatin1String(AColonne));
        QAbstractItemModel *m = v->Table()->model();
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() == c->Caption()) {
                ASSERT_TRUE(m->setData(m->index(v->DataController()->RecordToRow(ARecord), col), AValeur,
                                       Qt::EditRole));
                return;
            }
        ADD_FAILURE() << "no column " << AColonne;
    }
    // The twelve months and the total of a line as text ("-" for an empty cell).
    static std::string Mois(TFrKvListeObjectifs *F, int ARecord) {
        TKv7PgSqlGridView *v = F->view();
        std::string t;
        for (const char *c :
             {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12", "TOTAL"}) {
            const std::optional<double> x = ValeurObjectif(v->GetValueByColName(QLatin1String(c), ARecord));
            t += (x ? QString::number(*x, 'f', 2).toStdString() : std::string("-")) + " ";
        }
        return t;
    }
    // The objectives the dossier keeps for a store (nullptr: the line of every store), by month.
    QString Enregistres(int AAnnee, const char *AMag) {
        return Lire(
            QStringLiteral("SELECT string_agg(mois || '=' || objectif, ' ' ORDER BY mois) FROM tdb_objectif "
                           "WHERE annee = %1 AND commercial_id IS NULL AND mag_id IS NOT DISTINCT FROM %2")
                .arg(AAnnee)
                .arg(AMag ? QStringLiteral("'%1'::uuid").arg(QLatin1String(AMag)) : QStringLiteral("NULL")));
    }

    int FAnnee = 0;
    bool FCatalogueModifie = false;
};

TEST_F(ListeObjectifsTest, TheIndicatorsAreTheCataloguesMeasuresThatAcceptAnObjective) {
    TFrKvListeObjectifs *f = Ouvrir();
    ASSERT_TRUE(f);
    QStringList textes;
    for (int i = 0; i < f->CbIndicateur()->ItemCount(); ++i)
        textes << f->CbIndicateur()->ItemText(i);
    EXPECT_EQ(textes, (QStringList{QStringLiteral("Chiffre d'affaires — Chiffre d'affaires HT"),
                                   QStringLiteral("Chiffre d'affaires — Documents"),
                                   QStringLiteral("Marge brute — Marge brute")}));
    EXPECT_EQ(f->Sources(),
              (QStringList{QStringLiteral("ventes"), QStringLiteral("ventes"), QStringLiteral("marge")}));
    EXPECT_EQ(f->Mesures(),
              (QStringList{QStringLiteral("ca"), QStringLiteral("nb_documents"), QStringLiteral("marge")}));
    EXPECT_EQ(f->CbIndicateur()->ItemIndex(), 0);
    EXPECT_EQ(f->AnneeCourante(), FAnnee);
    EXPECT_EQ(f->HostWindow()->windowTitle(), QStringLiteral("Objectifs %1").arg(FAnnee));
    // every store together first, then the stores, the salesmen and the stores by salesman
    EXPECT_EQ(Ligne(f, nullptr, nullptr), 0);
    EXPECT_GE(Ligne(f, MagasinA, nullptr), 1);
    EXPECT_GT(Ligne(f, nullptr, Vendeur), Ligne(f, MagasinB, nullptr));
    EXPECT_GT(Ligne(f, MagasinA, Vendeur), Ligne(f, nullptr, Vendeur));
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("MAGASIN"), Ligne(f, MagasinA, Vendeur)).toString(),
              QStringLiteral("Objectifs A"));
    EXPECT_FALSE(f->SaisieEnCours());
}

// A total typed is spread; a line whose months hold nothing positive takes last year's figures of
// its store, else equal parts; clearing the total empties the months, and the reverse.
TEST_F(ListeObjectifsTest, ATypedTotalIsSpreadAndClearingEmptiesTheLine) {
    TFrKvListeObjectifs *f = Ouvrir();
    ASSERT_TRUE(f);
    const int a = Ligne(f, MagasinA, nullptr), b = Ligne(f, MagasinB, nullptr),
              tous = Ligne(f, nullptr, nullptr);
    Saisir(f, a, "M02", -5.0);
    EXPECT_EQ(Mois(f, a), "- -5.00 - - - - - - - - - - -5.00 ");
    Saisir(f, a, "TOTAL", 1200.0);
    EXPECT_EQ(Mois(f, a), "0.00 0.00 300.00 0.00 0.00 900.00 0.00 0.00 0.00 0.00 0.00 0.00 1200.00 ")
        << "by last year's sales of the store";
    Saisir(f, b, "TOTAL", QStringLiteral("1200"));
    EXPECT_EQ(Mois(f, b),
              "100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 100.00 "
              "1200.00 ")
        << "a store without sales last year: equal parts";
    Saisir(f, tous, "M01", 100.0);
    Saisir(f, tous, "M03", 300.0);
    EXPECT_EQ(Mois(f, tous), "100.00 - 300.00 - - - - - - - - - 400.00 ");
    Saisir(f, tous, "TOTAL", 2000.0);
    EXPECT_EQ(Mois(f, tous), "500.00 0.00 1500.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 2000.00 ");

    Saisir(f, b, "TOTAL", QStringLiteral("  "));
    EXPECT_EQ(Mois(f, b), "- - - - - - - - - - - - - ");
    Saisir(f, tous, "TOTAL", 1000.0);
    for (const char *m : {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"})
        Saisir(f, tous, m, QVariant());
    EXPECT_EQ(Mois(f, tous), "- - - - - - - - - - - - - ");
    EXPECT_EQ(f->Modifiees(), (QList<int>{a, b, tous})) << "each line once, in the order first changed";
    EXPECT_TRUE(f->SaisieEnCours());
}

// The lines changed are sent once each, a store's line without a salesman key and the line of
// every store without either; an empty month is sent as null and has no objective.
TEST_F(ListeObjectifsTest, ChangedLinesAreSentOnceWithTheirKeysBeforeAnotherYearIsRead) {
    TFrKvListeObjectifs *f = Ouvrir();
    ASSERT_TRUE(f);
    const int a = Ligne(f, MagasinA, nullptr), tous = Ligne(f, nullptr, nullptr),
              av = Ligne(f, MagasinA, Vendeur);
    Saisir(f, a, "M01", 10.0);
    Saisir(f, a, "M12", 20.0);
    Saisir(f, tous, "M05", 7.5);
    Saisir(f, av, "M02", 1.0);
    const TJsonValue doc = Json::Parse(f->DocumentEnregistrement());
    EXPECT_EQ(doc["source"], "ventes");
    EXPECT_EQ(doc["mesure"], "ca");
    EXPECT_EQ(doc["annee"], FAnnee);
    ASSERT_EQ(doc["lignes"].size(), 3u);
    const TJsonValue &ligneA = doc["lignes"][0];
    EXPECT_EQ(ligneA["mag_id"], MagasinA);
    EXPECT_FALSE(ligneA.contains("commercial_id"));
    EXPECT_EQ(ligneA["valeurs"].size(), 12u);
    EXPECT_EQ(ligneA["valeurs"][0], 10.0);
    EXPECT_TRUE(ligneA["valeurs"][1].is_null());
    EXPECT_FALSE(doc["lignes"][1].contains("mag_id"));
    EXPECT_FALSE(doc["lignes"][1].contains("commercial_id"));
    EXPECT_EQ(doc["lignes"][2]["commercial_id"], Vendeur);
    EXPECT_FALSE(doc["lignes"][0].contains("total"));

    // Another year: the input is saved under the year shown, then the other year is read.
    f->EdAnnee()->setValue(FAnnee + 1);
    EXPECT_EQ(f->AnneeCourante(), FAnnee + 1);
    EXPECT_EQ(Enregistres(FAnnee, MagasinA), QStringLiteral("1=10.00 12=20.00"));
    EXPECT_EQ(Enregistres(FAnnee, nullptr), QStringLiteral("5=7.50"));
    EXPECT_TRUE(f->Modifiees().isEmpty());
    EXPECT_EQ(Mois(f, Ligne(f, MagasinA, nullptr)), "- - - - - - - - - - - - - ");
    EXPECT_EQ(f->HostWindow()->windowTitle(), QStringLiteral("Objectifs %1").arg(FAnnee + 1));
    // Back to the first year, the saved objectives show again; a month cleared is no objective.
    f->EdAnnee()->setValue(FAnnee);
    const int a2 = Ligne(f, MagasinA, nullptr);
    EXPECT_EQ(Mois(f, a2), "10.00 - - - - - - - - - - 20.00 30.00 ");
    Saisir(f, a2, "M12", QVariant());
    f->bActualiser()->Click();
    EXPECT_EQ(Enregistres(FAnnee, MagasinA), QStringLiteral("1=10.00"));
}

// A refused save keeps the grid of the former year with its input, and the year control shows
// that year again, so that the next save still goes under it; the window does not close.
TEST_F(ListeObjectifsTest, ARefusedSaveKeepsTheGridItsInputAndItsYear) {
    TFrKvListeObjectifs *f = Ouvrir();
    ASSERT_TRUE(f);
    // a rule the dossier's owner adds for the test
    ExecAdmin(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.objectifs_refus_essai() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'Objectifs verrouillés'; END $$;"
        "CREATE TRIGGER objectifs_refus BEFORE INSERT ON tdb_objectif FOR EACH ROW "
        "EXECUTE FUNCTION public.objectifs_refus_essai();"));
    const int a = Ligne(f, MagasinA, nullptr);
    Saisir(f, a, "M03", 42.0);
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        f->EdAnnee()->setValue(FAnnee + 1);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("Les objectifs ne sont pas enregistrés :\r\nObjectifs verrouillés"));
    }
    EXPECT_EQ(f->AnneeCourante(), FAnnee);
    EXPECT_EQ(int(f->EdAnnee()->value()), FAnnee) << "the control shows the year of the grid again";
    EXPECT_EQ(f->Modifiees(), QList<int>{a});
    EXPECT_EQ(Mois(f, a), "- - 42.00 - - - - - - - - - 42.00 ");
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        TCloseAction action = caFree;
        f->BoutonCancel(action);
        EXPECT_EQ(action, caNone) << "the window stays open";
        EXPECT_EQ(prompts.Asked().size(), 1);
    }
    ExecAdmin("DROP TRIGGER objectifs_refus ON tdb_objectif");
    TScriptedPrompts prompts;
    TCloseAction action = caNone;
    f->BoutonCancel(action);
    EXPECT_EQ(action, caFree);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Enregistres(FAnnee, MagasinA), QStringLiteral("3=42.00"));
}

// A catalogue changed since the window opened: the dossier refuses the grid and the window says
// why; a dossier whose catalogue has no measure accepting an objective says so and reads nothing.
TEST_F(ListeObjectifsTest, AGridTheDossierRefusesIsReportedAndACatalogueWithoutObjectiveSaysSo) {
    TFrKvListeObjectifs *f = Ouvrir();
    ASSERT_TRUE(f);
    Executer(QStringLiteral("UPDATE tdb_source SET parametres = parametres - 'objectifs'"));
    FCatalogueModifie = true;
    {
        TScriptedPrompts prompts({TPromptResult::OK});
        f->bActualiser()->Click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral(
                      "Les objectifs ne peuvent pas être lus :\r\nLa mesure « ca » de la source « ventes » "
                      "n'accepte pas d'objectif."));
        EXPECT_TRUE(f->InfoParams()->flgError);
    }
    ViderCacheSources();
    TFrKvListeObjectifs *g = Ouvrir();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->CbIndicateur()->ItemCount(), 0);
    EXPECT_TRUE(g->SourceCourante().isEmpty());
    EXPECT_EQ(g->LblAide()->text(),
              QStringLiteral("Aucun indicateur du catalogue n'accepte d'objectif dans ce dossier."));
    EXPECT_EQ(g->view()->DataController()->RecordCount(), 0);
}

} // namespace
