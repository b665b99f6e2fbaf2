// The production set-up wizard over a real dossier, offscreen. Most cases feed the wizard an
// audit of their own (the audit function is replaced inside the test's transaction, which rolls
// it back); the last one runs the schema's own audit over rows the test writes.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/FrProdAssistantParametrage.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace Pa = ProdAssistant;

// Used for the JSON sent to the server as well as for the texts expected in the widgets, so both
// sides are decoded as UTF-8.
QString Pw(const char *s) {
    return QString::fromUtf8(s);
}

// A dossier with a bit of everything: a production category not yet in a stock, three links of
// four, an article category with its accounts half filled, journals, a model on the credit notes.
const char *const PwAudit = R"({
  "score": {"points": 30, "total": 100, "niveau": "Partiel", "points_attention": ["Liaison absente."]},
  "dossier": {"exercice_nom": "Exercice 2026", "nb_magasins": 2, "nb_catstock": 1, "nb_compositions": 4,
              "nb_of": 3, "nb_docs_prod": 7, "nb_docs_charges": 1, "nb_productions": 2},
  "catstocks": [{"id": "s1", "categorie": "Stock principal"}, {"id": "s2", "categorie": "Atelier"}],
  "catdocs": [
    {"typex": 9, "id": "c9", "categorie": "FABRICATION", "fmtcode": "FAB#####", "flgtva": false, "dans_stock": false,
     "modele_libelle": "", "modele_actif": false},
    {"typex": 28, "id": "c28", "categorie": "RETOUR FAB", "fmtcode": "RF#####", "flgtva": false, "dans_stock": true,
     "modele_libelle": "Avoir maison", "modele_actif": false}],
  "liaisons": [{"existe": true, "libelle": "Composition → OF"}, {"existe": true, "libelle": "Composition → Production"},
               {"existe": false, "libelle": "OF → Production"}, {"existe": true, "libelle": "Charges → Production"}],
  "catproductions": [{"categorie": "ATELIER CENTRAL", "fmtcode": ""}],
  "comptes_indus": [
    {"cpnumero": "31", "libcompte": "Matières", "existe": true, "actif": true, "estanalytique": false, "rec_ana": false,
     "role_pedagogique": "Stock MP", "nature": "A", "parentcp": "3", "estauxiliaire": false, "estlettrable": false},
    {"cpnumero": "6", "libcompte": "Charges", "existe": true, "actif": false, "estanalytique": false, "rec_ana": false,
     "role_pedagogique": "", "nature": "C", "parentcp": "", "estauxiliaire": false, "estlettrable": false},
    {"cpnumero": "724", "libcompte": "Production stockée", "existe": false, "actif": false, "estanalytique": false,
     "rec_ana": true, "role_pedagogique": "PF", "nature": "R", "parentcp": "72", "estauxiliaire": false, "estlettrable": false}],
  "catarticles": [
    {"id": "a1", "categorie": "COMPOSANTS", "cp_stock": "", "cp_achat": "3811", "cp_vente": "", "cp_variation": "",
     "cp_consommation": "", "nb_articles": 12, "cpnumero": "31"},
    {"id": "a2", "categorie": "produits semi-finis", "cp_stock": "", "cp_achat": "", "cp_vente": "", "cp_variation": "",
     "cp_consommation": "", "nb_articles": 3, "cpnumero": ""}],
  "journaux": [{"typex": 5, "codejournal": "od"}, {"typex": 2, "codejournal": "ach"}],
  "groupes": [{"nom": "Atelier", "est_admin": true, "nb_utilisateurs": 3, "prod_fiches": true, "prod_docs": true,
               "prod_of_rouvrir": false, "analyt_consulter": true, "analyt_ventiler": false, "analyt_budget": false}]
})";

// Each test runs inside one open transaction on the administration connection: stub the audit,
// open the wizard, act on its frame, then roll everything back. The wizard has to read through
// that same connection, because PostgreSQL hides an uncommitted function or row from other
// sessions.
class ProdAssistantTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base only returns from the base method, so it has to be
        // tested again here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The wizard opens for administrators only. The flag lives in session data outside the
        // fixture, so TearDown puts it back to false.
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        // Set only once BEGIN has succeeded, so TearDown never rolls back a transaction that was
        // not opened.
        FTransaction = true;
    }
    // GoogleTest calls this even when SetUp stopped early, hence the test on the flag. The window
    // goes first, while the connection and its transaction still exist.
    void TearDown() override {
        fenetre.reset();
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    // The audit function answers this text from now on (until the test's rollback).
    void Audit(const QString &AJson) {
        // Two nested dollar quotes carry the JSON, so its quotes need no escaping, but the text
        // must contain neither $f$ nor $j$. The function has to keep its jsonb return type, since
        // PostgreSQL refuses to replace a function with one of another type.
        db->ExecuteDirect(
            QStringLiteral("CREATE OR REPLACE FUNCTION public.prod_assistant_etat() RETURNS jsonb "
                           "LANGUAGE sql AS $f$ SELECT $j$%1$j$::jsonb $f$")
                .arg(AJson));
    }

    // Builds the window without running it modally and fills it from the audit, so a stub must be
    // in place before this call. The returned frame belongs to the window held in fenetre: opening
    // again or resetting it leaves older frame pointers dangling.
    TFrProdAssistantParametrage *Ouvrir() {
        fenetre.reset(TFoBase::Create<TFoProdAssistantParametrage>(nullptr, nullptr, true));
        TFrProdAssistantParametrage *f = fenetre->Cadre();
        f->Initialiser();
        return f;
    }
    TFrProdAssistantParametrage *OuvrirAudit(const char *AJson = PwAudit) {
        Audit(Pw(AJson));
        return Ouvrir();
    }

    // Arguments are row then column, both counted from 0, here and in the helpers below.
    static QVariant V(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }
    static QString T(TGridTableView *AView, int ARow, int ACol) { return V(AView, ARow, ACol).toString(); }
    static void Ecrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
        AView->DataController()->SetValue(ARow, ACol, AValeur);
    }
    static int Lignes(TGridTableView *AView) { return AView->DataController()->RecordCount(); }
    // Gives the text of a refusal, or a null string when the call went through; the latter
    // compares equal to an empty expected text.
    static QString Message(const std::function<void()> &AProc) {
        try {
            AProc();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    // Asks what the grid would ask before editing a cell: the column's own flag first, then the
    // OnEditing handler, which can still turn it down for this row. The grid-wide Editing option
    // is not looked at, so a read-only grid needs its own test.
    static bool Modifiable(TGridTableView *AView, int ARow, int ACol) {
        bool permis = AView->Columns(ACol)->Editing();
        if (permis && AView->OnEditing)
            AView->OnEditing(AView, ARow, AView->Columns(ACol), permis);
        return permis;
    }
    // Reads one column from top to bottom as text, to compare a whole grid in a single
    // expectation.
    static QStringList Colonne(TGridTableView *AView, int ACol) {
        QStringList l;
        for (int r = 0; r < Lignes(AView); ++r)
            l << T(AView, r, ACol);
        return l;
    }

    // Owns the window and, through it, the frame and views the tests work with.
    std::unique_ptr<TFoProdAssistantParametrage> fenetre;
    bool FTransaction = false;
};

} // namespace

TEST_F(ProdAssistantTest, ADossierWithoutProductionGetsTheDefaults) {
    // The schema's own audit of a fresh dossier.
    TFrProdAssistantParametrage *f = Ouvrir();
    EXPECT_EQ(f->lbTitre()->text(), Pw("Étape 1 sur 8 : Diagnostic industriel et profil d'organisation"));
    EXPECT_TRUE(f->memoPedagogie()->toPlainText().startsWith(Pw("POURQUOI CETTE ÉTAPE ?\n")));
    // The window is not shown, so isVisible would be false for every button; isVisibleTo tells
    // whether the button would appear along with the window.
    EXPECT_FALSE(f->btPrecedent()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btTerminer()->isVisibleTo(fenetre.get()));
    TGridTableView *d = f->ViewDocuments();
    // Fatal on purpose: the loop below reads five rows by index.
    ASSERT_EQ(Lignes(d), 5);
    EXPECT_EQ(Colonne(d, Pa::ColDocProd::Categorie),
              (QStringList{Pw("COMPOSITION"), Pw("ORDRE DE FABRICATION"), Pw("PRODUCTION"),
                           Pw("AVOIR DE PRODUCTION"), Pw("CHARGES DE PRODUCTION")}));
    EXPECT_EQ(Colonne(d, Pa::ColDocProd::Masque),
              (QStringList{Pw("COP@yy/#####"), Pw("OF@yy/#####"), Pw("PRD@yy/#####"), Pw("AVP@yy/#####"),
                           Pw("CHGP@yy/#####")}));
    // VAT is ticked for type 15 alone and stock for types 9 and 28. As nothing exists yet, each
    // row is to be created, retained, and free to be renamed.
    for (int r = 0; r < 5; ++r) {
        const int typex = V(d, r, Pa::ColDocProd::Typex).toInt();
        EXPECT_EQ(T(d, r, Pa::ColDocProd::Etat), Pw("À créer"));
        EXPECT_TRUE(V(d, r, Pa::ColDocProd::Retenir).toBool());
        EXPECT_EQ(V(d, r, Pa::ColDocProd::Tva).toBool(), typex == 15) << typex;
        EXPECT_EQ(V(d, r, Pa::ColDocProd::Stock).toBool(), typex == 9 || typex == 28) << typex;
        EXPECT_TRUE(Modifiable(d, r, Pa::ColDocProd::Categorie));
    }
    EXPECT_EQ(f->edNomCatProduction()->text(), Pw("PRODUCTION PRINCIPALE"));
    EXPECT_EQ(f->edMasqueCatProduction()->text(), Pw("PRD#####"));
    // The wizard lists the missing links by name, in the order of the audit.
    EXPECT_EQ(f->lbLiaisons()->text(), Pw("Liaisons de production : 0/4 présentes. À créer automatiquement : "
                                          "Composition → OF, Composition → "
                                          "Production, OF → Production, Charges → Production."));
    // The industrial accounts of the SCF, none in the dossier yet.
    EXPECT_EQ(Colonne(f->ViewComptes(), Pa::ColCompteProd::Compte).mid(0, 3),
              (QStringList{Pw("31"), Pw("321"), Pw("331")}));
    EXPECT_EQ(T(f->ViewComptes(), 0, Pa::ColCompteProd::Etat), Pw("À créer"));
    // No section and no key in the audit: the multi-workshop tree and its five lines.
    EXPECT_EQ(Colonne(f->ViewSections(), Pa::ColSection::Code),
              (QStringList{Pw("ATELIERS"), Pw("ATEL-A"), Pw("ATEL-B"), Pw("MAINT"), Pw("ADMIN")}));
    // Five lines stand for two keys: three for CLE-ADMIN and two for CLE-MAINT, as the check line
    // then confirms.
    EXPECT_EQ(Lignes(f->ViewCles()), 5);
    EXPECT_EQ(f->lbControleCles()->text(),
              Pw("Contrôle en direct des clés (total requis = 100 %) : CLE-ADMIN = "
                 "100.00 % (OK)   |   CLE-MAINT = 100.00 % (OK)"));
    // Nothing is wrong on a fresh dossier: the last step is reached, its apply still to come.
    f->AllerEtape(7);
    // Steps are numbered from 0 in the code and from 1 in the titles, so 7 is the eighth and last
    // one. There the finish button takes the place of the next button.
    EXPECT_EQ(f->Etape(), 7);
    EXPECT_TRUE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->btSuivant()->isVisibleTo(fenetre.get()));
    if (!f->Suite()) {
        // While it is in scope this object receives the prompts and records them, so a click that
        // asks something does not wait for a user.
        TScriptedPrompts prompts;
        f->btTerminer()->click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        // Finishing before applying only tells the user which button to press first, and the
        // wizard stays unapplied.
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(Pw("\"Appliquer le paramétrage\"")));
        EXPECT_FALSE(f->Applique());
    }
}

TEST_F(ProdAssistantTest, StepsFilledFromTheAudit) {
    TFrProdAssistantParametrage *f = OuvrirAudit();
    // The memo is split back into lines: the first carries the year and the score, the last is the
    // single point of attention of the audit.
    const QStringList diag = f->memoDiagnostic()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(
        diag[0],
        Pw("Exercice courant : Exercice 2026   |   Score de maturité Production & Analytique : 30 / 100 "
           "(Partiel)"));
    EXPECT_EQ(diag.back(), Pw("  • Liaison absente."));
    // The ids are kept in a list beside the combo box, in the same order, so the current index
    // leads to the id of the chosen stock.
    EXPECT_EQ(f->cbCatStock()->count(), 2);
    EXPECT_EQ(f->cbCatStock()->currentText(), Pw("Stock principal"));
    EXPECT_EQ(f->IdCatStocks(), (QStringList{Pw("s1"), Pw("s2")}));
    // An existing production category not yet in a stock: Stock ticked, to be linked, and only
    // Retenir and Stock editable.
    TGridTableView *d = f->ViewDocuments();
    // The grid always has its five kinds in a fixed order, and the audit only fills in those it
    // knows: type 9 falls on row 2 and type 28 on row 3.
    EXPECT_EQ(T(d, 2, Pa::ColDocProd::Categorie), Pw("FABRICATION"));
    EXPECT_EQ(T(d, 2, Pa::ColDocProd::Etat), Pw("À lier stock"));
    EXPECT_TRUE(V(d, 2, Pa::ColDocProd::Stock).toBool());
    EXPECT_EQ(T(d, 2, Pa::ColDocProd::Id), Pw("c9"));
    EXPECT_EQ(T(d, 3, Pa::ColDocProd::Etat), Pw("Existant"));
    // Covers every column up to the state, so a newly editable one would show up here.
    for (int c = 0; c <= Pa::ColDocProd::Etat; ++c)
        EXPECT_EQ(Modifiable(d, 2, c), c == Pa::ColDocProd::Retenir || c == Pa::ColDocProd::Stock) << c;
    EXPECT_EQ(f->lbLiaisons()->text(),
              Pw("Liaisons de production : 3/4 présentes. À créer automatiquement : OF → "
                 "Production."));
    // The name comes from the audit, but its number mask is empty there and the default mask takes
    // over.
    EXPECT_EQ(f->edNomCatProduction()->text(), Pw("ATELIER CENTRAL"));
    EXPECT_EQ(f->edMasqueCatProduction()->text(), Pw("PRD#####"));
    // Accounts: states, and the label editable only for an account still to create.
    TGridTableView *c = f->ViewComptes();
    // The state follows two flags: existing and active gives "Actif", existing but inactive "À
    // activer", and not existing "À créer".
    EXPECT_EQ(Colonne(c, Pa::ColCompteProd::Etat),
              (QStringList{Pw("Actif"), Pw("À activer"), Pw("À créer")}));
    // Account 724 has estanalytique false and rec_ana true: the recommendation alone is enough to
    // tick the box.
    EXPECT_TRUE(V(c, 2, Pa::ColCompteProd::Analytique).toBool()); // recommended
    EXPECT_FALSE(Modifiable(c, 0, Pa::ColCompteProd::Libelle));
    EXPECT_TRUE(Modifiable(c, 2, Pa::ColCompteProd::Libelle));
    // Groups, read-only.
    TGridTableView *g = f->ViewGroupes();
    // The suffix comes from est_admin and is added to the name, not kept in a column of its own.
    EXPECT_EQ(T(g, 0, Pa::ColGroupeProd::Groupe), Pw("Atelier (Admin)"));
    EXPECT_EQ(V(g, 0, Pa::ColGroupeProd::Utilisateurs).toInt(), 3);
    EXPECT_FALSE(V(g, 0, Pa::ColGroupeProd::RouvrirOF).toBool());
    EXPECT_FALSE(g->OptionsData().Editing);
}

TEST_F(ProdAssistantTest, AnUnreadableAuditStopsTheWizard) {
    // All three texts are valid JSON, so the server accepts them, but none is an object, and that
    // is what the wizard needs.
    for (const char *audit : {"[1, 2]", "\"texte\"", "null"}) {
        Audit(Pw(audit));
        // A new recorder for each audit, so that the count of one prompt holds for that case
        // alone.
        TScriptedPrompts prompts;
        EXPECT_FALSE(TFoProdAssistantParametrage::Executer(nullptr)) << audit;
        ASSERT_EQ(prompts.Asked().size(), 1) << audit;
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  Pw("Impossible de lire l'état de configuration Production et Analytique du dossier."));
    }
    // A server error is shown as it comes.
    db->ExecuteDirect(
        Pw("CREATE OR REPLACE FUNCTION public.prod_assistant_etat() RETURNS jsonb LANGUAGE plpgsql AS "
           "$f$ BEGIN RAISE EXCEPTION 'Audit en panne'; END $f$"));
    {
        // Here the reading itself fails, and the server's own words must reach the user instead of
        // the general message used for a wrong shape.
        TScriptedPrompts prompts;
        EXPECT_FALSE(TFoProdAssistantParametrage::Executer(nullptr));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(Pw("Audit en panne")));
    }
    // Only administrators of the dossier open it.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    // The audit function still raises at this point. A single warning about rights, with no word
    // of the failure, shows that the user is checked before the audit is read.
    TScriptedPrompts prompts;
    EXPECT_FALSE(TFoProdAssistantParametrage::Executer(nullptr));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              Pw("Les assistants de mise en place sont réservés aux administrateurs du dossier."));
}

TEST_F(ProdAssistantTest, AccountProposalsFillOnlyBlankCells) {
    TFrProdAssistantParametrage *f = OuvrirAudit();
    // Unticked beforehand, so that finding it ticked afterwards can only come from the click.
    f->chkAnalytClasses67()->setChecked(false);
    {
        TScriptedPrompts prompts;
        f->PreselectionComptesClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    }
    EXPECT_TRUE(f->chkAnalytClasses67()->isChecked());
    // Classes 6 and 7 ticked for analytics, the account "6" alone included.
    EXPECT_FALSE(V(f->ViewComptes(), 0, Pa::ColCompteProd::Analytique).toBool());
    // Class is judged on the first digit: "31" stays unticked while the one-digit "6" is ticked,
    // even though it would be too short as a category account.
    EXPECT_TRUE(V(f->ViewComptes(), 1, Pa::ColCompteProd::Analytique).toBool());
    TGridTableView *a = f->ViewCatArticles();
    // The five account cells of one category, in the order used by the proposals.
    const auto comptes = [&](int ARow) {
        return QStringList{T(a, ARow, Pa::ColCatArtProd::Stock), T(a, ARow, Pa::ColCatArtProd::Achat),
                           T(a, ARow, Pa::ColCatArtProd::Vente), T(a, ARow, Pa::ColCatArtProd::Variation),
                           T(a, ARow, Pa::ColCatArtProd::Conso)};
    };
    // COMPOSANTS holds "MP": the raw-material rule, its purchase account kept.
    EXPECT_EQ(comptes(0), (QStringList{Pw("31"), Pw("3811"), Pw(""), Pw(""), Pw("601")}));
    // The category is written in lower case in the audit and still gets the accounts of
    // semi-finished goods.
    EXPECT_EQ(comptes(1), (QStringList{Pw("351"), Pw(""), Pw(""), Pw("724"), Pw("601")}));
    EXPECT_FALSE(Modifiable(a, 0, Pa::ColCatArtProd::Articles));
    // A category account of one digit is refused at step 3.
    Ecrire(a, 1, Pa::ColCatArtProd::Vente, Pw(" 6 "));
    // The cell was typed as " 6 " and the message shows 6, so blanks are trimmed before the number
    // is judged. ValiderEtape counts from 0, which makes 2 the third step.
    EXPECT_EQ(
        Message([&] { f->ValiderEtape(2); }),
        Pw("Catégorie « produits semi-finis » : numéro de compte invalide (6). Utilisez 2 à 20 chiffres."));
}

TEST_F(ProdAssistantTest, ModelsProposedPerDocumentKind) {
    TFrProdAssistantParametrage *f = OuvrirAudit();
    TGridTableView *m = f->ViewModeles();
    // Of the five document kinds only types 9, 28 and 15 get an accounting model. Type 15 is not
    // in the audit, so its row bears the default category name.
    ASSERT_EQ(Lignes(m), 3);
    EXPECT_EQ(Colonne(m, Pa::ColModeleProd::Document),
              (QStringList{Pw("FABRICATION (type 9)"), Pw("RETOUR FAB (type 28)"),
                           Pw("CHARGES DE PRODUCTION (type 15)")}));
    // The audit has one OD and one purchase journal. Types 9 and 28 find no stock journal and fall
    // back to OD; type 15 takes the purchase one.
    EXPECT_EQ(Colonne(m, Pa::ColModeleProd::Journal), (QStringList{Pw("OD"), Pw("OD"), Pw("ACH")}));
    // RETOUR FAB already has a model, named in the audit but switched off, hence its own state and
    // nothing to create.
    EXPECT_EQ(Colonne(m, Pa::ColModeleProd::Etat),
              (QStringList{Pw("À créer"), Pw("Inactif (existant)"), Pw("À créer")}));
    EXPECT_EQ(Colonne(m, Pa::ColModeleProd::CompteCharge), (QStringList{Pw(""), Pw(""), Pw("611")}));
    // The choices are the dossier's codes in capitals, then the three standard names.
    EXPECT_EQ(m->Columns(Pa::ColModeleProd::Journal)->Properties().Items,
              (QStringList{Pw("OD"), Pw("ACH"), Pw("JSTOCK"), Pw("JACHAT"), Pw("JOD")}));
    // The library's models in the order proposed.
    const QStringList modeles = m->Columns(Pa::ColModeleProd::ModeleType)->Properties().Items;
    // Fatal because entries 0, 1 and 4 are read below: 0 is the proposal for the type 9 row, 1 its
    // simple variant, 4 the one for charges.
    ASSERT_EQ(modeles.size(), 5);
    EXPECT_EQ(T(m, 0, Pa::ColModeleProd::ModeleType), modeles[0]);
    EXPECT_EQ(T(m, 2, Pa::ColModeleProd::ModeleType), modeles[4]);
    // A row whose category has its model is frozen and not to create; the charge account is
    // editable on the charges row only.
    EXPECT_FALSE(V(m, 1, Pa::ColModeleProd::Creer).toBool());
    EXPECT_EQ(T(m, 1, Pa::ColModeleProd::ModeleType), Pw("Avoir maison"));
    for (int c : {Pa::ColModeleProd::Creer, Pa::ColModeleProd::ModeleType, Pa::ColModeleProd::Journal})
        EXPECT_FALSE(Modifiable(m, 1, c));
    EXPECT_FALSE(Modifiable(m, 0, Pa::ColModeleProd::CompteCharge));
    EXPECT_TRUE(Modifiable(m, 2, Pa::ColModeleProd::CompteCharge));
    // The fixed accounts choice proposes the simple models; the grid is rebuilt.
    Ecrire(m, 0, Pa::ColModeleProd::Journal, Pw(""));
    // The journal was just blanked by hand; finding OD in it again proves that changing the mode
    // rebuilds the rows and drops what was typed.
    f->cbModeCompta()->setCurrentIndex(1);
    EXPECT_EQ(T(m, 0, Pa::ColModeleProd::ModeleType), modeles[1]);
    EXPECT_EQ(T(m, 0, Pa::ColModeleProd::Journal), Pw("OD"));
    // Step 4's checks, only on the rows to create.
    struct TCas {
        int Ligne, Colonne;
        const char *Valeur, *Refus;
    };
    // A blank charge account is allowed, but one with a letter is not. Row 1 has its model already
    // and is not ticked for creation, so its blank journal is not looked at.
    const TCas cas[] = {
        {0, Pa::ColModeleProd::ModeleType, " ",
         "FABRICATION (type 9) : choisissez un modèle type SCF ou décochez sa création."},
        {0, Pa::ColModeleProd::Journal, "",
         "FABRICATION (type 9) : choisissez un journal comptable destinataire."},
        {2, Pa::ColModeleProd::CompteCharge, "61A", "Compte de charge de production invalide (61A)."},
        {2, Pa::ColModeleProd::CompteCharge, " ", ""},
        {1, Pa::ColModeleProd::Journal, "", ""},
    };
    for (const TCas &c : cas) {
        // A combo box signals only a real change of index. Going to 0 and back to 1 forces a
        // rebuild, so each case starts without the cell spoilt by the one before.
        f->cbModeCompta()->setCurrentIndex(0);
        f->cbModeCompta()->setCurrentIndex(1);
        Ecrire(m, c.Ligne, c.Colonne, Pw(c.Valeur));
        EXPECT_EQ(Message([&] { f->ValiderEtape(3); }), Pw(c.Refus)) << c.Refus;
    }
    // Unticked, a row is not checked.
    Ecrire(m, 0, Pa::ColModeleProd::ModeleType, QString());
    Ecrire(m, 0, Pa::ColModeleProd::Creer, false);
    Ecrire(m, 2, Pa::ColModeleProd::CompteCharge, Pw("615"));
    // Row 0 has no model but is unticked, and 615 is a valid number for the charges row, so the
    // step passes.
    EXPECT_EQ(Message([&] { f->ValiderEtape(3); }), QString());
}

// A jump forward runs the checks step by step and stops on the first step that refuses. Called
// directly, the move throws its message; started from the list or a button, it shows the message
// as a warning.
TEST_F(ProdAssistantTest, MovesCheckEveryStepPassedForward) {
    TFrProdAssistantParametrage *f = OuvrirAudit();
    // An invalid account is placed in the third step, in the path of the jump made below.
    Ecrire(f->ViewCatArticles(), 0, Pa::ColCatArtProd::Stock, Pw("3x"));
    {
        TScriptedPrompts prompts;
        f->Etapes()->setCurrentRow(7);
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  Pw("Catégorie « COMPOSANTS » : numéro de compte invalide (3x). Utilisez 2 à 20 chiffres."));
    }
    // The jump aimed at the eighth step but ends on the third, and the list selection is brought
    // back to match it.
    EXPECT_EQ(f->Etape(), 2);
    EXPECT_EQ(f->Etapes()->currentRow(), 2);
    EXPECT_TRUE(f->Groupe(2)->isVisibleTo(fenetre.get()));
    EXPECT_EQ(f->lbTitre()->text(), Pw("Étape 3 sur 8 : Plan SCF industriel et imputations d'articles"));
    // Backward moves check nothing; step 2 refuses a retained row without a name.
    Ecrire(f->ViewDocuments(), 0, Pa::ColDocProd::Categorie, Pw("  "));
    // Going back works although the third step still holds "3x" and the second now has a blank
    // name.
    f->AllerEtape(0);
    // Two steps on the way are wrong, and the earlier one is reported: the move halts on the
    // second step and never gets to the account.
    EXPECT_EQ(Message([&] { f->AllerEtape(5); }),
              Pw("Type 11 - Composition (Recette) : renseignez un nom de catégorie de document."));
    EXPECT_EQ(f->Etape(), 1);
    // Unticking the row is enough to pass, its name staying blank; the next refusal then comes
    // from the production category of the same step.
    Ecrire(f->ViewDocuments(), 0, Pa::ColDocProd::Retenir, false);
    f->edNomCatProduction()->setText(Pw(" "));
    EXPECT_EQ(Message([&] { f->AllerEtape(2); }),
              Pw("Renseignez le nom de la catégorie de fiches de production ou décochez sa création."));
    // The name is left blank on purpose: only the untick makes it acceptable.
    f->chkCatProduction()->setChecked(false);
    Ecrire(f->ViewCatArticles(), 0, Pa::ColCatArtProd::Stock, Pw("31"));
    {
        TScriptedPrompts prompts;
        // From the second step the next button goes one step further, and no prompt means that
        // nothing refused the move.
        f->btSuivant()->click();
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    EXPECT_EQ(f->Etape(), 2);
    EXPECT_TRUE(f->btPrecedent()->isVisibleTo(fenetre.get()));
}

TEST_F(ProdAssistantTest, ClosingAsksFromTheSecondStep) {
    // An empty object is a valid audit: missing parts are filled with defaults, so the wizard
    // opens.
    TFrProdAssistantParametrage *f = OuvrirAudit("{}");
    {
        TScriptedPrompts prompts;
        // On the first step there is nothing to lose, so the window closes at once with a cancel
        // result.
        f->FermerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty());
        EXPECT_EQ(fenetre->ModalResult(), mrCancel);
    }
    // Ouvrir creates the new window before it lets go of the old one; resetting first keeps the
    // two from existing together. The stub is still in place for the second opening.
    fenetre.reset();
    f = Ouvrir();
    f->AllerEtape(1);
    // The scripted answer is No. The modal result then has to remain mrNone, since any other value
    // would close the window.
    TScriptedPrompts prompts({TPromptResult::No});
    f->FermerClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, Pw("Quitter l'assistant sans enregistrer le paramétrage ?"));
    EXPECT_EQ(fenetre->ModalResult(), mrNone);
}

TEST_F(ProdAssistantTest, ProfilesReplaceTheSectionsAndKeys) {
    TFrProdAssistantParametrage *f = OuvrirAudit("{}");
    EXPECT_EQ(f->ModeCharges(), 0);
    // Choosing a profile acts at once: it sets the charge mode and replaces both the sections and
    // the keys, without any button.
    f->cbProfilIndus()->setCurrentIndex(2);
    EXPECT_EQ(f->ModeCharges(), 1);
    EXPECT_EQ(Lignes(f->ViewSections()), 6);
    ASSERT_EQ(Lignes(f->ViewCles()), 8);
    // removeDuplicates returns how many entries it took out. Eight lines less five repeats leave
    // three distinct orders.
    EXPECT_EQ(Colonne(f->ViewCles(), Pa::ColCle::Ordre).removeDuplicates(), 5);
    // USINE only groups other sections and is not imputable, so it can neither give nor receive.
    EXPECT_FALSE(f->ListesSections().Cibles.contains(Pw("USINE")));
    EXPECT_FALSE(f->ListesSections().Sources.contains(Pw("USINE")));
    f->cbProfilIndus()->setCurrentIndex(3);
    EXPECT_EQ(f->ModeCharges(), 0);
    EXPECT_EQ(Colonne(f->ViewSections(), Pa::ColSection::Code).front(), Pw("ATELIERS"));
    f->cbProfilIndus()->setCurrentIndex(0);
    // ADMIN renamed: the profile's keys no longer fit, keys are generated from the tree.
    Ecrire(f->ViewSections(), 4, Pa::ColSection::Code, Pw("DIRECTION"));
    // Only the code of a section was changed, yet the button must not bring back lines for ADMIN,
    // which the tree no longer has.
    f->ChargerModeleClesClick();
    EXPECT_EQ(Colonne(f->ViewCles(), Pa::ColCle::CleCode),
              (QStringList{Pw("CLE-DIRECTION"), Pw("CLE-DIRECTION"), Pw("CLE-DIRECTION"), Pw("CLE-MAINT"),
                           Pw("CLE-MAINT")}));
    // The grid returns the share as text with two decimals; 33.34 is the first share of an even
    // split over three targets.
    EXPECT_EQ(T(f->ViewCles(), 0, Pa::ColCle::Part), Pw("33.34"));
    // Entering step 6 offers the renamed section.
    f->MontrerEtape(5);
    EXPECT_TRUE(f->ListesSections().Sources.contains(Pw("DIRECTION")));
    // The drop-down of the source column has to hold the same codes as the list, otherwise the
    // user could not pick the renamed section.
    EXPECT_EQ(f->ViewCles()->Columns(Pa::ColCle::Source)->Properties().Items, f->ListesSections().Sources);
    // "Recharger le modèle du profil" restores both grids.
    f->ChargerModeleSectionsClick();
    EXPECT_EQ(T(f->ViewSections(), 4, Pa::ColSection::Code), Pw("ADMIN"));
    EXPECT_EQ(T(f->ViewCles(), 0, Pa::ColCle::CleCode), Pw("CLE-ADMIN"));
}

TEST_F(ProdAssistantTest, SectionAndKeyButtonsAndChecks) {
    TFrProdAssistantParametrage *f = OuvrirAudit("{}");
    // The new row goes to the end, is named after the new number of rows, and takes the focus.
    f->AjouterSectionClick();
    ASSERT_EQ(Lignes(f->ViewSections()), 6);
    EXPECT_EQ(T(f->ViewSections(), 5, Pa::ColSection::Code), Pw("SEC-6"));
    EXPECT_EQ(f->ViewSections()->FocusedRecordIndex(), 5);
    // Removal works on the focused row, so the focus is moved to the first one; ATELIERS goes and
    // ATEL-A moves up.
    f->ViewSections()->SetFocusedRecordIndex(0);
    f->RetirerSectionClick();
    EXPECT_EQ(T(f->ViewSections(), 0, Pa::ColSection::Code), Pw("ATEL-A"));
    // A key line typed: the live line follows each edit.
    f->AjouterCleClick();
    // The new line takes the first source in tree order, MAINT, and a share of 100. CLE-MAINT
    // already had 60 + 40, so the live line reads 200.
    ASSERT_EQ(Lignes(f->ViewCles()), 6);
    EXPECT_EQ(T(f->ViewCles(), 5, Pa::ColCle::Source), Pw("MAINT"));
    EXPECT_EQ(T(f->ViewCles(), 5, Pa::ColCle::Cible), Pw("ATEL-A"));
    EXPECT_TRUE(f->lbControleCles()->text().endsWith(Pw("CLE-MAINT = 200.00 % (À AJUSTER)")));
    // The focus is set on the added line, so that its removal brings the key back to 100.
    f->ViewCles()->SetFocusedRecordIndex(5);
    f->RetirerCleClick();
    EXPECT_TRUE(f->lbControleCles()->text().endsWith(Pw("CLE-MAINT = 100.00 % (OK)")));
    // 50 + 49.99 passes, 50 + 49.98 does not; a grouping node is no target.
    Ecrire(f->ViewCles(), 3, Pa::ColCle::Part, 50.0);
    // Rows 3 and 4 are the two lines of CLE-MAINT. The share is written as text with a comma here
    // and as a number elsewhere; both forms are understood.
    Ecrire(f->ViewCles(), 4, Pa::ColCle::Part, Pw("49,99"));
    EXPECT_EQ(Message([&] { f->ValiderEtape(5); }), QString());
    EXPECT_TRUE(f->lbControleCles()->text().endsWith(Pw("CLE-MAINT = 99.99 % (OK)")));
    Ecrire(f->ViewCles(), 4, Pa::ColCle::Part, 49.98);
    EXPECT_EQ(
        Message([&] { f->ValiderEtape(5); }),
        Pw("La clé « CLE-MAINT » totalise 99.98 % : ajustez ses lignes pour atteindre exactement 100 %"));
    EXPECT_TRUE(f->lbControleCles()->text().endsWith(Pw("CLE-MAINT = 99.98 % (À AJUSTER)")));
    // This share and the section code blanked next stay wrong until the end, so the passes below
    // are due to the axis box alone.
    Ecrire(f->ViewCles(), 4, Pa::ColCle::Part, 150.0);
    Ecrire(f->ViewSections(), 4, Pa::ColSection::Code, QString());
    EXPECT_FALSE(Message([&] { f->ValiderEtape(4); }).isEmpty());
    // Without the CENTRE axis neither grid is checked.
    f->chkAxeCentre()->setChecked(false);
    EXPECT_EQ(Message([&] { f->ValiderEtape(4); }), QString());
    EXPECT_EQ(Message([&] { f->ValiderEtape(5); }), QString());
}

TEST_F(ProdAssistantTest, SectionsAndKeysReadFromTheAudit) {
    // The third section has its imputable flag as the text "true", the share is text as well, and
    // the key line carries no order: three deviations that the reading has to settle.
    TFrProdAssistantParametrage *f = OuvrirAudit(R"({
      "sections_centre": [{"code": "usine", "libelle": "Usine", "parent_code": "", "nature": "Principale",
                           "unite_oeuvre": "", "imputable": false},
                          {"code": "L1", "libelle": "Ligne 1", "parent_code": "usine", "nature": "principale",
                           "unite_oeuvre": "H", "imputable": true},
                          {"code": "ENERGIE", "libelle": "Energie", "parent_code": "", "nature": "auxiliaire",
                           "unite_oeuvre": "KWH", "imputable": "true"}],
      "repartitions_centre": [{"source_code": "ENERGIE", "cle_code": "CLE-E", "cle_libelle": "E",
                               "cible_code": "L1", "valeur": "100"}]})");
    // Codes are shown as the dossier has them, "usine" keeping its small letters.
    EXPECT_EQ(Colonne(f->ViewSections(), Pa::ColSection::Code),
              (QStringList{Pw("usine"), Pw("L1"), Pw("ENERGIE")}));
    EXPECT_EQ(T(f->ViewSections(), 0, Pa::ColSection::Nature), Pw("Principale")); // as read
    EXPECT_FALSE(V(f->ViewSections(), 2, Pa::ColSection::Imputable).toBool());    // only JSON true
    ASSERT_EQ(Lignes(f->ViewCles()), 1);
    EXPECT_EQ(V(f->ViewCles(), 0, Pa::ColCle::Ordre).toInt(), 10); // the default order
    EXPECT_EQ(V(f->ViewCles(), 0, Pa::ColCle::Part).toDouble(), 100.0);
    // USINE is a grouping node and ENERGIE counts as not imputable because of its text flag, which
    // leaves L1 as the only target.
    EXPECT_EQ(f->ListesSections().Cibles, (QStringList{Pw("L1")}));
    // ENERGIE is auxiliary but not imputable, and a source must be both, so the list is empty
    // although a key names it.
    EXPECT_TRUE(f->ListesSections().Sources.isEmpty());
}

// No stub here: the rows below are read by the schema's own function, within the same transaction,
// and disappear with the rollback.
TEST_F(ProdAssistantTest, AuditComputedFromTheDossier) {
    // The last digits of each category id repeat its document type: 11, 33, 9 and 28. Type 15 is
    // left out, only type 9 is tied to a stock, and a single link is made. ADMIN is inserted
    // between USINE and its child L1, so the order of the sections read back cannot be mere
    // insertion order.
    db->ExecuteDirect(Pw(
        "UPDATE utilisateurs SET usergroup_id = NULL; DELETE FROM usergroups CASCADE;"
        "INSERT INTO catstock (id, categorie) VALUES ('0190a1b2-7400-7000-8000-000000000001', 'Atelier');"
        "INSERT INTO catfacture (id, categorie, typex, fmtcode) VALUES "
        "('0190a1b2-7400-7000-8000-000000000011', 'RECETTES', 11, 'R#####'),"
        "('0190a1b2-7400-7000-8000-000000000033', 'OF', 33, NULL),"
        "('0190a1b2-7400-7000-8000-000000000009', 'PRODUCTION', 9, 'P#####'),"
        "('0190a1b2-7400-7000-8000-000000000028', 'AVOIR PROD', 28, 'A#####');"
        "INSERT INTO docstock (codecat_id, catfact_id, typex) VALUES "
        "('0190a1b2-7400-7000-8000-000000000001', '0190a1b2-7400-7000-8000-000000000009', 9);"
        "INSERT INTO catlienfacture (id, typex, categorie, catfact_id) VALUES "
        "('0190a1b2-7400-7000-8000-000000000101', 1, 'LIAISON PROD', '0190a1b2-7400-7000-8000-000000000009');"
        "INSERT INTO doclienfacture (typex, codecat_id, catfact_id) VALUES "
        "(1, '0190a1b2-7400-7000-8000-000000000101', '0190a1b2-7400-7000-8000-000000000033');"
        "INSERT INTO comptapiecesmodel (libelle, catfact_id, actif) VALUES "
        "('Production', '0190a1b2-7400-7000-8000-000000000009', true);"
        "INSERT INTO comptacomptes (cpnumero, libcompte, actif, estanalytique) VALUES "
        "('601', 'Matières consommées', true, true) ON CONFLICT (cpnumero) DO UPDATE SET actif = true;"
        "INSERT INTO catarticle (id, categorie) VALUES ('0190a1b2-7400-7000-8000-000000000201', 'MATIERES');"
        "INSERT INTO catarticle_compta (catarticle_id, cp_stock, cp_consommation) VALUES "
        "('0190a1b2-7400-7000-8000-000000000201', '31', '601');"
        "INSERT INTO compta_analyt_axes (id, code, libelle) VALUES "
        "('0190a1b2-7400-7000-8000-000000000301', 'centre', 'Centres');"
        "INSERT INTO compta_analyt_sections (id, axe_id, parent_id, code, libelle, nature, imputable) VALUES "
        "('0190a1b2-7400-7000-8000-000000000311', '0190a1b2-7400-7000-8000-000000000301', NULL, 'USINE', "
        "'Usine', "
        "'principale', false),"
        "('0190a1b2-7400-7000-8000-000000000313', '0190a1b2-7400-7000-8000-000000000301', NULL, 'ADMIN', "
        "'Admin', "
        "'structure', true),"
        "('0190a1b2-7400-7000-8000-000000000312', '0190a1b2-7400-7000-8000-000000000301', "
        "'0190a1b2-7400-7000-8000-000000000311', 'L1', 'Ligne', 'principale', true);"
        "INSERT INTO usergroups (nom, access) VALUES ('Saisie', "
        "'{\"actions\":{\"production.of.rouvrir\":false,\"comptabilite.generer\":false}}');"));
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT public.prod_assistant_etat()::text"), true);
    q->Execute();
    const TJsonValue e = Json::Parse(q->AsString(0));
    q->Close();
    ASSERT_EQ(e["catdocs"].size(), 4u);
    // Finds the category of a document type and gives a null value when there is none, so rows are
    // checked without relying on their order.
    const auto categorie = [&e](int ATypex) {
        for (const TJsonValue &c : e["catdocs"])
            if (c["typex"] == ATypex)
                return c;
        return TJsonValue();
    };
    EXPECT_EQ(categorie(9)["dans_stock"], true);
    EXPECT_EQ(categorie(28)["dans_stock"], false);
    EXPECT_EQ(categorie(9)["modele_libelle"], "Production");
    // The mask was inserted as NULL and comes out as an empty text, not as a JSON null.
    EXPECT_EQ(categorie(33)["fmtcode"], "");
    // One link of four: OF → Production.
    std::vector<bool> liens;
    for (const TJsonValue &l : e["liaisons"])
        liens.push_back(l["existe"].get<bool>());
    // The four links always come in one order, so a position stands for a link; only the third was
    // created.
    EXPECT_EQ(liens, (std::vector<bool>{false, false, true, false}));
    const auto compte = [&e](const char *ANumero) {
        for (const TJsonValue &c : e["comptes_indus"])
            if (c["cpnumero"] == ANumero)
                return c;
        return TJsonValue();
    };
    EXPECT_EQ(compte("601")["existe"], true);
    EXPECT_EQ(compte("601")["estanalytique"], true);
    // An account the dossier lacks is still listed, with the advice and the role that the wizard
    // shows for it.
    EXPECT_EQ(compte("611")["existe"], false);
    EXPECT_EQ(compte("611")["rec_ana"], true);
    EXPECT_FALSE(compte("611")["role_pedagogique"].get<std::string>().empty());
    EXPECT_EQ(e["catarticles"][0]["cp_stock"], "31");
    EXPECT_EQ(e["catarticles"][0]["cp_vente"], "");
    // The tree, parents before their children, and no key yet.
    std::vector<std::string> codes;
    for (const TJsonValue &s : e["sections_centre"])
        codes.push_back(s["code"].get<std::string>() + "<" + s["parent_code"].get<std::string>());
    // Each entry reads code, "<", parent code. A section at the top has nothing after the sign,
    // and USINE comes before L1, which depends on it.
    EXPECT_EQ(codes, (std::vector<std::string>{"ADMIN<", "USINE<", "L1<USINE"}));
    EXPECT_EQ(e["repartitions_centre"], TJsonValue::array());
    ASSERT_EQ(e["groupes"].size(), 1u);
    // The group's access text denies two actions only. Rights it does not mention are granted,
    // which is why the production sheets and the analytic consultation read true.
    EXPECT_EQ(e["groupes"][0]["prod_fiches"], true);
    EXPECT_EQ(e["groupes"][0]["prod_of_rouvrir"], false);
    EXPECT_EQ(e["groupes"][0]["analyt_consulter"], true);
    EXPECT_EQ(e["groupes"][0]["analyt_ventiler"], false);
    EXPECT_EQ(e["score"]["total"], 100);
    // Each point of attention costs ten points out of 100; with three of them, for instance, the
    // score is 70.
    EXPECT_EQ(e["score"]["points"].get<int>() + 10 * int(e["score"]["points_attention"].size()), 100);
    // Sections exist without any key, which must be one of the points raised. The text searched
    // for stays within plain ASCII, so it is found however the dump writes accented letters.
    EXPECT_NE(e["score"]["points_attention"].dump().find("Sections sans cl"), std::string::npos)
        << e["score"]["points_attention"].dump();
}

TEST_F(ProdAssistantTest, AReloadKeepsTheStepAndTheChoices) {
    TFrProdAssistantParametrage *f = OuvrirAudit("{}");
    // A profile other than the first, so that keeping it can be told apart from a return to the
    // default.
    f->cbProfilIndus()->setCurrentIndex(1);
    f->AllerEtape(2);
    // A typed value that the reload is expected to lose: the grids are filled again from the
    // audit, and only the step and the profile survive.
    Ecrire(f->ViewDocuments(), 0, Pa::ColDocProd::Categorie, Pw("RECETTE MAISON"));
    // The audit changes while the wizard is open; the reload has to read it anew and not reuse the
    // empty one.
    Audit(Pw(PwAudit));
    f->Actualiser(TGUID());
    EXPECT_EQ(f->Etape(), 2);
    EXPECT_EQ(f->ProfilIndus(), 1);
    EXPECT_EQ(T(f->ViewDocuments(), 0, Pa::ColDocProd::Categorie), Pw("COMPOSITION"));
    // This name exists only in the second audit, which proves that it was the one read.
    EXPECT_EQ(T(f->ViewDocuments(), 2, Pa::ColDocProd::Categorie), Pw("FABRICATION"));
    // No section in the audit: the tree of the profile chosen.
    EXPECT_EQ(T(f->ViewSections(), 0, Pa::ColSection::Code), Pw("ATELIER"));
    // The frame names its help page, which the help button opens.
    EXPECT_EQ(f->PageAide(QPoint()), Pw("guides/assistant-production-analytique"));
}
