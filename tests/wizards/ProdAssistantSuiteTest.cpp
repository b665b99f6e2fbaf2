// The simulator, the summary and the apply of the production set-up wizard over a real dossier,
// offscreen. Some cases feed the wizard an audit of their own (the audit function is replaced
// inside the test's transaction, which rolls it back); the apply cases run the schema's own
// audit and apply on the cluster.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/FormatSettings.h"
#include "platform/JsonFull.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Theme.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/FrProdAssistantParametrage.h"
#include "wizards/FrProdAssistantSuite.h"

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

// Accented French expectations and SQL in this file are UTF-8 literals. They go through fromUtf8
// so that the text compared or sent does not depend on the compiler's or machine's narrow
// character set.
QString Sw(const char *s) {
    return QString::fromUtf8(s);
}

namespace SwCout = ProdSimulation::ColCout;
namespace SwCascade = ProdSimulation::ColCascade;

// An audit with a stock category, an existing production category without a model, one without
// a stock link, two article categories and two industrial accounts.
const char *const SwAudit = R"({
  "catstocks": [{"id": "0190a1b2-7400-7000-8000-0000000000c1", "categorie": "MATIERES"}],
  "catdocs": [
    {"typex": 9, "id": "0190a1b2-7400-7000-8000-000000000009", "categorie": "PRODUCTION", "fmtcode": "PRD",
     "flgtva": false, "dans_stock": true, "modele_libelle": "", "modele_actif": false},
    {"typex": 15, "id": "0190a1b2-7400-7000-8000-000000000015", "categorie": "CHARGES ATELIER", "fmtcode": "CH",
     "flgtva": true, "dans_stock": false, "modele_libelle": "", "modele_actif": false}],
  "catarticles": [
    {"id": "0190a1b2-7400-7000-8000-0000000000a1", "categorie": "MATIERES PREMIERES", "cp_stock": "31",
     "cp_achat": "", "cp_vente": "", "cp_variation": "", "cp_consommation": "601", "nb_articles": 3, "cpnumero": ""},
    {"id": "0190a1b2-7400-7000-8000-0000000000a2", "categorie": "DIVERS", "cp_stock": "", "cp_achat": "",
     "cp_vente": "", "cp_variation": "", "cp_consommation": "", "nb_articles": 0, "cpnumero": "300"}],
  "comptes_indus": [
    {"cpnumero": "355", "libcompte": "Produits finis", "existe": true, "actif": false, "estanalytique": false,
     "rec_ana": false, "role_pedagogique": "Stock PF", "nature": "A", "parentcp": "35", "estauxiliaire": false,
     "estlettrable": false},
    {"cpnumero": "611", "libcompte": "Sous-traitance", "existe": false, "actif": false, "estanalytique": false,
     "rec_ana": true, "role_pedagogique": "Sous-traitance", "nature": "C", "parentcp": "61", "estauxiliaire": false,
     "estlettrable": false}],
  "journaux": [{"typex": 10, "codejournal": "jstock"}]
})";

// Each test runs between the BEGIN of SetUp and the ROLLBACK of TearDown, so stubbed functions,
// inserted rows and the result of an apply all vanish together. The usual order is Audit() to
// replace what the wizard will read, Ouvrir() to build and load the window, then changes through
// the grids and editors, and finally checks on the payload, the summary or the database. A stub
// set after Ouvrir() has no effect on what that window has already loaded.
class ProdAssistantSuiteTest : public PgDossierTest {
protected:
    // The base class may skip the test or fail fatally, in which case there may be no connection
    // to work on and the rest is left out. GoogleTest still calls TearDown then, which is why
    // FTransaction is set only once BEGIN has passed.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This flag belongs to the shared user information and not to the fixture, so TearDown has
        // to put it back to false or the next test would inherit administrator rights.
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        FTransaction = true;
    }
    // The order matters: the window is destroyed first, while the connection and the dossier it
    // works on still exist, then the transaction is undone, and the base class takes down the rest
    // last.
    void TearDown() override {
        fenetre.reset();
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    // The JSON is placed between $j$ quotes inside a function body quoted with $f$, so its quotes
    // and accents need no escaping, but it must contain neither of these two markers. The ::jsonb
    // cast makes malformed JSON an SQL error instead of an odd audit.
    void Audit(const char *AJson) {
        db->ExecuteDirect(
            QStringLiteral("CREATE OR REPLACE FUNCTION public.prod_assistant_etat() RETURNS jsonb "
                           "LANGUAGE sql AS $f$ SELECT $j$%1$j$::jsonb $f$")
                .arg(Sw(AJson)));
    }
    // Builds a new window, runs its initial load and keeps a borrowed pointer to its suite. The
    // check on the cast is EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers therefore assert on suite themselves before using it.
    TFrProdAssistantParametrage *Ouvrir() {
        fenetre.reset(TFoBase::Create<TFoProdAssistantParametrage>(nullptr, nullptr, true));
        TFrProdAssistantParametrage *f = fenetre->Cadre();
        f->Initialiser();
        suite = dynamic_cast<TProdAssistantSuite *>(f->Suite());
        EXPECT_NE(suite, nullptr);
        return f;
    }

    // Gives the raw value held by the data controller, before any formatting; Cellule() gives the
    // text as the grid shows it. Amounts are checked with Cellule() because their grouping and
    // units are part of what is expected.
    static QVariant V(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }
    // Writes straight to the data controller, without opening a cell editor, so a test can set a
    // value in any row whatever step is on display.
    static void Ecrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
        AView->DataController()->SetValue(ARow, ACol, AValeur);
    }
    static int Lignes(TGridTableView *AView) { return AView->DataController()->RecordCount(); }
    // The first row whose column holds the value.
    static int Ligne(TGridTableView *AView, int ACol, const QVariant &AValeur) {
        for (int r = 0; r < Lignes(AView); ++r)
            if (V(AView, r, ACol).toString() == AValeur.toString())
                return r;
        return -1;
    }
    static QString Cellule(TGridTableView *AView, int ARow, int ACol) {
        return AView->CellText(ARow, AView->Columns(ACol));
    }
    // Expects a query that returns one row with a number in its first column, such as a count(*)
    // or a jsonb_array_length.
    int64_t Compter(const char *ASql) {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(Sw(ASql), true);
        q->Execute();
        const int64_t n = q->AsInt64(0);
        q->Close();
        return n;
    }

    std::unique_ptr<TFoProdAssistantParametrage> fenetre;
    // Owned by the window, not by the fixture: it dangles as soon as fenetre is reset and is valid
    // again only after the next Ouvrir().
    TProdAssistantSuite *suite = nullptr;
    bool FTransaction = false;
};

} // namespace

// With an empty audit the figures come from the wizard's own starting proposals. The summary line
// adds up: 55 000 of stock cost and 16 000 of indirect charges make the 71 000 of complete cost.
TEST_F(ProdAssistantSuiteTest, SimulatorFollowsItsInputsTheMethodAndTheKeys) {
    Audit("{}");
    TFrProdAssistantParametrage *f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    // The audit load simulated the initial batch with the multi-workshop keys it generated.
    EXPECT_EQ(
        suite->lbSynthese()->text(),
        Sw("Coût de stock total : 55 000.00 DA   |   Indirects déversés (CENTRE) : 16 000.00 DA   |   Coût "
           "complet global : 71 000.00 DA   |   Choix actif : ★ Mode 0 — Sur la valeur"));
    TGridTableView *couts = suite->ViewCouts();
    // The rows come in two blocks, one per mode: row 3 is row 0 valued by the other method. The
    // impact is a row's unit cost less that of the active mode, so -593.02 on row 3 against 4
    // 093.02 on row 0 means 3 500.00 by quantity.
    ASSERT_EQ(Lignes(couts), 6);
    EXPECT_EQ(Cellule(couts, 0, SwCout::Qte), QLatin1String("10"));
    EXPECT_EQ(Cellule(couts, 0, SwCout::Matieres), QLatin1String("30 000.00"));
    EXPECT_EQ(Cellule(couts, 0, SwCout::Cump), QLatin1String("4 093.02"));
    EXPECT_EQ(Cellule(couts, 3, SwCout::Impact), QLatin1String("-593.02 DA/u"));
    EXPECT_EQ(Cellule(couts, 4, SwCout::Impact), QLatin1String("+197.67 DA/u"));
    TGridTableView *cascade = suite->ViewCascade();
    ASSERT_EQ(Lignes(cascade), 8);
    EXPECT_EQ(Cellule(cascade, 5, SwCascade::Cible), QLatin1String("ATEL-A"));
    EXPECT_EQ(Cellule(cascade, 5, SwCascade::Recu), QLatin1String("8 960.00"));
    // A workshop at the end of the cascade gives nothing away, and the cell stays blank instead of
    // showing 0.00.
    EXPECT_EQ(Cellule(cascade, 5, SwCascade::Cede), QString());
    EXPECT_EQ(Cellule(cascade, 7, SwCascade::Statut), Sw("Écart compta générale : 0.00 DA"));
    EXPECT_EQ(Lignes(suite->ViewEcritures()), 8);

    // The method of the first step swaps the active mode.
    f->cbModeCharges()->setCurrentIndex(1);
    // The star and the (ACTIF) mark move with the combo box, and the reference of the impact moves
    // too: row 0 now shows +593.02, the exact opposite of what row 3 showed before.
    EXPECT_EQ(V(couts, 0, SwCout::Mode).toString(), Sw("Mode 0 — Sur la valeur"));
    EXPECT_EQ(V(couts, 3, SwCout::Mode).toString(), Sw("★ Mode 1 — Quantité (ACTIF)"));
    EXPECT_EQ(Cellule(couts, 0, SwCout::Impact), QLatin1String("+593.02 DA/u"));
    EXPECT_TRUE(suite->lbSynthese()->text().endsWith(Sw("Choix actif : ★ Mode 1 — Sur la quantité")));

    // Each input recomputes at once; a key short of 100 % shows what it loses.
    suite->edSimChgAux()->SetValue(10000);
    // The label is read right after SetValue, with no click on the simulate button, which proves
    // that the editor itself triggers the computation.
    EXPECT_TRUE(suite->lbSynthese()->text().contains(Sw("Indirects déversés (CENTRE) : 10 000.00 DA")));
    std::vector<ProdAssistant::TLigneCle> cles = f->LignesCles();
    // The test reaches for index 2 below, so a different number of proposed lines must stop it
    // here.
    ASSERT_EQ(cles.size(), 5u);
    cles[2].Part = 20; // ADMIN → ATEL-B: the key totals 80 %
    // Writing the key lines is followed by an explicit simulation, unlike the numeric input above.
    // The missing 20 % leaves a gap of 1 000.00, which puts 5 000.00 through the ADMIN key.
    f->EcrireCles(cles);
    suite->btSimuler()->click();
    EXPECT_EQ(Cellule(cascade, Lignes(cascade) - 1, SwCascade::Statut),
              Sw("Écart compta générale : 1 000.00 DA"));

    // No key line: the single information row, shown on entering the step.
    f->EcrireCles({});
    // Nothing is clicked this time: the old rows give way to the information row only because
    // showing step 6 runs the simulation again.
    f->MontrerEtape(6);
    ASSERT_EQ(Lignes(cascade), 1);
    EXPECT_EQ(V(cascade, 0, SwCascade::Etape).toString(), QLatin1String("Info"));
    // isVisibleTo tells whether the group would be visible if the window were shown, so it works
    // although the test never shows the window.
    EXPECT_TRUE(f->Groupe(6)->isVisibleTo(fenetre.get()));
}

TEST_F(ProdAssistantSuiteTest, RowColoursFollowTheContentColourOfTheLook) {
    Audit("{}");
    Ouvrir();
    ASSERT_NE(suite, nullptr);
    TGridTableView *couts = suite->ViewCouts();
    // The handler is called by hand below, and calling an empty std::function would throw, so its
    // presence is asserted first.
    ASSERT_TRUE(couts->OnCustomDrawCell);
    // Stands in for the grid's paint pass: it fills the draw information as for a real cell and
    // lets the handler alter it. Magenta is a marker the handler would not choose, so a background
    // that is still magenta proves it was left alone.
    const auto dessiner = [couts](int ARow, int ACol, bool ASelected) {
        TGridCellDrawInfo info;
        info.Column = couts->Columns(ACol);
        info.RecordIndex = ARow;
        info.Selected = ASelected;
        info.Text = couts->CellText(ARow, info.Column);
        info.Background = QColor(Qt::magenta);
        couts->OnCustomDrawCell(couts, info);
        return info;
    };
    TGridCellDrawInfo cump = dessiner(0, SwCout::Cump, false);
    EXPECT_EQ(cump.Background.name(), QLatin1String("#daebff"));
    EXPECT_TRUE(cump.Font.bold());
    // Row 4 carries a positive impact, +197.67 DA/u with the starting batch, so this is the text
    // colour of a unit cost that rises.
    EXPECT_EQ(dessiner(4, SwCout::Impact, false).TextColor.name(), QLatin1String("#ba440a"));
    // A selected cell keeps the grid's selection colours.
    EXPECT_EQ(dessiner(0, SwCout::Cump, true).Background, QColor(Qt::magenta));
    ASSERT_TRUE(Theme::AppliquerTheme(QStringLiteral("Velmor_Theme_sombre")));
    // The same window is drawn again without being rebuilt, so the colours must be looked up at
    // each draw and not kept from the first one. The theme is global to the application and is
    // removed before the checks, so it does not leak into later tests.
    cump = dessiner(0, SwCout::Cump, false);
    Theme::RetirerTheme();
    EXPECT_EQ(cump.Background.name(), QLatin1String("#223e62"));
    EXPECT_EQ(cump.TextColor.name(), QLatin1String("#a5d7ff"));
}

TEST_F(ProdAssistantSuiteTest, PayloadOfEveryStep) {
    Audit(SwAudit);
    TFrProdAssistantParametrage *f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    TGridTableView *docs = f->ViewDocuments(), *modeles = f->ViewModeles();
    const int of = Ligne(docs, ProdAssistant::ColDocProd::Typex, 33);
    ASSERT_GE(of, 0);
    // Deselects a document so that the payload can be checked for a row that is refused: it is
    // still sent, with retenir false.
    Ecrire(docs, of, ProdAssistant::ColDocProd::Retenir, false);
    const int charges = Ligne(modeles, ProdAssistant::ColModeleProd::Typex, 15);
    const int avoir = Ligne(modeles, ProdAssistant::ColModeleProd::Typex, 28);
    ASSERT_GE(charges, 0);
    ASSERT_GE(avoir, 0);
    // The account typed in the model row must end up in the first line of the model sent for type
    // 15, replacing the proposed one.
    Ecrire(modeles, charges, ProdAssistant::ColModeleProd::CompteCharge, QStringLiteral("615"));
    Ecrire(modeles, avoir, ProdAssistant::ColModeleProd::ModeleType, Sw("Modèle absent de la bibliothèque"));
    // The outer blanks check that the name is trimmed, and the accented letters serve the check on
    // the escapes in the text sent.
    f->edNomCatProduction()->setText(Sw("  FICHES ÉTÉ "));

    const TJsonValue p = suite->ConstruirePayload();
    std::vector<std::string> membres;
    for (auto it = p.begin(); it != p.end(); ++it)
        membres.push_back(it.key());
    // The comparison covers the order of the members as well as their names, so moving a member in
    // the payload breaks this test even when nothing is missing.
    EXPECT_EQ(membres, (std::vector<std::string>{"mode_charges", "catstock_id", "creer_liaisons",
                                                 "simuler_deversement", "catdocs", "catproduction",
                                                 "comptes_indus", "activer_analytique_classes", "catarticles",
                                                 "journaux_creer", "modeles_creer", "axes", "sections",
                                                 "cles", "repartitions", "defauts_comptes"}));
    EXPECT_EQ(p["mode_charges"], 0);
    EXPECT_EQ(p["catstock_id"], "0190a1b2-7400-7000-8000-0000000000c1");
    ASSERT_EQ(p["catdocs"].size(), 5u);
    for (const TJsonValue &d : p["catdocs"]) {
        // Each document row is sent, retained or not. Those known to the audit carry their id,
        // while type 28, absent from it, goes with an empty id and the category name proposed by
        // the wizard.
        EXPECT_EQ(d["retenir"], d["typex"] != 33) << d.dump();
        if (d["typex"] == 9) {
            EXPECT_EQ(d["id"], "0190a1b2-7400-7000-8000-000000000009");
            EXPECT_EQ(d["lier_stock"], true);
        }
        if (d["typex"] == 28) {
            EXPECT_EQ(d["id"], "");
            EXPECT_EQ(d["categorie"], "AVOIR DE PRODUCTION");
        }
    }
    EXPECT_EQ(p["catproduction"]["categorie"], Json::ToStd(Sw("FICHES ÉTÉ")));
    ASSERT_EQ(p["comptes_indus"].size(), 2u);
    EXPECT_EQ(p["comptes_indus"][1]["cpnumero"], "611");
    // The audit gives false for the current flag of 611 and true for rec_ana, so the value sent is
    // the proposal and not a copy of the account's present state.
    EXPECT_EQ(p["comptes_indus"][1]["estanalytique"], true);
    EXPECT_EQ(p["comptes_indus"][1]["parentcp"], "61");
    // The category without any account is not sent; the other takes its stock account by default.
    ASSERT_EQ(p["catarticles"].size(), 1u);
    // The audit leaves cpnumero empty for this category and gives 31 as cp_stock, hence 31. The
    // other category does have a cpnumero, 300, but none of the five cp_ accounts, and that is
    // what keeps it out.
    EXPECT_EQ(p["catarticles"][0]["cpnumero"], "31");
    EXPECT_EQ(p["catarticles"][0]["cp_consommation"], "601");
    EXPECT_EQ(p["catarticles"][0]["propager_articles_vides"], false);
    EXPECT_EQ(p["journaux_creer"].size(), 3u);
    // Three rows to create, one whose model the library lacks: two sent.
    ASSERT_EQ(p["modeles_creer"].size(), 2u);
    const TJsonValue &m9 = p["modeles_creer"][0], &m15 = p["modeles_creer"][1];
    EXPECT_EQ(m9["typex"], 9);
    EXPECT_EQ(m9["categorie_id"], "0190a1b2-7400-7000-8000-000000000009");
    EXPECT_EQ(m9["journal_code"], "JSTOCK");
    EXPECT_EQ(m9["actif"], false);
    EXPECT_EQ(m9["libelle"],
              Json::ToStd(Sw("PRODUCTION (type 9) — Production : coût complet par comptes détaillés "
                             "des articles")));
    EXPECT_EQ(m15["typex"], 15);
    ASSERT_FALSE(m15["lignes"].empty());
    EXPECT_EQ(m15["lignes"][0]["cpnumero"], "615");
    // The role of a line serves the wizard alone and must not reach the server.
    EXPECT_FALSE(m15["lignes"][0].contains("role"));
    EXPECT_EQ(p["axes"].size(), 3u);
    EXPECT_EQ(p["sections"].size(), 5u);
    // Five key lines are proposed, but the payload groups them under their keys, so two entries
    // are expected here while the summary further down speaks of five lines.
    EXPECT_EQ(p["cles"].size(), 2u);
    EXPECT_EQ(p["repartitions"].size(), 2u);
    QStringList defauts;
    for (const TJsonValue &d : p["defauts_comptes"])
        defauts << Json::FromStd(d["cpnumero"].get<std::string>() + ":" +
                                 d["section_code"].get<std::string>());
    // Joining account and section into one string checks the pairs, their number and their order
    // in a single comparison.
    EXPECT_EQ(defauts.join(QLatin1Char(' ')), QLatin1String("615:MAINT 607:MAINT 622:ADMIN 626:ADMIN"));

    // What is sent is plain ASCII: accented letters travel as escapes.
    const QString texte = suite->TexteEnvoye();
    EXPECT_TRUE(texte.contains(QLatin1String("FICHES \\u00c9T\\u00c9"))) << texte.toStdString();
    for (const QChar c : texte)
        ASSERT_LT(c.unicode(), 128) << texte.toStdString();
    // The text is compact JSON on one line; a line break in a value would travel as an escape.
    EXPECT_FALSE(texte.contains(QLatin1Char('\n')));

    // The summary counts every model row to create, the one the library lacks included.
    f->MontrerEtape(7);
    const QStringList resume = suite->memoResume()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(resume.value(0), Sw("RÉSUMÉ DU PARAMÉTRAGE À APPLIQUER :"));
    EXPECT_EQ(resume.value(1), QString(60, QLatin1Char('-')));
    EXPECT_EQ(resume.value(4),
              Sw("• Chaîne documentaire : 2 nouvelle(s) catégorie(s) de documents, liaisons 22/26/27/28 "
                 "(vérifiées/créées), fiche de production « FICHES ÉTÉ » (PRD#####)."));
    EXPECT_EQ(resume.value(5),
              Sw("• Plan SCF industriel : 1 compte(s) à créer, activation et suivi analytique sur "
                 "toutes les classes 6 et 7."));
    EXPECT_EQ(resume.value(6),
              Sw("• Journaux & Modèles SCF : 3 modèle(s) à créer (inactifs à tester d'abord) + "
                 "création des journaux manquants (JSTOCK/JACHAT/JOD)."));
    EXPECT_EQ(resume.value(7),
              Sw("• Axes analytiques : PRODUCTION CATPROD CENTRE (mode Avertir souple recommandé)."));
    EXPECT_EQ(resume.value(8),
              Sw("• Centres de coûts (CENTRE) : 5 section(s) hiérarchique(s), 5 ligne(s) de clés & "
                 "déversements en cascade + imputations par défaut sur 607/615/622/626."));

    // Renaming ADMIN drops its imputations; a MAINT that is not imputable drops its own.
    TGridTableView *sections = f->ViewSections();
    // The imputations are tied to a section by its code, so the new name is not followed. The
    // payload is rebuilt from the grids at each call: four imputations become two here, then none
    // once MAINT no longer accepts any.
    Ecrire(sections, Ligne(sections, ProdAssistant::ColSection::Code, QStringLiteral("ADMIN")),
           ProdAssistant::ColSection::Code, QStringLiteral("DIRECTION"));
    EXPECT_EQ(suite->ConstruirePayload()["defauts_comptes"].size(), 2u);
    Ecrire(sections, Ligne(sections, ProdAssistant::ColSection::Code, QStringLiteral("MAINT")),
           ProdAssistant::ColSection::Imputable, false);
    EXPECT_TRUE(suite->ConstruirePayload()["defauts_comptes"].empty());
}

TEST_F(ProdAssistantSuiteTest, WithoutTheCentreAxisNothingOfTheCostCentresIsSent) {
    Audit("{}");
    TFrProdAssistantParametrage *f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    f->chkAxeCentre()->setChecked(false);
    f->chkAnalytClasses67()->setChecked(false);
    const TJsonValue p = suite->ConstruirePayload();
    // Absence takes two forms in the payload. An unknown stock category or an unticked option
    // leaves its member out altogether, while the four cost-centre members stay present as empty
    // arrays.
    EXPECT_FALSE(p.contains("catstock_id"));
    EXPECT_FALSE(p.contains("activer_analytique_classes"));
    for (const char *membre : {"sections", "cles", "repartitions", "defauts_comptes"})
        EXPECT_EQ(p[membre], TJsonValue::array()) << membre;
    EXPECT_EQ(p["axes"].size(), 2u);
    f->MontrerEtape(7);
    const QString resume = suite->memoResume()->toPlainText();
    EXPECT_FALSE(resume.contains(Sw("Centres de coûts"))) << resume.toStdString();
    EXPECT_TRUE(
        resume.contains(Sw("• Axes analytiques : PRODUCTION CATPROD (mode Avertir souple recommandé).")));
    // endsWith pins the closing notice, which must still say that nothing has been changed, since
    // only the payload and the summary have been built so far.
    EXPECT_TRUE(resume.endsWith(
        Sw("\n\nAucune donnée n'a encore été modifiée dans le dossier.\nCliquez sur « "
           "Appliquer le paramétrage » pour tout exécuter en une seule transaction atomique.")));
}

TEST_F(ProdAssistantSuiteTest, ApplyOnTheDossierAndAgain) {
    // Audit() is not called here, so the schema's own function answers and the stock category and
    // the accounting period must really exist. The last argument of set_config limits the setting
    // to the current transaction, so it disappears with the rollback.
    db->ExecuteDirect(
        Sw("INSERT INTO catstock (id, categorie) VALUES ('0190a1b2-7400-7000-8000-0000000000c1', "
           "'MATIERES');"
           "INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) "
           "VALUES ('0190a1b2-7400-7000-8000-0000000000e1', 'Exercice 2026', '2026-01-01', "
           "'2026-12-31', true);"
           "SELECT set_config('velmor.codeperiode', '0190a1b2-7400-7000-8000-0000000000e1', true);"));
    TFrProdAssistantParametrage *f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    // Chooses spreading by quantity, which the check on charquant further down looks for in the
    // rows created.
    f->cbModeCharges()->setCurrentIndex(1);
    f->AllerEtape(7);
    ASSERT_EQ(f->Etape(), 7);
    {
        // The scripted prompts take the place of real message boxes while they are in scope, which
        // keeps the test from waiting on a dialog and records what would have been asked. An empty
        // list means neither a question nor an error.
        TScriptedPrompts prompts;
        f->TerminerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
    }
    // A failed apply would make each later check fail in turn, so the test stops here. Once
    // applied, the finish button is hidden and the step list disabled, leaving only the way out.
    ASSERT_TRUE(f->Applique());
    EXPECT_FALSE(f->btTerminer()->isVisibleTo(fenetre.get()));
    EXPECT_FALSE(f->Etapes()->isEnabled());
    EXPECT_EQ(f->btFermer()->text(), Sw("Fermer"));
    const QString rapport = suite->memoResume()->toPlainText();
    for (const char *ligne :
         {"Chaîne documentaire : 5 catégorie(s) de documents créée(s), 2 rattachement(s) au stock.",
          "Liaisons de production : 3 catégorie(s) de liaison créée(s), 4 document(s) source "
          "relié(s).",
          "Catégorie de fiches de production : créée « PRODUCTION PRINCIPALE ».",
          "Centres de coûts : 5 section(s), 2 clé(s) de répartition, 2 règle(s) de déversement, 4 "
          "imputation(s) par défaut créées.",
          "Nouveau score de maturité Production & Analytique : ",
          "Feuille de route recommandée pour votre première production :"})
        EXPECT_TRUE(rapport.contains(Sw(ligne))) << ligne << "\n" << rapport.toStdString();

    // The audit afterwards shows what was made.
    EXPECT_EQ(
        Compter("SELECT count(*) FROM jsonb_array_elements(public.prod_assistant_etat() -> 'liaisons') l "
                "WHERE (l ->> 'existe')::boolean"),
        4);
    // IN binds tighter than = in PostgreSQL, so the stock flag is compared with whether the type
    // is 9 or 28. The count of 5 therefore proves both sides: two categories attached to the stock
    // and three that are not. The types are quoted because ->> yields text.
    EXPECT_EQ(
        Compter("SELECT count(*) FROM jsonb_array_elements(public.prod_assistant_etat() -> 'catdocs') c "
                "WHERE c ->> 'id' <> '' AND (c ->> 'dans_stock')::boolean = (c ->> 'typex') IN ('9', '28')"),
        5);
    EXPECT_EQ(Compter("SELECT jsonb_array_length(public.prod_assistant_etat() -> 'sections_centre')"), 5);
    // The audit lists the key lines one by one, which gives 5 where the report above counts 2
    // keys.
    EXPECT_EQ(Compter("SELECT jsonb_array_length(public.prod_assistant_etat() -> 'repartitions_centre')"), 5);
    // The NOT m.actif condition is part of the rule: the models are created inactive, to be tested
    // before use.
    EXPECT_EQ(Compter("SELECT count(*) FROM comptapiecesmodel m JOIN catfacture c ON c.id = m.catfact_id "
                      "WHERE c.typex IN (9, 28, 15) AND NOT m.actif"),
              3);
    EXPECT_EQ(
        Compter(
            "SELECT count(*) FROM catproduction WHERE catfactprod_id IS NOT NULL AND catfactcomp_id IS NOT "
            "NULL AND catfactchar_id IS NOT NULL"),
        1);
    // Production charges follow the production documents, spread by quantity as chosen.
    EXPECT_EQ(Compter("SELECT count(*) FROM catlienfacture k JOIN catfacture c ON c.id = k.catfact_id "
                      "JOIN doclienfacture d ON d.codecat_id = k.id JOIN catfacture s ON s.id = d.catfact_id "
                      "WHERE k.typex = 13 AND k.charquant AND c.typex = 9 AND s.typex = 15"),
              1);

    // A second wizard on the set-up dossier proposes what exists, and its apply creates nothing.
    fenetre.reset();
    // The transaction is still open, so this window's audit reads the rows the first apply wrote.
    // The zeros expected below show that applying twice does not duplicate anything.
    f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    f->AllerEtape(7);
    f->TerminerClick();
    ASSERT_TRUE(f->Applique());
    const QString second = suite->memoResume()->toPlainText();
    for (const char *ligne :
         {"Chaîne documentaire : 0 catégorie(s) de documents créée(s), 0 rattachement(s) au stock.",
          "Liaisons de production : 0 catégorie(s) de liaison créée(s), 0 document(s) source relié(s).",
          "Catégorie de fiches de production : déjà en place « PRODUCTION PRINCIPALE ».",
          "Journaux & modèles : 0 journal(aux) créé(s), 0 modèle(s) d'écritures créé(s).",
          "Comptabilité analytique : 0 axe(s) créé(s).",
          "Centres de coûts : 0 section(s), 0 clé(s) de répartition, 0 règle(s) de déversement, 0 "
          "imputation(s) par "
          "défaut créées."})
        EXPECT_TRUE(second.contains(Sw(ligne))) << ligne << "\n" << second.toStdString();
}

TEST_F(ProdAssistantSuiteTest, AFailedApplyKeepsTheLastStepUnapplied) {
    Audit("{}");
    TFrProdAssistantParametrage *f = Ouvrir();
    ASSERT_NE(suite, nullptr);
    // A step check fails: its step is shown with the message, nothing is sent.
    Ecrire(f->ViewDocuments(), 0, ProdAssistant::ColDocProd::Categorie, QStringLiteral("  "));
    // The step is shown without any complaint about the blank name; the check comes with the click
    // on finish, which then leads back to step 1.
    f->MontrerEtape(7);
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  Sw("Type 11 - Composition (Recette) : renseignez un nom de catégorie de document."));
    }
    EXPECT_EQ(f->Etape(), 1);
    EXPECT_FALSE(f->Applique());
    // Gives the row a valid name again, otherwise the same step check would stop the next attempt
    // before it reached the server.
    Ecrire(f->ViewDocuments(), 0, ProdAssistant::ColDocProd::Categorie, QStringLiteral("COMPOSITION"));

    // The server refuses: its message in an error box, the step still to apply.
    db->ExecuteDirect(
        QStringLiteral("CREATE OR REPLACE FUNCTION public.prod_assistant_appliquer(p jsonb) RETURNS jsonb "
                       "LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'Refus du serveur.'; END $f$"));
    f->MontrerEtape(7);
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        // An error inside a PostgreSQL transaction blocks further statements until it is rolled
        // back. A new transaction is opened at once for TearDown to close, and this is done before
        // the assertions so that a failing one cannot skip it. The rollback also removes both
        // stubs, which is why the audit is stubbed again below.
        db->ExecuteDirect(QStringLiteral("ROLLBACK; BEGIN"));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QLatin1String("Refus du serveur.")))
            << prompts.Asked()[0].Text.toStdString();
    }
    EXPECT_FALSE(f->Applique());
    EXPECT_EQ(f->Etape(), 7);
    EXPECT_TRUE(f->btTerminer()->isVisibleTo(fenetre.get()));
    // The summary must survive the refusal, since the user stays on the last step and may try
    // again.
    EXPECT_TRUE(suite->memoResume()->toPlainText().startsWith(Sw("RÉSUMÉ DU PARAMÉTRAGE")));

    // An answer that is no JSON object still counts as applied, with an empty report.
    Audit("{}");
    db->ExecuteDirect(
        QStringLiteral("CREATE OR REPLACE FUNCTION public.prod_assistant_appliquer(p jsonb) RETURNS jsonb "
                       "LANGUAGE sql AS $f$ SELECT '\"fait\"'::jsonb $f$"));
    {
        TScriptedPrompts prompts;
        f->TerminerClick();
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // The stub answers with a JSON string, not an object. The server has done its work by then, so
    // the wizard must not offer to apply again merely because the answer cannot be read.
    EXPECT_TRUE(f->Applique());
    // Applied once: a second call sends nothing more.
    db->ExecuteDirect(
        QStringLiteral("CREATE OR REPLACE FUNCTION public.prod_assistant_appliquer(p jsonb) RETURNS jsonb "
                       "LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'Deuxième envoi.'; END $f$"));
    {
        TScriptedPrompts prompts;
        // The finish button is hidden after an apply, so the suite is called directly. The
        // function now raises an error, and a second send would therefore show up as a prompt.
        suite->Terminer();
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // The leading line breaks are what remains of the report when the server's parts are empty;
    // the roadmap that follows is written by the wizard itself and does not depend on the answer.
    EXPECT_TRUE(suite->memoResume()->toPlainText().startsWith(
        Sw("\n\n\n\nFeuille de route recommandée pour votre première production :")));
    EXPECT_EQ(f->lbAide()->text(),
              Sw("Paramétrage Production & Analytique enregistré avec succès ! Consultez le "
                 "compte rendu et la feuille de route ci-dessous."));
}
