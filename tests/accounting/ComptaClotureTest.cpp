// The closing screen, headless on a real dossier: the exercise it opens on, the rights and the
// kind-6 journals, the title, status line and blocking reasons read from a state, the months grid,
// and each action with its question, its server call and what follows it.

#include "accounting/ComptaCloture.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaClotureFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the real screen without a user: Ouvrir creates it through the form registry, the tests
// call its methods directly, and scripted prompts answer its questions. The inherited helpers then
// read the server, so each action is checked both on the screen and in the database.
class ComptaCloture : public ComptaClotureDossierTest {
protected:
    // deleteLater only posts an event, and no event loop runs here to deliver it, so the deferred
    // deletions are flushed by hand. The screens must be gone before the user information is
    // released and the base class takes the dossier down.
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaCloture *>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaClotureDossierTest::TearDown();
    }
    // Returns null when the form is not the expected one, hence the ASSERT_TRUE after the
    // openings. A refusal raised while opening is not caught here and reaches the caller, which is
    // what lets Refus read it.
    TFrComptaCloture *Ouvrir(const char *APeriode = POuvert) {
        auto *w = dynamic_cast<TFoComptaCloture *>(
            Formes().execute(FormeClasseOf<TFoComptaCloture>(), RemplirParametresCompta(G(APeriode))));
        return w ? w->Cloture() : nullptr;
    }
    // Reads one column over all records as text, top to bottom, so position 0 is January in the
    // months grid. An empty cell gives an empty string.
    static QStringList Colonne(TFrComptaCloture *f, const char *AChamp) {
        QStringList r;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            r << f->view()->GetValueByColName(QLatin1String(AChamp), i).toString();
        return r;
    }
    // The texts come in the order the questions were asked, answered yes or no alike, so a refused
    // confirmation takes up a position too.
    static QStringList Textes(const TScriptedPrompts &p) {
        QStringList r;
        for (const TPromptRequest &q : p.Asked())
            r << q.Text;
        return r;
    }
    // Finds the row by its label, so the tests do not depend on its position. A label that is not
    // found gives -1 and a fatal failure, but that leaves only this helper: the calling test goes
    // on.
    static void Focaliser(TFrComptaCloture *f, const QString &AMois) {
        const int i = int(Colonne(f, "mois").indexOf(AMois));
        ASSERT_GE(i, 0);
        f->view()->SetFocusedRecordIndex(i);
    }
};

TEST_F(ComptaCloture, TheExerciseItOpensOn) {
    TScriptedPrompts prompts;
    // Two exercises open in accounting (2024 is hidden): the earlier visible one, whatever is asked.
    TFrComptaCloture *f = Ouvrir(PSuivant);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Periode().Id, G(POuvert));
    // The parameters of the screen are brought in line with the exercise actually shown, 2026,
    // although it was opened with 2027.
    EXPECT_EQ(f->InfoParams()->CodePeriode(), G(POuvert));

    // All visible ones closed: the one asked.
    Executer(QStringLiteral("UPDATE periodeclotures SET compta_cloture = true WHERE id IN ('%1', '%2')")
                 .arg(QLatin1String(POuvert), QLatin1String(PSuivant)));
    f = Ouvrir(PSuivant);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Periode().Id, G(PSuivant));

    // The fallback is refused an exercise the group may not see, and everything without the right
    // to consult.
    EXPECT_EQ(Refus([&] { Ouvrir(PCache); }),
              QStringLiteral("Exercice absent ou consultation comptable interdite."));
    Acces(QStringLiteral("{\"comptabilite.consulter\": false}"));
    EXPECT_EQ(Refus([&] { Ouvrir(POuvert); }),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
    // The refusals above were raised as exceptions; none of them went through a prompt.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(ComptaCloture, RightsAndJournalsEnableTheControls) {
    TScriptedPrompts prompts;
    TFrComptaCloture *f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->BtVerrouiller()->isEnabled());
    // No month is locked yet, so there is nothing to reopen, even with the right to validate.
    EXPECT_FALSE(f->BtRouvrir()->isEnabled());
    EXPECT_TRUE(f->BtCloturer()->isEnabled());
    EXPECT_TRUE(f->ChoixJournal()->isEnabled());
    // The only journal of typex 6 is selected from the start. Its label is made of the code and
    // the category, not of the libelle, which is just "À-nouveaux".
    EXPECT_EQ(f->ChoixJournal()->Text(), QStringLiteral("AN - Journal des à-nouveaux"));
    EXPECT_EQ(f->Journaux(), QList<TGUID>{G(JAn)});
    EXPECT_TRUE(f->BtOuvrirAnouveaux()->isEnabled());
    // 2026 is still open and has made no piece, so the button offers the one received from 2025.
    EXPECT_EQ(f->BtOuvrirAnouveaux()->text(), QStringLiteral("Ouvrir les à-nouveaux reçus"));

    // Without the right to validate: the state shows, the actions stay disabled and refuse.
    Acces(QStringLiteral("{\"comptabilite.valider\": false}"));
    // The screen is opened again after the change of rights, and the checks below concern this new
    // one.
    f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 12);
    for (QWidget *w : std::initializer_list<QWidget *>{f->BtVerrouiller(), f->BtRouvrir(), f->BtCloturer(),
                                                       f->ChoixJournal()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The methods are called directly, past the disabled buttons, and must refuse by themselves.
    // The sentence ends with "pour ce groupe", unlike that of the server functions, so the refusal
    // comes from the screen.
    EXPECT_EQ(Refus([&] { f->Verrouiller(); }),
              QStringLiteral("Validation comptable non autorisée pour ce groupe."));
    EXPECT_EQ(Refus([&] { f->Cloturer(); }),
              QStringLiteral("Validation comptable non autorisée pour ce groupe."));

    // No journal of kind 6: the combo is empty and the closing asks for one.
    Acces(QString());
    // The received piece is the only one in the AN journal, so it is removed before the journal,
    // and its lines before it.
    Executer(QStringLiteral(
                 "DELETE FROM comptaecritures WHERE piece_id = '%1'; DELETE FROM comptapieces WHERE id = "
                 "'%1'; DELETE FROM comptajournaux WHERE typex = 6")
                 .arg(QLatin1String(PieceAn)));
    f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ChoixJournal()->ItemCount(), 0);
    // The missing journal is reported before any confirmation is asked, as the empty list of
    // prompts below confirms.
    EXPECT_EQ(
        Refus([&] { f->Cloturer(); }),
        QStringLiteral("Choisissez le journal des à-nouveaux. S’il n’existe pas, créez un journal de type « "
                       "À-nouveaux » dans Paramètres → Comptabilité → Journaux."));
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(ComptaCloture, TitleStatusAndReasonsFollowTheState) {
    TScriptedPrompts prompts;
    TFrComptaCloture *f = Ouvrir();
    ASSERT_TRUE(f);
    // A JSON fragment without outer braces, spliced into the cases that need a received piece.
    const QString recu = QStringLiteral("\"anouveaux_recus\":{\"id\":\"%1\",\"periode_id\":\"%2\",\"statut\":"
                                        "\"validee\",\"numero\":\"AN-26/001\"}")
                             .arg(QLatin1String(PieceAn), QLatin1String(POuvert));
    // One state as the server could send it and the four texts the screen must derive from it. The
    // states are handed straight to AppliquerEtat, which allows combinations that the dossier does
    // not hold.
    struct TCas {
        const char *Nom;
        QString Etat;
        QString Titre;
        QString Statut;
        QString Blocages;
        QString Bouton;
    };
    // The cases also vary the form of the values. A count may be a number or a string, an end date
    // may carry a time, and 1234.5 is shown grouped with two decimals. A start of "2026" is not a
    // full date and shows as nothing. A result of zero is called neither profit nor loss. Absent
    // keys read as not done, not locked or not closable. In the closed case the status drops the
    // result, and the piece made takes precedence over the one received.
    const TCas cas[] = {
        {"open, profit, next, received piece",
         QStringLiteral(
             "{\"nom\":\"Exercice 2026\",\"debut\":\"2026-01-01\",\"fin\":\"2026-12-31T00:00\","
             "\"cloturable\":true,\"suivant\":\"Exercice 2027\",\"resultat\":\"1234.5\",\"brouillons\":\"0\","
             "\"lignes_anouveaux\":4,") +
             recu + u'}',
         QStringLiteral("Clôture comptable — exercice Exercice 2026 (du 01/01/2026 au 31/12/2026)"),
         QStringLiteral(
             "Clôture commerciale : non faite. Comptabilité : ouverte, aucun mois verrouillé. Brouillons : "
             "0. "
             "Résultat des pièces validées : bénéfice 1 234.50 DA. Exercice suivant : Exercice 2027. "
             "À-nouveaux reçus : pièce AN-26/001 (validée)."),
         QStringLiteral("L’exercice peut être clôturé : 4 ligne(s) d’à-nouveaux iront dans Exercice 2027."),
         QStringLiteral("Ouvrir les à-nouveaux reçus")},
        {"commercial closing, lock, loss, no end, blocked",
         QStringLiteral(
             "{\"nom\":\"E\",\"debut\":\"2026-01-01\",\"cloture_commerciale\":true,\"verrou_jusquau\":"
             "\"2026-03-31\",\"resultat\":\"-20.00\",\"brouillons\":2,\"blocages\":[\"Un\",\"Deux\"]}"),
         QStringLiteral("Clôture comptable — exercice E (du 01/01/2026, sans date de fin)"),
         QStringLiteral(
             "Clôture commerciale : faite. Comptabilité : ouverte, verrouillée jusqu’au 31/03/2026. "
             "Brouillons : 2. Résultat des pièces validées : perte 20.00 DA."),
         QStringLiteral("Clôture impossible pour le moment :\n• Un\n• Deux"),
         QStringLiteral("Ouvrir les à-nouveaux")},
        {"zero result",
         QStringLiteral("{\"nom\":\"E\",\"debut\":\"2026\",\"resultat\":\"0.00\",\"brouillons\":\"1\"}"),
         QStringLiteral("Clôture comptable — exercice E (du , sans date de fin)"),
         QStringLiteral("Clôture commerciale : non faite. Comptabilité : ouverte, aucun mois verrouillé. "
                        "Brouillons : 1. "
                        "Résultat des pièces validées : 0.00 DA."),
         QStringLiteral("Clôture impossible pour le moment :"), QStringLiteral("Ouvrir les à-nouveaux")},
        {"closed with its piece made",
         QStringLiteral(
             "{\"nom\":\"E\",\"debut\":\"2026-01-01\",\"fin\":\"2026-12-31\",\"cloture_comptable\":true,"
             "\"cloture_le\":\"2027-01-20 10:00:00\",\"cloture_par\":\"Essai\",\"resultat\":\"5.00\","
             "\"brouillons\":0,\"anouveaux\":{\"id\":\"%1\",\"periode_id\":\"%2\",\"statut\":\"brouillon\","
             "\"numero\":\"AN-27/001\"},")
                 .arg(QLatin1String(PieceAn), QLatin1String(PSuivant)) +
             recu + u'}',
         QStringLiteral("Clôture comptable — exercice E (du 01/01/2026 au 31/12/2026)"),
         QStringLiteral(
             "Clôture commerciale : non faite. Comptabilité : close le 20/01/2027 par Essai. Brouillons : 0. "
             "À-nouveaux créés : pièce AN-27/001 (brouillon à valider)."),
         QStringLiteral(
             "Exercice clos : ses pièces se corrigent par contrepassation dans un exercice ouvert."),
         QStringLiteral("Ouvrir les à-nouveaux")},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // The same screen receives the states one after the other, so a text left over from the
        // previous case would show up as a failure.
        f->AppliquerEtat(c.Etat);
        EXPECT_EQ(f->Titre()->text(), c.Titre);
        EXPECT_EQ(f->Etat()->text(), c.Statut);
        EXPECT_EQ(f->Blocages()->text(), c.Blocages);
        EXPECT_EQ(f->BtOuvrirAnouveaux()->text(), c.Bouton);
    }
    // These two checks read what the last case left on the screen, so the closed exercise has to
    // stay at the end of the table. The piece to open is then the one made in 2027, not the one
    // received in 2026.
    EXPECT_EQ(f->PeriodeAnouveaux(), G(PSuivant));
    EXPECT_FALSE(f->BtVerrouiller()->isEnabled());
    // The text is valid JSON but holds an array where an object is expected, so it is refused
    // rather than read as an empty state.
    EXPECT_EQ(Refus([&] { f->AppliquerEtat(QStringLiteral("[1]")); }),
              QStringLiteral("État de clôture illisible."));
}

TEST_F(ComptaCloture, TheMonthsGridAndAFailedRefresh) {
    TScriptedPrompts prompts;
    TFrComptaCloture *f = Ouvrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Titre()->text(),
              QStringLiteral("Clôture comptable — exercice Exercice 2026 (du 01/01/2026 au 31/12/2026)"));
    EXPECT_TRUE(
        f->Etat()->text().contains(QStringLiteral("Résultat des pièces validées : bénéfice 300.00 DA.")));
    EXPECT_EQ(Colonne(f, "mois").mid(0, 3), (QStringList{"Janvier 2026", "Février 2026", "Mars 2026"}));
    EXPECT_EQ(Colonne(f, "etat").mid(0, 1), QStringList{QStringLiteral("Ouvert")});
    // January counts the opening piece and March the purchase and the payment, while April has
    // none.
    EXPECT_EQ(Colonne(f, "validees").mid(0, 4), (QStringList{"1", "1", "2", "0"}));
    // A month without validated amounts shows empty cells.
    EXPECT_EQ(Colonne(f, "debit").at(1).toDouble(), 500.0);
    // The server sends 0.00 for such a month, as the state test shows for December; the emptiness
    // is made by the screen.
    EXPECT_EQ(Colonne(f, "debit").at(3), QString());
    EXPECT_EQ(Colonne(f, "credit").at(11), QString());
    // The ids stay the same at every reload and a double click opens nothing.
    const QStringList ids = Colonne(f, "id");
    f->Actualiser(TGUID::Empty());
    EXPECT_EQ(Colonne(f, "id"), ids);
    EXPECT_TRUE(f->GrilleDoubleClic());

    // A refresh that fails empties the grid and says why.
    ExecAdmin(
        QStringLiteral("UPDATE usergroups SET access = jsonb_set(access, '{exercice}', access->'exercice' || "
                       "jsonb_build_array(jsonb_build_object('uid', '%1', 'access', 0)))")
            .arg(QLatin1String(POuvert)));
    // The exercise has just been hidden from the group while the screen is open. Unlike the
    // actions, which let a refusal out as an exception, the refresh handles it itself: the
    // sentence goes into a prompt and into the status line.
    f->Actualiser(TGUID::Empty());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // The query is cleared along with the rows, so the grid keeps no SQL that could bring the
    // months back.
    EXPECT_TRUE(f->view()->GetSQL().isEmpty());
    EXPECT_EQ(f->Etat()->text(), QStringLiteral("Exercice absent ou consultation comptable interdite."));
    EXPECT_EQ(Textes(prompts),
              QStringList{QStringLiteral("Exercice absent ou consultation comptable interdite.")});
}

TEST_F(ComptaCloture, LockAndReopenAskFirst) {
    TScriptedPrompts prompts;
    TFrComptaCloture *f = Ouvrir();
    ASSERT_TRUE(f);
    // An index of -1 leaves no row focused, hence no month to lock. The refusal comes before any
    // question, so the first recorded prompt is the one about February.
    f->view()->DataController()->SetFocusedRowIndex(-1);
    EXPECT_EQ(Refus([&] { f->Verrouiller(); }),
              QStringLiteral("Sélectionnez le dernier mois à verrouiller."));

    Focaliser(f, QStringLiteral("Février 2026"));
    // Answers are queued before the call that consumes them. After a No the server must not have
    // been called, which the lock read from the database confirms.
    prompts.Add(TPromptResult::No);
    f->Verrouiller();
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("∅"));
    prompts.Add(TPromptResult::Yes);
    f->Verrouiller();
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("2026-02-28"));
    EXPECT_EQ(
        Textes(prompts).at(0),
        QStringLiteral(
            "Verrouiller tous les mois jusqu’à Février 2026 inclus ?\nAucune pièce datée de ces mois ne "
            "pourra plus être générée, saisie, modifiée ni validée. Le dernier mois verrouillé pourra "
            "être rouvert tant que l’exercice n’est pas clôturé."));
    // The grid and the buttons follow the lock without an explicit refresh from the test: the
    // action reloads the state once the server has accepted.
    EXPECT_EQ(Colonne(f, "etat").mid(0, 3), (QStringList{"Verrouillé", "Verrouillé", "Ouvert"}));
    EXPECT_TRUE(f->BtRouvrir()->isEnabled());
    EXPECT_TRUE(f->Etat()->text().contains(QStringLiteral("ouverte, verrouillée jusqu’au 28/02/2026")));

    prompts.Add(TPromptResult::Yes);
    f->Rouvrir();
    EXPECT_EQ(Textes(prompts).last(),
              QStringLiteral("Rouvrir le dernier mois verrouillé (jusqu’au 28/02/2026) ?"));
    // One step back from 28 February gives 31 January, and the screen holds the same date as the
    // database.
    EXPECT_EQ(Etat(POuvert, "verrou_jusquau"), QStringLiteral("2026-01-31"));
    EXPECT_EQ(f->Verrou(), QStringLiteral("2026-01-31"));

    // A refusal of the server is shown and the screen keeps its state.
    Focaliser(f, QStringLiteral("Janvier 2026"));
    prompts.Add(TPromptResult::Yes);
    // January is already locked, but the screen does not check this itself: it asks, receives Yes,
    // and the server then refuses.
    EXPECT_EQ(Refus([&] { f->Verrouiller(); }),
              QStringLiteral("Les mois sont déjà verrouillés jusqu’au 31/01/2026."));
    // Every queued answer was used, so no expected question was skipped.
    EXPECT_EQ(prompts.Remaining(), 0);
}

TEST_F(ComptaCloture, ClosingAsksThenInformsAndTheOpeningPieceOpens) {
    TScriptedPrompts prompts;
    TFrComptaCloture *f = Ouvrir();
    ASSERT_TRUE(f);
    QList<std::pair<TGUID, TGUID>> ouvertes;
    // Replaces the opening of the piece screen by a recording, so the test can check which piece
    // and which exercise would be opened.
    f->OuvreurPiece = [&](QWidget *, const TGUID &APiece, const TGUID &APeriode) {
        ouvertes.append({APiece, APeriode});
    };
    // Before the closing, the button leads to the piece received from 2025, which lies in 2026
    // itself.
    f->OuvrirAnouveaux();
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes[0], std::make_pair(G(PieceAn), G(POuvert)));

    prompts.Add(TPromptResult::No);
    f->Cloturer();
    EXPECT_EQ(Etat(POuvert, "cloture_comptable"), QStringLiteral("false"));
    // The closing that goes through needs two answers: Yes to the confirmation, then OK to the
    // message that reports the result.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->Cloturer();
    const QStringList t = Textes(prompts);
    // Three texts in all: the question answered No, the same question answered Yes, then the final
    // message at index 2.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(prompts.Asked().at(0).Kind, TPromptKind::Warning);
    // The count of 5 is that of the state: 101, 401/F1, 411/C1, 512 and the result. The next
    // exercise and the chosen journal are named too, so the user can check them before an
    // operation that cannot be undone.
    EXPECT_EQ(t[0], QStringLiteral(
                        "Clôturer définitivement l’exercice Exercice 2026 en comptabilité ?\n\nTous ses mois "
                        "seront verrouillés et aucune pièce ne pourra plus y être enregistrée. 5 ligne(s) "
                        "d’à-nouveaux seront créées en brouillon dans l’exercice Exercice 2027, journal AN - "
                        "Journal des à-nouveaux, à valider ensuite.\n\nCette opération est irréversible."));
    EXPECT_EQ(t[2], QStringLiteral(
                        "Exercice Exercice 2026 clos en comptabilité. Les à-nouveaux sont à valider dans "
                        "l’exercice Exercice 2027 : bouton « Ouvrir les à-nouveaux »."));
    EXPECT_TRUE(f->Clos());
    EXPECT_FALSE(f->BtVerrouiller()->isEnabled());
    EXPECT_FALSE(f->BtCloturer()->isEnabled());
    EXPECT_EQ(f->BtOuvrirAnouveaux()->text(), QStringLiteral("Ouvrir les à-nouveaux"));
    EXPECT_EQ(Colonne(f, "etat").count(QStringLiteral("Verrouillé")), 12);

    // The same call now opens the piece made by the closing. The server chose its id, so it is
    // compared with the one the screen holds, and its exercise is 2027 and no longer 2026.
    f->OuvrirAnouveaux();
    ASSERT_EQ(ouvertes.size(), 2);
    EXPECT_EQ(ouvertes[1].first, f->Anouveaux());
    EXPECT_EQ(ouvertes[1].second, G(PSuivant));
    // The screen refuses a second closing with the sentence it shows for a closed exercise, not
    // with that of the server, and no answer is queued because no question is expected.
    EXPECT_EQ(Refus([&] { f->Cloturer(); }),
              QStringLiteral(
                  "Exercice clos : ses pièces se corrigent par contrepassation dans un exercice ouvert."));
}

} // namespace
