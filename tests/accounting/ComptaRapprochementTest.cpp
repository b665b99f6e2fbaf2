// The bank reconciliation window, headless: the amounts typed in the fee prompts, the button table,
// the title, synthesis and status lines; and on a real dossier the opening values, what the calls
// send (empty date, typed balance, empty selection), pointing, validation, unpointing, the fee
// draft through its three prompts, and a refused refresh.

#include "accounting/ComptaRapprochement.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/FormatSettings.h"
#include "platform/editors/Editors.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaRapprochementFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Expected amounts go through the formatter with two decimals instead of being written out, so the
// label checks do not depend on how it separates or groups digits. The input is plain dot-decimal
// text such as "1500.00".
QString MontantRapproTest(const char *ATexte) {
    return FormaterTexteMontant(QLatin1String(ATexte), 2);
}

// Ids are compared as text. PostgreSQL writes uuid::text in lower case without braces, so both are
// normalised here; without this an id read from the grid would not match one returned by a query.
QString IdTexteRappro(const TGUID &AId) {
    return GuidToText(AId).remove(u'{').remove(u'}').toLower();
}

// A comma or a dot is accepted as decimal mark, outer spaces are dropped and the sign is kept.
// Text that cannot be read, such as an inner space or a second comma, gives zero and no error, so
// callers cannot tell "abc" from "0". The last two cases fix the rounding of ties to the even
// cent: 0,005 gives 0.00 and 0,015 gives 0.02.
TEST(ComptaMontantSaisie, ReadsTheFeePromptsOwnWay) {
    const struct {
        const char *texte;
        const char *attendu;
    } cas[] = {
        {"12,50", "12.50"}, {" 12.5 ", "12.50"}, {"0", "0.00"},       {"-5", "-5.00"},   {"abc", "0.00"},
        {"", "0.00"},       {"1 234", "0.00"},   {"1,234,5", "0.00"}, {"0,005", "0.00"}, {"0,015", "0.02"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TMontant::LireSaisieStricte(QString::fromUtf8(c.texte)).Texte(), QLatin1String(c.attendu))
            << c.texte;
}

// EtatBoutons is a static function of its context, so the rules are checked as a table with no
// window or database.
TEST(ComptaRapprochementRegles, ButtonsFollowRightsClosingAccountTicksAndFocus) {
    // Baseline of the table: both rights and an account. The cases rely on the other fields
    // starting as not closed, nothing ticked and no focused row.
    TRapprochementContexte normal;
    normal.PeutLettrer = normal.PeutGenerer = normal.CompteChoisi = true;
    // Each case changes its own copy of the baseline, so one case cannot leak into the next.
    auto avec = [&](auto AChange) {
        TRapprochementContexte c = normal;
        AChange(c);
        return c;
    };
    struct Cas {
        const char *quoi;
        TRapprochementContexte contexte;
        // Filled by position with five booleans: a change in the order of the struct's fields
        // would still compile but shift the meaning of each expected row.
        TRapprochementBoutons attendu; // Pointer, Depointer, Valider, Frais, Piece
    };
    // What the rows establish: pointing and unpointing need ticks as well as the right to letter,
    // while validating needs that right but no tick. The fee follows the right to generate alone
    // among the rights. Closing the exercise or having no account turns all four off. The piece
    // button follows the focused row and stays on in a closed exercise, because opening a piece
    // changes nothing in the reconciliation.
    const Cas cas[] = {
        {"nothing ticked", normal, {false, false, true, true, false}},
        {"ticked and focused",
         avec([](auto &c) { c.Coches = 2, c.Focus = true; }),
         {true, true, true, true, true}},
        {"no right to letter",
         avec([](auto &c) { c.PeutLettrer = false, c.Coches = 1; }),
         {false, false, false, true, false}},
        {"no right to generate",
         avec([](auto &c) { c.PeutGenerer = false, c.Coches = 1; }),
         {true, true, true, false, false}},
        {"closed",
         avec([](auto &c) { c.Clos = true, c.Coches = 1, c.Focus = true; }),
         {false, false, false, false, true}},
        {"no account",
         avec([](auto &c) { c.CompteChoisi = false, c.Coches = 1; }),
         {false, false, false, false, false}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TFrComptaRapprochement::EtatBoutons(c.contexte), c.attendu) << c.quoi;
}

TEST(ComptaRapprochementRegles, TitleSynthesisAndStatusLines) {
    EXPECT_EQ(TFrComptaRapprochement::TexteTitre(QStringLiteral("512"), QDate(2026, 3, 5)),
              QStringLiteral("Rapprochement bancaire — compte 512 au 05/03/2026"));
    // A null date is shown as a dash; it is a legal state of the date editor, meaning no limit.
    EXPECT_EQ(TFrComptaRapprochement::TexteTitre(QStringLiteral("512"), QDate()),
              QStringLiteral("Rapprochement bancaire — compte 512 au —"));
    // The proposed reference keeps only the year and month of the date, so 31 March 2026 gives
    // REL-2026-03.
    EXPECT_EQ(TFrComptaRapprochement::ReferenceInitiale(QDate(2026, 3, 31)), QStringLiteral("REL-2026-03"));
    EXPECT_EQ(TFrComptaRapprochement::CleFiltre(1), QStringLiteral("non_pointees"));
    EXPECT_EQ(TFrComptaRapprochement::CleFiltre(2), QStringLiteral("pointees"));
    // An index outside the known filters falls back to showing everything.
    EXPECT_EQ(TFrComptaRapprochement::CleFiltre(7), QStringLiteral("toutes"));
    // The form sent to the server has a dot and two decimals, whatever the display settings are.
    EXPECT_EQ(TFrComptaRapprochement::TexteMontantSql(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(TFrComptaRapprochement::TexteMontantSql(0), QStringLiteral("0.00"));

    const TJsonValue equilibre = ComptaJson::Lire(QStringLiteral(
        R"({"solde_comptable": "1500.00", "solde_pointe": "1200.00", "non_pointe_debit": "300.00",
            "non_pointe_credit": "0.00", "solde_releve": "1200.00", "ecart": "0.00", "equilibre": true,
            "cloture": false, "nb_pointees": 3, "nb_non_pointees": 1})"));
    // The pattern reuses %2 for the pointed and statement balances and %4 for the unpointed credit
    // and the difference, which works because the sample gives each pair equal values: 1200.00 and
    // 0.00.
    EXPECT_EQ(TFrComptaRapprochement::TexteSynthese(equilibre),
              QStringLiteral("Solde comptable : %1  |  Solde pointé : %2  |  Non pointés D : %3 / C : %4  |  "
                             "Solde relevé : %2  |  ÉCART : %4 (ÉQUILIBRÉ)")
                  .arg(MontantRapproTest("1500.00"), MontantRapproTest("1200.00"),
                       MontantRapproTest("300.00"), MontantRapproTest("0.00")));
    // The three flags are, in order, exercise closed, right to letter, right to generate. With an
    // open exercise and both rights, only the counts are shown.
    EXPECT_EQ(TFrComptaRapprochement::TexteEtat(equilibre, false, true, true),
              QStringLiteral("3 écriture(s) pointée(s), 1 non pointée(s)."));
    // Missing keys read as zero; the difference not nil; every note in its order.
    const TJsonValue vide = ComptaJson::Lire(QStringLiteral(R"({"ecart": "-12.50"})"));
    EXPECT_TRUE(TFrComptaRapprochement::TexteSynthese(vide).endsWith(
        QStringLiteral("ÉCART : %1 (À RAPPROCHER)").arg(MontantRapproTest("-12.50"))));
    EXPECT_TRUE(TFrComptaRapprochement::TexteSynthese(vide).startsWith(
        QStringLiteral("Solde comptable : %1  |").arg(MontantRapproTest("0.00"))));
    EXPECT_EQ(
        TFrComptaRapprochement::TexteEtat(vide, true, false, false),
        QStringLiteral("0 écriture(s) pointée(s), 0 non pointée(s). Exercice clos en comptabilité : "
                       "rapprochements figés. Droit Lettrer requis pour pointer ou valider. Droit Générer "
                       "requis pour saisir les frais bancaires."));
}

// Adds to the dossier a fixed current date, a way to open the real window and a record of the
// pieces it asks to open. Tests act through the window's own controls and then read the database
// to see what was written.
class ComptaRapprochementFenetre : public ComptaRapprochementDossierTest {
protected:
    void SetUp() override {
        ComptaRapprochementDossierTest::SetUp();
        // The date source is static, hence shared by every window of the process. Fixing it at 15
        // March 2026 determines the opening date, the proposed reference and which entries are
        // within the limit; it must be set before a window opens.
        TFrComptaRapprochement::Aujourdhui = [] { return QDate(2026, 3, 15); };
    }
    // Undoes SetUp in an order that matters: the clock first, then the windows, and the dossier
    // last, so no window outlives the data it works on.
    void TearDown() override {
        TFrComptaRapprochement::Aujourdhui = [] { return QDate::currentDate(); };
        // Windows are found by type because Ouvrir hands back only the inner frame. deleteLater is
        // used since deleting at once would also destroy children that are still in the list being
        // walked.
        for (QWidget *w : QApplication::allWidgets())
            if (dynamic_cast<TFoComptaRapprochement *>(w))
                w->deleteLater();
        // No event loop runs between tests, so the deferred deletions have to be delivered by
        // hand. Without this the windows would survive into the next test with a callback to a
        // destroyed fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaRapprochementDossierTest::TearDown();
    }
    // Opens the window through the form registry with the period as parameter. The result is null
    // if no such window came back; an exception raised while opening passes through to the caller,
    // which the last test relies on.
    TFrComptaRapprochement *Ouvrir(const char *APeriode = POuvert) {
        auto *w = dynamic_cast<TFoComptaRapprochement *>(
            Formes().execute(FormeClasseOf<TFoComptaRapprochement>(), RemplirParametresCompta(G(APeriode))));
        if (!w)
            return nullptr;
        TFrComptaRapprochement *f = w->Rapprochement();
        // Brings the grid's filling to its end, so that a test can read or tick rows straight
        // away.
        f->view()->TerminerRemplissage();
        // Replaces the opening of a piece by a note in Ouvertes. The lambda holds the fixture's
        // address, so the window must be gone before the fixture is; TearDown sees to it.
        f->OuvreurPiece = [this](QWidget *, const TGUID &APiece, const TGUID &APeriode) {
            Ouvertes << IdTexteRappro(APiece) + u'@' + IdTexteRappro(APeriode);
        };
        return f;
    }
    // Ticks the rows whose id is in the list, and never unticks. An id that is not in the grid is
    // skipped without an error, so the rows must be loaded and visible under the current filter
    // first.
    static void Cocher(TFrComptaRapprochement *f, const QStringList &AIds) {
        TGridDataController *dc = f->view()->DataController();
        for (int r = 0; r < dc->RecordCount(); ++r)
            if (AIds.contains(IdTexteRappro(f->view()->GetGuidByColName(QStringLiteral("id"), r))))
                dc->SelectRecord(r, true);
    }
    // Finishes any filling before counting; a bare RecordCount could be read too early.
    static int Lignes(TFrComptaRapprochement *f) {
        f->view()->TerminerRemplissage();
        return f->view()->DataController()->RecordCount();
    }
    // Calls the change handler explicitly after setting the index, so the refresh does not depend
    // on the setter notifying by itself.
    static void ChoisirFiltre(TFrComptaRapprochement *f, int AIndex) {
        f->cbFiltre()->SetItemIndex(AIndex);
        f->cbFiltre()->OnEditValueChanged(f->cbFiltre());
        f->view()->TerminerRemplissage();
    }
    // One "piece@period" text per opening requested, in order, for all windows of the test.
    QStringList Ouvertes;
};

TEST_F(ComptaRapprochementFenetre, OpensOnTodayAndSendsWhatTheEditorsHold) {
    Mouvement("1000.00", "0", "2026-03-01");
    // Dated after the fixed 15 March: hidden while the opening date limits the list, visible once
    // the date is cleared.
    Mouvement("0", "250.00", "2026-03-20");
    TScriptedPrompts prompts;
    TFrComptaRapprochement *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FormParent()->windowTitle(), QStringLiteral("Comptabilité — rapprochement bancaire"));
    EXPECT_EQ(f->Comptes(), QStringList{QStringLiteral("512")});
    EXPECT_EQ(f->cbCompte()->ItemText(0), QStringLiteral("512 - Banque BNA"));
    EXPECT_EQ(f->edReference()->text(), QStringLiteral("REL-2026-03"));
    EXPECT_EQ(f->DateEtatTexte(), QStringLiteral("2026-03-15"));
    EXPECT_EQ(f->cbFiltre()->ItemIndex(), 0);
    EXPECT_EQ(f->cbFiltre()->ItemText(1), QStringLiteral("Non pointées uniquement"));
    // The empty balance goes as 0.00: the difference is minus the pointed balance.
    EXPECT_EQ(f->SoldeReleveTexte(), QStringLiteral("0.00"));
    EXPECT_EQ(f->lbTitre()->text(), QStringLiteral("Rapprochement bancaire — compte 512 au 15/03/2026"));
    EXPECT_EQ(Lignes(f), 1);
    // The difference is the statement balance less the pointed balance, here 0.00 - 0.00. The
    // state is therefore balanced although 1000.00 is still unpointed.
    EXPECT_EQ(f->lbSynthese()->text(),
              QStringLiteral("Solde comptable : %1  |  Solde pointé : %2  |  Non pointés D : %1 / C : %2  |  "
                             "Solde relevé : %2  |  ÉCART : %2 (ÉQUILIBRÉ)")
                  .arg(MontantRapproTest("1000.00"), MontantRapproTest("0.00")));
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("0 écriture(s) pointée(s), 1 non pointée(s)."));
    EXPECT_FALSE(f->btPointer()->isEnabled());
    EXPECT_TRUE(f->btValider()->isEnabled());
    EXPECT_TRUE(f->btFrais()->isEnabled());

    // No date: no limit for the state, and today for the writes.
    f->edDateReleve()->SetDate(NullDate);
    // Changing the date starts the reload on its own; only the filling is completed here.
    f->view()->TerminerRemplissage();
    EXPECT_EQ(f->DateEtatTexte(), QString());
    EXPECT_EQ(f->DateEcritureTexte(), QStringLiteral("2026-03-15"));
    EXPECT_EQ(f->lbTitre()->text(), QStringLiteral("Rapprochement bancaire — compte 512 au —"));
    EXPECT_EQ(Lignes(f), 2);

    // A balance typed the French way reaches the server in the "0.00" form.
    const TFormatSettings avant = FormatSettings();
    // These settings are global to the process, so they are saved beforehand and put back once the
    // text has been read. Otherwise later amounts and tests would inherit the comma.
    FormatSettings().DecimalSeparator = u',';
    f->edSoldeReleve()->setText(QStringLiteral("1 234,5"));
    // setText alone does not act as a finished entry; the signal stands for leaving the field. It
    // must be sent while the comma is still the decimal mark, or "1 234,5" would be read under
    // other settings.
    emit f->edSoldeReleve()->editingFinished();
    FormatSettings() = avant;
    f->Charger();
    f->view()->TerminerRemplissage();
    // The grouping space is accepted in this editor, whereas the fee prompts read "1 234" as zero.
    EXPECT_EQ(f->SoldeReleveTexte(), QStringLiteral("1234.50"));
    EXPECT_TRUE(f->lbSynthese()->text().contains(
        QStringLiteral("Solde relevé : %1  |  ÉCART : %1 (À RAPPROCHER)").arg(MontantRapproTest("1234.50"))))
        << f->lbSynthese()->text().toStdString();

    // The reference alone refreshes nothing; the filter does.
    Mouvement("5.00", "0", "2026-03-21");
    f->edReference()->setText(QStringLiteral("REL-X"));
    // The new entry is already in the database, so two rows instead of three prove that editing
    // the reference caused no reload.
    EXPECT_EQ(Lignes(f), 2);
    ChoisirFiltre(f, 1);
    EXPECT_EQ(Lignes(f), 3);
    // No answer was queued in this test, so this also proves that opening, reloading and filtering
    // show no box.
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// Follows one statement from pointing to its frozen state. The entries net to 1000.00 - 12.50 =
// 987.50, the balance typed below, so it balances only when both are pointed.
TEST_F(ComptaRapprochementFenetre, PointsValidatesAndThenRefusesToUnpoint) {
    const QString recette = Mouvement("1000.00", "0", "2026-03-01");
    const QString frais = Mouvement("0", "12.50", "2026-03-02");
    TScriptedPrompts prompts;
    TFrComptaRapprochement *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    f->edSoldeReleve()->SetValue(987.5);
    f->view()->TerminerRemplissage();

    // Without a reference: a warning, and nothing reaches the server.
    f->edReference()->setText(QStringLiteral("  "));
    Cocher(f, {recette});
    EXPECT_TRUE(f->btPointer()->isEnabled());
    // Answers are queued before the click, because the box is opened and answered while the click
    // is being handled.
    prompts.Add(TPromptResult::OK);
    f->btPointer()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Saisissez une référence de relevé bancaire (ex. REL-2026-03)."));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptareleves")), QStringLiteral("0"));

    f->edReference()->setText(QStringLiteral(" REL-2026-03 "));
    f->btPointer()->click();
    f->view()->TerminerRemplissage();
    // The reference was typed with spaces around it and is stored trimmed.
    EXPECT_EQ(ReleveDe(recette), QStringLiteral("REL-2026-03"));
    // Pointing also records the statement itself, with the editor's date and typed balance.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT date_releve || ' ' || solde_releve FROM comptareleves")),
              QStringLiteral("2026-03-15 987.50"));
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("1 écriture(s) pointée(s), 1 non pointée(s)."));
    // A successful pointing clears the ticks, which in turn switches the button off.
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 0);
    EXPECT_FALSE(f->btPointer()->isEnabled());

    // Validation with nothing ticked: the server finds the difference and refuses.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    // Uses two answers: Yes to the confirmation, then OK to the error. Only the first entry is
    // pointed, so the difference is 987.50 - 1000.00 = -12.50.
    f->btValider()->click();
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(
        prompts.Asked()[1].Text,
        QStringLiteral("Valider définitivement le rapprochement bancaire « REL-2026-03 » ?\r\nLa validation "
                       "exige un écart de rapprochement égal à %1 et fige les écritures pointées.")
            .arg(FormaterMontant(0, 2)));
    EXPECT_EQ(prompts.Asked()[2].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[2].Text.startsWith(QStringLiteral("Écart de rapprochement de -12.50")));

    // The fee ticked and validated with it: balanced, frozen.
    Cocher(f, {frais});
    prompts.Add(TPromptResult::No);
    f->btValider()->click();
    // Answering No stops before anything is sent: the ticked fee is still unpointed.
    EXPECT_EQ(ReleveDe(frais), QString());
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    // Validating also points the ticked rows, so the fee needs no separate pointing and the
    // difference falls to 987.50 - 987.50 = 0.
    f->btValider()->click();
    f->view()->TerminerRemplissage();
    ASSERT_EQ(prompts.Asked().size(), 6);
    EXPECT_EQ(prompts.Asked()[5].Text, QStringLiteral("Rapprochement bancaire validé avec succès."));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT valide::text FROM comptareleves")), QStringLiteral("true"));
    EXPECT_TRUE(f->lbSynthese()->text().endsWith(QStringLiteral(" (ÉQUILIBRÉ)")));

    // Unpointing an entry of the validated statement: the server's refusal, the ticks kept.
    Cocher(f, {recette});
    prompts.Add(TPromptResult::OK);
    f->btDepointer()->click();
    ASSERT_EQ(prompts.Asked().size(), 7);
    EXPECT_EQ(prompts.Asked()[6].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[6].Text.contains(QStringLiteral("son pointage est figé")));
    // After a refusal the selection stays, unlike after a success, so the user does not have to
    // tick again.
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 1);
    EXPECT_EQ(ReleveDe(recette), QStringLiteral("REL-2026-03"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ComptaRapprochementFenetre, UnpointsAndOpensTheFocusedPiece) {
    const QString recette = Mouvement("100.00", "0", "2026-03-01");
    // Points the entry through the server before the window opens, under a statement that is not
    // frozen, so that unpointing can succeed.
    Valeur(Enregistrer(QStringLiteral("REL-A"), "2026-03-31", "0", {recette}, false));
    TScriptedPrompts prompts;
    TFrComptaRapprochement *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("etat"), 0).toString(), QStringLiteral("Pointée"));
    Cocher(f, {recette});
    // Unpointing asks for no confirmation and reports nothing on success; a box here would show up
    // in the final check on unexpected prompts.
    f->btDepointer()->click();
    f->view()->TerminerRemplissage();
    EXPECT_EQ(ReleveDe(recette), QString());
    EXPECT_EQ(f->view()->GetValueByColName(QStringLiteral("etat"), 0).toString(),
              QStringLiteral("Non pointée"));

    // The piece button depends on the focused row, not on ticks.
    f->view()->DataController()->SetFocusedRecordIndex(0);
    EXPECT_TRUE(f->btPiece()->isEnabled());
    f->btPiece()->click();
    const QString piece =
        Valeur(QStringLiteral("SELECT piece_id::text FROM comptaecritures WHERE id = '%1'").arg(recette));
    EXPECT_EQ(Ouvertes, QStringList{piece + u'@' + QLatin1String(POuvert)});
    // No row: the information.
    ChoisirFiltre(f, 2);
    ASSERT_EQ(Lignes(f), 0);
    prompts.Add(TPromptResult::OK);
    // Called directly, since the button is off when no row has the focus.
    f->OuvrirPiece();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Sélectionnez une écriture pour ouvrir sa pièce comptable."));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ComptaRapprochementFenetre, FeeDraftThroughThreePrompts) {
    TScriptedPrompts prompts;
    TFrComptaRapprochement *f = Ouvrir();
    ASSERT_NE(f, nullptr);
    const QString nbPieces = QStringLiteral("SELECT count(*) FROM comptapieces");
    // Each prompt takes one button answer and one text, kept in step here. The texts are the
    // label, the net amount and the VAT, in that order.
    auto repondre = [&](const QStringList &ATextes) {
        for (const QString &t : ATextes) {
            prompts.Add(TPromptResult::OK);
            prompts.AddText(t);
        }
    };
    // Cancelling any prompt stops silently.
    for (int annule = 0; annule < 3; ++annule) {
        repondre(
            QStringList{QStringLiteral("Agios"), QStringLiteral("10"), QStringLiteral("0")}.mid(0, annule));
        prompts.Add(TPromptResult::Cancel);
        f->btFrais()->click();
    }
    ASSERT_EQ(prompts.Asked().size(), 6);
    EXPECT_EQ(prompts.Asked()[5].Caption, QStringLiteral("Frais bancaires / agios (3/3)"));
    EXPECT_EQ(prompts.Asked()[5].Text, QStringLiteral("Montant TVA déductible 44566 (%1, 0 si exonéré) :")
                                           .arg(FormatSettings().CurrencyString));
    EXPECT_EQ(prompts.Asked()[4].Text,
              QStringLiteral("Montant HT des frais (%1) :").arg(FormatSettings().CurrencyString));
    EXPECT_EQ(Valeur(nbPieces), QStringLiteral("0"));

    // A net amount that is not strictly positive is refused here.
    for (const char *ht : {"0", "-5", "abc", "1 234"}) {
        // All three answers are queued because the net amount is checked only after the last
        // prompt. "abc" and "1 234" are refused as well, since both read as zero.
        repondre({QStringLiteral("Agios"), QLatin1String(ht), QStringLiteral("0")});
        prompts.Add(TPromptResult::OK);
        f->btFrais()->click();
        EXPECT_EQ(prompts.Asked().last().Text,
                  QStringLiteral("Le montant HT des frais doit être strictement positif."))
            << ht;
    }
    EXPECT_EQ(Valeur(nbPieces), QStringLiteral("0"));

    // 12,50 with an unreadable VAT: a draft of two lines, opened on Yes.
    repondre({QStringLiteral("Agios mars"), QStringLiteral(" 12,50 "), QStringLiteral("n/a")});
    prompts.Add(TPromptResult::Yes);
    f->btFrais()->click();
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("OD de frais bancaires créée en brouillon (BQ-26/0001 — %1 TTC).\r\nVoulez-vous "
                             "l'ouvrir pour la valider immédiatement ?")
                  .arg(MontantRapproTest("12.50")));
    const QString piece =
        Valeur(QStringLiteral("SELECT id::text FROM comptapieces WHERE numero = 'BQ-26/0001'"));
    EXPECT_EQ(Ouvertes, QStringList{piece + u'@' + QLatin1String(POuvert)});
    // Lines are joined in their stored order: the fee account is debited and the bank credited for
    // the same 12.50. The piece carries the typed label and the window's date.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(compte || ' ' || debit || ' ' || credit, ';' ORDER BY ordre) "
                  "|| ' ' || min(p.libelle) || ' ' || min(p.date_comptable::text) FROM "
                  "comptaecritures e JOIN comptapieces p ON p.id = e.piece_id")),
              QStringLiteral("627 12.50 0.00;512 0.00 12.50 Agios mars 2026-03-15"));

    // With VAT, No leaves the draft closed.
    repondre({QStringLiteral("Commission"), QStringLiteral("100"), QStringLiteral("19,00")});
    prompts.Add(TPromptResult::No);
    f->btFrais()->click();
    // The amount shown includes tax: 100.00 + 19.00 = 119.00. The number follows that of the
    // previous draft.
    EXPECT_TRUE(prompts.Asked().last().Text.startsWith(
        QStringLiteral("OD de frais bancaires créée en brouillon (BQ-26/0002 — %1 TTC).")
            .arg(MontantRapproTest("119.00"))));
    // Still the single opening from the Yes above.
    EXPECT_EQ(Ouvertes.size(), 1);

    // A negative VAT is sent as typed and refused by the server; nothing is written.
    repondre({QStringLiteral("Commission"), QStringLiteral("100"), QStringLiteral("-19")});
    prompts.Add(TPromptResult::OK);
    f->btFrais()->click();
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Le montant de TVA déductible ne peut pas être négatif."));
    // Only the two accepted drafts exist, so the refused one left no piece behind.
    EXPECT_EQ(Valeur(nbPieces), QStringLiteral("2"));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(ComptaRapprochementFenetre, RightsClosingAndARefusedRefresh) {
    const QString recette = Mouvement("100.00", "0", "2026-03-01");
    TScriptedPrompts prompts;
    // May consult and generate, not letter: the fee stays, pointing does not.
    Acces(QStringLiteral(R"({"comptabilite.lettrer": false})"));
    TFrComptaRapprochement *lecteur = Ouvrir();
    ASSERT_NE(lecteur, nullptr);
    // A row is ticked so that the pointing buttons can be off only for want of the right, not for
    // lack of a selection.
    Cocher(lecteur, {recette});
    EXPECT_TRUE(
        lecteur->lbEtat()->text().endsWith(QStringLiteral(" Droit Lettrer requis pour pointer ou valider.")));
    EXPECT_FALSE(lecteur->btPointer()->isEnabled());
    EXPECT_FALSE(lecteur->btDepointer()->isEnabled());
    EXPECT_FALSE(lecteur->btValider()->isEnabled());
    EXPECT_TRUE(lecteur->btFrais()->isEnabled());
    // A handler reached while its button is off says why and sends nothing.
    prompts.Add(TPromptResult::OK);
    // The handler checks the right itself rather than relying on the disabled button. The wrapper
    // runs it as a click would, and the refusal reaches the user as a box.
    ExecuterActionCompta([&] { lecteur->PointerSelection(); });
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Droit Lettrer requis pour pointer ou valider."));
    EXPECT_EQ(ReleveDe(recette), QString());

    // May letter, not generate: the fee button is off and the status line names the right.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    TFrComptaRapprochement *sansGenerer = Ouvrir();
    ASSERT_NE(sansGenerer, nullptr);
    EXPECT_FALSE(sansGenerer->btFrais()->isEnabled());
    // Validation is available again, so the access given here replaced the earlier one instead of
    // adding to it.
    EXPECT_TRUE(sansGenerer->btValider()->isEnabled());
    EXPECT_TRUE(sansGenerer->lbEtat()->text().endsWith(
        QStringLiteral(" Droit Générer requis pour saisir les frais bancaires.")));
    prompts.Add(TPromptResult::OK);
    ExecuterActionCompta([&] { sansGenerer->SaisirFraisBancaires(); });
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Droit Générer requis pour saisir les frais bancaires."));

    // A closed exercise: frozen, the fee too.
    Acces(QString());
    // The closed period gets its own entry, so the status line counts a real row while everything
    // is frozen.
    Mouvement("7.00", "0", "2025-06-01", PClos);
    TFrComptaRapprochement *clos = Ouvrir(PClos);
    ASSERT_NE(clos, nullptr);
    EXPECT_TRUE(clos->Clos());
    EXPECT_EQ(clos->lbEtat()->text(),
              QStringLiteral("0 écriture(s) pointée(s), 1 non pointée(s). Exercice clos en "
                             "comptabilité : rapprochements figés."));
    EXPECT_FALSE(clos->btValider()->isEnabled());
    EXPECT_FALSE(clos->btFrais()->isEnabled());

    // A refresh the server refuses: the message in the status line and in a box, the grid empty.
    Acces(QStringLiteral(R"({"comptabilite.consulter": false})"));
    prompts.Add(TPromptResult::OK);
    // This window was opened while consulting was still allowed, so the refusal comes from the
    // refresh and not from the opening.
    sansGenerer->btActualiser()->click();
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[2].Kind, TPromptKind::Error);
    EXPECT_EQ(sansGenerer->lbEtat()->text(),
              QStringLiteral("Consultation comptable interdite pour ce groupe."));
    // The rows loaded earlier are removed, so the user is not left with figures the group may no
    // longer consult.
    EXPECT_EQ(sansGenerer->view()->DataController()->RecordCount(), 0);
    // The window does not open for that group, which is told why first.
    QString refus;
    // The refusal arrives as an exception, not as a null window. If nothing were thrown, refus
    // would stay empty and the comparison below would fail.
    try {
        EXPECT_EQ(Ouvrir(), nullptr);
    } catch (const Exception &e) {
        refus = e.Message();
    }
    EXPECT_EQ(refus, QStringLiteral("Consultation comptable interdite pour ce groupe."));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

} // namespace
