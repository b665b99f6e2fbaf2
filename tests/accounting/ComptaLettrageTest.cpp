// The lettering window, headless: which buttons a ticked selection enables (right, closed exercise
// and account included), the selection line, the proposals' text, and on a real dossier the third
// parties' labels, the status and title lines, the operations with their questions, and that a
// refused operation keeps the ticks and refreshes nothing.

#include "accounting/ComptaLettrage.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaLettrageFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Builds a selection by hand, so the rules on buttons and texts can be tested without a grid or a
// server. The ids are random because only their number counts here. ALettrees tells how many of
// the ANombre entries are already lettered, and nothing keeps it from exceeding that number.
TLettrageSelection SelectionLettrage(const char *ADebit, const char *ACredit, int ANombre,
                                     int ALettrees = 0) {
    TLettrageSelection s;
    for (int i = 0; i < ANombre; ++i)
        s.Ids << TGUID::New();
    s.Debit = TMontant::Lire(QLatin1String(ADebit));
    s.Credit = TMontant::Lire(QLatin1String(ACredit));
    s.Lettrees = ALettrees;
    return s;
}

// A GUID as the fixture writes ids: lower case, without braces.
QString IdTexteLettrage(const TGUID &AId) {
    // The window's ids are compared as text with those the fixture returns, so one brace or
    // capital letter left over would make Cocher tick nothing.
    return GuidToText(AId).remove(u'{').remove(u'}').toLower();
}

// Expected texts take their amounts from the application's formatter, so no decimal or thousands
// separator is written into the tests.
QString MontantLettrageTest(const char *ATexte) {
    return FormaterTexteMontant(QLatin1String(ATexte), 2);
}

// EtatBoutons is a static function of a selection and a context, so each rule can be tried without
// opening a window. The contexts are derived from one normal case, and each changes only what its
// name says.
TEST(ComptaLettrageRegles, ButtonsFollowTheTickedSums) {
    TLettrageContexte normal;
    normal.CompteChoisi = true;
    normal.PeutLettrer = true;
    // The copies are made after the normal context has been filled in. A field added to it has to
    // be set before this line, or the derived contexts will miss it.
    TLettrageContexte sansDroit = normal, clos = normal, sansCompte = normal, surLettre = normal;
    sansDroit.PeutLettrer = false;
    clos.Clos = true;
    sansCompte.CompteChoisi = false;
    surLettre.FocusLettre = true;
    surLettre.FocusLigne = true;
    struct Cas {
        const char *quoi;
        TLettrageSelection selection;
        TLettrageContexte contexte;
        // The expected states are given by position. Changing the order of the fields in
        // TLettrageBoutons would still compile and would silently shift the meaning of every row
        // below.
        TLettrageBoutons attendu; // Lettrer, Proposer, Partiel, Ecart, Delettrer, Piece
    };
    // Plain lettering wants at least two entries, equal sums that are not zero and none already
    // lettered. Partial lettering wants exactly two, with both sides present and unequal sums, and
    // accepts one already lettered: 100.00 against 60.00 passes. The difference needs two or more
    // entries, a gap that is not zero and none lettered. Proposals ignore the ticks and depend on
    // the account, the right and the exercise.
    const Cas cas[] = {
        {"balanced pair",
         SelectionLettrage("100.00", "100.00", 2),
         normal,
         {true, true, false, false, false, false}},
        {"one cent apart",
         SelectionLettrage("100.00", "99.99", 2),
         normal,
         {false, true, true, true, false, false}},
        {"three entries one cent apart",
         SelectionLettrage("100.00", "99.99", 3),
         normal,
         {false, true, false, true, false, false}},
        {"three balanced",
         SelectionLettrage("150.00", "150.00", 3),
         normal,
         {true, true, false, false, false, false}},
        {"an entry already lettered",
         SelectionLettrage("100.00", "60.00", 2, 1),
         normal,
         {false, true, true, false, false, false}},
        {"balanced but one lettered",
         SelectionLettrage("100.00", "100.00", 2, 1),
         normal,
         {false, true, false, false, false, false}},
        {"debits only",
         SelectionLettrage("100.00", "0", 2),
         normal,
         {false, true, false, true, false, false}},
        {"zero amounts", SelectionLettrage("0", "0", 2), normal, {false, true, false, false, false, false}},
        {"a single entry",
         SelectionLettrage("100.00", "0", 1),
         normal,
         {false, true, false, false, false, false}},
        {"no right",
         SelectionLettrage("100.00", "99.99", 2),
         sansDroit,
         {false, false, false, false, false, false}},
        {"closed exercise",
         SelectionLettrage("100.00", "100.00", 2),
         clos,
         {false, false, false, false, false, false}},
        {"closed, on a lettered row",
         SelectionLettrage("0", "0", 0),
         [&] {
             // This case needs the closed exercise and the focused row together, so it is built on
             // the spot from a copy. Cancelling is off, but the piece can still be opened, since
             // that changes nothing.
             TLettrageContexte c = surLettre;
             c.Clos = true;
             return c;
         }(),
         {false, false, false, false, false, true}},
        {"no account",
         SelectionLettrage("100.00", "100.00", 2),
         sansCompte,
         {true, false, false, false, false, false}},
        {"focus on a lettered row",
         SelectionLettrage("0", "0", 0),
         surLettre,
         {false, true, false, false, true, true}},
    };
    for (const Cas &c : cas) {
        // Each button has its own expectation carrying the case's name, so a failure tells both
        // the rule and the row.
        const TLettrageBoutons b = TFrComptaLettrage::EtatBoutons(c.selection, c.contexte);
        EXPECT_EQ(b.Lettrer, c.attendu.Lettrer) << c.quoi;
        EXPECT_EQ(b.Proposer, c.attendu.Proposer) << c.quoi;
        EXPECT_EQ(b.Partiel, c.attendu.Partiel) << c.quoi;
        EXPECT_EQ(b.Ecart, c.attendu.Ecart) << c.quoi;
        EXPECT_EQ(b.Delettrer, c.attendu.Delettrer) << c.quoi;
        EXPECT_EQ(b.Piece, c.attendu.Piece) << c.quoi;
    }
}

// The texts and the choice of account are static functions too. The difference is debit minus
// credit throughout, and its sign decides both the figure shown and the account.
TEST(ComptaLettrageRegles, SelectionLineAndDifferenceAccount) {
    EXPECT_EQ(TFrComptaLettrage::TexteSelection(SelectionLettrage("0", "0", 0)),
              QStringLiteral("Cochez les écritures qui se compensent, puis « Lettrer la sélection »."));
    // The word "équilibrée" needs more than a zero difference: with the same sums and one entry
    // already lettered, the next expectation shows the count of lettered entries in its place.
    EXPECT_EQ(TFrComptaLettrage::TexteSelection(SelectionLettrage("100.00", "100.00", 2)),
              QStringLiteral("Sélection : 2 écriture(s) — débit %1 — crédit %1 — écart %2 — équilibrée.")
                  .arg(MontantLettrageTest("100.00"), MontantLettrageTest("0.00")));
    EXPECT_EQ(TFrComptaLettrage::TexteSelection(SelectionLettrage("100.00", "100.00", 2, 1)),
              QStringLiteral(
                  "Sélection : 2 écriture(s) — débit %1 — crédit %1 — écart %2 — dont 1 déjà lettrée(s).")
                  .arg(MontantLettrageTest("100.00"), MontantLettrageTest("0.00")));
    // One entry alone is never "balanced"; the difference keeps its sign.
    EXPECT_EQ(
        TFrComptaLettrage::TexteSelection(SelectionLettrage("0", "0.01", 1)),
        QStringLiteral("Sélection : 1 écriture(s) — débit %1 — crédit %2 — écart %3.")
            .arg(MontantLettrageTest("0.00"), MontantLettrageTest("0.01"), MontantLettrageTest("-0.01")));
    // A debit excess of one cent goes to 658 and a credit excess to 758, the same choice the
    // server makes in the SQL tests. The two have to agree, because the window names the account
    // in its question before the server is called.
    EXPECT_EQ(TFrComptaLettrage::CompteEcart(TMontant::Lire(QStringLiteral("0.01"))), QStringLiteral("658"));
    EXPECT_EQ(TFrComptaLettrage::CompteEcart(TMontant::Lire(QStringLiteral("-0.01"))), QStringLiteral("758"));
    // The balance is given as "-5" and shown with two decimals, its sign kept. An empty code is
    // replaced by "(sans auxiliaire)" and leaves no dash or name behind.
    EXPECT_EQ(
        TFrComptaLettrage::LibelleTiers(QString(), QString(), 3, TMontant::Lire(QStringLiteral("-5"))),
        QStringLiteral("(sans auxiliaire) (3 non lettrée(s), solde %1)").arg(MontantLettrageTest("-5.00")));
    EXPECT_EQ(TFrComptaLettrage::LibelleTiers(QStringLiteral("C1"), QStringLiteral("Alpha"), 0, TMontant()),
              QStringLiteral("C1 — Alpha (0 non lettrée(s), solde %1)").arg(MontantLettrageTest("0.00")));
}

// The text goes into a question box, so its length is limited: at most eight proposals are written
// out, then one line for the rest.
TEST(ComptaLettrageRegles, ProposalLinesStopAtEightAndCountTheOthers) {
    // The second proposal has no count and an empty amount on purpose. It is shown with 2 entries
    // and 0.00, so an incomplete answer still gives a readable line.
    TJsonValue reponse = ComptaJson::Lire(QStringLiteral(R"({"nombre_propositions": 10, "propositions": [
        {"auxiliaire": "C1", "montant": "1234.50", "nombre": 3, "origine": "liaison facture / règlement"},
        {"auxiliaire": "", "montant": "", "origine": "montants identiques"}]})"));
    // Eight copies of the second proposal bring the array to ten, the number announced in the
    // first field.
    for (int i = 0; i < 8; ++i)
        reponse["propositions"].push_back(reponse["propositions"][1]);
    const QStringList lignes = TFrComptaLettrage::LignesPropositions(reponse);
    // Eight proposals and the closing line make nine. It is an assertion because the expectations
    // below index up to 8.
    ASSERT_EQ(lignes.size(), 9);
    EXPECT_EQ(lignes[0], QStringLiteral("• C1 : %1 (3 écritures, liaison facture / règlement)")
                             .arg(MontantLettrageTest("1234.50")));
    EXPECT_EQ(lignes[1], QStringLiteral("• (sans aux.) : %1 (2 écritures, montants identiques)")
                             .arg(MontantLettrageTest("0.00")));
    EXPECT_EQ(lignes[8], QStringLiteral("… et 2 autre(s) proposition(s)."));
    // Elements move up after an erase, so removing index 2 twice takes out two neighbours and
    // leaves eight. The announced count still says 10, yet no closing line appears: the length of
    // the array decides.
    reponse["propositions"].erase(2);
    reponse["propositions"].erase(2);
    EXPECT_EQ(TFrComptaLettrage::LignesPropositions(reponse).size(), 8);
}

// Opens the real window on the fixture's dossier and drives it through its controls. Tests reload,
// finish the filling of the grid and only then read rows; reading earlier could meet a grid that
// is not yet filled.
class ComptaLettrageFenetre : public ComptaLettrageDossierTest {
protected:
    // The windows have to be gone before the base class tears down the dossier they read from.
    // deleteLater leaves the widgets alive during the loop, so the other pointers in the list stay
    // valid.
    void TearDown() override {
        for (QWidget *w : QApplication::allWidgets())
            if (dynamic_cast<TFoComptaLettrage *>(w))
                w->deleteLater();
        // deleteLater only posts an event. Sending the deferred deletions here destroys the
        // windows now, without waiting for an event loop to get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaLettrageDossierTest::TearDown();
    }
    // Returns null when the form does not open or is of another class, so callers assert on the
    // result before using it. The window belongs to the application and is destroyed in TearDown,
    // not by the test.
    TFrComptaLettrage *Ouvrir(const char *APeriode = POuvert) {
        auto *w = dynamic_cast<TFoComptaLettrage *>(
            Formes().execute(FormeClasseOf<TFoComptaLettrage>(), RemplirParametresCompta(G(APeriode))));
        if (!w)
            return nullptr;
        w->Lettrage()->view()->TerminerRemplissage();
        return w->Lettrage();
    }
    // Sets the index and then calls the change handler by hand, so the window reacts as it does to
    // a user's choice. With no handler attached, only the index changes.
    static void Choisir(TKvComboBox *ACombo, int AIndex) {
        ACombo->SetItemIndex(AIndex);
        if (ACombo->OnEditValueChanged)
            ACombo->OnEditValueChanged(ACombo);
    }
    // Ticks the rows whose id is given.
    static void Cocher(TFrComptaLettrage *f, const QStringList &AIds) {
        TGridDataController *dc = f->view()->DataController();
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (AIds.contains(IdTexteLettrage(f->view()->GetGuidByColName(QStringLiteral("id"), r))))
                dc->SelectRecord(r, true);
    }
    static int Ligne(TFrComptaLettrage *f, const QString &AId) {
        TGridDataController *dc = f->view()->DataController();
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (IdTexteLettrage(f->view()->GetGuidByColName(QStringLiteral("id"), r)) == AId)
                return r;
        return -1;
    }
    static QStringList Items(TKvComboBox *ACombo) {
        QStringList items;
        for (int i = 0; i < ACombo->ItemCount(); ++i)
            items << ACombo->ItemText(i);
        return items;
    }
};

// Opens three windows in turn: a normal one, one without the right on a closed exercise, and one
// with no account that can be lettered. The right and the accounts are changed before each
// opening, so every window starts from the new state.
TEST_F(ComptaLettrageFenetre, ListsThirdPartiesAndStatesTheRightAndTheExercise) {
    Ecriture("411", "", "12.00", "0");
    Ecriture("411", "C1", "100.00", "0");
    Ecriture("411", "C1", "0", "40.00");
    // Takes the place of the message boxes for this test. Answers are queued with Add before the
    // action that asks, and the boxes shown collect in Asked. The check of Unexpected at the end
    // makes sure that none appeared without a prepared answer.
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Comptes(), (QStringList{QStringLiteral("401"), QStringLiteral("411")}));
    // Account 411 is at index 1, after 401. The other window tests rely on this when they choose
    // index 1.
    EXPECT_EQ(Items(f->cbCompte())[1], QStringLiteral("411 - Clients"));
    EXPECT_EQ(Items(f->cbEtat()), (QStringList{QStringLiteral("Non lettrées"), QStringLiteral("Lettrées"),
                                               QStringLiteral("Toutes")}));
    // 401 has no entry: no third party.
    EXPECT_EQ(f->cbTiers()->ItemCount(), 0);
    EXPECT_EQ(f->lbTitre()->text(), QStringLiteral("Lettrage — exercice Exercice 2026"));
    // Choosing the account reads its third parties again and selects the first of them, here the
    // entries without auxiliary.
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    // C1 owes 100.00 minus 40.00, hence 60.00. The entry of 12.00 has its own line and is not
    // mixed into that balance.
    EXPECT_EQ(Items(f->cbTiers()),
              (QStringList{QStringLiteral("(sans auxiliaire) (1 non lettrée(s), solde %1)")
                               .arg(MontantLettrageTest("12.00")),
                           QStringLiteral("C1 — Alpha SARL (2 non lettrée(s), solde %1)")
                               .arg(MontantLettrageTest("60.00"))}));
    EXPECT_EQ(f->AuxiliaireChoisi(), QString());
    // Only the 12.00 entry is shown: an empty auxiliary filters on entries without one and does
    // not mean all third parties.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    Choisir(f->cbTiers(), 1);
    f->view()->TerminerRemplissage();
    EXPECT_EQ(
        f->lbEtat()->text(),
        QStringLiteral("2 écriture(s) validée(s) affichée(s) — débit %1 — crédit %2 — solde %3.")
            .arg(MontantLettrageTest("100.00"), MontantLettrageTest("40.00"), MontantLettrageTest("60.00")));
    EXPECT_TRUE(f->btProposer()->isEnabled());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());

    // A group that may consult but not letter; a closed exercise.
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    // The window combines two obstacles. The title speaks of the exercise and the status line of
    // the right, so neither message hides the other.
    TFrComptaLettrage *lecteur = Ouvrir(PClos);
    ASSERT_NE(lecteur, nullptr);
    EXPECT_TRUE(lecteur->Clos());
    EXPECT_EQ(lecteur->lbTitre()->text(),
              QStringLiteral("Lettrage — exercice Exercice 2025 (clos en comptabilité : lettrages figés)"));
    EXPECT_TRUE(
        lecteur->lbEtat()->text().endsWith(QStringLiteral(" Votre groupe peut consulter mais pas lettrer.")));
    EXPECT_FALSE(lecteur->btProposer()->isEnabled());

    // No lettrable account at all.
    db->ExecuteDirect(QStringLiteral("UPDATE comptacomptes SET estlettrable = false"));
    // The right is given back, so the disabled button at the end can come only from the lack of an
    // account.
    Acces(QString());
    TFrComptaLettrage *vide = Ouvrir();
    ASSERT_NE(vide, nullptr);
    EXPECT_EQ(vide->cbTiers()->ItemCount(), 0);
    EXPECT_EQ(vide->lbEtat()->text(),
              QStringLiteral("Aucun compte lettrable : cochez « Compte lettrable » dans "
                             "Paramètres → Comptabilité → Plan comptable (par exemple 411 "
                             "et 401)."));
    EXPECT_FALSE(vide->btProposer()->isEnabled());
}

// Each exercise has its own third party, C1 in the open one and C2 in the closed one, so the list
// tells at once which exercise it was read for.
TEST_F(ComptaLettrageFenetre, AnotherExerciseOrAFailedRefreshReadsAgain) {
    Ecriture("411", "C1", "100.00", "0");
    Ecriture("411", "C2", "7.00", "0", PClos, "2025-06-01");
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->Tiers(), QStringList{QStringLiteral("C1")});
    // The exercise switched in the bar: third parties, title and lines of that exercise.
    int clos = -1;
    for (int i = 0; i < f->btExercice()->ItemCount(); ++i)
        if (f->btExercice()->ItemText(i) == QStringLiteral("Exercice 2025"))
            clos = i;
    ASSERT_GE(clos, 0);
    Choisir(f->btExercice(), clos);
    f->view()->TerminerRemplissage();
    // The third parties remember the exercise they were read for; a list kept from the previous
    // one would still give POuvert here.
    EXPECT_EQ(f->PeriodeTiers(), G(PClos));
    EXPECT_EQ(f->Tiers(), QStringList{QStringLiteral("C2")});
    EXPECT_TRUE(f->lbTitre()->text().endsWith(QStringLiteral("(clos en comptabilité : lettrages figés)")));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_FALSE(f->btProposer()->isEnabled());

    // No row, so none focused: opening a piece says so.
    Choisir(f->cbEtat(), 1);
    f->view()->TerminerRemplissage();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 0);
    // The answer is queued before the call because the box opens inside it.
    prompts.Add(TPromptResult::OK);
    f->OuvrirPiece();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Sélectionnez une écriture pour ouvrir sa pièce."));

    // A refresh the server refuses: the message in the status line and in a box, the grid empty.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    prompts.Add(TPromptResult::OK);
    f->btActualiser()->click();
    // Asked keeps growing through the test, so this second box follows the one about the piece and
    // is read at index 1.
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Error);
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Consultation comptable interdite pour ce groupe."));
    // Lines from before the refusal must not stay on screen under a message that says consultation
    // is forbidden.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // And the next refresh runs again.
    Acces(QString());
    // Back to the entries not lettered. The window is still on the closed exercise, so the one row
    // expected is the 7.00 of C2.
    Choisir(f->cbEtat(), 0);
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Follows one pair from lettering to cancellation. The 30.00 credit stays out of it, so the counts
// in the status line and in the third party's label can be told from an empty result.
TEST_F(ComptaLettrageFenetre, LettersTheTickedPairAndReadsTheThirdPartiesAgain) {
    const QString d = Ecriture("411", "C1", "100.00", "0");
    const QString c = Ecriture("411", "C1", "0", "100.00");
    Ecriture("411", "C1", "0", "30.00");
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    Cocher(f, {d, c});
    EXPECT_TRUE(f->btLettrer()->isEnabled());
    EXPECT_TRUE(f->lbSelection()->text().endsWith(QStringLiteral(" — équilibrée.")));
    f->btLettrer()->click();
    f->view()->TerminerRemplissage();
    // Plain lettering asks nothing and confirms nothing in a box; its result appears only in the
    // status line.
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Code(d), QStringLiteral("A"));
    // The result comes before the usual summary. The single entry counted after it is the 30.00
    // still open.
    EXPECT_TRUE(
        f->lbEtat()->text().startsWith(QStringLiteral("Lettrage A : 2 écriture(s) pour %1. 1 écriture(s)")
                                           .arg(MontantLettrageTest("100.00"))))
        << f->lbEtat()->text().toStdString();
    EXPECT_TRUE(f->cbTiers()->ItemText(0).contains(QStringLiteral("(1 non lettrée(s)")));
    // Success clears the ticks, whereas a refused operation keeps them, as the last test shows.
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 0);

    // The lettered entries under "Lettrées": cancelling asks first.
    Choisir(f->cbEtat(), 1);
    f->view()->TerminerRemplissage();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 2);
    // Cancelling follows the focused row and not the ticks, so the focus has to be set before the
    // button is checked.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    EXPECT_TRUE(f->btDelettrer()->isEnabled());
    prompts.Add(TPromptResult::No);
    f->btDelettrer()->click();
    // Answering No leaves the lettering in place, so the same button can be pressed again just
    // below.
    EXPECT_EQ(Code(d), QStringLiteral("A"));
    prompts.Add(TPromptResult::Yes);
    f->btDelettrer()->click();
    f->view()->TerminerRemplissage();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Délettrer le lettrage A ?\r\nToutes ses écritures redeviennent non lettrées."));
    EXPECT_EQ(Code(d), QString());
    // The count is 0 because the state is still "Lettrées" and the cancelled pair no longer
    // belongs to it.
    EXPECT_TRUE(f->lbEtat()->text().startsWith(QStringLiteral("Lettrage A délettré. 0 écriture(s)")));
    // Without a focused lettered row, the handler says where to stand.
    prompts.Add(TPromptResult::OK);
    // With no row left the button is no way in, so the handler is called directly. It has to check
    // the focus itself and not rely on the button's state.
    ExecuterActionCompta([&] { f->Delettrer(); });
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[2].Text,
              QStringLiteral("Placez-vous sur une écriture lettrée pour délettrer son lettrage."));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Covers the three outcomes in turn: nothing found, proposals declined and proposals applied. C1
// holds an equal pair from the middle of the test on, and it has to stay untouched while the
// entries without auxiliary are chosen.
TEST_F(ComptaLettrageFenetre, ProposalsAskBeforeApplyingAndNoAppliesNothing) {
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    // None found: an information.
    prompts.Add(TPromptResult::OK);
    f->btProposer()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Aucune proposition automatique de lettrage trouvée sur ce compte / tiers."));

    const QString s1 = Ecriture("411", "", "40.00", "0"), s2 = Ecriture("411", "", "0", "40.00");
    const QString t1 = Ecriture("411", "C1", "40.00", "0"), t2 = Ecriture("411", "C1", "0", "40.00");
    // The entries were written after the window had read its data, so it has to load again to know
    // about them.
    f->Charger();
    f->view()->TerminerRemplissage();
    // The reload selects the entries without auxiliary, the first in the list, and the proposals
    // follow that choice. This is why the question speaks of one proposal although the account
    // holds two pairs.
    ASSERT_EQ(f->AuxiliaireChoisi(), QString());
    prompts.Add(TPromptResult::No);
    f->btProposer()->click();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(
        prompts.Asked()[1].Text,
        QStringLiteral("1 proposition(s) automatique(s) trouvée(s) :\r\n• (sans aux.) : %1 (2 écritures, "
                       "montants identiques)\r\n\r\nAppliquer automatiquement ces lettrages maintenant ?")
            .arg(MontantLettrageTest("40.00")));
    EXPECT_EQ(Code(s1), QString());
    // Yes letters the entries without auxiliary, and only them.
    prompts.Add(TPromptResult::Yes);
    // Two answers are queued because one click opens two boxes: the question, then the information
    // with the result.
    prompts.Add(TPromptResult::OK);
    f->btProposer()->click();
    f->view()->TerminerRemplissage();
    ASSERT_EQ(prompts.Asked().size(), 4);
    EXPECT_EQ(
        prompts.Asked()[3].Text,
        QStringLiteral("1 lettrage(s) appliqué(s) pour un total de %1.").arg(MontantLettrageTest("40.00")));
    EXPECT_FALSE(Code(s1).isEmpty());
    EXPECT_EQ(Code(s2), Code(s1));
    // The window has to pass the empty auxiliary on as such; sent as NULL it would have lettered
    // this pair too.
    EXPECT_EQ(Code(t1), QString());
    EXPECT_EQ(Code(t2), QString());
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Lettering with a difference asks first and then informs; partial lettering only informs. The
// running count of boxes, from one to four, proves that nothing more is shown.
TEST_F(ComptaLettrageFenetre, DifferenceAndPartialLetteringAskAndInformOnce) {
    const QString d = Ecriture("411", "C1", "99.50", "0");
    const QString c = Ecriture("411", "C1", "0", "100.00");
    const QString acompte = Ecriture("411", "C1", "0", "30.00");
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    Cocher(f, {d, c});
    // 99.50 against 100.00 does not balance, so plain lettering is off, while two entries on
    // opposite sides allow both the difference and the partial way.
    EXPECT_FALSE(f->btLettrer()->isEnabled());
    EXPECT_TRUE(f->btLettrerEcart()->isEnabled());
    EXPECT_TRUE(f->btLettrerPartiel()->isEnabled());
    // Credits exceed: 758, the question shows the difference without its sign.
    prompts.Add(TPromptResult::No);
    f->btLettrerEcart()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral(
                  "Solder l'écart de %1 via une OD validée sur le compte 758 et lettrer immédiatement la "
                  "sélection ?")
                  .arg(MontantLettrageTest("0.50")));
    // Declining keeps both ticks, so the next click works on the same selection.
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 2);
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->btLettrerEcart()->click();
    f->view()->TerminerRemplissage();
    ASSERT_EQ(prompts.Asked().size(), 3);
    // The number is that of the first operation in this dossier; another one made earlier in the
    // test would change it.
    EXPECT_EQ(prompts.Asked()[2].Text,
              QStringLiteral("Lettrage A effectué avec OD d'écart OD-26/0001 (%1 sur 758).")
                  .arg(MontantLettrageTest("0.50")));
    EXPECT_EQ(Code(d), QStringLiteral("A"));

    // The down payment against a new invoice, partially.
    const QString facture = Ecriture("411", "C1", "90.00", "0");
    // Brings the new invoice into the grid; without this Cocher would find no row for it.
    f->Charger();
    f->view()->TerminerRemplissage();
    Cocher(f, {facture, acompte});
    ASSERT_TRUE(f->btLettrerPartiel()->isEnabled());
    prompts.Add(TPromptResult::OK);
    f->btLettrerPartiel()->click();
    f->view()->TerminerRemplissage();
    ASSERT_EQ(prompts.Asked().size(), 4);
    // 30.00 is the smaller of 90.00 and 30.00. The code is B because the lettering with the
    // difference took A on the same account.
    EXPECT_EQ(prompts.Asked()[3].Text,
              QStringLiteral("Lettrage partiel B enregistré pour %1.").arg(MontantLettrageTest("30.00")));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// The window decides on what it last read, and the server has the last word. The test makes the
// two disagree and checks that the user's selection survives, then calls handlers directly to see
// that they repeat the checks of their buttons.
TEST_F(ComptaLettrageFenetre, ARefusedOperationKeepsTheTicksAndRefreshesNothing) {
    const QString d = Ecriture("411", "C1", "100.00", "0");
    const QString c = Ecriture("411", "C1", "0", "100.00");
    TScriptedPrompts prompts;
    TFrComptaLettrage *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    Choisir(f->cbCompte(), 1);
    f->view()->TerminerRemplissage();
    Cocher(f, {d, c});
    // Both texts are kept from before the click, to show afterwards that nothing was read again.
    const QString etat = f->lbEtat()->text();
    const QString tiers = f->cbTiers()->ItemText(0);
    // Another user letters one of them meanwhile: the server refuses.
    const QString autre = Ecriture("411", "C1", "0", "100.00");
    // Goes straight to the server, so the window still shows the first debit as open and its
    // button stays enabled.
    Lettrer({d, autre});
    prompts.Add(TPromptResult::OK);
    f->btLettrer()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("déjà lettrée (A)")))
        << prompts.Asked()[0].Text.toStdString();
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 2);
    EXPECT_EQ(f->lbEtat()->text(), etat);
    EXPECT_EQ(f->cbTiers()->ItemText(0), tiers);
    // A reload would have dropped the pair lettered meanwhile and left one row. Two rows prove
    // that the grid is still the one read before.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);

    // A handler reached while its button is off says why and sends nothing.
    f->view()->DataController()->ClearSelection();
    // A single tick gives a difference of 100.00 but only one entry, so it is the count that
    // fails.
    Cocher(f, {c});
    prompts.Add(TPromptResult::OK);
    ExecuterActionCompta([&] { f->LettrerAvecEcart(); });
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Cochez au moins deux écritures présentant un écart non nul."));
    // The first debit is lettered by now, so a fresh one is needed to form a balanced pair with
    // the open credit. Only the right is then missing.
    const QString d2 = Ecriture("411", "C1", "100.00", "0");
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    TFrComptaLettrage *lecteur = Ouvrir();
    ASSERT_NE(lecteur, nullptr);
    Choisir(lecteur->cbCompte(), 1);
    lecteur->view()->TerminerRemplissage();
    Cocher(lecteur, {c, d2});
    prompts.Add(TPromptResult::OK);
    // The handler checks the right before the selection reaches the server: the text is the
    // window's own, not the server's "Lettrage non autorisé pour ce groupe."
    ExecuterActionCompta([&] { lecteur->Lettrer(); });
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[2].Text, QStringLiteral("Votre groupe peut consulter mais pas lettrer."));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

} // namespace
