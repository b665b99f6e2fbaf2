// The payroll set-up wizard over a real dossier, offscreen. The first cases feed the wizard a
// state of their own (the state function is replaced inside the test's transaction, which rolls
// it back); the last ones run the schema's own state and apply on the cluster.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "kit/Kv7PopupEditComptable.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/FrPaieAssistant.h"
#include "wizards/PaieAssistantDonnees.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace PaieAssistant;

namespace {

QString Pw(const char *s) {
    return QString::fromUtf8(s);
}

// A dossier with two employers, constants, a scale, items, one model, two staff categories, the
// document categories of payroll already linked, and a payroll journal.
const char *const PwEtat = R"({
  "mois": "2026-03-01",
  "employeurs": [{"id": "e1", "raisonsociale": "SARL Atlas", "adresse": "Oran", "noadherent": "123", "salaries": 4},
                 {"id": "e2", "raisonsociale": "EURL Tell", "salaries": "0"}],
  "constantes": [{"code": "SNMG", "libelle": "Salaire minimum", "valeur": 20000, "dateeffet": "2024-05-01", "existe": true},
                 {"code": "TAUX_HS", "libelle": "Majoration", "existe": false}],
  "bareme": {"dateeffet": "2022-01-01", "tranches": [{"borne": 0, "taux": 0}, {"borne": 30000, "taux": 23}]},
  "rubriques": [{"id": "r1", "code": "SALBASE", "designation": "SALAIRE DE BASE", "nature": 1, "cotisable": true,
                 "imposable": true, "ordre": 10, "cpnumero": "631", "existe": true},
                {"id": "", "code": "CNAS", "designation": "RETENUE SS", "nature": 2, "ordre": 30, "existe": false},
                {"id": "", "code": "NOTE", "designation": "NOTE", "nature": 3, "existe": false}],
  "modeles": [{"code": "CADRES"}],
  "categories_personnel": [{"id": "c1", "categorie": "Cadres", "modele": "CADRES"}, {"id": "c2", "categorie": "Ouvriers", "modele": ""}],
  "salaries": {"actifs": 4, "sans_contrat": 1, "sans_modele": 2},
  "catfiches": [{"id": "F1", "categorie": "Fiche de paye"}],
  "catreglements": [{"id": "g0", "categorie": "Acomptes"}, {"id": "G1", "categorie": "Règlement employé"}],
  "catcomptes": [{"id": "k0", "categorie": "Divers"}, {"id": "k1", "categorie": "Employés"}],
  "liaisons": [{"catfiche": "f1", "catreglement": "g1"}],
  "comptes_documents": [{"catfact_id": "g1", "catcompte_id": "K1"}],
  "modeles_comptables": ["f1"],
  "journaux": [{"id": "j1", "code": "JOD", "categorie": "Divers", "typex": 5}, {"id": "j2", "code": "JP", "categorie": "Paie", "typex": 7}],
  "compte_patronal": "6351"
})";

// SetUp opens a transaction, each test stubs or fills the dossier inside it, and TearDown undoes
// the lot. fenetre owns the window a test opens, and FTransaction records whether there is a
// transaction left to roll back. A test that ends the transaction itself must keep that flag in
// step.
class PaieAssistantTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // The base SetUp may skip or fail the test, but that does not stop this override, so it
        // has to return by itself. FTransaction is then still false and TearDown sends no
        // ROLLBACK.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The wizard opens for administrators of the dossier only, so without this flag the tests
        // that call Executer would be refused. TearDown clears it again.
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        FTransaction = true;
    }
    void TearDown() override {
        // The window goes first: destroying it writes its layout to the database, and that write
        // must fall inside the transaction about to be rolled back.
        fenetre.reset();
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    // The state function answers this text from now on (until the test's rollback).
    void Etat(const QString &AJson) {
        // The JSON is placed between $j$ marks, so its quotes need no escaping, but the text must
        // not contain $j$ itself. An uncommitted function is visible only to the session that
        // created it, so the stub works because the wizard reads over the same connection.
        db->ExecuteDirect(
            QStringLiteral("CREATE OR REPLACE FUNCTION public.paie_assistant_etat() RETURNS jsonb "
                           "LANGUAGE sql AS $f$ SELECT $j$%1$j$::jsonb $f$")
                .arg(AJson));
    }
    // Builds the window without running it modally, then has the frame read the state. The new
    // window is created before reset destroys the previous one, and a frame pointer from an
    // earlier call is dangling from then on.
    TFrKvPaieAssistant *Ouvrir() {
        fenetre.reset(TFoBase::Create<TFoKvPaieAssistant>(nullptr, nullptr, true));
        TFrKvPaieAssistant *f = fenetre->Cadre();
        f->Initialiser();
        return f;
    }
    TFrKvPaieAssistant *OuvrirEtat(const char *AJson = PwEtat) {
        Etat(Pw(AJson));
        return Ouvrir();
    }
    // isVisible also depends on the window itself being on screen. isVisibleTo tells whether the
    // widget would appear if the window were shown, which suits a window opened without a modal
    // run.
    bool Visible(QWidget *AWidget) const { return AWidget->isVisibleTo(fenetre.get()); }

    static QVariant V(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }
    static void Ecrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
        AView->DataController()->SetValue(ARow, ACol, AValeur);
    }
    static QString Message(const std::function<void()> &AProc) {
        try {
            AProc();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    static int Lignes(TGridTableView *AView) { return AView->DataController()->RecordCount(); }
    static QStringList Choix(TGridTableView *AView, int ACol) {
        return AView->Columns(ACol)->Properties().Items;
    }
    static QStringList Textes(QComboBox *ACombo) {
        QStringList l;
        for (int i = 0; i < ACombo->count(); ++i)
            l << ACombo->itemText(i);
        return l;
    }
    int64_t Compte(const char *ASql) {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(Pw(ASql), true);
        q->Execute();
        return q->AsInt64(0);
    }
    TJsonValue EtatDuDossier() {
        std::unique_ptr<TKvPgSql> q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT paie_assistant_etat()::text"), true);
        q->Execute();
        return Json::Parse(q->AsString(0));
    }

    std::unique_ptr<TFoKvPaieAssistant> fenetre;
    bool FTransaction = false;
};

} // namespace

TEST_F(PaieAssistantTest, StepsFilledFromTheState) {
    TFrKvPaieAssistant *f = OuvrirEtat();
    EXPECT_EQ(fenetre->windowTitle(), Pw("Ressources humaines — assistant de paie"));
    EXPECT_EQ(f->Etapes()->item(0)->text(), Pw("1. Employeur"));
    EXPECT_EQ(f->Etapes()->item(6)->text(), Pw("7. Vérification et création"));
    EXPECT_EQ(f->lbTitre()->text(), Pw("Étape 1 sur 7 : Employeur"));
    EXPECT_TRUE(Visible(f->Groupe(0)));
    EXPECT_FALSE(Visible(f->Groupe(1)));
    EXPECT_FALSE(Visible(f->btPrecedent()));
    EXPECT_FALSE(Visible(f->btTerminer()));
    EXPECT_EQ(f->btFermer()->text(), Pw("Annuler"));
    EXPECT_EQ(f->Mois(), QDate(2026, 3, 1));

    // The employers come first and the entry for a new one last, so with two employers index 2 is
    // the new one. Choosing an entry refills the fields, and the new one empties them.
    EXPECT_EQ(Textes(f->cbEmployeur()),
              (QStringList{Pw("SARL Atlas"), Pw("EURL Tell"), Pw("(Nouvel employeur)")}));
    EXPECT_EQ(f->edRaison()->text(), Pw("SARL Atlas"));
    EXPECT_EQ(f->edNoAdherent()->text(), Pw("123"));
    EXPECT_EQ(f->lbInfoEmployeur()->text(),
              Pw("4 salarié(s) rattaché(s) à cet employeur. Les changements ne valent "
                 "que pour l'employeur choisi."));
    f->cbEmployeur()->setCurrentIndex(2);
    EXPECT_EQ(f->edRaison()->text(), QString());
    EXPECT_EQ(f->edAdresse()->text(), QString());
    EXPECT_EQ(f->lbInfoEmployeur()->text(), Pw("Nouvel employeur : saisissez au moins sa raison sociale."));

    // Constants: the new value's date is the reference month; code and label only on new rows.
    TGridTableView *c = f->ViewConstantes();
    ASSERT_EQ(Lignes(c), 2);
    EXPECT_EQ(c->CellText(0, c->Columns(ColConst::Valeur)), Pw("20 000"));
    EXPECT_EQ(c->CellText(0, c->Columns(ColConst::APartir)), Pw("01/03/2026"));
    // The handler receives the permission by reference and may clear it, so it is set to true
    // before each call. Row 0 is SNMG, which exists, and row 1 is TAUX_HS, which does not yet, so
    // only the latter's code can be changed.
    bool permis = true;
    c->OnEditing(c, 0, c->Columns(ColConst::Code), permis);
    EXPECT_FALSE(permis);
    permis = true;
    c->OnEditing(c, 1, c->Columns(ColConst::Code), permis);
    EXPECT_TRUE(permis);

    EXPECT_EQ(f->lbInfoBareme()->text(),
              Pw("Tranches en vigueur depuis le 01/01/2022. Pour un nouveau barème, changez la date d'effet "
                 "puis les "
                 "tranches ; à la même date, les tranches saisies remplacent celles-ci."));
    EXPECT_EQ(DateTime::ToQDate(f->edDateBareme()->Date()), QDate(2022, 1, 1));
    EXPECT_EQ(Lignes(f->ViewBareme()), 2);

    // Models: the standard one is offered, with the dossier's codes and none.
    EXPECT_TRUE(f->chkModeleType()->isEnabled());
    EXPECT_FALSE(f->chkModeleType()->isChecked());
    // ALGERIE is missing from the list because the standard model's box is not ticked; the empty
    // entry means no model.
    EXPECT_EQ(Choix(f->ViewCategories(), ColCat::Modele), (QStringList{QString(), Pw("CADRES")}));
    EXPECT_EQ(f->lbInfoModele()->text(),
              Pw("4 salarié(s) actif(s) : 1 sans contrat ce mois-ci, 2 sous contrat sans "
                 "modèle de paie (ni dans son dossier, ni dans sa catégorie)."));

    // Documents: the payment category linked to the pay slips, its account category, the payroll
    // journal; an existing link and models present for only one category.
    EXPECT_EQ(Textes(f->cbCatFiche()), (QStringList{Pw("Fiche de paye")}));
    EXPECT_EQ(Textes(f->cbCatRegl()),
              (QStringList{Pw("Acomptes"), Pw("Règlement employé"), Pw("(Créer « REGLEMENT EMPLOYE »)")}));
    // The state links catfiche f1 to catreglement g1, while the lists spell them F1 and G1, so ids
    // are matched without regard to case. G1 is then entry 1, and its account category K1 finds
    // k1, Employés. The journal chosen is JP, the second one, so the first of the list is not
    // simply taken by default.
    EXPECT_EQ(f->cbCatRegl()->currentIndex(), 1);
    EXPECT_EQ(f->cbCatCompte()->currentText(), Pw("Employés"));
    EXPECT_EQ(f->cbJournal()->currentText(), Pw("JP - Paie"));
    EXPECT_EQ(f->cbJournal()->itemText(2), Pw("(Créer « JOURNAL DE PAIE », code JPAIE)"));
    EXPECT_EQ(f->edComptePatronal()->text(), Pw("6351"));
    // The existing link shows as a ticked, disabled box, yet the payload sends liaison false: a
    // tick that cannot be changed reports what is there and is not a request.
    EXPECT_TRUE(f->chkLiaison()->isChecked());
    EXPECT_FALSE(f->chkLiaison()->isEnabled());
    EXPECT_EQ(f->chkLiaison()->text(), Pw("La liaison de règlement des fiches de paye existe déjà"));
    // Only f1 is in modeles_comptables; the payment category g1 has no model yet, so creating them
    // can still be asked for.
    EXPECT_TRUE(f->chkModelesCompta()->isEnabled());
    const TJsonValue p = f->ConstruirePayload();
    EXPECT_EQ(p["documents"]["liaison"], false);
    EXPECT_EQ(p["documents"]["catreglement"], "G1");
    EXPECT_EQ(p["documents"]["journal"], "j2");

    // Another payment category: no link yet, no account category of its own.
    f->cbCatRegl()->setCurrentIndex(0);
    EXPECT_TRUE(f->chkLiaison()->isEnabled());
    EXPECT_EQ(f->cbCatCompte()->currentText(), Pw("(Créer « EMPLOYES »)"));
    f->cbCatRegl()->setCurrentIndex(2);
    EXPECT_EQ(f->ConstruirePayload()["documents"]["catreglement_nouvelle"], "REGLEMENT EMPLOYE");
}

TEST_F(PaieAssistantTest, EmployerStep) {
    struct TCas {
        const char *Etat;
        int Entree;
        const char *Raison;
        bool Passe;
        bool Employeur;
    };
    const char *const sans = R"({"employeurs": []})";
    // With no employer in the dossier, entry 0 is the new one and a name is required. With
    // employers, the new entry left blank passes and sends no employer, but an existing employer
    // whose name is blanked is refused. The last flag is checked even when the step is refused,
    // since the payload can be built at that point too.
    const TCas cas[] = {{sans, 0, "", false, false},
                        {sans, 0, " Atlas ", true, true},
                        {PwEtat, 2, "", true, false},
                        {PwEtat, 0, "  ", false, false},
                        {PwEtat, 1, "EURL Tell", true, true}};
    for (const TCas &c : cas) {
        TFrKvPaieAssistant *f = OuvrirEtat(c.Etat);
        // The entry is chosen before the name is typed, because choosing one overwrites the name
        // field.
        f->cbEmployeur()->setCurrentIndex(c.Entree);
        f->edRaison()->setText(Pw(c.Raison));
        TScriptedPrompts prompts;
        f->Naviguer(true);
        EXPECT_EQ(f->Etape(), c.Passe ? 1 : 0) << c.Entree << c.Raison;
        if (!c.Passe) {
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
            EXPECT_EQ(prompts.Asked()[0].Text,
                      Pw("Saisissez la raison sociale de l'employeur : la paie se prépare par employeur."));
        }
        EXPECT_EQ(f->ConstruirePayload().contains("employeur"), c.Employeur) << c.Entree << c.Raison;
    }
}

TEST_F(PaieAssistantTest, AJumpStopsAtTheFirstStepThatFails) {
    TFrKvPaieAssistant *f = OuvrirEtat();
    Ecrire(f->ViewConstantes(), 1, ColConst::Code, Pw("taux-hs"));
    TScriptedPrompts prompts;
    // Selecting a row of the list is a navigation that checks the steps on the way: step 0 passes
    // and step 1 refuses the hyphen in taux-hs. The selection must then be brought back to the
    // step really shown, or the list and the page would disagree.
    f->Etapes()->setCurrentRow(6);
    EXPECT_EQ(f->Etape(), 1);
    EXPECT_EQ(f->Etapes()->currentRow(), 1);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              Pw("Constante TAUX-HS : code invalide (lettres, chiffres et souligné, 20 "
                 "caractères, sans chiffre en tête)."));
    // Going back checks nothing.
    Ecrire(f->ViewBareme(), 0, ColTranche::Taux, 101.0);
    Ecrire(f->ViewConstantes(), 1, ColConst::Code, Pw("taux_hs"));
    // The code is repaired, so the jump now passes step 1 and stops at step 2 on the rate of 101.
    // Going back leaves that rate in place without a prompt, hence two prompts in total: one for
    // the code and one for the rate.
    f->AllerAEtape(3);
    EXPECT_EQ(f->Etape(), 2);
    f->Naviguer(false);
    EXPECT_EQ(f->Etape(), 1);
    EXPECT_EQ(prompts.Asked().size(), 2);
}

TEST_F(PaieAssistantTest, NewRowsOfTheGrids) {
    TFrKvPaieAssistant *f = OuvrirEtat();
    TGridTableView *r = f->ViewRubriques();
    fenetre->findChild<QPushButton *>(QStringLiteral("btNouvelleRubrique"))->click();
    ASSERT_EQ(Lignes(r), 4);
    // Under orders 10, 30 and an empty one.
    EXPECT_EQ(V(r, 3, ColRub::Ordre).toInt(), 40);
    EXPECT_TRUE(V(r, 3, ColRub::Creer).toBool());
    EXPECT_EQ(V(r, 3, ColRub::Nature).toString(), Pw("Gain"));
    EXPECT_FALSE(V(r, 3, ColRub::Cotisable).toBool());
    EXPECT_FALSE(V(r, 3, ColRub::Existe).toBool());
    // The grid adds one too (Down on the last row), once the row added is touched.
    EXPECT_FALSE(r->AppendRow());
    // The new row is typed as cnas and row 1 already holds CNAS, also to be created; codes compare
    // in upper case. ValiderEtape raises instead of prompting, which lets Message read the text.
    Ecrire(r, 3, ColRub::Code, Pw("cnas"));
    Ecrire(r, 3, ColRub::Libelle, Pw("Doublon"));
    EXPECT_EQ(Message([&] { f->ValiderEtape(3); }), Pw("Le code de rubrique CNAS est utilisé deux fois."));
    ASSERT_TRUE(r->AppendRow());
    EXPECT_EQ(V(r, 4, ColRub::Ordre).toInt(), 50);

    TGridTableView *c = f->ViewConstantes();
    fenetre->findChild<QPushButton *>(QStringLiteral("btNouvelleConstante"))->click();
    ASSERT_EQ(Lignes(c), 3);
    EXPECT_EQ(c->CellText(2, c->Columns(ColConst::APartir)), Pw("01/03/2026"));
    EXPECT_FALSE(V(c, 2, ColConst::Existe).toBool());
}

TEST_F(PaieAssistantTest, TheStandardModelChoice) {
    TFrKvPaieAssistant *f = OuvrirEtat(R"({"modeles": [], "categories_personnel": [
        {"id": "c1", "categorie": "Cadres", "modele": ""}, {"id": "c2", "categorie": "Ouvriers", "modele": "algerie"}]})");
    // No model at all: ALGERIE ticked and given to the categories without one.
    EXPECT_TRUE(f->chkModeleType()->isChecked());
    EXPECT_EQ(f->chkModeleType()->text(),
              Pw("Créer le modèle de paie type ALGERIE (formules à faire vérifier par le comptable)"));
    EXPECT_EQ(V(f->ViewCategories(), 0, ColCat::Modele).toString(), Pw("ALGERIE"));
    EXPECT_EQ(Choix(f->ViewCategories(), ColCat::Modele), (QStringList{QString(), Pw("ALGERIE")}));
    EXPECT_FALSE(f->lbInfoModele()->text().contains(Pw("Aucune catégorie du personnel")));
    f->chkModeleType()->setChecked(false);
    // Unticking removes ALGERIE from the choices and empties the cells that held it. The second
    // category had algerie from the state, in lower case, and is cleared as well, so the
    // comparison ignores case.
    EXPECT_EQ(V(f->ViewCategories(), 0, ColCat::Modele).toString(), QString());
    EXPECT_EQ(V(f->ViewCategories(), 1, ColCat::Modele).toString(), QString());
    EXPECT_EQ(Choix(f->ViewCategories(), ColCat::Modele), (QStringList{QString()}));
    EXPECT_EQ(f->ConstruirePayload()["modele_type"], false);
    // Ticking again restores the choice but not the cells: the first category received the
    // standard model when the state was read, and a later tick does not give it back.
    f->chkModeleType()->setChecked(true);
    EXPECT_EQ(Choix(f->ViewCategories(), ColCat::Modele), (QStringList{QString(), Pw("ALGERIE")}));
    EXPECT_EQ(V(f->ViewCategories(), 0, ColCat::Modele).toString(), QString());
    EXPECT_EQ(f->ConstruirePayload()["modele_type"], true);

    // An existing standard model: the box stays ticked, disabled, and the payload asks nothing.
    f = OuvrirEtat(R"({"modeles": [{"code": "Algerie"}], "categories_personnel": []})");
    EXPECT_FALSE(f->chkModeleType()->isEnabled());
    EXPECT_TRUE(f->chkModeleType()->isChecked());
    EXPECT_EQ(f->chkModeleType()->text(),
              Pw("Le modèle de paie type ALGERIE existe déjà (Paramètres > Modèles de paie)"));
    EXPECT_EQ(f->ConstruirePayload()["modele_type"], false);
    EXPECT_TRUE(f->lbInfoModele()->text().endsWith(
        Pw("\nAucune catégorie du personnel : créez-les dans Paramètres > Ressources humaines.")));
}

TEST_F(PaieAssistantTest, SummaryLines) {
    // One recorder covers both windows. The first jump must ask nothing, so that the first prompt
    // recorded is the one about the charges account further down.
    TScriptedPrompts prompts;
    TFrKvPaieAssistant *f = OuvrirEtat();
    f->cbEmployeur()->setCurrentIndex(2);
    f->edRaison()->setText(Pw(" Nouvelle SARL "));
    // Each entry changes what the summary says: SNMG gets the one new value, which leaves TAUX_HS
    // as the constant without any; unticking NOTE leaves CNAS as the only item to create; and
    // Acomptes has no link, so the link is to be created.
    Ecrire(f->ViewConstantes(), 0, ColConst::Nouvelle, 21000.0);
    Ecrire(f->ViewRubriques(), 2, ColRub::Creer, false);
    f->cbCatRegl()->setCurrentIndex(0);
    f->AllerAEtape(6);
    ASSERT_EQ(f->Etape(), 6) << prompts.Asked().value(0).Text.toStdString();
    EXPECT_TRUE(Visible(f->btTerminer()));
    EXPECT_FALSE(Visible(f->btSuivant()));
    EXPECT_EQ(
        f->memoRecap()->toPlainText().split(QLatin1Char('\n')),
        (QStringList{
            Pw("- Employeur : création de Nouvelle SARL."), Pw("- Constantes : 1 nouvelle(s) valeur(s)."),
            Pw("  Sans valeur, à saisir avant de calculer la paie : TAUX_HS."),
            Pw("- Barème IRG : 2 tranche(s) au 01/01/2022 (enregistrées si elles changent)."),
            Pw("- Rubriques : 1 existante(s) gardée(s), à créer : CNAS."),
            Pw("  Catégorie Cadres : modèle CADRES."), Pw("  Catégorie Ouvriers : aucun modèle."),
            Pw("- Fiches de paye : Fiche de paye ; règlements : Acomptes ; compte tiers : (Créer « EMPLOYES "
               "»)."),
            Pw("- Liaison « Règlement fiche de paye » : création."),
            Pw("- Modèles comptables types (inactifs) : journal JP - Paie, charges patronales au "
               "compte 6351."),
            QString(),
            Pw("Rien n'est encore enregistré. « Créer le paramétrage » écrit le tout en une fois.")}));

    // With nothing in the state the posting models are set to be created, but no charges account
    // is proposed, so the jump stops at step 5, where the documents are chosen.
    f = OuvrirEtat("{}");
    f->edRaison()->setText(Pw("Atlas"));
    // Models to create need their charges account.
    f->AllerAEtape(6);
    EXPECT_EQ(f->Etape(), 5);
    EXPECT_EQ(
        prompts.Asked().value(0).Text,
        Pw("Indiquez le compte des charges patronales des modèles comptables, ou décochez leur création."));
    f->edComptePatronal()->setText(Pw("635"));
    f->AllerAEtape(6);
    ASSERT_EQ(f->Etape(), 6);
    const QStringList l = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(l[0], Pw("- Employeur : création de Atlas."));
    EXPECT_EQ(l[2], Pw("- Barème IRG : aucune tranche ; la paie ne pourra pas calculer l'IRG."));
    EXPECT_EQ(l[4], Pw("- Modèle de paie : création du modèle type ALGERIE."));
    EXPECT_EQ(
        l[5],
        Pw("- Fiches de paye : (Créer « FICHE DE PAYE ») ; règlements : (Créer « REGLEMENT EMPLOYE ») ; "
           "compte tiers : (Créer « EMPLOYES »)."));
}

TEST_F(PaieAssistantTest, OpeningAndClosing) {
    struct TCas {
        const char *Etat;
        const char *Message;
    };
    // Both texts are valid JSON, so the stub accepts them and the refusal comes from the wizard's
    // reading: an array is not a state object, and month 13 makes no date. Executer shows the
    // reason in an Error prompt and answers false.
    const TCas cas[] = {{"[1]", "État du paramétrage de la paie illisible."},
                        {R"({"mois": "2025-13-01"})", "« 2025-13-01 » n'est pas une date correcte"}};
    for (const TCas &c : cas) {
        Etat(Pw(c.Etat));
        TScriptedPrompts prompts;
        EXPECT_FALSE(TFoKvPaieAssistant::Executer(nullptr)) << c.Etat;
        ASSERT_EQ(prompts.Asked().size(), 1) << c.Etat;
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text, Pw(c.Message));
    }
    // "Annuler" on the first step closes at once; later it asks.
    Etat(Pw(PwEtat));
    bool vu = false;
    // The call below blocks in the modal loop of the window, so the closing click is queued
    // beforehand and runs inside that loop. vu is needed because false is also the answer when the
    // window never opens.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoKvPaieAssistant *>(w); fo && fo->isVisible()) {
                vu = true;
                fo->Cadre()->FermerClick();
            }
    });
    {
        TScriptedPrompts prompts;
        EXPECT_FALSE(ServicesCommandes().AssistantPaie(nullptr));
        EXPECT_TRUE(vu);
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // The stub set with Etat above still answers. From step 1 on closing asks for confirmation,
    // and the scripted No leaves ModalResult at mrNone, which is how a window that stays open is
    // recognised.
    TFrKvPaieAssistant *f = Ouvrir();
    f->AllerAEtape(1);
    TScriptedPrompts prompts({TPromptResult::No});
    f->FermerClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, Pw("Quitter l'assistant sans rien enregistrer ?"));
    EXPECT_EQ(prompts.Asked()[0].Buttons, pbYesNo);
    EXPECT_EQ(fenetre->ModalResult(), mrNone);

    // Only administrators of the dossier open it.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    TScriptedPrompts refus;
    EXPECT_FALSE(TFoKvPaieAssistant::Executer(nullptr));
    ASSERT_EQ(refus.Asked().size(), 1);
    EXPECT_EQ(refus.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(refus.Asked()[0].Text,
              Pw("Les assistants de mise en place sont réservés aux administrateurs du dossier."));
}

// ---- on the cluster: the schema's own state and apply

TEST_F(PaieAssistantTest, ApplyOnTheDossierThenAgain) {
    // The category has no model, so that the standard one can be given to it, and the account 6351
    // is there for the wizard to propose for the employer's charges.
    db->ExecuteDirect(
        Pw("INSERT INTO catpersonel (id, categorie) VALUES ('0190a1b2-7600-7000-8000-000000000001', "
           "'Cadres');"
           "INSERT INTO comptacomptes (cpnumero, libcompte, actif) VALUES ('6351', 'Cotisations CNAS', "
           "true);"));
    TFrKvPaieAssistant *f = Ouvrir();
    // The standard constants and items are proposed, without any value.
    EXPECT_EQ(Lignes(f->ViewConstantes()), 5);
    EXPECT_FALSE(V(f->ViewConstantes(), 0, ColConst::Valeur).isValid());
    EXPECT_EQ(Lignes(f->ViewRubriques()), 6);
    EXPECT_EQ(f->edComptePatronal()->text(), Pw("6351"));
    f->edRaison()->setText(Pw("SARL Atlas"));
    Ecrire(f->ViewConstantes(), 0, ColConst::Nouvelle, 20000.0);
    // The scale starts with no bracket, so the two clicks create rows 0 and 1, and the cells are
    // written by these indexes.
    fenetre->findChild<QPushButton *>(QStringLiteral("btNouvelleTranche"))->click();
    Ecrire(f->ViewBareme(), 0, ColTranche::Borne, 0.0);
    Ecrire(f->ViewBareme(), 0, ColTranche::Taux, 0.0);
    fenetre->findChild<QPushButton *>(QStringLiteral("btNouvelleTranche"))->click();
    Ecrire(f->ViewBareme(), 1, ColTranche::Borne, 30000.0);
    Ecrire(f->ViewBareme(), 1, ColTranche::Taux, 23.0);
    f->AllerAEtape(6);
    ASSERT_EQ(f->Etape(), 6);
    {
        TScriptedPrompts prompts;
        // TerminerClick reports a failure through a prompt, so an empty recorder together with
        // Applique means the apply went through; otherwise the first prompt's text is printed.
        f->TerminerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    }
    ASSERT_TRUE(f->Applique());
    EXPECT_EQ(f->lbAide()->text(), Pw("Le paramétrage est enregistré. Compte rendu ci-dessous."));
    for (QWidget *w : {static_cast<QWidget *>(f->btTerminer()), static_cast<QWidget *>(f->btPrecedent()),
                       static_cast<QWidget *>(f->btSuivant())})
        EXPECT_FALSE(Visible(w));
    EXPECT_FALSE(f->Etapes()->isEnabled());
    EXPECT_EQ(f->btFermer()->text(), Pw("Fermer"));
    const QString rapport = f->memoRecap()->toPlainText();
    // The scale's date is cut after "01/" so that the expectation holds in whichever month the
    // state answers.
    for (const char *ligne :
         {"Employeur créé : SARL Atlas.\n", "Constantes créées : 5.\n", "Barème IRG : 2 tranche(s) au 01/",
          "Rubriques créées : 6.", "Modèle de paie ALGERIE créé (6 ligne(s))",
          "Liaison « Règlement fiche de paye » créée.", "Journal de paie JPAIE créé.",
          "Modèle comptable des fiches de paye créé (inactif).",
          "\n\nEnsuite : complétez les contrats des salariés"})
        EXPECT_TRUE(rapport.contains(Pw(ligne))) << ligne << "\n" << rapport.toStdString();
    {
        // Once applied, closing asks nothing even on the last step, and the result is mrOk instead
        // of mrNone.
        TScriptedPrompts prompts;
        f->FermerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty());
        EXPECT_EQ(fenetre->ModalResult(), mrOk);
    }

    // The state now shows what was made.
    const TJsonValue e = EtatDuDossier();
    EXPECT_EQ(e["employeurs"].size(), 1u);
    for (const char *cle : {"constantes", "rubriques"})
        for (const TJsonValue &x : e[cle])
            EXPECT_EQ(x["existe"], true) << cle << " " << x["code"];
    EXPECT_EQ(e["bareme"]["tranches"].size(), 2u);
    EXPECT_EQ(e["modeles"], TJsonValue::parse(R"([{"code":"ALGERIE"}])"));
    EXPECT_EQ(e["categories_personnel"][0]["modele"], "ALGERIE");
    EXPECT_EQ(e["liaisons"].size(), 1u);
    EXPECT_EQ(e["comptes_documents"].size(), 2u);
    EXPECT_EQ(e["modeles_comptables"].size(), 2u);
    EXPECT_EQ(e["journaux"][0]["code"], "JPAIE");
    // The standard model's formulas name only what exists; what lacks is a value to enter.
    EXPECT_EQ(
        Compte(
            "SELECT count(*) FROM paie_verifier_modele((SELECT id FROM paie_modele WHERE code = 'ALGERIE')) "
            "WHERE message !~ 'n''a aucune valeur$'"),
        0);
    // The posting models' formulas are ones the posting engine reads.
    EXPECT_EQ(
        Compte(
            "SELECT count(velmor_runtime.compta_formule_sql(script, 'document')) FROM comptaecrituresmodel"),
        7);

    // A second wizard on the set-up dossier: links and models exist, and the apply changes nothing.
    fenetre.reset();
    f = Ouvrir();
    EXPECT_FALSE(f->chkLiaison()->isEnabled());
    EXPECT_FALSE(f->chkModelesCompta()->isEnabled());
    EXPECT_FALSE(f->chkModeleType()->isEnabled());
    // The employer created by the first run is now in the state and fills the name, so the jump
    // needs no typing.
    f->AllerAEtape(6);
    f->TerminerClick();
    ASSERT_TRUE(f->Applique());
    EXPECT_TRUE(f->memoRecap()->toPlainText().startsWith(
        Pw("Rien à créer ni à modifier : le paramétrage de la paie était déjà complet.")))
        << f->memoRecap()->toPlainText().toStdString();
}

// A dossier that holds the CNAS rates under its own codes is not offered a second constant for the
// same rate, and the standard model reads the dossier's.
TEST_F(PaieAssistantTest, AStandardConstantHeldUnderAnotherCodeIsNotProposedAgain) {
    db->ExecuteDirect(Pw("INSERT INTO paie_constante (code, libelle) VALUES "
                         "('CNAS_SALARIE', 'Cotisation CNAS part salariale (%)'), "
                         "('CNAS_PATRONAL', 'Cotisation CNAS part patronale (%)')"));
    QStringList codes;
    const TJsonValue etat = EtatDuDossier();
    for (const TJsonValue &x : etat["constantes"])
        codes << QString::fromStdString(x["code"].get<std::string>());
    // The dossier's two codes come first, then the standard ones it lacks: 2 + 3 = 5, the same
    // count as in a dossier that starts without constants.
    EXPECT_EQ(codes, (QStringList{"CNAS_PATRONAL", "CNAS_SALARIE", "SNMG", "TAUX_IEP", "TAUX_HS"}));

    TFrKvPaieAssistant *f = Ouvrir();
    EXPECT_EQ(Lignes(f->ViewConstantes()), 5);
    f->edRaison()->setText(Pw("SARL Atlas"));
    f->AllerAEtape(6);
    ASSERT_EQ(f->Etape(), 6);
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    }
    ASSERT_TRUE(f->Applique());
    // The apply must not have added CNAS constants of its own beside these, so the count stays at
    // the two inserted above. The upper call makes the search independent of case.
    EXPECT_EQ(Compte("SELECT count(*) FROM paie_constante WHERE upper(code) LIKE '%CNAS%'"), 2);
    // Picks the line of the standard model for the CNAS item and joins its two formulas into one
    // text. Joining with || gives null if either side is null, so both must be filled to match.
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT l.ftaux || ' | ' || l.fpatronal FROM paie_modele_ligne l "
            "JOIN paie_modele m ON m.id = l.modele_id JOIN article_paie r ON r.article_id = l.article_id "
            "WHERE m.code = 'ALGERIE' AND r.code = 'CNAS'"),
        true);
    q->Execute();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->AsString(0), Pw("CONST.CNAS_SALARIE | ARRONDI(BASE * CONST.CNAS_PATRONAL / 100; 2)"));
    // nothing unknown to the model: only values to enter (and the scale, not entered here)
    std::unique_ptr<TKvPgSql> v = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT coalesce(string_agg(message, ' / '), '') FROM paie_verifier_modele((SELECT id FROM "
            "paie_modele WHERE code = 'ALGERIE')) WHERE message !~ 'n''a aucune valeur$' AND message !~ "
            "'^barème inconnu'"),
        true);
    v->Execute();
    EXPECT_EQ(v->AsString(0), QString());
}

TEST_F(PaieAssistantTest, ExecuterAnswersTrueAfterAnApply) {
    bool vu = false;
    // The whole run takes place inside the modal loop: the timer is queued first, then Executer
    // blocks until FermerClick ends the window. Closing comes after the apply, which is what makes
    // Executer answer true; closing without an apply answered false in the test of opening and
    // closing.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fo = dynamic_cast<TFoKvPaieAssistant *>(w); fo && fo->isVisible()) {
                vu = true;
                TFrKvPaieAssistant *f = fo->Cadre();
                f->edRaison()->setText(Pw("SARL Atlas"));
                f->AllerAEtape(6);
                f->TerminerClick();
                f->FermerClick();
            }
    });
    TScriptedPrompts prompts;
    EXPECT_TRUE(TFoKvPaieAssistant::Executer(nullptr));
    EXPECT_TRUE(vu);
    EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
}

TEST_F(PaieAssistantTest, AFailingApplyWritesNothingAndKeepsTheEntries) {
    // Out of the test's transaction: the apply's own statement is what must write all or nothing.
    db->ExecuteDirect(QStringLiteral("ROLLBACK"));
    // With no transaction open, later statements commit one by one. The flag is cleared so that
    // TearDown does not send a ROLLBACK for nothing, and the category inserted next has to be
    // deleted by hand.
    FTransaction = false;
    db->ExecuteDirect(
        Pw("INSERT INTO catpersonel (id, categorie) VALUES ('0190a1b2-7600-7000-8000-000000000009', "
           "'Temporaire')"));
    TFrKvPaieAssistant *f = Ouvrir();
    f->edRaison()->setText(Pw("SARL Refus"));
    // A model the dossier does not have, met after the employer, constants and items were written.
    Ecrire(f->ViewCategories(), 0, ColCat::Modele, Pw("INCONNU"));
    f->AllerAEtape(6);
    // Kept to compare with the entries after the failure: the user must be able to correct them
    // and click again.
    const QString payload = Json::Dump(f->ConstruirePayload());
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(Pw("Modèle de paie inconnu : INCONNU.")))
            << prompts.Asked()[0].Text.toStdString();
        EXPECT_FALSE(f->Applique());
        EXPECT_EQ(f->Etape(), 6);
        EXPECT_TRUE(Visible(f->btTerminer()));
        EXPECT_EQ(Json::Dump(f->ConstruirePayload()), payload);
        // Counts cannot be negative, so a sum of 0 proves that each of these tables holds nothing,
        // including those written before the model was refused.
        EXPECT_EQ(Compte("SELECT count(*) FROM employeur") + Compte("SELECT count(*) FROM paie_constante") +
                      Compte("SELECT count(*) FROM article_paie") +
                      Compte("SELECT count(*) FROM catfacture WHERE typex IN (16, 20)"),
                  0);
    }
    db->ExecuteDirect(Pw("DELETE FROM catpersonel WHERE id = '0190a1b2-7600-7000-8000-000000000009'"));

    // The server refuses a dossier user who is not an administrator, whatever the client says.
    db->ExecuteDirect(QStringLiteral("BEGIN"));
    FTransaction = true;
    // The client flag set in SetUp stays true, so the window opens and the steps work; only the
    // row in utilisateurs says otherwise, and so the refusal comes from the server.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO utilisateurs (username, administrateur) VALUES (current_user, false)"));
    fenetre.reset();
    f = Ouvrir();
    f->edRaison()->setText(Pw("SARL Refus"));
    TScriptedPrompts refus;
    f->AllerAEtape(6);
    f->TerminerClick();
    ASSERT_EQ(refus.Asked().size(), 1) << refus.Asked().value(0).Text.toStdString();
    EXPECT_TRUE(refus.Asked()[0].Text.contains(
        Pw("Le paramétrage de la paie est réservé aux administrateurs du dossier.")));
    EXPECT_FALSE(f->Applique());
    // The refused statement ended the test's transaction; the window's layout is written in a new one.
    db->ExecuteDirect(QStringLiteral("ROLLBACK; BEGIN"));
    fenetre.reset();
}
