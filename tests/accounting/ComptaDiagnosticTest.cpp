// The diagnostic window, headless on a real dossier: the checks sorted by severity then in the
// server's order (a check without code or gravity included), the title and summary lines, an
// empty answer, a failed run keeping the rows, the double click routing the five codes, and the
// set-up wizard through its hook. Crafted answers come from a stand-in of the server function,
// replaced inside a transaction that the test rolls back.

#include "accounting/ComptaDiagnostic.h"
#include "data/KvSession.h"
#include "framework/AssistantComptable.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaClotureFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Stands in for the set-up wizard: it counts the runs and reports whatever outcome the test has
// chosen, so no real wizard window opens.
class TAssistantEssai : public IAssistantComptable {
public:
    // A run that applies nothing is counted too, which lets a test tell a wizard that was never
    // called from one that was cancelled.
    bool Executer(QWidget *) override {
        ++Appels;
        return Applique;
    }
    // Never reset, so the expected values in the tests are running totals.
    int Appels = 0;
    bool Applique = false;
};

// Fixture that can swap the server's check function for a crafted one, open the window on the open
// period and read its grid column by column.
class ComptaDiagnostic : public ComptaClotureDossierTest {
protected:
    // The server function is put back first, then the windows go, then the user's information, and
    // the base fixture comes last.
    void TearDown() override {
        // FOrigine is filled only by Remplacer, so a test that kept the real function runs nothing
        // here. The exchange empties it as it hands the text over.
        if (!FOrigine.isEmpty())
            ExecAdmin(std::exchange(FOrigine, QString()));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaDiagnostic *>(w))
                w->deleteLater();
        // deleteLater only posts an event and no event loop is running here, so the deletions are
        // delivered by hand before the base fixture is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaClotureDossierTest::TearDown();
    }
    // Until the test ends, the server's checks are ADefinition, as the dossier's owner writes it;
    // the original comes back afterwards.
    void Remplacer(const QString &ADefinition) {
        // Only the first replacement saves the definition; a second one would otherwise save the
        // crafted function as the original and put that back at the end.
        if (FOrigine.isEmpty()) {
            auto admin = ConnectAdmin();
            // pg_get_functiondef returns a complete CREATE OR REPLACE statement, which TearDown
            // can run as it is. The regprocedure cast picks the function by its exact signature
            // and raises an error if it does not exist.
            auto q = TKvPgSql::CreateRead(
                admin.get(), QStringLiteral("SELECT pg_get_functiondef("
                                            "'public.compta_diagnostic_coherence(uuid)'::regprocedure)"));
            q->Execute();
            FOrigine = q->AsString(0);
        }
        ExecAdmin(ADefinition);
    }
    // Until the test ends, the server answers AReponse.
    void Repondre(const QString &AReponse) {
        // The parameter name and the return type must stay those of the real function, since
        // PostgreSQL refuses to change either through CREATE OR REPLACE. The dollar quotes let the
        // JSON hold quotes and apostrophes unescaped, provided that it contains neither $j$ nor
        // $f$.
        Remplacer(
            QStringLiteral("CREATE OR REPLACE FUNCTION public.compta_diagnostic_coherence(p_periode uuid) "
                           "RETURNS jsonb LANGUAGE sql AS $f$ SELECT %1::jsonb $f$")
                .arg(QStringLiteral("$j$") + AReponse + QStringLiteral("$j$")));
    }
    // Definition to put back, empty as long as nothing has been replaced.
    QString FOrigine;
    // Gives null when the form opened is not the diagnostic window, hence the ASSERT after each
    // use. The frame belongs to its window, which TearDown deletes.
    TFrComptaDiagnostic *Ouvrir() {
        auto *w = dynamic_cast<TFoComptaDiagnostic *>(
            Formes().execute(FormeClasseOf<TFoComptaDiagnostic>(), RemplirParametresCompta(G(POuvert))));
        return w ? w->Diagnostic() : nullptr;
    }
    // Reads by record index, from the first to the last, so the list also shows the order of the
    // checks.
    static QStringList Colonne(TFrComptaDiagnostic *f, const char *AChamp) {
        QStringList r;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            r << f->view()->GetValueByColName(QLatin1String(AChamp), i).toString();
        return r;
    }
    static const QString Reponse;
};

// Nine checks, deliberately out of order: the critical one is fourth, the third has neither code
// nor gravity and the fifth has an unknown gravity. The two totals are the same amount written
// with one and with two decimals.
const QString ComptaDiagnostic::Reponse = QStringLiteral(
    "{\"score\": 62, \"exercice_nom\": \"Exercice 2026\", \"total_debit\": \"1234.5\", \"total_credit\": "
    "\"1234.50\","
    " \"nb_critiques\": 1, \"nb_avertissements\": 2, \"controles\": ["
    "{\"code\": \"LETTRAGE_ANCIEN\", \"gravite\": \"info\", \"titre\": \"Lettrage\", \"nombre\": 3, "
    "\"montant\": \"10\"},"
    "{\"code\": \"BROUILLONS_ATTENTE\", \"gravite\": \"avertissement\", \"titre\": \"Brouillons\", "
    "\"nombre\": 2},"
    "{\"titre\": \"Sans code ni gravité\"},"
    "{\"code\": \"COMPTES_INCONNUS\", \"gravite\": \"critique\", \"titre\": \"Comptes\", \"nombre\": 1},"
    "{\"code\": \"AUTRE\", \"gravite\": \"bizarre\", \"titre\": \"Autre\"},"
    "{\"code\": \"DOCS_NON_COMPTABILISES\", \"gravite\": \"avertissement\", \"titre\": \"Documents\"},"
    "{\"code\": \"ANALYTIQUE_NON_VENTILEE\", \"gravite\": \"info\", \"titre\": \"Analytique\"},"
    "{\"code\": \"PREREQUIS_PARAMETRAGE\", \"gravite\": \"info\", \"titre\": \"Paramétrage\"},"
    "{\"code\": \"COMPTES_INACTIFS_SOLDES\", \"gravite\": \"info\", \"titre\": \"Inactifs\"}]}");

TEST_F(ComptaDiagnostic, ChecksSortedBySeverityWithTheSummary) {
    TScriptedPrompts prompts;
    Repondre(Reponse);
    TFrComptaDiagnostic *f = Ouvrir();
    ASSERT_TRUE(f);
    // Within one severity the server's order holds: Lettrage, first in the answer, stays ahead of
    // Analytique, seventh. The missing and the unknown gravity both rank last, third before fifth.
    EXPECT_EQ(Colonne(f, "titre"),
              (QStringList{"Comptes", "Brouillons", "Documents", "Lettrage", "Analytique", "Paramétrage",
                           "Inactifs", "Sans code ni gravité", "Autre"}));
    EXPECT_EQ(Colonne(f, "gravite"),
              (QStringList{"Critique", "Avertissement", "Avertissement", "Information", "Information",
                           "Information", "Information", "Conforme", "Conforme"}));
    // The label falls back to Conforme, but the raw word sent by the server is kept beside it.
    EXPECT_EQ(Colonne(f, "gravite_brut").at(8), QStringLiteral("bizarre"));
    EXPECT_EQ(Colonne(f, "montant").at(3).toDouble(), 10.0);
    EXPECT_EQ(f->Titre()->text(),
              QStringLiteral("Diagnostic comptable — exercice Exercice 2026 — Score de santé : 62 / 100"));
    // 1234.5 and 1234.50 must print alike, with two decimals.
    EXPECT_EQ(
        f->Synthese()->text(),
        QStringLiteral(
            "Balance validée : Débit 1 234.50 DA | Crédit 1 234.50 DA — 1 anomalie(s) critique(s), 2 "
            "avertissement(s). Double-cliquez sur une ligne pour ouvrir l'écran de correction adapté."));
    // The row without code has an id of its position, the same at every run.
    const QStringList ids = Colonne(f, "id");
    f->ActualiserClick();
    EXPECT_EQ(Colonne(f, "id"), ids);
    // The 3 is the place in the server's answer, counted from one, not the displayed row, which is
    // 7 counted from zero. Both sides go through TextToGuid, so the way the text is written does
    // not matter.
    EXPECT_EQ(TextToGuid(ids.at(7)), TextToGuid(Valeur(QStringLiteral("SELECT md5('diag-3')::uuid::text"))));
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // An empty answer, then a failing run that keeps the rows it had.
    Repondre(QStringLiteral("{\"controles\": []}"));
    f->ActualiserClick();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(f->Titre()->text(), QStringLiteral("Diagnostic et révision comptable"));
    EXPECT_EQ(f->Synthese()->text(), QStringLiteral("Aucun résultat de contrôle."));
    // Fills the grid again with nine rows, so that the failing run has something to keep.
    Repondre(Reponse);
    f->ActualiserClick();
    // Written in plpgsql because RAISE does not exist in the sql language used by Repondre.
    Remplacer(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.compta_diagnostic_coherence(p_periode uuid) RETURNS jsonb "
        "LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'Diagnostic indisponible.'; END $f$"));
    f->ActualiserClick();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 9);
    // The server's message replaces the summary and is also shown in a prompt. That prompt is the
    // only one of the whole test, the successful and empty runs having asked nothing.
    EXPECT_EQ(f->Synthese()->text(), QStringLiteral("Diagnostic indisponible."));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Diagnostic indisponible."));
}

TEST_F(ComptaDiagnostic, DoubleClickRoutesTheFiveCodes) {
    TScriptedPrompts prompts;
    Repondre(Reponse);
    TAssistantEssai assistant;
    // The hook holds a pointer to a local object, so the former wizard is kept and put back before
    // the test ends.
    IAssistantComptable *avant = InstallerAssistantComptable(&assistant);
    TFrComptaDiagnostic *f = Ouvrir();
    ASSERT_TRUE(f);
    QStringList ouvert;
    // The four hooks note what would open, and on which period, in place of the real windows.
    f->Ouvertures.ValidationLot = [&](const TGUID &p) {
        ouvert << QStringLiteral("validation ") + GuidToText(p);
    };
    f->Ouvertures.GenerationLot = [&](const TGUID &p) {
        ouvert << QStringLiteral("generation ") + GuidToText(p);
    };
    f->Ouvertures.Analytique = [&](QWidget *, const TGUID &p, const QString &v) {
        ouvert << QStringLiteral("analytique ") + v + u' ' + GuidToText(p);
    };
    f->Ouvertures.Cloture = [&](QWidget *, const TGUID &p) {
        ouvert << QStringLiteral("cloture ") + GuidToText(p);
    };
    const QString p = GuidToText(G(POuvert));
    struct TCas {
        const char *Titre;
        QString Attendu; // empty: nothing opens
        // Total of wizard runs since the start of the test, not those of this case: Paramétrage
        // brings it to 1 and the following cases must leave it there. The order of the cases
        // therefore matters.
        int Assistant;
    };
    const TCas cas[] = {
        {"Brouillons", QStringLiteral("validation ") + p, 0},
        {"Documents", QStringLiteral("generation ") + p, 0},
        {"Analytique", QStringLiteral("analytique non_ventilees ") + p, 0},
        {"Paramétrage", QString(), 1},
        {"Inactifs", QStringLiteral("cloture ") + p, 1},
        {"Comptes", QString(), 1},
        {"Sans code ni gravité", QString(), 1},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Titre);
        ouvert.clear();
        // The row is looked up by title because sorting moves it; a title not found gives -1,
        // stopped by the next line.
        const int ligne = int(Colonne(f, "titre").indexOf(QString::fromUtf8(c.Titre)));
        ASSERT_GE(ligne, 0);
        f->view()->SetFocusedRecordIndex(ligne);
        // The double click counts as handled even for the rows that open nothing.
        EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
        EXPECT_EQ(ouvert, c.Attendu.isEmpty() ? QStringList() : QStringList{c.Attendu});
        EXPECT_EQ(assistant.Appels, c.Assistant);
    }
    // With no row focused nothing may open. The wizard is not called either, or the total of 3
    // checked below would be exceeded.
    f->view()->DataController()->SetFocusedRowIndex(-1);
    ouvert.clear();
    f->OuvrirEnregistrement(Qt::LeftButton);
    EXPECT_TRUE(ouvert.isEmpty());

    // The buttons open the batches on the period; the wizard reruns the checks only once applied.
    f->GenererLotClick();
    // No row is focused at this point, so the period comes from the window and not from a check.
    f->ValiderLotClick();
    EXPECT_EQ(ouvert, (QStringList{QStringLiteral("generation ") + p, QStringLiteral("validation ") + p}));
    // The server would now answer no check at all, so nine rows left after the first click prove
    // that the checks were not run again.
    Repondre(QStringLiteral("{\"controles\": []}"));
    f->AssistantClick();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 9);
    assistant.Applique = true;
    f->AssistantClick();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // One run from the routing and two from the button.
    EXPECT_EQ(assistant.Appels, 3);
    InstallerAssistantComptable(avant);

    // Without the wizard installed, the notice that it is coming, naming it.
    f->AssistantClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_TRUE(prompts.Asked().at(0).Text.contains(QStringLiteral("TFoComptaAssistantMiseEnPlace")));
}

// Here the server function is left as it is, so this covers the real answer and not a crafted one.
TEST_F(ComptaDiagnostic, TheRealChecksOfTheDossier) {
    TScriptedPrompts prompts;
    TFrComptaDiagnostic *f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 11);
    EXPECT_EQ(f->Periode().Id, G(POuvert));
    // The fixture lacks the purchase and bank journals: the set-up check comes before the
    // compliant ones.
    const QStringList codes = Colonne(f, "code");
    const QStringList gravites = Colonne(f, "gravite");
    EXPECT_LT(codes.indexOf(QStringLiteral("PREREQUIS_PARAMETRAGE")),
              gravites.indexOf(QStringLiteral("Conforme")));
    // The score is asked of the server rather than written here, so a change in the data moves
    // both sides together.
    EXPECT_EQ(f->Titre()->text(),
              QStringLiteral("Diagnostic comptable — exercice Exercice 2026 — Score de santé : ") +
                  Valeur(QStringLiteral("SELECT public.compta_diagnostic_coherence('%1')->>'score'")
                             .arg(QLatin1String(POuvert))) +
                  QStringLiteral(" / 100"));
    // The right is withdrawn after the first window has loaded; opening another must then be
    // refused with the server-side rule's text.
    Acces(QStringLiteral("{\"comptabilite.consulter\": false}"));
    EXPECT_EQ(Refus([&] { Ouvrir(); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
}

} // namespace
