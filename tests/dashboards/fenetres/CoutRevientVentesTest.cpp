// The cost of goods sold window over a real dossier, offscreen: the method it opens with (the
// defaults, or the dossier's saved one, computed once), the controls each mode enables, the
// parameter it sends, its summary line, and the default method saved by administrators only.

#include "dashboards/windows/CoutRevientVentes.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/dashboards/CoutRevientFixture.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Runs the window against a real dossier and counts its computations on the server rather than in
// the client. SetUp renames the real SQL function to a "_reel" name and puts a wrapper in its
// place, which advances a sequence and then forwards the call. A test opens the window through
// Ouvrir, changes controls, calls Attendre so that the work ends, then reads Calculs and the
// labels. TearDown must undo the swap, because it changes the database itself.
class CoutRevientFenetre : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RemplirVentesCoutRevient(*db);
        UtilisateurCoutRevient(*db, true);
        // Ouvrir overwrites this flag in the shared user information, so the value found here is
        // kept for TearDown to put back.
        FAdministrateur = InfoUserDossier()->InfoUser().FAdministrateur;
        // Every computation of the window counted on the server.
        ExecAdmin(QStringLiteral(
            "DO $$ BEGIN"
            " IF to_regclass('crv_appels') IS NULL THEN CREATE SEQUENCE crv_appels; END IF;"
            " IF to_regprocedure('public.calc_cout_revient_ventes_reel(jsonb)') IS NULL THEN"
            "  ALTER FUNCTION public.calc_cout_revient_ventes(jsonb) RENAME TO calc_cout_revient_ventes_reel;"
            "  EXECUTE format('CREATE FUNCTION public.calc_cout_revient_ventes(param jsonb) RETURNS %s"
            "   LANGUAGE plpgsql AS $f$ BEGIN PERFORM nextval(''crv_appels'');"
            "   RETURN QUERY SELECT * FROM public.calc_cout_revient_ventes_reel(param); END $f$',"
            "   pg_get_function_result('public.calc_cout_revient_ventes_reel(jsonb)'::regprocedure));"
            " END IF; END $$;"));
        // TearDown leaves the sequence in place, so its value may already be above zero. Counting
        // from this reading keeps each test independent of the calls made by earlier ones.
        FAppelsAvant = Appels();
    }
    void TearDown() override {
        // The window goes first, and the events it leaves are processed while the wrapper and the
        // database still exist. Deleting a null pointer does nothing, which covers a test that
        // never opened a window.
        delete Fenetre;
        QCoreApplication::processEvents();
        if (db) {
            // The wrapper has to be dropped before the rename, since it holds the very name and
            // signature that the real function takes back.
            ExecAdmin(QStringLiteral("DROP FUNCTION IF EXISTS public.calc_cout_revient_ventes(jsonb);"
                                     "ALTER FUNCTION public.calc_cout_revient_ventes_reel(jsonb) "
                                     "RENAME TO calc_cout_revient_ventes;"));
            InfoUserDossier()->InfoUser().FAdministrateur = FAdministrateur;
        }
        PgDossierTest::TearDown();
    }

    // Reads the counter without advancing it. A sequence shows last_value 1 both when new and
    // after its first nextval, and only is_called tells them apart: new gives 1 - 1 = 0, one call
    // gives 1, two calls give 2.
    int64_t Appels() {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT last_value + (CASE WHEN is_called THEN 0 ELSE -1 END) "
                           "FROM crv_appels"),
            true);
        q->Execute();
        return q->AsInt64(0);
    }
    int Calculs() { return int(Appels() - FAppelsAvant); }

    // Opens the window on whole months and returns its frame once loaded. The last day is 31 for
    // March and 30 otherwise, so AMoisFin must be 3 or a month of 30 days: (5, 6) gives 1 May to
    // 30 June. Fenetre is overwritten, so a test opening a second window must delete the first
    // itself.
    TFrKvCoutRevientVentes *Ouvrir(bool AAdministrateur, int AMoisDebut = 3, int AMoisFin = 3) {
        InfoUserDossier()->InfoUser().FAdministrateur = AAdministrateur;
        TBasekvSqlGridInfoParams p;
        p.Datedeb = DateTime::EncodeDate(2026, AMoisDebut, 1);
        p.DateFin = DateTime::EncodeDate(2026, AMoisFin, AMoisFin == 3 ? 31 : 30);
        Fenetre = TFoBase::Create<TFoKvCoutRevientVentes>(nullptr, &p, false,
                                                          InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        TFrKvCoutRevientVentes *f = Fenetre->Frame();
        Attendre(f);
        return f;
    }
    // Finishes the loading, then runs several rounds of events, because handling one event can
    // queue another.
    static void Attendre(TFrKvCoutRevientVentes *f) {
        f->TerminerChargement();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    static int Lignes(TFrKvCoutRevientVentes *f) { return f->view()->DataController()->RecordCount(); }

    // Owned by the fixture and deleted in TearDown. A test that deletes it earlier must set it
    // back to null, or it would be deleted twice.
    TFoKvCoutRevientVentes *Fenetre = nullptr;
    TErreursEnregistrees Erreurs;

private:
    int64_t FAppelsAvant = 0;
    bool FAdministrateur = false;
};

TEST_F(CoutRevientFenetre, WithoutASavedMethodItOpensOnTheDefaultsAndComputesOnce) {
    TFrKvCoutRevientVentes *f = Ouvrir(true);
    EXPECT_EQ(Fenetre->windowTitle(), QStringLiteral("Coût de revient des articles vendus"));
    EXPECT_EQ(f->cbMode()->currentText(), QStringLiteral("2 — Réel période"));
    EXPECT_EQ(f->cbBase()->currentText(), QStringLiteral("Coût d'achat CUMP"));
    EXPECT_EQ(f->edTaux()->Value(), 0.0);
    EXPECT_FALSE(f->chkInclureEmployes()->isChecked());
    EXPECT_FALSE(f->chkInclurePaie()->isChecked());
    // mode 2: base and boxes, no rate
    EXPECT_TRUE(f->cbBase()->isEnabled());
    EXPECT_FALSE(f->edTaux()->isEnabled());
    EXPECT_TRUE(f->chkInclureEmployes()->isEnabled());
    EXPECT_EQ(f->itmTaux()->Caption(), QStringLiteral("Taux (%) :"));
    // Filling the controls with their defaults must not start computations of its own.
    EXPECT_EQ(Calculs(), 1);
    ASSERT_EQ(Lignes(f), 2);
    const QString synthese = f->lbSynthese()->text();
    EXPECT_TRUE(synthese.startsWith(QStringLiteral("2 article(s) | CA HT : 1"))) << synthese.toStdString();
    EXPECT_TRUE(synthese.contains(QStringLiteral("(pool expl. 300.00 + employés 0.00, taux : 44.12 %)")))
        << synthese.toStdString();
    EXPECT_EQ(f->PageAide(QPoint()), QStringLiteral("actions/charges.cout-revient-ventes"));
    EXPECT_TRUE(Erreurs.Rapports.isEmpty());
}

TEST_F(CoutRevientFenetre, TheSavedMethodIsLoadedSilentlyThenComputedOnce) {
    // The row is inserted before Ouvrir because the method is read at opening. Its values differ
    // from the defaults of the previous test, so a match proves they were loaded.
    db->ExecuteDirect(QStringLiteral("INSERT INTO cout_revient_config (mode_imputation, base_imputation, "
                                     "taux_forfaitaire, inclure_employes)"
                                     " VALUES (1, 2, 5, true)"));
    TFrKvCoutRevientVentes *f = Ouvrir(false);
    EXPECT_EQ(f->cbMode()->ItemIndex(), 1);
    EXPECT_EQ(f->cbBase()->ItemIndex(), 2);
    EXPECT_EQ(f->edTaux()->Value(), 5.0);
    EXPECT_TRUE(f->chkInclureEmployes()->isChecked());
    // mode 1: base and rate, no boxes; the quantities make the rate an amount per unit
    EXPECT_TRUE(f->edTaux()->isEnabled());
    EXPECT_FALSE(f->chkInclureEmployes()->isEnabled());
    EXPECT_EQ(f->itmTaux()->Caption(), QStringLiteral("Forfait / unité :"));
    EXPECT_EQ(Calculs(), 1);
    EXPECT_TRUE(f->lbSynthese()->text().contains(QStringLiteral("taux : 5.00 DA/u)")));

    // A change is one computation more, with the new unit.
    f->cbBase()->SetItemIndex(1);
    Attendre(f);
    // The count runs from SetUp, so 2 is the opening plus this change. The rate stays at 5 and
    // only its unit moves, from DA/u to %.
    EXPECT_EQ(Calculs(), 2);
    EXPECT_EQ(f->itmTaux()->Caption(), QStringLiteral("Taux (%) :"));
    EXPECT_TRUE(f->lbSynthese()->text().contains(QStringLiteral("taux : 5.00 %)")));
}

TEST_F(CoutRevientFenetre, ModeZeroDisablesTheRestButStillSendsIt) {
    TFrKvCoutRevientVentes *f = Ouvrir(true);
    // Mode 1 comes first so that base and rate are set while enabled. Mode 0 comes last, and the
    // values left in the disabled controls are the ones expected in the parameter below.
    f->cbMode()->SetItemIndex(1);
    f->cbBase()->SetItemIndex(2);
    f->edTaux()->SetEditValue(7.5);
    f->chkInclurePaie()->setChecked(true);
    f->cbMode()->SetItemIndex(0);
    Attendre(f);
    EXPECT_FALSE(f->cbBase()->isEnabled());
    EXPECT_FALSE(f->edTaux()->isEnabled());
    EXPECT_FALSE(f->chkInclureEmployes()->isEnabled());
    EXPECT_FALSE(f->chkInclurePaie()->isEnabled());

    const TJsonValue p = Json::Parse(f->ParametreCalcul());
    QStringList cles;
    for (auto i = p.begin(); i != p.end(); ++i)
        cles << QString::fromStdString(i.key());
    // The comparison covers the order of the keys as well as their names, so adding or moving a
    // key in the parameter means changing this list.
    EXPECT_EQ(cles, QStringList({"codeperiode", "datedeb", "datefin", "mag", "idcess", "mode", "base", "taux",
                                 "inclure_employes", "inclure_paie"}));
    EXPECT_EQ(p["mode"], 0);
    EXPECT_EQ(p["base"], 2);
    EXPECT_EQ(p["taux"], 7.5);
    EXPECT_EQ(p["inclure_paie"], true);
    EXPECT_TRUE(p["mag"].is_null());
    EXPECT_TRUE(
        QString::fromStdString(p["datedeb"].get<std::string>()).startsWith(QStringLiteral("2026-03-01T")));
    // Nothing is charged in mode 0, even though a rate of 7.5 is sent.
    EXPECT_TRUE(f->lbSynthese()->text().contains(QStringLiteral("Charges indirectes imputées : 0.00")));
}

TEST_F(CoutRevientFenetre, APeriodWithoutSalesSaysSo) {
    TFrKvCoutRevientVentes *f = Ouvrir(true, 5, 6);
    EXPECT_EQ(Lignes(f), 0);
    EXPECT_EQ(f->lbSynthese()->text(), QStringLiteral("Aucune vente sur la période sélectionnée."));
}

TEST_F(CoutRevientFenetre, OnlyAnAdministratorSavesTheDefaultMethod) {
    // Gives an empty string when the server returns NULL, which the test takes as no method saved.
    const auto lire = [this] {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT public.cout_revient_config_lire(NULL)::text"), true);
        q->Execute();
        return q->AsIsNull(0) ? QString() : q->AsString(0);
    };
    {
        TFrKvCoutRevientVentes *f = Ouvrir(false);
        EXPECT_FALSE(f->itmEnregistrerCfg()->Visible());
        TScriptedPrompts prompts({TPromptResult::OK});
        // The button is hidden from this user, so the handler is called directly: it must refuse
        // by itself and not rely on the button being invisible.
        f->btEnregistrerCfgClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(
            prompts.Asked()[0].Text,
            QStringLiteral("Seul un administrateur du dossier peut enregistrer le paramétrage par défaut."));
        EXPECT_TRUE(lire().isEmpty());
        // Done before the second Ouvrir replaces the pointer.
        delete Fenetre;
        Fenetre = nullptr;
    }
    TFrKvCoutRevientVentes *f = Ouvrir(true);
    EXPECT_TRUE(f->itmEnregistrerCfg()->Visible());
    f->cbMode()->SetItemIndex(1);
    f->edTaux()->SetEditValue(12.5);
    TScriptedPrompts prompts({TPromptResult::OK});
    f->btEnregistrerCfg()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Le paramétrage du coût de revient des articles vendus a été enregistré."));
    // Read back from the server rather than from the controls. Mode 1 and rate 12.5 differ from
    // the opening defaults, 2 and 0, so they show that the user's input was saved.
    TCoutRevientMethode lue;
    AppliquerConfigCoutRevient(lire(), lue);
    EXPECT_EQ(lue.Mode, 1);
    EXPECT_EQ(lue.Taux, 12.5);
    EXPECT_TRUE(Erreurs.Rapports.isEmpty());
}

} // namespace
