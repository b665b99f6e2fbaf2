// The registry of the set-up wizards over a real dossier: its five rows, the audits read from
// functions of the test's own (the dossier's are replaced in the suite's database), a failing
// statement, no dossier, and the launch gate that only administrators pass.

#include "wizards/AssistantsRegistre.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/framework/FormesTestSupport.h"
#include "tests/support/PgDemoDossier.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

// The HR daily guide as the registry opens it: by its class name through the window registry.
class TFoKvRhAssistant : public TFoBase {
public:
    // Counting in the constructor lets a test see that a guide window was built even though the
    // launch itself answers false.
    explicit TFoKvRhAssistant(QWidget *aOwner) : TFoBase(aOwner) { ++Ouvertures; }
    // The window needs a frame class before it can be shown, so it borrows the test frame, typed
    // on the same TCustomInfoParams that the registration below passes as its parameter class.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TCustomInfoParams>>();
    }
    // Shared by the whole process and not reset between tests, so tests compare it with a value
    // taken just before the action, not with 0.
    inline static int Ouvertures = 0;
};

namespace {

// Expected texts hold accents and dashes encoded in UTF-8. QLatin1String would turn each of their
// bytes into a separate character, so it is kept for pure ASCII.
QString Ar(const char *s) {
    return QString::fromUtf8(s);
}

// Fixture for the audits and the launch gate. Two pieces of state outlive a test, the
// administrator flag of the dossier's user and the payroll launch hook, so TearDown puts both back
// before the base class takes the dossier down.
class AssistantsRegistreTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Saved before a test can replace the hook. One test installs a lambda that refers to its
        // own local variables, which must not stay reachable once that test is over.
        FPaie = ServicesCommandes().AssistantPaie;
    }
    void TearDown() override {
        // Rights go back to the non-administrator state, so a test that needs them has to grant
        // them itself.
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        ServicesCommandes().AssistantPaie = FPaie;
        PgDossierTest::TearDown();
    }
    // The payroll launch hook as it was before the test; TearDown reinstalls it.
    std::function<bool(QWidget *)> FPaie;
    // The audit function AName answers ACorps (an SQL expression) from now on.
    void Fonction(const char *AName, const QString &ACorps, const char *AType = "jsonb") {
        // CREATE OR REPLACE cannot change a function's return type in PostgreSQL, and one case
        // switches from jsonb to text, hence the drop first. IF EXISTS covers a test that has
        // already dropped the function.
        ExecAdmin(QStringLiteral("DROP FUNCTION IF EXISTS public.%1()").arg(QLatin1String(AName)));
        // The three values go through one arg call, so a percent sign followed by a digit inside
        // ACorps is not taken for a placeholder. ACorps must not contain $f$, which would end the
        // body early.
        ExecAdmin(QStringLiteral("CREATE FUNCTION public.%1() RETURNS %2 LANGUAGE sql AS $f$ SELECT %3 $f$")
                      .arg(QLatin1String(AName), QLatin1String(AType), ACorps));
    }
    // The JSON is wrapped in $j$ quotes, so apostrophes need no escaping, and the tag differs from
    // the $f$ of the function body so that the two can nest. Text that is not valid JSON fails on
    // the jsonb cast.
    void Json(const char *AName, const char *AJson) {
        Fonction(AName, QStringLiteral("$j$%1$j$::jsonb").arg(Ar(AJson)));
    }
};

TEST_F(AssistantsRegistreTest, FiveRowsRegisteredOnceInTheirOrder) {
    // The second pass proves that asking for the list again neither adds the rows a second time
    // nor reorders them.
    for (int appel = 0; appel < 2; ++appel) {
        const std::vector<TAssistantDescripteur> lignes = ListeAssistants();
        // Fatal on purpose: the loop below indexes five rows and would read past the end of a
        // shorter list.
        ASSERT_EQ(lignes.size(), 5u);
        const char *ids[] = {"commercial", "production", "comptabilite", "paie", "rh"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(lignes[size_t(i)].Id, QLatin1String(ids[i]));
            EXPECT_EQ(lignes[size_t(i)].Ordre, i + 1);
            // The rank shown in the title has to agree with Ordre: the row at index 3 has Ordre 4
            // and a title starting with "4. ".
            EXPECT_TRUE(lignes[size_t(i)].Titre.startsWith(QStringLiteral("%1. ").arg(i + 1)));
            EXPECT_TRUE(lignes[size_t(i)].PageAide.startsWith(QLatin1String("guides/")));
            // The first four rows are flagged as writing to the database; the fifth, rh, is not,
            // as it only opens a guide.
            EXPECT_EQ(lignes[size_t(i)].EcritureBase, i < 4);
            // Both callables must be set, since calling an empty std::function throws.
            EXPECT_TRUE(lignes[size_t(i)].Auditer && lignes[size_t(i)].Executer);
        }
        EXPECT_EQ(lignes[1].LibelleModule, Ar("Module Production"));
        EXPECT_EQ(lignes[4].Titre, Ar("5. Assistant Ressources Humaines (Guide opérationnel)"));
    }
}

TEST_F(AssistantsRegistreTest, FindsARowWhateverTheCase) {
    TAssistantDescripteur d;
    ASSERT_TRUE(TrouverAssistant(QStringLiteral("PAIE"), d));
    EXPECT_EQ(d.Id, QLatin1String("paie"));
    EXPECT_EQ(d.Titre, Ar("4. Assistant de paramétrage Paie"));
    // The same d still holds the payroll row from the search above, so the checks that follow
    // prove that a miss clears the descriptor and leaves no trace of the previous hit, callables
    // included.
    EXPECT_FALSE(TrouverAssistant(QStringLiteral("inventaire"), d));
    EXPECT_TRUE(d.Id.isEmpty());
    EXPECT_EQ(d.Ordre, 0);
    EXPECT_FALSE(d.Auditer);
    EXPECT_FALSE(d.Executer);
}

TEST_F(AssistantsRegistreTest, AuditsScoreTheAnswersOfTheDomainFunctions) {
    // One case installs Json as the answer of Fonction, runs Audit and compares the state it
    // returns with the remaining fields.
    struct TCas {
        const char *Nom;
        const char *Fonction;
        const char *Json; // nullptr: SQL null
        TAssistantEtat (*Audit)();
        bool Disponible;
        // A percentage from 0 to 100, or -1 when there is no score to show.
        int Score;
        const char *Niveau;
        // nullptr leaves the summary unchecked, whereas an empty string demands an empty summary.
        const char *Resume;
    };
    // Production and accounting scale points to a percentage: 1 of 8 is 12.5 and gives 12, 2 of 3
    // is 66.67 and gives 67, a total of 0 gives 0, and a missing score reads as 0 / 100. Payroll
    // gives 25 for each of its four lists that has a counted entry, so one employer and two
    // constants make 50. An entry with "existe" false is a proposal and is not counted, one
    // without that key is, and a value that is not a list counts as 0. Commercial takes its score
    // as given.
    const TCas cas[] = {
        {"production rounds half to even", "prod_assistant_etat",
         R"({"score": {"points": 1, "total": 8, "niveau": "Débutant"},
             "dossier": {"nb_compositions": 2, "nb_of": 3, "nb_docs_prod": 4, "nb_productions": 5}})",
         &AuditerProduction, true, 12, "Débutant",
         "Maturité : 1 / 8 (Débutant) — 2 composition(s), 3 OF, 4 doc. production, 5 fiche(s)."},
        {"production over a total of 0", "prod_assistant_etat", R"({"score": {"points": 3, "total": 0}})",
         &AuditerProduction, true, 0, "",
         "Maturité : 3 / 0 () — 0 composition(s), 0 OF, 0 doc. production, 0 fiche(s)."},
        {"production without a score", "prod_assistant_etat", R"({"dossier": {"nb_of": 7}})",
         &AuditerProduction, true, 0, "",
         "Maturité : 0 / 100 () — 0 composition(s), 7 OF, 0 doc. production, 0 fiche(s)."},
        {"accounting reads numbers written as text", "compta_assistant_etat",
         R"({"score": {"points": "75", "total": 100, "niveau": "Bon"},
             "dossier": {"nb_pieces_validees": 4, "nb_brouillons": 2}})",
         &AuditerComptabilite, true, 75, "Bon",
         "Solidité SCF : 75 / 100 (Bon) — 4 pièce(s) validée(s), 2 brouillon(s)."},
        {"accounting 2 of 3 rounds up", "compta_assistant_etat", R"({"score": {"points": 2, "total": 3}})",
         &AuditerComptabilite, true, 67, "", nullptr},
        {"payroll half prepared", "paie_assistant_etat",
         R"({"employeurs": [{}], "constantes": [{}, {}], "rubriques": [], "modeles": "aucun"})", &AuditerPaie,
         true, 50, "Partiel",
         "Préparation : 50 / 100 (Partiel) — 1 employeur(s), 0 rubrique(s), 0 modèle(s), 2 constante(s)."},
        {"payroll empty", "paie_assistant_etat", R"({})", &AuditerPaie, true, 0, "À préparer",
         "Préparation : 0 / 100 (À préparer) — 0 employeur(s), 0 rubrique(s), 0 modèle(s), 0 constante(s)."},
        {"payroll one quarter", "paie_assistant_etat", R"({"modeles": [1]})", &AuditerPaie, true, 25,
         "À préparer", nullptr},
        {"payroll proposals are not the dossier's", "paie_assistant_etat",
         R"({"employeurs": [1], "constantes": [{"existe": true}, {"existe": false}, {"existe": false}],
             "rubriques": [{"existe": false}], "modeles": []})",
         &AuditerPaie, true, 50, "Partiel",
         "Préparation : 50 / 100 (Partiel) — 1 employeur(s), 0 rubrique(s), 0 modèle(s), 1 constante(s)."},
        {"payroll complete", "paie_assistant_etat",
         R"({"employeurs": [1], "constantes": [1], "rubriques": [1, 2, 3], "modeles": [1]})", &AuditerPaie,
         true, 100, "Complet",
         "Préparation : 100 / 100 (Complet) — 1 employeur(s), 3 rubrique(s), 1 modèle(s), 1 constante(s)."},
        {"commercial", "commercial_assistant_etat",
         R"({"score": 64, "niveau": "Partiel",
             "compteurs": {"docs_vente": 12, "docs_achat": 3, "catarticles": 5, "rapports": 20}})",
         &AuditerCommercial, true, 64, "Partiel",
         "Score : 64 / 100 (Partiel) — 12 doc. vente, 3 doc. achat, 5 famille(s) d'articles, 20 rapport(s)."},
        {"commercial null stays cleared", "commercial_assistant_etat", nullptr, &AuditerCommercial, false, -1,
         "", ""},
        {"an array is not a state", "prod_assistant_etat", R"([1, 2])", &AuditerProduction, false, -1, "",
         ""},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // A null Json has to become an SQL NULL, which is a different answer from the JSON value
        // null.
        if (c.Json)
            Json(c.Fonction, c.Json);
        else
            Fonction(c.Fonction, QStringLiteral("NULL::jsonb"));
        const TAssistantEtat e = c.Audit();
        EXPECT_EQ(e.Disponible, c.Disponible);
        EXPECT_EQ(e.Score, c.Score);
        EXPECT_EQ(e.Niveau, Ar(c.Niveau));
        // Guards the comparison, as a null Resume means that the case makes no claim about the
        // text.
        if (c.Resume) {
            EXPECT_EQ(e.Resume, Ar(c.Resume));
        }
    }
    // a text that is not JSON reads as no state at all
    Fonction("prod_assistant_etat", QStringLiteral("'pas du json'::text"), "text");
    // The statement itself succeeds here and only the reading of its answer fails. The summary
    // therefore stays empty, unlike that of a statement that raises, which carries the reason.
    const TAssistantEtat e = AuditerProduction();
    EXPECT_FALSE(e.Disponible);
    EXPECT_EQ(e.Score, -1);
    EXPECT_TRUE(e.Resume.isEmpty());
}

// The dossier's own state function: a fresh dossier has nothing the wizard proposes; what is
// created counts.
TEST_F(AssistantsRegistreTest, ThePayrollCardCountsWhatTheDossierHasNotTheWizardsProposals) {
    // the dossier's own function again (the other cases replace it)
    ExecAdmin("DROP FUNCTION IF EXISTS public.paie_assistant_etat()");
    // Reads the function from the source tree, so the audit runs against the dossier's real
    // definition and not a canned answer.
    QFile f(VelmorTest::SourceDir() + QStringLiteral("/sql/dossier/fonctions/paie_assistant.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    ExecAdmin(QString::fromUtf8(f.readAll()));
    // Runs a query that yields one number and returns its first column.
    const auto compte = [this](const char *ASql) {
        auto q = TKvPgSql::CreateRead(QLatin1String(ASql), true);
        q->Execute();
        return q->AsInt32(0);
    };
    // Taken before anything is inserted, to serve as the baseline for the count after the insert.
    const TAssistantEtat frais = AuditerPaie();
    const int constantes = compte("SELECT count(*) FROM paie_constante WHERE datesuppression IS NULL");
    const int rubriques = compte("SELECT count(*) FROM article_paie");
    // Without this gap the test would prove nothing: if the function listed just the stored
    // constants, counting proposals and counting stored rows would give the same figure.
    ASSERT_GT(compte("SELECT jsonb_array_length(paie_assistant_etat() -> 'constantes')"), constantes)
        << "the wizard proposes constants the dossier lacks";
    // Only the end of the summary is compared, which leaves out the score and the number of
    // employers.
    EXPECT_TRUE(frais.Resume.endsWith(
        QStringLiteral("%1 rubrique(s), %2 modèle(s), %3 constante(s).")
            .arg(rubriques)
            .arg(compte("SELECT count(*) FROM paie_modele WHERE datesuppression IS NULL"))
            .arg(constantes)))
        << frais.Resume.toStdString();
    // One stored constant must raise the count by exactly one, although the function already
    // listed more entries than the dossier held.
    db->ExecuteDirect(QStringLiteral("INSERT INTO paie_constante (code, libelle) VALUES ('SNMG', 'SNMG')"));
    EXPECT_TRUE(AuditerPaie().Resume.endsWith(QStringLiteral("%1 constante(s).").arg(constantes + 1)));
}

// The demo dossier: its constants and items as it has them (the CNAS rates under its own codes are
// not proposed again under the wizard's).
TEST_F(AssistantsRegistreTest, ThePayrollCardOfTheDemoCountsTheDemosOwnSetUp) {
    const QString nom = VelmorTest::CreateDemoDossierDatabase(QStringLiteral("assistants"));
    // Undoes the switch to the demo database however the test ends, a failed assertion or an
    // exception included. It is declared before demo, so it is destroyed after it: the connection
    // object is gone by the time the database is dropped, which PostgreSQL refuses while sessions
    // are connected.
    struct TNettoyage {
        QString Nom;
        // Initialised when the object is built, hence before the accessor is replaced below.
        TKvDatabaseAccessor Precedent = DatabaseAccessor;
        ~TNettoyage() {
            // Comes before the drop, so the accessor no longer refers to the destroyed demo
            // connection even if the drop fails.
            DatabaseAccessor = Precedent;
            // A destructor is noexcept by default, so an exception leaving it would end the whole
            // test program.
            try {
                VelmorTest::DropDatabase(Nom);
            } catch (...) {
            }
        }
    } nettoyage{nom};
    std::unique_ptr<TKvPgDataBase> demo = VelmorTest::Connection(nom);
    // The audits find their database through this accessor, so replacing it points them at the
    // demo. A call with AFact false gets no database.
    DatabaseAccessor = [&demo](bool AFact) { return AFact ? demo.get() : nullptr; };
    // Queries the demo connection directly and returns text, which fits both the summary and the
    // comparison with "0".
    const auto valeur = [&demo](const char *ASql) {
        auto q = TKvPgSql::CreateRead(demo.get(), QLatin1String(ASql));
        q->Execute();
        return q->AsString(0);
    };
    // The expected figures come from the demo's tables, so the test does not depend on fixed
    // numbers. Payroll items have their deletion date on the article row, hence the join.
    const QString attendu =
        Ar("%1 rubrique(s), %2 modèle(s), %3 constante(s).")
            .arg(valeur("SELECT count(*) FROM article_paie r JOIN article a ON a.id = r.article_id "
                        "AND a.datesuppression IS NULL"),
                 valeur("SELECT count(*) FROM paie_modele WHERE datesuppression IS NULL"),
                 valeur("SELECT count(*) FROM paie_constante WHERE datesuppression IS NULL"));
    const TAssistantEtat e = AuditerPaie();
    EXPECT_TRUE(e.Resume.endsWith(attendu)) << e.Resume.toStdString() << " / " << attendu.toStdString();
    EXPECT_EQ(valeur("SELECT count(*) FROM jsonb_array_elements(paie_assistant_etat() -> 'constantes') x "
                     "WHERE x ->> 'code' LIKE 'TAUX_CNAS%'"),
              QStringLiteral("0"));
}

TEST_F(AssistantsRegistreTest, AFailingAuditTellsWhyAndNeverRaises) {
    ExecAdmin(QStringLiteral("DROP FUNCTION IF EXISTS public.paie_assistant_etat()"));
    ExecAdmin(QStringLiteral("CREATE FUNCTION public.paie_assistant_etat() RETURNS jsonb LANGUAGE plpgsql "
                             "AS $f$ BEGIN RAISE EXCEPTION 'calcul de la paie en panne'; END $f$"));
    // Dropped and not recreated, which gives a second kind of failure: the payroll function exists
    // and raises, while the production one cannot be found at all.
    ExecAdmin(QStringLiteral("DROP FUNCTION IF EXISTS public.prod_assistant_etat()"));
    // Both failures must come back as an ordinary state with the reason in the summary. An
    // exception leaving an audit would fail the test.
    for (TAssistantEtat (*audit)() : {&AuditerPaie, &AuditerProduction}) {
        const TAssistantEtat e = audit();
        EXPECT_FALSE(e.Disponible);
        EXPECT_EQ(e.Score, -1);
        EXPECT_EQ(e.Niveau, QLatin1String("Indisponible"));
        EXPECT_TRUE(e.Resume.startsWith(QLatin1String("Audit indisponible : "))) << e.Resume.toStdString();
    }
    // The server's own message has to reach the summary, here the text raised by the function, and
    // below the name of the function that was not found.
    EXPECT_TRUE(AuditerPaie().Resume.contains(QLatin1String("calcul de la paie en panne")));
    EXPECT_TRUE(AuditerProduction().Resume.contains(QLatin1String("prod_assistant_etat")));
    // the connection is still usable for the next audit
    Json("paie_assistant_etat", R"({"employeurs": [1]})");
    // In PostgreSQL an error inside an open transaction blocks further statements until a
    // rollback, so a correct score here shows that the failure left nothing pending. One list
    // filled out of four gives 25.
    EXPECT_EQ(AuditerPaie().Score, 25);
}

TEST_F(AssistantsRegistreTest, TheHrRowCountsTheEmployersAndHasNoScore) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO employeur (raisonsociale) VALUES ('Atelier B'), ('Atelier A')"));
    // A row with a deletion date does not count: three employers are stored and the summary says
    // 2.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO employeur (raisonsociale, datesuppression) VALUES ('Ancien', now())"));
    TAssistantEtat e = AuditerRh();
    EXPECT_TRUE(e.Disponible);
    // This row is available and yet has no score, so -1 alone does not mean that an audit failed.
    EXPECT_EQ(e.Score, -1);
    EXPECT_EQ(e.Niveau, Ar("Guide interactif"));
    EXPECT_EQ(e.Resume,
              Ar("Guide opérationnel en 6 phases (paramétrage, salariés, pointage, paie, règlements, "
                 "déclarations) — 2 employeur(s) configuré(s)."));
    // Hiding the table makes the employer count fail. The HR audit then drops the count from its
    // sentence and keeps its level, whereas the other audits report the error.
    ExecAdmin(QStringLiteral("ALTER TABLE employeur RENAME TO employeur_cache"));
    e = AuditerRh();
    // The name is put back before the checks, so a failed expectation cannot leave the table
    // hidden.
    ExecAdmin(QStringLiteral("ALTER TABLE employeur_cache RENAME TO employeur"));
    EXPECT_EQ(e.Resume,
              Ar("Guide opérationnel en 6 phases (paramétrage, salariés, pointage, paie, règlements, "
                 "déclarations)."));
    EXPECT_EQ(e.Niveau, Ar("Guide interactif"));
}

TEST_F(AssistantsRegistreTest, WithoutADossierEveryRowSaysSo) {
    // Never opened. It stands for an accessor that does return a database object, but one without
    // a connection.
    TKvPgDataBase fermee;
    // The loop replaces the accessor, and one replacement refers to the local fermee, so this copy
    // has to be reinstated before the test ends.
    const TKvDatabaseAccessor ouvert = DatabaseAccessor;
    // Two ways to have no dossier, no database object or a closed one, and both must give the same
    // answers.
    const std::vector<TKvDatabaseAccessor> sansDossier = {[](bool) -> TKvPgDataBase * { return nullptr; },
                                                          [&](bool) { return &fermee; }};
    for (const TKvDatabaseAccessor &acces : sansDossier) {
        DatabaseAccessor = acces;
        EXPECT_FALSE(DossierOuvert());
        // Four audits share the level "Hors dossier" and differ only in the sentence that invites
        // the user to open a dossier.
        const struct {
            TAssistantEtat (*Audit)();
            const char *Resume;
        } cas[] = {
            {&AuditerCommercial, "Créez un nouveau dossier PostgreSQL ou ouvrez un dossier pour l'auditer."},
            {&AuditerProduction,
             "Ouvrez un dossier pour auditer la production et la comptabilité analytique."},
            {&AuditerComptabilite, "Ouvrez un dossier pour auditer la mise en place comptable SCF."},
            {&AuditerPaie, "Ouvrez un dossier pour auditer le paramétrage de la paie."},
        };
        for (const auto &c : cas) {
            const TAssistantEtat e = c.Audit();
            EXPECT_EQ(e.Niveau, Ar("Hors dossier"));
            EXPECT_EQ(e.Resume, Ar(c.Resume));
            EXPECT_EQ(e.Score, -1);
            EXPECT_FALSE(e.Disponible);
        }
        // The HR row is checked apart because it keeps its level "Guide interactif" even without a
        // dossier; only its summary and availability change.
        const TAssistantEtat rh = AuditerRh();
        EXPECT_EQ(rh.Niveau, Ar("Guide interactif"));
        EXPECT_EQ(rh.Resume, Ar("Ouvrez un dossier pour accéder au guide interactif RH & Paie."));
        EXPECT_FALSE(rh.Disponible);
    }
    DatabaseAccessor = ouvert;
    EXPECT_TRUE(DossierOuvert());
}

TEST_F(AssistantsRegistreTest, OnlyAdministratorsReachAWizard) {
    int appels = 0;
    QWidget proprietaire;
    QWidget *recu = nullptr;
    // Stands in for the payroll wizard, counting the launches and noting the owner it is given,
    // and its true must come back from LancerAssistant.
    ServicesCommandes().AssistantPaie = [&](QWidget *AOwner) {
        ++appels;
        recu = AOwner;
        return true;
    };
    // Baseline for showing that refused launches open no guide window either.
    const int guides = TFoKvRhAssistant::Ouvertures;
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    // The unknown id gets the same refusal as the real ones, so the right is checked before the id
    // is looked up.
    for (const char *id : {"commercial", "production", "comptabilite", "paie", "rh", "inconnu"}) {
        SCOPED_TRACE(id);
        // One scripted answer for the single warning expected from this launch.
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(LancerAssistant(QLatin1String(id), &proprietaire));
        // Fatal, because the next lines read the first prompt.
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  Ar("Les assistants de mise en place sont réservés aux administrateurs du dossier."));
    }
    EXPECT_EQ(appels, 0);
    EXPECT_EQ(TFoKvRhAssistant::Ouvertures, guides);

    InfoUserDossier()->InfoUser().FAdministrateur = true;
    {
        TScriptedPrompts prompts;
        // Mixed case also works at launch, and the true returned is the wizard's own answer.
        EXPECT_TRUE(LancerAssistant(QStringLiteral("Paie"), &proprietaire));
        EXPECT_FALSE(LancerAssistant(QStringLiteral("inconnu"), &proprietaire));
        EXPECT_TRUE(prompts.Asked().isEmpty()) << "an unknown id answers false silently";
    }
    // Exactly one call: the refused launches and the unknown id did not reach the hook.
    EXPECT_EQ(appels, 1);
    // The owner is handed to the wizard unchanged.
    EXPECT_EQ(recu, &proprietaire);
    {
        // a wizard whose unit is not in the program says that it is coming
        ServicesCommandes().AssistantPaie = nullptr;
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(LancerAssistant(QStringLiteral("paie"), &proprietaire));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(Ar("Assistant de paramétrage Paie")));
    }
}

TEST_F(AssistantsRegistreTest, TheHrRowOpensTheGuideAndAnswersFalse) {
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    // The window registry may already know this class, in which case the branch is skipped and
    // nothing is registered twice. Otherwise the row is first tried without its window, which must
    // give an information message and false.
    if (!Formes().ActionByClassName(QStringLiteral("TFoKvRhAssistant"))) {
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(LancerAssistant(QStringLiteral("rh"), nullptr));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
        // From here on the class can be found by name, which is how the HR row reaches a window it
        // does not link to.
        InscrireFenetre("{6E1D2C3B-4A59-4F68-8E7D-9C0B1A2F3E4D}", FormeClasseOf<TFoKvRhAssistant>(),
                        InfoParamsClassOf<TCustomInfoParams>());
    }
    const int avant = TFoKvRhAssistant::Ouvertures;
    {
        TScriptedPrompts prompts;
        // For this row false does not mean failure: the guide does open, as the counter shows
        // below, and no message is asked.
        EXPECT_FALSE(LancerAssistant(QStringLiteral("rh"), nullptr));
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    EXPECT_EQ(TFoKvRhAssistant::Ouvertures, avant + 1);
    // freeing one window may free others: pointers that stay valid
    QList<QPointer<TFoKvRhAssistant>> guides;
    // The guide was opened without an owner, so it is looked for among the top-level windows.
    // dynamic_cast is used because the class has no Q_OBJECT, which qobject_cast requires.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *g = dynamic_cast<TFoKvRhAssistant *>(w))
            guides << g;
    // A pointer whose window has already gone reads as null, and deleting null does nothing.
    for (const QPointer<TFoKvRhAssistant> &g : guides)
        delete g.data();
}

TEST(AssistantsRegles, HalfEvenDivisionAndRanksOfTitles) {
    // Exact halves go to the even neighbour: 100 / 8 is 12.5 and gives 12, while 270 / 4 is 67.5
    // and gives 68. Other values go to the nearest, so 225 / 4, or 56.25, gives 56. Negative
    // numbers mirror the positive ones: -5 / 2 gives -2 and -7 / 2 gives -4.
    const struct {
        int64_t N, D;
        int Attendu;
    } divisions[] = {{100, 8, 12}, {225, 4, 56}, {250, 4, 62}, {270, 4, 68}, {7, 2, 4},
                     {5, 2, 2},    {200, 3, 67}, {0, 5, 0},    {-5, 2, -2},  {-7, 2, -4}};
    for (const auto &d : divisions)
        EXPECT_EQ(DiviserArrondiPair(d.N, d.D), d.Attendu) << d.N << " / " << d.D;
    // A rank is one or two digits, a dot and a space, and is removed together with the surrounding
    // spaces, so "  12.  Douze  " becomes "Douze". Three digits, a rank of 0, a letter or a
    // missing space after the dot leave the title as it is.
    const struct {
        const char *Titre, *Attendu;
    } titres[] = {{"1. Assistant gestion commerciale", "Assistant gestion commerciale"},
                  {"  12.  Douze  ", "Douze"},
                  {"123. Cent", "123. Cent"},
                  {"0. Zéro", "0. Zéro"},
                  {"A. Lettre", "A. Lettre"},
                  {"Sans rang", "Sans rang"},
                  {"1.Collé", "1.Collé"}};
    for (const auto &t : titres)
        EXPECT_EQ(TitreSansRang(Ar(t.Titre)), Ar(t.Attendu)) << t.Titre;
}

} // namespace
