// The treasury accounts page, as the settings window makes it for a kind of account: the record,
// its kind, the name copied into an empty account number, and the opening balance that the
// dossier records in the exercise's initial treasury document.

#include "settings/FicheCatTresor.h"

#include "kit/Kv7MruEdit.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/settings/ParametresFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

using namespace ParametresEssai;

namespace {

const char *const Exercice = "0190eeee-0000-7000-8020-000000002026";
const char *const BanqueBdl = "0190eeee-0000-7000-8020-000000000003"; // kind 3, number BDL-01
const char *const SansNom = "0190eeee-0000-7000-8020-000000000004";   // kind 1, no name

class PageTresorTest : public ParametresTest {
protected:
    void SetUp() override {
        ParametresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FExerciceAvant = InfoUserDossier()->ExerciceDatePeriode();
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES"
                           " ('%1', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true) ON CONFLICT "
                           "(id) DO NOTHING;"
                           "INSERT INTO tresorerie (id, typex, nombanque, nocompte, cpnumero) VALUES"
                           " ('%2', 3, 'BDL BLIDA', 'BDL-01', '512100'), ('%3', 1, '', 'CAISSE-02', '');")
                .arg(QLatin1String(Exercice), QLatin1String(BanqueBdl), QLatin1String(SansNom)));
    }

    void TearDown() override {
        if (InfoUserDossier())
            InfoUserDossier()->ExerciceDatePeriode() = FExerciceAvant;
        ParametresTest::TearDown();
    }

    // The page of a kind of account, on the account AId (empty: a new one), in the exercise.
    TFrKvFicheCatTresor *PageTresor(int AType, const TGUID &AId) {
        auto *hote = Garder(new QWidget);
        // The session's exercise, which the page's parameters take.
        InfoUserDossier()->ExerciceDatePeriode().Init(G(Exercice), false);
        auto *p =
            dynamic_cast<TFrKvFicheCatTresor *>(SettingsDialogInfos().execute(hote, TSD_TRESOR, AType, AId));
        hote->show();
        QCoreApplication::processEvents();
        return p;
    }
    static double Cellule(TFrKvFicheCatTresor *p, const char *AColonne, int ARecord = 0) {
        const TGridColumn *c = p->view()->FindColumn(QStringLiteral("view") + QLatin1String(AColonne));
        return c ? p->view()->DataController()->Value(ARecord, c->Index()).toDouble() : -1;
    }
    static void Saisir(Tkv7MruEdit *AEditeur, const QString &ATexte) {
        AEditeur->lineEdit()->selectAll();
        QTest::keyClicks(AEditeur->lineEdit(), ATexte);
    }
    static void SaisirSolde(TFrKvFicheCatTresor *p, double ASolde) {
        const TGridColumn *c = p->view()->FindColumn(QStringLiteral("viewSOLDEINIT"));
        p->view()->DataController()->SetValue(0, c->Index(), ASolde);
        p->SetModifiedByUser(true);
    }

    TExerciceDatePeriode FExerciceAvant;
};

// A new account of each kind: the group says the kind, the record carries it, the grid offers one
// row at 0 and nothing is written while the user typed nothing.
TEST_F(PageTresorTest, ANewAccountShowsItsKindAndWritesNothingUntouched) {
    TScriptedPrompts aucune;
    for (const auto &[type, nom] :
         {std::pair{1, "Caisse"}, {2, "Compte d'attente"}, {3, "Compte bancaire"}}) {
        TFrKvFicheCatTresor *p = PageTresor(type, TGUID());
        ASSERT_TRUE(p) << type;
        EXPECT_EQ(p->Groupe()->Caption(), QString::fromUtf8(nom));
        EXPECT_EQ(p->CatTresor().State(), dsInsert);
        EXPECT_EQ(p->CatTresor().FieldByName(QStringLiteral("TYPEX"))->AsInteger(), type);
        ASSERT_EQ(p->view()->DataController()->RecordCount(), 1);
        EXPECT_EQ(Cellule(p, "SOLDEINIT"), 0);
        EXPECT_EQ(Cellule(p, "SOLDEACTUEL"), 0);
        EXPECT_TRUE(p->isEmpty());
        EXPECT_FALSE(p->SauverFiche());
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM tresorerie")), QStringLiteral("2"));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// The name typed on a new cash register is its number too; saving with 1 500 in the grid makes
// the account and its opening document, and the page then reads that balance back. A second save
// with another amount changes the same document.
TEST_F(PageTresorTest, SavingANewAccountRecordsItsOpeningBalance) {
    TScriptedPrompts aucune;
    TFrKvFicheCatTresor *p = PageTresor(1, TGUID());
    ASSERT_TRUE(p);
    Saisir(p->NomBanque(), QStringLiteral("caisse centrale"));
    EXPECT_EQ(p->CatTresor().FieldByName(QStringLiteral("NOCOMPTE"))->AsString(),
              QStringLiteral("CAISSE CENTRALE"));
    EXPECT_TRUE(p->ModifiedByUser());
    SaisirSolde(p, 1500);
    ASSERT_TRUE(Sauver(p));
    const TGUID id = p->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_EQ(p->GetTitleNode(), QStringLiteral("CAISSE CENTRALE"));
    const QString compte = QStringLiteral("'%1'").arg(GUIDToString(id).mid(1, 36));
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT typex || ' ' || nombanque || ' ' || nocompte FROM tresorerie WHERE id = ") +
                     compte),
              QStringLiteral("1 CAISSE CENTRALE CAISSE CENTRALE"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT soldeinit FROM afftresorinit('%1', %2)")
                         .arg(QLatin1String(Exercice), compte)),
              QStringLiteral("1500"));
    EXPECT_FALSE(p->ModifiedByUser());

    p->Actualiser(id);
    EXPECT_EQ(Cellule(p, "SOLDEINIT"), 1500);
    SaisirSolde(p, -250.5);
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT count(*) || ' ' || sum(ttc - montantpaye) FROM facture f JOIN "
                         "tresorerie t ON t.catfactinit_id = f.codecat_id WHERE f.typex = 17 AND t.id = ") +
                     compte),
              QStringLiteral("1 -250.5"));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// An account loaded with a number keeps it when its name changes; one loaded without a name is
// titled by its number. A kind chosen in the tree for an open bank account is the user's change.
TEST_F(PageTresorTest, TheNumberTheTitleAndAChangeOfKind) {
    TScriptedPrompts aucune;
    TFrKvFicheCatTresor *p = PageTresor(3, G(BanqueBdl));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Groupe()->Caption(), QStringLiteral("Compte bancaire"));
    EXPECT_FALSE(p->ModifiedByUser());
    Saisir(p->NomBanque(), QStringLiteral("BDL OUED AISSI"));
    EXPECT_EQ(p->CatTresor().FieldByName(QStringLiteral("NOCOMPTE"))->AsString(), QStringLiteral("BDL-01"));
    p->Actualiser(G(BanqueBdl));
    EXPECT_FALSE(p->ModifiedByUser());
    p->InfoParams()->SetTypeX(1);
    EXPECT_EQ(p->CatTresor().State(), dsEdit);
    EXPECT_TRUE(p->ModifiedByUser());
    ASSERT_TRUE(Sauver(p));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT typex FROM tresorerie WHERE id = '%1'").arg(QLatin1String(BanqueBdl))),
        QStringLiteral("1"));

    TFrKvFicheCatTresor *sansNom = PageTresor(1, G(SansNom));
    ASSERT_TRUE(sansNom);
    EXPECT_EQ(sansNom->GetTitleNode(), QStringLiteral("CAISSE-02"));
    EXPECT_TRUE(aucune.Asked().isEmpty());
}

// A balance the dossier refuses to record (here: its exercise is gone) is said, the save reports
// its refusal and the account written before it stays.
TEST_F(PageTresorTest, ARefusedBalanceIsSaidAndReported) {
    TScriptedPrompts ok({TPromptResult::OK});
    TFrKvFicheCatTresor *p = PageTresor(2, TGUID());
    ASSERT_TRUE(p);
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM periodeclotures WHERE id = '%1'").arg(QLatin1String(Exercice)));
    Saisir(p->NomBanque(), QStringLiteral("CHEQUES"));
    SaisirSolde(p, 10);
    EXPECT_FALSE(Sauver(p));
    ASSERT_EQ(ok.Asked().size(), 1);
    EXPECT_TRUE(ok.Asked().front().Text.contains(QStringLiteral("Exercice introuvable")))
        << ok.Asked().front().Text.toStdString();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM tresorerie WHERE nombanque = 'CHEQUES'")),
              QStringLiteral("1"));
}

} // namespace
