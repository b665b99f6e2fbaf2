// The accounting set-up wizard over a real dossier, offscreen. Most cases feed the wizard an audit
// of their own (the audit function is replaced inside the test's transaction, which rolls it
// back); the last ones run the schema's own audit and apply on the cluster.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/AssistantComptable.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/CommercialAssistantRapports.h"
#include "wizards/ComptaAssistantTables.h"
#include "wizards/FrComptaAssistantMiseEnPlace.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace ComptaAssistant;

namespace {

// Labels, messages and audits hold accents, bullets and long dashes, so the literals are decoded
// as UTF-8 before they reach the wizard or the database.
QString Cw(const char *s) {
    return QString::fromUtf8(s);
}

// An audit with a bit of everything: key accounts (one inactive, one missing), journal types (two
// existing), records with and without accounts, document categories (one with a model) and axes.
const char *const CwAudit = R"({
  "score": {"points": 40, "total": 100, "niveau": "Partiel", "points_attention": ["Journal JAN absent."]},
  "dossier": {"exercice_nom": "Exercice 2026", "exercices_ouverts": 1, "nb_pieces_validees": 4, "nb_brouillons": 2},
  "activite_detectee": {"importations": true, "production": false, "location": false, "paie": false, "charges": true},
  "analytique": {"axes": [{"code": "STOCKS", "source_metier": "magasin"}], "nb_magasins": 2, "nb_productions": 0},
  "plan": {"nb_comptes_actifs": 120, "nb_auxiliaires": 3, "nb_lettrables": 2, "nb_rapprochables": 1, "nb_analytiques": 9,
           "comptes_cles": [
    {"existe": true, "actif": false, "cpnumero": "401", "libcompte": "Fournisseurs", "nature": "T", "parentcp": "40",
     "estauxiliaire": true, "estlettrable": false, "estrapprochable": false, "estanalytique": false,
     "rec_aux": false, "rec_let": true, "rec_rap": false},
    {"existe": false, "actif": false, "cpnumero": "5121", "libcompte": "Banque principale", "nature": "A", "parentcp": "512",
     "estauxiliaire": false, "estlettrable": false, "estrapprochable": false, "estanalytique": false,
     "rec_aux": false, "rec_let": false, "rec_rap": true}]},
  "types_journaux": [
    {"typex": 1, "existe": true, "essentiel": true, "codejournal": "JVENTE", "categorie": "Ventes", "fmtpiece": "V-@yy/#####"},
    {"typex": 5, "existe": true, "essentiel": true, "codejournal": "JVENTE", "categorie": "OD", "fmtpiece": "OD-@yy/#####"},
    {"typex": 6, "existe": false, "essentiel": true, "codejournal": "JAN", "categorie": "A-nouveaux", "fmtpiece": "AN-@yy/#####"},
    {"typex": 7, "existe": false, "essentiel": false, "codejournal": "JPAIE", "categorie": "Paie", "fmtpiece": "P-@yy/#####"},
    {"typex": 10, "existe": false, "essentiel": false, "codejournal": "JSTOCK", "categorie": "Stocks", "fmtpiece": "S-@yy/#####"},
    {"typex": 11, "existe": true, "essentiel": false, "codejournal": "JCLOT", "categorie": "Cloture", "fmtpiece": "C-@yy/#####"}],
  "journaux": [{"typex": 1, "codejournal": "JVENTE"}, {"typex": 5, "codejournal": "JOD"}, {"typex": 11, "codejournal": "JCLOT"}],
  "tva": [{"id": "t1", "categorie": "TVA 19", "tva": 19, "cpnumero": "4457", "compte_valide": true},
          {"id": "t2", "categorie": "TVA achat immo", "tva": 19, "cpnumero": "", "compte_valide": false},
          {"id": "t3", "categorie": "TVA 9", "tva": 9, "cpnumero": "44579", "compte_valide": false}],
  "tresoreries": [{"id": "r1", "typex": 1, "nocompte": "Coffre", "nombanque": "", "cpnumero": "", "compte_valide": false},
                  {"id": "r2", "typex": 3, "nocompte": "BNA", "nombanque": "BNA Centre", "cpnumero": "", "compte_valide": false}],
  "catclients": [{"id": "c1", "typex": 1, "categorie": "Fournisseurs locaux", "cpnumero": "", "nb_tiers": 5, "nb_sans_compte": 2, "nb_sans_auxiliaire": 1},
                 {"id": "c2", "typex": 1, "categorie": "Transit", "cpnumero": "", "nb_tiers": 0, "nb_sans_compte": 0, "nb_sans_auxiliaire": 0},
                 {"id": "c3", "typex": 1, "categorie": "Clients", "cpnumero": "4111", "nb_tiers": 1, "nb_sans_compte": 0, "nb_sans_auxiliaire": 0}],
  "catarticles": [{"id": "a1", "typex": 2, "categorie": "Marchandises", "cpnumero": "", "nb_articles": 7}],
  "catfactures": [
    {"id": "f1", "typex": 1, "categorie": "Facture de vente", "flgtva": true, "modele_id": "", "modele_libelle": "", "modele_actif": false, "nb_docs": 1200},
    {"id": "f2", "typex": 1, "categorie": "BL client", "flgtva": true, "modele_id": "", "modele_libelle": "", "modele_actif": false, "nb_docs": 3},
    {"id": "f3", "typex": 3, "categorie": "Facture d'achat", "flgtva": false, "modele_id": "m3", "modele_libelle": "Achats", "modele_actif": true, "nb_docs": 2},
    {"id": "f4", "typex": 4, "categorie": "Avoir fournisseur", "flgtva": false, "modele_id": "m4", "modele_libelle": "Avoirs", "modele_actif": false, "nb_docs": 0},
    {"id": "f5", "typex": 9, "categorie": "Production", "flgtva": false, "modele_id": "", "modele_libelle": "", "modele_actif": false, "nb_docs": 0}],
  "groupes": [{"nom": "Comptables", "nb_utilisateurs": 2, "est_admin": false, "peut_consulter": true, "peut_generer": true, "peut_valider": true, "peut_lettrer": false}]
})";

// Holds what the cases share: the administration connection with an open transaction, and the
// window under test. A case stubs the audit if it wants one of its own, opens the window, then
// works on the frame through the static helpers. Whatever it writes is gone at TearDown, except
// where a case ends the transaction itself.
class ComptaAssistantTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before the session and the connection are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The wizard refuses users who are not administrators of the dossier before it reads
        // anything, so the flag is raised for all the cases. It belongs to the session shared by
        // the tests, and TearDown lowers it again.
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        // Set after BEGIN has gone through, so that TearDown rolls back only what was really
        // opened.
        FTransaction = true;
    }
    void TearDown() override {
        // The window goes first, while the session and the transaction it was working in are still
        // there.
        fenetre.reset();
        // When SetUp stopped early there is no transaction, and db may not be the administration
        // connection. Otherwise the rollback drops the rows of the case and brings the schema's
        // own audit function back, as PostgreSQL undoes function changes too.
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    // The audit function answers this text from now on (until the test's rollback).
    void Audit(const QString &AJson) {
        // The text stands between $j$ marks, so quotes such as the one in "Facture d'achat" need
        // no doubling. The text itself must not contain $j$, which would close it early.
        db->ExecuteDirect(
            QStringLiteral("CREATE OR REPLACE FUNCTION public.compta_assistant_etat() RETURNS jsonb "
                           "LANGUAGE sql AS $f$ SELECT $j$%1$j$::jsonb $f$")
                .arg(AJson));
    }

    // Opens the window on whatever audit function is in place, stubbed or not. The new window is
    // created before reset destroys the former one, so a case that must not have two at once
    // empties fenetre first. The frame comes from the window in fenetre: a pointer kept from an
    // earlier call must not be used after that.
    TFrComptaAssistantMiseEnPlace *Ouvrir() {
        fenetre.reset(TFoBase::Create<TFoComptaAssistantMiseEnPlace>(nullptr, nullptr, true));
        TFrComptaAssistantMiseEnPlace *f = fenetre->Cadre();
        f->Initialiser();
        return f;
    }
    // The stub must be in place before the window opens, since the steps are filled from the audit
    // during Initialiser.
    TFrComptaAssistantMiseEnPlace *OuvrirAudit(const char *AJson = CwAudit) {
        Audit(Cw(AJson));
        return Ouvrir();
    }

    // Reads the stored value and not the text shown: a document count comes back as 1200 here, and
    // as "1 200" through CellText.
    static QVariant V(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }
    // Writes straight to the data and does not ask OnEditing, so a case can also put a value in a
    // row the user finds frozen.
    static void Ecrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
        AView->DataController()->SetValue(ARow, ACol, AValeur);
    }
    // Answers the first row whose text is exactly ATexte, or -1 when there is none. Cases that
    // depend on the row being there check for -1 before they use it.
    static int Ligne(TGridTableView *AView, int ACol, const char *ATexte) {
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
            if (V(AView, r, ACol).toString() == Cw(ATexte))
                return r;
        return -1;
    }
    // Runs a check and answers the message it was refused with, or an empty text when it passed,
    // so that tables can hold both outcomes in one column. Exceptions of other types go through to
    // the test runner.
    static QString Message(const std::function<void()> &AProc) {
        try {
            AProc();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    // Asks the grid's own handler, as an edit by the user would: the handler clears permis to
    // freeze a cell, and a grid without a handler leaves it editable.
    static bool Modifiable(TGridTableView *AView, int ARow, int ACol) {
        bool permis = true;
        if (AView->OnEditing)
            AView->OnEditing(AView, ARow, AView->Columns(ACol), permis);
        return permis;
    }

    // Owns the window. Frames handed out by Ouvrir lose their meaning once this is reset.
    std::unique_ptr<TFoComptaAssistantMiseEnPlace> fenetre;
    // True from BEGIN until the test object ends. Cases that send ROLLBACK themselves follow it
    // with BEGIN, so that the one in TearDown still has a transaction to close.
    bool FTransaction = false;
};

} // namespace

TEST_F(ComptaAssistantTest, AnEmptyAuditShowsEmptyStepsThatAllPass) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit("{}");
    EXPECT_EQ(f->lbTitre()->text(), Cw("Étape 1 sur 7 : Profil d'activité et diagnostic"));
    // The window is never shown in this case, so isVisible would answer false for everything in
    // it. isVisibleTo tells whether the widget would appear if the window did.
    EXPECT_TRUE(f->Groupe(0)->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->Groupe(1)->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btPrecedent()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_EQ(f->btFermer()->text(), Cw("Annuler"));
    const QStringList diag = f->memoDiagnostic()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(diag.front(), Cw("Score actuel de solidité comptable :  /  ()"));
    EXPECT_EQ(diag.back(), Cw("Tous les prérequis fondamentaux sont en place."));
    // These figures are copied from the audit, so a missing one leaves a blank and not a zero.
    EXPECT_EQ(
        f->lbInfoPlan()->text(),
        Cw("Plan actif :  comptes actifs |  auxiliaires |  lettrables |  rapprochables |  analytiques."));
    // The figures at the start of the next three labels are counted from the rows, so they read 0
    // with an empty audit, unlike those of the plan.
    EXPECT_TRUE(f->lbInfoJournaux()->text().startsWith(Cw("0 journal(aux) déjà présent(s)")));
    EXPECT_TRUE(f->lbInfoImputations()->text().startsWith(Cw("0 fiche(s) recensée(s) dont 0 sans compte")));
    EXPECT_TRUE(f->lbInfoModeles()->text().startsWith(Cw("0 catégorie(s) de documents éligibles (0 sans")));
    EXPECT_EQ(f->lbInfoAnalyt()->text(),
              Cw("0 axe(s) analytique(s) déjà configuré(s) |  magasin(s) |  fiche(s) de "
                 "production."));
    for (TGridTableView *v :
         {f->ViewPlan(), f->ViewJournaux(), f->ViewImputations(), f->ViewModeles(), f->ViewGroupes()})
        EXPECT_EQ(v->DataController()->RecordCount(), 0) << v->objectName().toStdString();
    // Sales and purchases are always ticked; nothing else in an empty audit.
    EXPECT_TRUE(f->chkVentes()->isChecked());
    EXPECT_TRUE(f->chkAchats()->isChecked());
    EXPECT_FALSE(f->chkImport()->isChecked());
    EXPECT_FALSE(f->chkAnalytique()->isChecked());
    // A jump to the last step passes every check and shows the summary.
    f->AllerAEtape(6);
    // Step numbers start at 0 in the code and at 1 in the titles, so 6 is the seventh and last
    // step.
    EXPECT_EQ(f->Etape(), 6);
    EXPECT_TRUE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btSuivant()->isVisibleTo(fenetre.get()));
    const QStringList recap = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(recap[0], Cw("- Plan comptable SCF : 0 compte(s) à créer, 0 compte(s) clés vérifiés."));
    EXPECT_EQ(recap[1], Cw("- Journaux comptables : 0 nouveau(x) journal(aux)."));
    EXPECT_EQ(recap[2],
              Cw("- Imputations des fiches : 0 fiche(s) avec compte renseigné, propagation aux tiers "
                 "vides, remplissage automatique des auxiliaires vides."));
    EXPECT_EQ(recap[3],
              Cw("- Modèles d'écritures : 0 modèle(s) à créer (inactifs à tester avant activation)."));
    EXPECT_EQ(recap[4], Cw("- Comptabilité analytique : 0 axe(s) à créer."));
    // Nothing chosen: every array is there, empty, and the classes 6 and 7 are not.
    const TJsonValue p = f->ConstruirePayload();
    std::vector<std::string> cles;
    for (auto it = p.begin(); it != p.end(); ++it)
        cles.push_back(it.key());
    // The list is compared in order, so it also fixes the sequence in which the keys are sent.
    EXPECT_EQ(cles,
              (std::vector<std::string>{"comptes_creer", "comptes_proprietes", "journaux_creer", "tva",
                                        "tresoreries", "catclients", "catarticles",
                                        "remplir_auxiliaires_vides", "modeles_creer", "axes_analytiques"}));
    // One key is a flag and not a list, and is left out of the comparison with an empty array.
    for (const std::string &c : cles) {
        if (c != "remplir_auxiliaires_vides") {
            EXPECT_EQ(p[c], TJsonValue::array()) << c;
        }
    }
    // The key for classes 6 and 7 appears once its box is ticked; before that it is left out
    // altogether and not sent empty.
    f->chkAnalytClasses67()->setChecked(true);
    EXPECT_EQ(f->ConstruirePayload()["activer_analytique_classes"], TJsonValue::array({"6", "7"}));
}

TEST_F(ComptaAssistantTest, AnUnreadableAuditStopsTheWizard) {
    // The three texts are valid JSON, so the query itself succeeds. It is the wizard that refuses
    // an answer which is not an object.
    for (const char *audit : {"[1, 2]", "\"texte\"", "null"}) {
        Audit(Cw(audit));
        // A new recorder for each audit, so that the count of one below speaks for this audit
        // alone.
        TScriptedPrompts prompts;
        EXPECT_FALSE(TFoComptaAssistantMiseEnPlace::Executer(nullptr)) << audit;
        ASSERT_EQ(prompts.Asked().size(), 1) << audit;
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text, Cw("État du paramétrage comptable illisible."));
    }
    // Only administrators of the dossier open it, from any caller.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    TScriptedPrompts prompts;
    // Goes through the shared entry point and not the window's own Executer, so the refusal does
    // not depend on who opens the wizard.
    EXPECT_FALSE(AssistantComptable().Executer(nullptr));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              Cw("Les assistants de mise en place sont réservés aux administrateurs du dossier."));
}

TEST_F(ComptaAssistantTest, StepsFilledFromTheAudit) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    EXPECT_TRUE(f->memoDiagnostic()->toPlainText().endsWith(
        Cw("Points d'attention détectés sur le dossier :\n  \u2022 Journal JAN absent.")));
    EXPECT_TRUE(f->chkImport()->isChecked());
    EXPECT_TRUE(f->chkCharges()->isChecked());
    EXPECT_FALSE(f->chkProduction()->isChecked());
    EXPECT_TRUE(f->chkAnalytique()->isChecked());
    EXPECT_TRUE(f->chkAnalytClasses67()->isChecked());
    // Plan: an existing account keeps its ticks, a missing one takes the recommendations.
    TGridTableView *plan = f->ViewPlan();
    // Rows follow the order of comptes_cles in the audit: row 0 is 401, which exists but is
    // inactive, and row 1 is 5121, which is missing.
    EXPECT_EQ(V(plan, 0, ColPlan::Etat).toString(), Cw("Inactif"));
    EXPECT_TRUE(V(plan, 0, ColPlan::Auxiliaire).toBool());
    EXPECT_FALSE(V(plan, 0, ColPlan::Lettrable).toBool());
    EXPECT_EQ(V(plan, 1, ColPlan::Etat).toString(), Cw("À créer"));
    // The audit has estrapprochable false and rec_rap true for 5121. The tick therefore comes from
    // the recommendation, as the account has no setting of its own yet.
    EXPECT_TRUE(V(plan, 1, ColPlan::Rapprochable).toBool());
    // The recommendations replace the ticks, unticking where they say no.
    f->PreselectionPlanClick();
    // Account 401 had auxiliary on and lettering off, with recommendations the other way round.
    // Both ticks must turn, so the button does more than add ticks.
    EXPECT_FALSE(V(plan, 0, ColPlan::Auxiliaire).toBool());
    EXPECT_TRUE(V(plan, 0, ColPlan::Lettrable).toBool());
    // Journals: existing or essential ticked, the rest by profile; existing rows are frozen.
    TGridTableView *j = f->ViewJournaux();
    // Rows follow types_journaux: 0 sales, 1 miscellaneous, 2 JAN, 3 payroll, 4 stocks, 5 closing.
    // The cases on journals below use the same indexes.
    EXPECT_EQ(V(j, 0, ColJournal::Type).toString(), Cw("1 - Ventes"));
    EXPECT_EQ(V(j, 0, ColJournal::Etat).toString(), Cw("Existe déjà"));
    EXPECT_TRUE(V(j, 2, ColJournal::Creer).toBool());  // JAN, essential
    EXPECT_FALSE(V(j, 3, ColJournal::Creer).toBool()); // payroll off
    EXPECT_FALSE(V(j, 4, ColJournal::Creer).toBool()); // stocks off
    EXPECT_FALSE(Modifiable(j, 0, ColJournal::Creer));
    EXPECT_TRUE(Modifiable(j, 2, ColJournal::Code));
    // Records: one row each, in order, with details and statuses.
    TGridTableView *imp = f->ViewImputations();
    // Three VAT rates, two treasuries, three customer categories and one article category, in that
    // order: rows 0 to 2, 3 and 4, 5 to 7, then 8.
    ASSERT_EQ(imp->DataController()->RecordCount(), 9);
    EXPECT_EQ(V(imp, 0, ColImput::Detail).toString(), Cw("Taux 19 %"));
    // For VAT and treasuries the status joins the account and compte_valide: 4457 is valid, an
    // empty account is missing, and 44579 is filled in but not valid, so it is to be checked.
    EXPECT_EQ(V(imp, 0, ColImput::Statut).toString(), Cw("Valide"));
    EXPECT_EQ(V(imp, 1, ColImput::Statut).toString(), Cw("Manquant"));
    EXPECT_EQ(V(imp, 2, ColImput::Statut).toString(), Cw("À vérifier"));
    // A treasury of type 1 is a cash box and shows no bank. The next row, of type 3, adds the name
    // of its bank.
    EXPECT_EQ(V(imp, 3, ColImput::Detail).toString(), Cw("Caisse"));
    EXPECT_EQ(V(imp, 4, ColImput::Detail).toString(), Cw("Banque — BNA Centre"));
    EXPECT_EQ(V(imp, 5, ColImput::Detail).toString(), Cw("5 tiers (2 sans compte, 1 sans aux.)"));
    // The audit gives no compte_valide for categories, so a filled account can only be reported as
    // filled in, not as valid.
    EXPECT_EQ(V(imp, 7, ColImput::Statut).toString(), Cw("Renseigné"));
    EXPECT_EQ(V(imp, 8, ColImput::Detail).toString(), Cw("7 article(s)"));
    // The six are the second VAT rate, both treasuries, the first two customer categories and the
    // article category. The account 44579 is doubtful but present, and is not counted.
    EXPECT_TRUE(f->lbInfoImputations()->text().startsWith(Cw("9 fiche(s) recensée(s) dont 6 sans compte")));
    EXPECT_TRUE(f->chkPropagerTiers()->isChecked());
    EXPECT_FALSE(f->chkPropagerArticles()->isChecked());
    // Groups.
    EXPECT_EQ(V(f->ViewGroupes(), 0, ColGroupe::Recommandation).toString(),
              Cw("Séparation conseillée : distinguer opérateur (Générer) et comptable (Valider)"));
    // The audit's true and false are shown as words in this grid; peut_lettrer is the one right
    // this group lacks.
    EXPECT_EQ(V(f->ViewGroupes(), 0, ColGroupe::Lettrer).toString(), Cw("Non"));
}

TEST_F(ComptaAssistantTest, StandardAccountsProposedForRecordsWithoutOne) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    TGridTableView *imp = f->ViewImputations();
    // Fills the empty accounts from the names and types of the records, and must leave alone those
    // already filled.
    f->PreselectionImputationsClick();
    struct TCas {
        int Ligne;
        const char *Compte, *Statut;
    };
    // Rows 0, 2 and 7 had an account and keep it with its status, even 44579, which is doubtful.
    // Row 1 is named "TVA achat immo" and takes 44566, as purchases are tested before fixed
    // assets. Row 6 reaches 4012 through "Transit" in its name.
    const TCas cas[] = {{0, "4457", "Valide"},  {1, "44566", "Proposé"},  {2, "44579", "À vérifier"},
                        {3, "531", "Proposé"},  {4, "5121", "Proposé"},   {5, "401", "Proposé"},
                        {6, "4012", "Proposé"}, {7, "4111", "Renseigné"}, {8, "700", "Proposé"}};
    for (const TCas &c : cas) {
        EXPECT_EQ(V(imp, c.Ligne, ColImput::Compte).toString(), QLatin1String(c.Compte)) << c.Ligne;
        EXPECT_EQ(V(imp, c.Ligne, ColImput::Statut).toString(), Cw(c.Statut)) << c.Ligne;
    }
    // Every record with an account goes out, in the array of its kind.
    const TJsonValue p = f->ConstruirePayload();
    // All three rates are sent, the one marked to be checked included: the status informs the user
    // and does not filter the payload.
    EXPECT_EQ(p["tva"].size(), 3u);
    EXPECT_EQ(p["tresoreries"].size(), 2u);
    // The two propagation flags repeat the boxes of the step, ticked for third parties and
    // unticked for articles, and are written in each record.
    EXPECT_EQ(p["catclients"][2],
              Json::Parse(QStringLiteral(R"({"id":"c3","cpnumero":"4111","propager_tiers_vides":true})")));
    EXPECT_EQ(p["catarticles"][0],
              Json::Parse(QStringLiteral(R"({"id":"a1","cpnumero":"700","propager_articles_vides":false})")));
}

TEST_F(ComptaAssistantTest, JournalChecks) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    TGridTableView *j = f->ViewJournaux();
    struct TCas {
        const char *Nom;
        int Ligne;
        int Colonne;
        const char *Valeur;
        bool Coche4; // tick the stocks row too
        const char *Message;
    };
    // Row 2 is JAN, ticked because it is essential, and row 4 is the stocks journal, unticked
    // unless Coche4 says so. Rows 0, 1 and 5 exist already. Codes are compared trimmed and without
    // case, so " jan " on row 4 meets JAN on row 2. The clash is found whether the existing row
    // stands before the new one, as JVENTE does, or after it, as JCLOT does.
    const TCas cas[] = {
        // Two existing journals with one code are never compared.
        {"existants", 2, ColJournal::Code, "JAN", false, ""},
        {"deux nouveaux", 4, ColJournal::Code, " jan ", true, "Le code journal JAN est utilisé deux fois."},
        {"code existant avant", 2, ColJournal::Code, "jvente", false,
         "Le code journal JVENTE est utilisé deux fois."},
        {"code existant après", 2, ColJournal::Code, " Jclot", false,
         "Le code journal JCLOT est utilisé deux fois."},
        // JOD exists in the dossier but is no row of the grid.
        {"journal hors grille", 2, ColJournal::Code, "jod", false, ""},
        {"libellé vide", 2, ColJournal::Libelle, "  ", false,
         "Chaque journal retenu doit avoir un code et un libellé."},
        {"code vide", 2, ColJournal::Code, "", false,
         "Chaque journal retenu doit avoir un code et un libellé."},
    };
    for (const TCas &c : cas) {
        // Fills the grid again from the audit, so that a value written by one case cannot cause
        // the message of the next.
        f->RemplirJournaux();
        Ecrire(j, 4, ColJournal::Creer, c.Coche4);
        Ecrire(j, c.Ligne, c.Colonne, Cw(c.Valeur));
        // ValiderEtape reports by exception, and step index 2 is the journals step, titled as the
        // third.
        EXPECT_EQ(Message([&] { f->ValiderEtape(2); }), Cw(c.Message)) << c.Nom;
    }
}

TEST_F(ComptaAssistantTest, AccountNumbersOfTheRecordsStep) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    TGridTableView *imp = f->ViewImputations();
    struct TCas {
        const char *Compte;
        bool Refuse;
    };
    // The limits are tried from both sides: 1 digit and 21 digits are refused, 2 and 20 pass.
    // Blanks around the number are dropped, so " 512 " passes, but a blank inside is refused. An
    // empty account is accepted, as a record may stay without one.
    const TCas cas[] = {{"4", true},   {"123456789012345678901", true}, {"41A", true}, {"4 1", true},
                        {"41", false}, {"12345678901234567890", false}, {"", false},   {" 512 ", false}};
    for (const TCas &c : cas) {
        // Row 1 is the rate named in the message. Its account is empty in the audit, and each case
        // replaces the former value.
        Ecrire(imp, 1, ColImput::Compte, QLatin1String(c.Compte));
        const QString m = Message([&] { f->ValiderEtape(3); });
        const QString attendu =
            c.Refuse
                ? Cw("Fiche « TVA achat immo » : numéro de compte invalide (%1). Utilisez 2 à 20 chiffres.")
                      .arg(QString::fromLatin1(c.Compte).trimmed())
                : QString();
        EXPECT_EQ(m, attendu) << c.Compte;
    }
    // A jump from step 1 to step 7 stops on step 4 with the message, and the list follows.
    Ecrire(imp, 1, ColImput::Compte, QStringLiteral("4"));
    TScriptedPrompts prompts;
    // Moves the list as a click of the user would. The steps passed over are checked one by one,
    // and the first refusal decides where the wizard stops.
    f->Etapes()->setCurrentRow(6);
    EXPECT_EQ(f->Etape(), 3);
    // The list had already moved to row 6 when the check failed, so it has to be set back, or it
    // would point to a step that is not shown.
    EXPECT_EQ(f->Etapes()->currentRow(), 3);
    // Through the list, the refusal becomes a warning to the user instead of an exception left to
    // the caller.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(Cw("numéro de compte invalide (4)")));
    EXPECT_EQ(f->lbTitre()->text(), Cw("Étape 4 sur 7 : Imputations des fiches sources"));
    // Going back checks nothing.
    f->btPrecedent()->click();
    EXPECT_EQ(f->Etape(), 2);
    // The account "4" is still in the grid at this point, so a count that stays at one shows that
    // no check ran.
    EXPECT_EQ(prompts.Asked().size(), 1);
}

TEST_F(ComptaAssistantTest, ModelsProposedPerCategory) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    TGridTableView *m = f->ViewModeles();
    // Rows are found by category name, so these checks do not depend on the order in which the
    // step lists them.
    const int vente = Ligne(m, ColModele::Categorie, "Facture de vente");
    const int bl = Ligne(m, ColModele::Categorie, "BL client");
    const int achat = Ligne(m, ColModele::Categorie, "Facture d'achat");
    const int avoir = Ligne(m, ColModele::Categorie, "Avoir fournisseur");
    const int prod = Ligne(m, ColModele::Categorie, "Production");
    const QString venteTva = V(m, vente, ColModele::ModeleType).toString();
    // The grid stores the label of the model type and not its id. The label must lead back to the
    // same library entry, since the payload is built from it.
    EXPECT_TRUE(ModeleParId(f->Biblio(), QStringLiteral("vente-marchandises-tva")) ==
                ModeleParLibelle(f->Biblio(), venteTva));
    EXPECT_TRUE(V(m, vente, ColModele::Creer).toBool());
    EXPECT_EQ(V(m, vente, ColModele::Journal).toString(), QStringLiteral("JVENTE"));
    EXPECT_EQ(V(m, vente, ColModele::Docs).toInt(), 1200);
    // The number is kept whole in the data and grouped by thousands for display only.
    EXPECT_EQ(m->CellText(vente, m->Columns(ColModele::Docs)), QStringLiteral("1 200"));
    // A delivery note is proposed a model but not ticked.
    EXPECT_FALSE(V(m, bl, ColModele::Creer).toBool());
    // The name marks it as a category that does not post, hence no tick, but the proposal is ready
    // if the user ticks the row.
    EXPECT_EQ(V(m, bl, ColModele::ModeleType).toString(), venteTva);
    // Categories with a model: shown, frozen, never sent.
    EXPECT_EQ(V(m, achat, ColModele::Existant).toString(), Cw("Achats [Actif]"));
    // The existing model is shown with its state in brackets, and the inactive one is kept as an
    // existing model as well.
    EXPECT_EQ(V(m, avoir, ColModele::Existant).toString(), Cw("Avoirs [Inactif]"));
    EXPECT_EQ(V(m, achat, ColModele::ModeleType).toString(), QString());
    EXPECT_FALSE(Modifiable(m, achat, ColModele::Creer));
    EXPECT_TRUE(Modifiable(m, bl, ColModele::Creer));
    // Production is off: proposed but not ticked; its journal JSTOCK is not in the list, so the
    // first code of the list stands instead.
    EXPECT_FALSE(V(m, prod, ColModele::Creer).toBool());
    // The column accepts only the codes of its list, and the stocks journal is not ticked in step
    // 3.
    EXPECT_EQ(V(m, prod, ColModele::Journal).toString(), QStringLiteral("JVENTE"));
    // The three journals of the dossier come first, then JAN, the journal ticked for creation.
    // JPAIE and JSTOCK are not ticked, so no model may point to them.
    EXPECT_EQ(m->Columns(ColModele::Journal)->Properties().Items,
              QStringList({QStringLiteral("JVENTE"), QStringLiteral("JOD"), QStringLiteral("JCLOT"),
                           QStringLiteral("JAN")}));
    // Sale, delivery note and production have no model. The two categories with one are counted in
    // the five, the inactive one included.
    EXPECT_TRUE(
        f->lbInfoModeles()->text().startsWith(Cw("5 catégorie(s) de documents éligibles (3 sans modèle")));

    // Forces a tick on a frozen row, which the grid would refuse the user. The payload must drop
    // it by itself: the two models below are the sale and the delivery note.
    Ecrire(m, achat, ColModele::Creer, true);
    Ecrire(m, bl, ColModele::Creer, true);
    const TJsonValue p = f->ConstruirePayload();
    ASSERT_EQ(p["modeles_creer"].size(), 2u);
    const TJsonValue &e = p["modeles_creer"][0];
    EXPECT_EQ(Json::FromStd(e["libelle"]), Cw("Facture de vente — ") + venteTva);
    EXPECT_EQ(e["categorie_id"], "f1");
    EXPECT_EQ(e["journal_code"], "JVENTE");
    // Models are sent inactive, to be tried before they are put to use.
    EXPECT_EQ(e["actif"], false);
    std::vector<std::string> comptes;
    for (const TJsonValue &l : e["lignes"]) {
        EXPECT_FALSE(l.contains("role"));
        comptes.push_back(l["cpnumero"]);
    }
    // The accounts come from the roles of the library entry: the payload carries the resolved
    // numbers in the order of the model's lines.
    EXPECT_EQ(comptes, (std::vector<std::string>{"411", "700", "4457", "4471", "4421"}));
    // The text sent is plain ASCII; the labels' accents travel escaped.
    const QByteArray texte = Json::DumpUtf8(p, -1, true);
    // The cast matters where char is signed: bytes above 127 would be negative there and pass the
    // comparison.
    for (char c : texte)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 128);
    // The long dash that joins category and model type is U+2014. Finding its escape shows that
    // the character was kept and not dropped.
    EXPECT_TRUE(texte.contains("\\u2014"));

    // A ticked row without a model type, or without a journal, stops step 5.
    Ecrire(m, bl, ColModele::ModeleType, QString());
    // The row has to be ticked for this check to reach it, which was done above. Step index 4 is
    // the models step.
    EXPECT_EQ(Message([&] { f->ValiderEtape(4); }),
              Cw("Catégorie « BL client » : choisissez un modèle type SCF ou décochez sa création."));
    Ecrire(m, bl, ColModele::ModeleType, venteTva);
    // A lone blank counts as no journal, so the code is trimmed before it is tested.
    Ecrire(m, bl, ColModele::Journal, QStringLiteral(" "));
    EXPECT_EQ(Message([&] { f->ValiderEtape(4); }),
              Cw("Catégorie « BL client » : choisissez un journal destinataire."));
}

TEST_F(ComptaAssistantTest, ProfileChangesRebuildJournalsModelsAndAxes) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    TGridTableView *j = f->ViewJournaux();
    TGridTableView *m = f->ViewModeles();
    // An existing store axis (by its source) disables the store box, whatever the profile.
    EXPECT_FALSE(f->chkAxeMagasin()->isEnabled());
    // The axis of the audit has the code STOCKS, so it is the source "magasin" that tells it
    // apart, not its code.
    EXPECT_FALSE(f->chkAxeMagasin()->isChecked());
    EXPECT_TRUE(f->chkAxeCentre()->isEnabled());
    EXPECT_TRUE(f->chkAxeCentre()->isChecked());
    EXPECT_FALSE(f->chkAxeProd()->isChecked());
    // A change made by hand, which must be lost when the profile changes: the rebuild starts again
    // from the audit.
    Ecrire(j, 2, ColJournal::Code, QStringLiteral("XYZ"));
    f->chkAnalytClasses67()->setChecked(false);

    // Production on: stocks journal and production model ticked, production axis proposed, the
    // journal codes of step 3 back to the audit's.
    f->chkProduction()->setChecked(true);
    EXPECT_EQ(V(j, 2, ColJournal::Code).toString(), QStringLiteral("JAN"));
    // One box moves several steps at once. The stocks journal is ticked here, and that puts JSTOCK
    // in the list of the models step, so the production model can now take it instead of the first
    // code.
    EXPECT_TRUE(V(j, 4, ColJournal::Creer).toBool());
    const int prod = Ligne(m, ColModele::Categorie, "Production");
    EXPECT_TRUE(V(m, prod, ColModele::Creer).toBool());
    EXPECT_EQ(V(m, prod, ColModele::Journal).toString(), QStringLiteral("JSTOCK"));
    EXPECT_TRUE(f->chkAxeProd()->isChecked());
    // It was unticked by hand above, so the rebuild also brings this box back to its proposal.
    EXPECT_TRUE(f->chkAnalytClasses67()->isChecked());
    EXPECT_FALSE(f->chkAxeMagasin()->isChecked());

    // The permanent inventory changes the models of sales and purchases whatever their VAT flag,
    // and back.
    const int vente = Ligne(m, ColModele::Categorie, "Facture de vente");
    // Gives the label the grid shows for a library id. The pointer is used without a test, so the
    // id must be one of the library's.
    const auto libelle = [f](const char *AId) {
        return CommercialAssistant::TexteEtat(*ModeleParId(f->Biblio(), QLatin1String(AId)), "libelle");
    };
    // Switched off first, so that the stocks journal ticked again below can be put down to the
    // inventory alone.
    f->chkProduction()->setChecked(false);
    EXPECT_FALSE(V(j, 4, ColJournal::Creer).toBool());
    // Index 1 is the permanent inventory and index 0 brings the former model back. This sale has
    // its VAT flag set, and still takes the inventory model.
    f->cbInventaire()->setCurrentIndex(1);
    EXPECT_TRUE(V(j, 4, ColJournal::Creer).toBool());
    EXPECT_EQ(V(m, vente, ColModele::ModeleType).toString(),
              libelle("vente-marchandises-inventaire-permanent"));
    f->cbInventaire()->setCurrentIndex(0);
    EXPECT_EQ(V(m, vente, ColModele::ModeleType).toString(), libelle("vente-marchandises-tva"));

    // Axes sent: only boxes enabled and ticked, with the blocking control.
    f->chkAxeBloquant()->setChecked(true);
    // Code can tick a disabled box although the user cannot, which is why the payload has to look
    // at both states.
    f->chkAxeMagasin()->setChecked(true); // disabled: never sent
    const TJsonValue axes = f->ConstruirePayload()["axes_analytiques"];
    // The centre axis is the one left: the store box is disabled, and the production box followed
    // its activity when that was switched off.
    ASSERT_EQ(axes.size(), 1u);
    // The blocking box gives "bloquer" as the control mode of the axis. The order is 3 even though
    // this is the only axis sent, so it belongs to the axis and is not its rank in the list.
    EXPECT_EQ(axes[0], Json::Parse(Cw(R"({"code":"CENTRE","libelle":"Centres de coûts et profits","ordre":3,
        "obligatoire":true,"mode_controle":"bloquer","source_metier":"manuel","synchroniser":false})")));
    // Looks at the text itself, to fix that the code is the first key written.
    EXPECT_EQ(Json::Dump(axes[0]).left(8), QStringLiteral("{\"code\":"));
}

TEST_F(ComptaAssistantTest, PayloadOfTheKeyAccountsAndJournals) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit();
    const TJsonValue p = f->ConstruirePayload();
    // An inactive existing key account is sent to be made active.
    EXPECT_EQ(Json::Dump(p["comptes_proprietes"]),
              QStringLiteral(
                  R"([{"cpnumero":"401","estauxiliaire":true,"estlettrable":false,"estrapprochable":false,)"
                  R"("estanalytique":false,"actif":true}])"));
    // A missing account goes into this list and not the other, and also carries its label, nature
    // and parent, which an existing account does not need. Its one tick comes from rec_rap.
    EXPECT_EQ(
        Json::Dump(p["comptes_creer"]),
        QStringLiteral(
            R"([{"cpnumero":"5121","estauxiliaire":false,"estlettrable":false,"estrapprochable":true,)"
            R"("estanalytique":false,"libcompte":"Banque principale","nature":"A","parentcp":"512"}])"));
    // Rows 0, 1 and 5 are ticked as well, but they exist already. What is sent is what is ticked
    // and still missing.
    EXPECT_EQ(Json::Dump(p["journaux_creer"]),
              QStringLiteral(
                  R"([{"typex":6,"codejournal":"JAN","categorie":"A-nouveaux","fmtpiece":"AN-@yy/#####"}])"));
}

TEST_F(ComptaAssistantTest, ClosingAsksFromTheSecondStep) {
    TFrComptaAssistantMiseEnPlace *f = OuvrirAudit("{}");
    {
        // No answer is scripted, because leaving from the first step must not ask anything.
        TScriptedPrompts prompts;
        f->FermerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty());
        EXPECT_EQ(fenetre->ModalResult(), mrCancel);
    }
    // Closes the first window before another one opens. The stubbed audit is still in place, so
    // Ouvrir is enough to start again.
    fenetre.reset();
    f = Ouvrir();
    f->AllerAEtape(1);
    {
        // The user answers No here, so the window must stay open: its result is still mrNone and
        // not mrCancel.
        TScriptedPrompts prompts({TPromptResult::No});
        f->FermerClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text, Cw("Quitter l'assistant sans enregistrer le paramétrage ?"));
        EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
        EXPECT_EQ(fenetre->ModalResult(), mrNone);
    }
}

// ---- on the cluster: the schema's own audit and apply

TEST_F(ComptaAssistantTest, ApplyOnTheDossierAndAgain) {
    // No audit is stubbed in this case. With models and journals removed, the schema's audit finds
    // them all to be created, and the two inserted rows give it one category without a model and
    // one rate without an account.
    db->ExecuteDirect(
        Cw("DELETE FROM comptapiecesmodel; DELETE FROM comptajournaux;"
           "INSERT INTO catfacture (id, categorie, typex, flgtva) VALUES "
           "('0190a1b2-7300-7000-8000-000000000001', 'Facture de vente', 1, true);"
           "INSERT INTO cattva (id, categorie, tva) VALUES ('0190a1b2-7300-7000-8000-000000000002', "
           "'TVA 19 %', 19);"));
    TFrComptaAssistantMiseEnPlace *f = Ouvrir();
    const int vente = Ligne(f->ViewModeles(), ColModele::Categorie, "Facture de vente");
    // Ligne answers -1 for an absent row, and the index is used to read the grid right after.
    ASSERT_GE(vente, 0);
    EXPECT_TRUE(V(f->ViewModeles(), vente, ColModele::Creer).toBool());
    f->PreselectionImputationsClick();
    // A VAT account of the rate that the SCF does not list.
    const int tva = Ligne(f->ViewImputations(), ColImput::Fiche, "TVA 19 %");
    ASSERT_GE(tva, 0);
    // 445720 is longer than the standard 4457, so the apply has to create an account that the
    // chart of the schema does not name.
    Ecrire(f->ViewImputations(), tva, ColImput::Compte, QStringLiteral("445720"));
    // The summary is made on entering the last step, so everything that should count in it has to
    // be written before this.
    f->AllerAEtape(6);
    // Counts on the server at each call, so the same lambda serves before the apply, after the
    // rehearsal and after the apply.
    const auto comptes = [] {
        std::unique_ptr<TKvPgSql> q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT count(*) FROM comptacomptes"), true);
        q->Execute();
        return q->AsInt64(0);
    };
    // The summary announces every account the apply creates: the plan's missing rows, their
    // parents, and the accounts the records and the models name, which the plan's rows alone miss.
    const qint64 avant = comptes();
    int lignesACreer = 0;
    // Counts what the grid alone would announce, for comparison with the figure in the summary.
    for (int r = 0; r < f->ViewPlan()->DataController()->RecordCount(); ++r)
        lignesACreer += V(f->ViewPlan(), r, ColPlan::Existe).toBool() ? 0 : 1;
    const QString annonce = f->memoRecap()->toPlainText().section(QLatin1Char('\n'), 0, 0);
    // The figure is read from the first line of the summary. The pattern is tested before the
    // capture is used, as captured(1) would otherwise be empty and read as 0.
    const QRegularExpressionMatch m =
        QRegularExpression(Cw("^- Plan comptable SCF : (\\d+) compte\\(s\\) à créer")).match(annonce);
    ASSERT_TRUE(m.hasMatch()) << annonce.toStdString();
    const int annonces = m.captured(1).toInt();
    // Strictly greater: 445720 at least is named by a record and is no row of the plan step.
    EXPECT_GT(annonces, lignesACreer);
    EXPECT_EQ(comptes(), avant); // the rehearsal kept nothing
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        // An apply that succeeds asks and reports nothing by prompt; its report goes into the
        // summary box.
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    }
    ASSERT_TRUE(f->Applique());
    // The exact match is the point of the rehearsal: the number promised before the apply is the
    // number of accounts found in the table after it.
    EXPECT_EQ(comptes() - avant, annonces);
    EXPECT_TRUE(
        f->memoRecap()->toPlainText().contains(Cw("Plan comptable : %1 compte(s) créé(s)").arg(annonces)));
    // A created account the SCF does not list reads as the SCF account that begins it.
    {
        // The first row gathers the accounts left with a bare "Compte <number>" label. With none
        // of them the aggregate is null, which reads as an empty text here. The second row holds
        // the label of 445720, taken from 4457.
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT string_agg(cpnumero, ',') FROM comptacomptes WHERE libcompte ~ '^Compte [0-9]+$'"
                " UNION ALL SELECT libcompte FROM comptacomptes WHERE cpnumero = '445720'"),
            true);
        q->Execute();
        EXPECT_EQ(q->AsString(0), QString());
        q->Next();
        EXPECT_EQ(q->AsString(0), Cw("TVA collectée"));
    }
    EXPECT_EQ(f->lbAide()->text(), Cw("Paramétrage enregistré avec succès. Compte rendu ci-dessous."));
    // After an apply there is no way back: the finish and back buttons go, the step list is
    // disabled, and the remaining button closes instead of cancelling.
    EXPECT_FALSE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btPrecedent()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->Etapes()->isEnabled());
    EXPECT_EQ(f->btFermer()->text(), Cw("Fermer"));
    const QString rapport = f->memoRecap()->toPlainText();
    EXPECT_TRUE(rapport.contains(Cw("Modèles d'écritures : 1 modèle(s) créé(s)."))) << rapport.toStdString();
    EXPECT_TRUE(rapport.contains(Cw("Nouveau score de solidité comptable : "))) << rapport.toStdString();
    EXPECT_TRUE(rapport.contains(Cw("Étapes recommandées ensuite :")));

    // The audit after the apply shows what was made.
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT (SELECT count(*) FROM jsonb_array_elements(e->'plan'->'comptes_cles') c "
                       "        WHERE NOT (c->>'existe')::boolean), "
                       "       (SELECT count(*) FROM jsonb_array_elements(e->'types_journaux') t "
                       "        WHERE (t->>'essentiel')::boolean AND NOT (t->>'existe')::boolean), "
                       "       (SELECT c->>'modele_id' <> '' FROM jsonb_array_elements(e->'catfactures') c "
                       "        WHERE c->>'categorie' = 'Facture de vente'), "
                       "       (SELECT c->>'compte_valide' FROM jsonb_array_elements(e->'tva') c "
                       "        WHERE c->>'categorie' = 'TVA 19 %'), "
                       "       (SELECT count(*) FROM comptaecrituresmodel) "
                       "FROM (SELECT public.compta_assistant_etat() AS e) s"),
        true);
    // The five values are the key accounts still missing, the essential journals still missing,
    // whether the sale category has a model, whether its VAT account is valid, and the number of
    // model lines. The last is 5, because the one model created has five lines.
    q->Execute();
    EXPECT_EQ(q->AsInt64(0), 0);
    EXPECT_EQ(q->AsInt64(1), 0);
    EXPECT_TRUE(q->AsBoolean(2));
    EXPECT_EQ(q->AsString(3), QStringLiteral("true"));
    EXPECT_EQ(q->AsInt64(4), 5);
    q->Close();

    // A second wizard on the set-up dossier proposes nothing new, and its apply changes nothing.
    fenetre.reset();
    f = Ouvrir();
    f->AllerAEtape(6);
    EXPECT_TRUE(f->memoRecap()->toPlainText().startsWith(Cw("- Plan comptable SCF : 0 compte(s) à créer")));
    f->TerminerClick();
    // An apply with nothing to do still counts as done, so the zeros below come from a report and
    // not from a refusal.
    ASSERT_TRUE(f->Applique());
    const QString second = f->memoRecap()->toPlainText();
    for (const char *ligne :
         {"Plan comptable : 0 compte(s) créé(s), 0 compte(s) mis à jour.",
          "Journaux comptables : 0 journal(aux) créé(s).", "Modèles d'écritures : 0 modèle(s) créé(s).",
          "Imputations : 0 fiche(s) modifiée(s)"})
        EXPECT_TRUE(second.contains(Cw(ligne))) << ligne << "\n" << second.toStdString();
}

TEST_F(ComptaAssistantTest, ARefusedApplyKeepsTheLastStepEditable) {
    // The server refuses a dossier user who is not an administrator, whatever the client says.
    db->ExecuteDirect(QStringLiteral("INSERT INTO utilisateurs (username, administrateur) "
                                     "VALUES (current_user, false)"));
    // Read from the server before and after, as the wizard's own state could not show whether a
    // row had been left behind.
    const auto journaux = [] {
        std::unique_ptr<TKvPgSql> q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT count(*) FROM comptajournaux"), true);
        q->Execute();
        return q->AsInt64(0);
    };
    const int64_t avant = journaux();
    // The client's administrator flag is still raised from SetUp, so the window opens and the
    // refusal has to come from the server.
    TFrComptaAssistantMiseEnPlace *f = Ouvrir();
    f->AllerAEtape(6);
    // Kept as text before the attempt, to be compared once it has failed: the user must find the
    // choices unchanged.
    const QString payload = Json::Dump(f->ConstruirePayload());
    // Created after the jump to the last step, so it records what the finish button brings up.
    TScriptedPrompts prompts;
    f->TerminerClick();
    // The failed statement ended the test's transaction: nothing of it stays, the user included.
    db->ExecuteDirect(QStringLiteral("ROLLBACK; BEGIN"));
    // One error and no second message. The window stays on its last step with the finish button
    // and the list in use, so the user can try again.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(
        Cw("Le paramétrage comptable est réservé aux administrateurs du dossier.")));
    EXPECT_FALSE(f->Applique());
    EXPECT_EQ(f->Etape(), 6);
    EXPECT_TRUE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_TRUE(f->Etapes()->isEnabled());
    EXPECT_EQ(Json::Dump(f->ConstruirePayload()), payload);
    // Read after the rollback, in the new transaction. Reading before it would fail, since
    // PostgreSQL refuses statements in a transaction that has met an error.
    EXPECT_EQ(journaux(), avant);
    // The window keeps its layout for the dossier user it opened for.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO utilisateurs (username, administrateur) VALUES (current_user, false)"));
}

TEST_F(ComptaAssistantTest, ExecuterAnswersTrueAfterAnApply) {
    bool vu = false;
    // Executer does not return until its window closes, so the steps are queued beforehand and run
    // from the window's own event loop.
    QTimer::singleShot(0, [&] {
        // The window is created inside Executer and not handed out, so it is looked for among the
        // visible top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoComptaAssistantMiseEnPlace *>(w); fo && fo->isVisible()) {
                vu = true;
                TFrComptaAssistantMiseEnPlace *f = fo->Cadre();
                f->AllerAEtape(6);
                f->TerminerClick();
                // Closes the window that Executer is waiting on, or the test would never end. It
                // does so without a question although the wizard stands on its last step, because
                // the apply has been made.
                f->FermerClick();
            }
    });
    TScriptedPrompts prompts;
    EXPECT_TRUE(AssistantComptable().Executer(nullptr));
    // Shows that the queued steps really found the window.
    EXPECT_TRUE(vu);
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// ---- the schema's functions alone

TEST_F(ComptaAssistantTest, AuditComputedFromTheDossier) {
    // Each row serves one check below: documents of kinds 5 and 22 for the activities, 411
    // inactive and 4457 active for the accounts, two customers with and without an account, and
    // one group whose access names a single refused action.
    db->ExecuteDirect(Cw(
        "DELETE FROM comptajournaux; DELETE FROM catclient; UPDATE utilisateurs SET usergroup_id = NULL; "
        "DELETE FROM usergroups CASCADE;"
        "INSERT INTO facture (typex) VALUES (5), (22);"
        "INSERT INTO comptacomptes (cpnumero, libcompte, actif) VALUES ('411', 'Clients', false), ('4457', "
        "'TVA', true);"
        "INSERT INTO cattva (categorie, tva, cpnumero) VALUES ('TVA 19', 19, '4457'), ('TVA 9', 9, '44579');"
        "INSERT INTO catclient (id, categorie, typex) VALUES ('0190a1b2-7300-7000-8000-000000000010', "
        "'Clients', 1);"
        "INSERT INTO client (codecat_id, codeclient, cpnumero) VALUES "
        "('0190a1b2-7300-7000-8000-000000000010', 'C1', ''), ('0190a1b2-7300-7000-8000-000000000010', 'C2', "
        "'411');"
        "INSERT INTO usergroups (nom, access) VALUES ('Saisie', "
        "'{\"actions\":{\"comptabilite.valider\":false}}');"));
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT public.compta_assistant_etat()::text"), true);
    q->Execute();
    const TJsonValue e = Json::Parse(q->AsString(0));
    q->Close();
    // Import and location are recognised by the documents of kinds 5 and 22 alone. No payroll
    // trace was added, and that activity stays off.
    EXPECT_EQ(e["activite_detectee"]["importations"], true);
    EXPECT_EQ(e["activite_detectee"]["location"], true);
    EXPECT_EQ(e["activite_detectee"]["paie"], false);
    // The key accounts beside the chart: 411 inactive, 401 missing with its recommendations.
    const auto cle = [&e](const char *ANumero) {
        for (const TJsonValue &c : e["plan"]["comptes_cles"])
            if (c["cpnumero"] == ANumero)
                return c;
        return TJsonValue();
    };
    EXPECT_EQ(cle("411")["existe"], true);
    EXPECT_EQ(cle("411")["actif"], false);
    EXPECT_EQ(cle("401")["existe"], false);
    // A missing account still brings its recommendations, which the plan step uses as its first
    // ticks.
    EXPECT_EQ(cle("401")["rec_let"], true);
    EXPECT_EQ(cle("512")["rec_rap"], true);
    EXPECT_EQ(e["types_journaux"].size(), 11u);
    // The list follows the type numbers, so type 6 is at index 5.
    EXPECT_EQ(e["types_journaux"][5]["codejournal"], "JAN");
    EXPECT_EQ(e["types_journaux"][5]["essentiel"], true);
    // With no journal left the list is empty but present, and not null.
    EXPECT_EQ(e["journaux"], TJsonValue::array());
    // An account is valid when it stands in the chart and is active.
    for (const TJsonValue &t : e["tva"])
        EXPECT_EQ(t["compte_valide"], t["categorie"] == "TVA 19") << t.dump();
    // Both customers count, C1 has no account, and neither was given an auxiliary code: 2, 1 and
    // 2.
    EXPECT_EQ(e["catclients"][0]["nb_tiers"], 2);
    EXPECT_EQ(e["catclients"][0]["nb_sans_compte"], 1);
    EXPECT_EQ(e["catclients"][0]["nb_sans_auxiliaire"], 2);
    ASSERT_EQ(e["groupes"].size(), 1u);
    // The access names only the validation, as refused. Consulting is not mentioned and reads as
    // allowed.
    EXPECT_EQ(e["groupes"][0]["peut_consulter"], true);
    EXPECT_EQ(e["groupes"][0]["peut_valider"], false);
    // Ten checks of ten points: each failed one is a line of attention.
    EXPECT_EQ(e["score"]["total"], 100);
    // Holds whatever the dossier contains: with three lines of attention, for instance, the points
    // must be 70.
    EXPECT_EQ(e["score"]["points"].get<int>() + 10 * int(e["score"]["points_attention"].size()), 100);
    EXPECT_TRUE(e["score"]["points_attention"].dump().find("JAN (type 6)") != std::string::npos);
}

TEST_F(ComptaAssistantTest, ApplyPropagatesAndRefusesAsAWhole) {
    db->ExecuteDirect(Cw("DELETE FROM comptajournaux; DELETE FROM catclient;"
                         "INSERT INTO catclient (id, categorie, typex) VALUES "
                         "('0190a1b2-7300-7000-8000-000000000010', 'Clients', 1);"
                         "INSERT INTO client (codecat_id, codeclient, cpnumero) VALUES "
                         "('0190a1b2-7300-7000-8000-000000000010', 'C1', ''), "
                         "('0190a1b2-7300-7000-8000-000000000010', 'C2', '4112');"));
    // Calls the apply as the wizard does on the server, but with a payload written by hand. The
    // text travels as a parameter and is cast to jsonb there, so its quotes need no care. Refusals
    // come out as exceptions.
    const auto appliquer = [this](const char *APayload) {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(
            QStringLiteral("SELECT public.compta_assistant_appliquer(CAST(:p AS jsonb))::text"), true);
        q->Params().GetOrAddParam(QStringLiteral("p"))->SetAsString(Cw(APayload));
        q->Execute();
        return Json::Parse(q->AsString(0));
    };
    // Joins the first column of all rows with commas, so that one comparison covers both the
    // values and their number. An empty result gives an empty text.
    const auto valeurs = [](const char *ASql) {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(Cw(ASql), true);
        q->Execute();
        QStringList l;
        for (; q->RecordCount() > 0 && !q->Eof(); q->Next())
            l << q->AsString(0);
        return l.join(QLatin1Char(','));
    };
    // C1 has no account and C2 has its own, to tell filling the blanks from overwriting. The
    // journal code is in lower case on purpose.
    const TJsonValue r = appliquer(
        R"({"catclients":[{"id":"0190a1b2-7300-7000-8000-000000000010","cpnumero":"4111","propager_tiers_vides":true}],
            "remplir_auxiliaires_vides":true,
            "journaux_creer":[{"typex":6,"codejournal":"jan","categorie":"A-nouveaux","fmtpiece":"AN-@yy/###"}]})");
    // One customer lacked an account, and both lacked an auxiliary code, hence 1 and 2 in the
    // report.
    EXPECT_TRUE(Json::FromStd(r["resume"])
                    .contains(Cw("1 tiers et 0 article(s) complétés, 2 code(s) auxiliaire(s)")));
    // The answer brings the audit made after the changes, which lets the caller show the new score
    // without a second request.
    EXPECT_TRUE(r["etat_apres"]["score"].is_object());
    // C1 takes 4111 from its category while C2 keeps 4112. The auxiliary codes are filled from the
    // customer codes.
    EXPECT_EQ(
        valeurs("SELECT codeclient || ':' || cpnumero || ':' || cpauxilier FROM client ORDER BY codeclient"),
        QStringLiteral("C1:4111:C1,C2:4112:C2"));
    // The account is created under its SCF parents.
    EXPECT_EQ(valeurs("SELECT cpnumero || '<' || coalesce(parentcp, '') FROM comptacomptes "
                      "WHERE cpnumero IN ('41', '411', '4111') ORDER BY cpnumero"),
              QStringLiteral("41<,411<41,4111<411"));
    // The code sent as "jan" is stored in upper case.
    EXPECT_EQ(valeurs("SELECT codejournal FROM comptajournaux"), QStringLiteral("JAN"));

    // One bad value refuses the whole set-up. Outside the test's transaction, the journal the call
    // makes before it meets the bad key is not there afterwards.
    db->ExecuteDirect(QStringLiteral("ROLLBACK"));
    QString message;
    // The exception is caught by hand and not with EXPECT_THROW, because the message has to be
    // read once the transaction is open again.
    try {
        appliquer(R"({"journaux_creer":[{"typex":7,"codejournal":"JPAIE","categorie":"Paie"}],
                      "tva":[{"id":"pas-une-cle","cpnumero":"4457"}]})");
    } catch (const Exception &e) {
        message = e.Message();
    }
    // Opens a transaction again so that the rollback in TearDown has one to close.
    db->ExecuteDirect(QStringLiteral("BEGIN"));
    EXPECT_TRUE(message.contains(Cw("La fiche « pas-une-cle » n'existe plus"))) << message.toStdString();
    // The journal comes first in the call and would have been created on its own. Its absence
    // shows that the refusal undid the part already done.
    EXPECT_EQ(valeurs("SELECT count(*) FROM comptajournaux WHERE codejournal = 'JPAIE'"),
              QStringLiteral("0"));
    // Three other ways to be refused: a well-formed key that matches no record, an account number
    // with a letter, and a payload that is not an object.
    for (const char *payload :
         {R"({"tva":[{"id":"0190a1b2-7300-7000-8000-000000000099","cpnumero":"4457"}]})",
          R"({"comptes_creer":[{"cpnumero":"4A"}]})", R"([1])"}) {
        // The call runs outside a transaction, so its failure ends with the statement. Inside one
        // it would leave the transaction aborted, and the next payload would be refused for that
        // reason and not for its own.
        db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        EXPECT_THROW(appliquer(payload), Exception) << payload;
        db->ExecuteDirect(QStringLiteral("BEGIN"));
    }
}
