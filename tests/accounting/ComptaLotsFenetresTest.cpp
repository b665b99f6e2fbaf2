// The pieces list and the two batch windows headless on a real dossier: the model choices (an
// inactive model kept with its label, a vanished one falling back, the only active model chosen,
// a fixed one offered even inactive), the debounced search and Enter, saved filters put back, the
// rights that turn buttons off, the refusals that come before any call, and the reports of each
// batch with their boxes. The windows these lists open are replaced by recorders.

#include "accounting/ComptaGenerationLot.h"
#include "accounting/ComptaOperations.h"
#include "accounting/ComptaValidationLot.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaLotsFixture.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// Timer double fired by hand: starting it ignores the delay and just raises a flag, so the
// debounce is tested without waiting. It relies on the OnTimer callback of the interface.
class TMinuterieLots : public IComptaMinuterie {
public:
    void Demarrer(int) override { FActive = true; }
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }
    // Fires only when armed and when a handler is set. The flag is deliberately left alone here,
    // so a timer found inactive after this call was stopped by the handler itself.
    void Declencher() {
        if (FActive && OnTimer)
            OnTimer();
    }

private:
    bool FActive = false;
};

// Runs the action and returns the message of the Exception it throws. The marker "<aucun>" stands
// for "nothing refused", so a missing refusal fails the comparison with a readable value. An
// exception of another type is not caught and reaches the test framework.
QString RefusLots(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucun>");
}

// What the lists asked to open, as "kind id/period/extra".
struct TJournalOuvertures {
    // Entries are appended in call order and not cleared between steps, so a test compares the
    // whole list or its size.
    QStringList Ouverts;
    // The callbacks capture this object's address, not a copy: the journal must outlive every
    // window that holds them.
    ComptaLots::TOuvertures Ouvertures() {
        ComptaLots::TOuvertures o;
        o.Piece = [this](QWidget *, const TGUID &p, const TGUID &e) {
            Ouverts << QStringLiteral("piece ") + GuidToText(p) + u'/' + GuidToText(e);
        };
        // The last parameter is the version token of the model, recorded so that a test can check
        // which version the list handed over.
        o.Brouillon = [this](QWidget *, const TGUID &m, const TGUID &e, const QString &v) {
            Ouverts << QStringLiteral("brouillon ") + GuidToText(m) + u'/' + GuidToText(e) + u'/' + v;
        };
        // Here the last parameter is the model's label as shown in the list, not a version.
        o.Lot = [this](QWidget *, const TGUID &m, const TGUID &e, const QString &l) {
            Ouverts << QStringLiteral("lot ") + GuidToText(m) + u'/' + GuidToText(e) + u'/' + l;
        };
        o.Saisie = [this](QWidget *, const TGUID &e) {
            Ouverts << QStringLiteral("saisie ") + GuidToText(e);
        };
        o.Document = [this](QWidget *, const TGUID &d) {
            Ouverts << QStringLiteral("document ") + GuidToText(d);
        };
        return o;
    }
};

// Fixture shared by the window tests. It adds form opening, grid and combo readers and the opening
// journal to the dossier prepared by its base class.
class ComptaLotsFenetres : public ComptaLotsDossierTest {
protected:
    // Windows go first, then the base class cleans up, so no form is still alive while the dossier
    // is being taken down. A test may therefore leave its windows open.
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaBase *>(w))
                w->deleteLater();
        // deleteLater only posts an event, and no event loop runs at this point. Sending the
        // deferred deletions by hand destroys the forms now rather than after the base teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ComptaLotsDossierTest::TearDown();
    }
    // Opens the form through the application's form registry, on the period POuvert. The cast
    // gives null if another class comes back, and the tests use the result at once without
    // checking it.
    template <class W> W *Ouvrir() {
        return dynamic_cast<W *>(Formes().execute(FormeClasseOf<W>(), RemplirParametresCompta(G(POuvert))));
    }
    // Returns the record index of the first match, or -1 when no record matches. It is a record
    // index, not a row index: once the grid is grouped, group rows shift the latter.
    static int Ligne(TKv7PgSqlGridView *v, const QString &AChamp, const QString &AValeur) {
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            if (ComptaLots::Champ(v, r, AChamp) == AValeur)
                return r;
        return -1;
    }
    // Values come in record order, so comparing with a list checks the sort as well as the
    // content.
    static QStringList Colonne(TKv7PgSqlGridView *v, const QString &AChamp) {
        QStringList r;
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << ComptaLots::Champ(v, i, AChamp);
        return r;
    }
    static QStringList Items(TKvComboBox *c) {
        QStringList r;
        for (int i = 0; i < c->ItemCount(); ++i)
            r << c->ItemText(i);
        return r;
    }
    // A member rather than a local of each test: TearDown destroys the windows while the fixture
    // still exists, so their callbacks never point to a dead journal.
    TJournalOuvertures journal;
};

// ---------------------------------------------------------------------------------------------
// Pieces list

TEST_F(ComptaLotsFenetres, PiecesListModelChoiceAndGenerationsNeedAModel) {
    Generer({Facture});
    TFrComptaOperations *f = Ouvrir<TFoComptaOperations>()->Operations();
    f->Ouvertures = journal.Ouvertures();
    EXPECT_EQ(Items(f->ChoixModele()), (QStringList{"Tous les modèles", "Ventes avec TVA"}));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
    EXPECT_TRUE(
        f->Statut()->text().startsWith(QStringLiteral("1 pièce(s) chargée(s) — 5000 résultats maximum.")));

    // Entry 0, "Tous les modèles", is a filter and not a model, so both generations refuse while
    // it is selected.
    EXPECT_EQ(RefusLots([&] { f->Generer(); }),
              QStringLiteral("Choisissez le modèle à utiliser pour générer le brouillon."));
    EXPECT_EQ(RefusLots([&] { f->GenererLot(); }),
              QStringLiteral("Choisissez le modèle à utiliser pour générer les brouillons."));
    // Both refusals came before the opening callback was reached.
    EXPECT_TRUE(journal.Ouverts.isEmpty());

    // An inactive model stays chosen, with its label; generation gets the model's token.
    f->ChoixModele()->SetItemIndex(1);
    // Written straight to the database, behind the open window: the list learns of it only through
    // the reload that follows.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET actif = false"));
    f->ActualiserListe();
    EXPECT_EQ(f->ChoixModele()->Text(), QStringLiteral("Ventes avec TVA (inactif)"));
    // The choice survives the reload by its id, although the text of its entry has changed.
    EXPECT_EQ(f->ModeleChoisi(), G(Modele));
    f->Generer();
    f->GenererLot();
    f->Saisir();
    const QString m = GuidToText(G(Modele)), p = GuidToText(G(POuvert));
    // Each opening gets different data: the draft receives the version token, the batch receives
    // the displayed label with its "(inactif)" suffix, and manual entry receives the period alone,
    // since it needs no model.
    EXPECT_EQ(journal.Ouverts,
              (QStringList{"brouillon " + m + '/' + p + '/' + VersionModele(),
                           "lot " + m + '/' + p + "/Ventes avec TVA (inactif)", "saisie " + p}));

    // A model deleted meanwhile: back to every model.
    db->ExecuteDirect(QStringLiteral("DELETE FROM comptapiecesmodel"));
    f->ActualiserListe();
    EXPECT_EQ(f->ChoixModele()->ItemIndex(), 0);
    // The empty id matters as much as the index: a leftover id would keep filtering on a model
    // that no longer exists, and the piece counted just below would disappear.
    EXPECT_TRUE(f->ModeleChoisi().IsEmpty());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);
}

TEST_F(ComptaLotsFenetres, PiecesSearchReloadsOnceAfterTheDelayAndRestoredStatusStaysInRange) {
    Generer({Facture, Avoir});
    TFrComptaOperations *f = Ouvrir<TFoComptaOperations>()->Operations();
    auto minuterie = std::make_unique<TMinuterieLots>();
    // The raw pointer is taken before ownership moves to the frame. It stays usable as long as the
    // frame keeps this timer.
    TMinuterieLots *t = minuterie.get();
    f->DefinirMinuterie(std::move(minuterie));
    QTest::keyClicks(f->Recherche(), QStringLiteral("AV-0"));
    EXPECT_TRUE(t->Active());
    // Four keys typed, the timer armed, and still both pieces: typing alone does not query.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    t->Declencher();
    // The double does not disarm itself, so this shows that the handler stops the timer and one
    // burst of typing gives one reload.
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(Colonne(f->view(), QStringLiteral("document")), QStringList{QStringLiteral("AV-0001")});
    // The same text typed again reloads nothing (the piece deleted meanwhile is still shown).
    db->ExecuteDirect(QStringLiteral("DELETE FROM comptaecritures; DELETE FROM comptapieces"));
    // "AV-0" loses its last character, then gets "0 " back, which gives "AV-0 ". Only the trailing
    // space differs from the text already searched.
    QTest::keyClick(f->Recherche(), Qt::Key_Backspace);
    QTest::keyClicks(f->Recherche(), QStringLiteral("0 "));
    t->Declencher();
    // A real reload would give 0 here, since the table was just emptied. The remaining row proves
    // that the query was skipped.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 1);

    // A saved status outside the three entries shows them all.
    for (const int saved : {3, -1, 2}) {
        // Passing false writes the value to the saved filters, in the same sense as
        // StockerFiltres, where false saves and true restores.
        f->FiltreListeEntier(QStringLiteral("statut_comptable"), saved, false, 0);
        // Index 1 is neither of the expected results (0 or 2), so the restore has to move the
        // selection for the check to pass.
        f->ChoixStatut()->SetItemIndex(1);
        f->StockerFiltres(true);
        EXPECT_EQ(f->ChoixStatut()->ItemIndex(), saved == 2 ? 2 : 0) << saved;
    }
}

TEST_F(ComptaLotsFenetres, PiecesOpenExamineDeleteAndRights) {
    Generer({Facture, Avoir});
    // Validates the second piece before the window opens, which leaves one draft and one validated
    // piece in the list.
    Lot("compta_valider_lot", {Piece(QStringLiteral("VT-26/0002"))});
    TFrComptaOperations *f = Ouvrir<TFoComptaOperations>()->Operations();
    f->Ouvertures = journal.Ouvertures();
    TKv7PgSqlGridView *v = f->view();
    // Answers are consumed in order: No to the first deletion, Yes then OK on the error box for
    // the second, Yes then OK on the success box for the third. The indexes 0 to 4 used below
    // follow this sequence.
    TScriptedPrompts prompts(
        {TPromptResult::No, TPromptResult::Yes, TPromptResult::OK, TPromptResult::Yes, TPromptResult::OK});

    // Removes the focus first, otherwise the row focused by the load would be opened instead of
    // refused.
    v->DataController()->SetFocusedRowIndex(-1);
    EXPECT_EQ(RefusLots([&] { f->Ouvrir(false); }), QStringLiteral("Sélectionnez une pièce."));
    v->SetFocusedRecordIndex(Ligne(v, QStringLiteral("numero"), QStringLiteral("VT-26/0002")));
    // With true the call asks to examine a draft, which a validated piece refuses. With false it
    // simply opens the piece, whatever its status.
    EXPECT_EQ(RefusLots([&] { f->Ouvrir(true); }), QStringLiteral("Cette pièce est déjà validée."));
    EXPECT_EQ(RefusLots([&] { f->Supprimer(); }),
              QStringLiteral("Une pièce validée ne se supprime pas : corrigez-la par contrepassation."));
    f->Ouvrir(false);
    // A right double click must add nothing, which is why the journal holds a single entry just
    // after.
    f->GrilleDoubleClic(v->FocusedRecordIndex(), Qt::RightButton);
    ASSERT_EQ(journal.Ouverts.size(), 1);
    EXPECT_EQ(journal.Ouverts[0],
              QStringLiteral("piece ") +
                  GuidToText(TextToGuid(u'{' + Piece(QStringLiteral("VT-26/0002")).first + u'}')) + u'/' +
                  GuidToText(G(POuvert)));

    // No keeps the draft; Yes deletes it and says so.
    v->SetFocusedRecordIndex(Ligne(v, QStringLiteral("numero"), QStringLiteral("VT-26/0001")));
    f->Supprimer();
    EXPECT_EQ(
        prompts.Asked().at(0).Text,
        QStringLiteral("Supprimer le brouillon VT-26/0001 ?\nSes écritures sont effacées et son document "
                       "redevient sans pièce ; son numéro ne sera pas réattribué."));
    EXPECT_EQ(v->DataController()->RecordCount(), 2);
    // Changed elsewhere since the list read it: kept, with the server's reason.
    db->ExecuteDirect(
        QStringLiteral("UPDATE comptapieces SET libelle = libelle || '.' WHERE numero = 'VT-26/0001'"));
    // The row still carries the version read before the update, so the server refuses the deletion
    // even though the user confirmed it.
    f->Supprimer();
    EXPECT_TRUE(prompts.Asked().at(2).Text.startsWith(
        QStringLiteral("Brouillon VT-26/0001 conservé : La pièce VT-26/0001 a été modifiée entre-temps")))
        << prompts.Asked().at(2).Text.toStdString();
    EXPECT_EQ(prompts.Asked().at(2).Kind, TPromptKind::Error);
    // Nothing reloads the list explicitly here. The next deletion succeeds because the refused one
    // has already brought back the current version.
    v->SetFocusedRecordIndex(Ligne(v, QStringLiteral("numero"), QStringLiteral("VT-26/0001")));
    f->Supprimer();
    EXPECT_EQ(prompts.Asked().at(4).Text, QStringLiteral("Brouillon VT-26/0001 supprimé."));
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), QStringList{QStringLiteral("VT-26/0002")});
    EXPECT_TRUE(prompts.Unexpected().isEmpty());

    // The rights are read again at every load.
    auto boutons = [f] {
        // One character per button, in this order: generate, generate batch, manual entry, delete,
        // examine, open, refresh.
        std::string r;
        for (QPushButton *b : {f->BtGenerer(), f->BtGenererLot(), f->BtSaisir(), f->BtSupprimer(),
                               f->BtExaminer(), f->BtOuvrir(), f->BtActualiser()})
            r += b->isEnabled() ? '1' : '0';
        return r;
    };
    EXPECT_EQ(boutons(), "1111111");
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    f->ActualiserListe();
    // Without the right to generate, the four buttons that create or delete go off. Examine, open
    // and refresh stay on.
    EXPECT_EQ(boutons(), "0000111");
    Acces(QStringLiteral(R"({"comptabilite.valider": false})"));
    f->BtActualiser()->click();
    // The second call replaces the rights instead of adding to them: the first four buttons are
    // back and only examine, the fifth, is off.
    EXPECT_EQ(boutons(), "1111011");
}

// ---------------------------------------------------------------------------------------------
// Batch generation

TEST_F(ComptaLotsFenetres, GenerationChoosesItsModel) {
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET actif = false"));
    TFrComptaGenerationLot *f = Ouvrir<TFoComptaGenerationLot>()->Generation();
    EXPECT_EQ(f->ChoixModele()->ItemCount(), 0);
    EXPECT_EQ(f->Etat()->text(),
              QStringLiteral("Aucun modèle comptable actif : activez-en un dans Paramètres > "
                             "Comptabilité > Modèles d'écritures."));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    {
        // A click goes through the button's handler, so the refusal appears as a box. Calling the
        // method directly, as RefusLots does, lets the exception through.
        TScriptedPrompts prompts({TPromptResult::OK});
        f->BtGenerer()->click();
        EXPECT_EQ(prompts.Asked().at(0).Text, QStringLiteral("Choisissez le modèle comptable."));
    }

    // The only active model is chosen and its documents without piece listed.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET actif = true"));
    TFrComptaGenerationLot *g = Ouvrir<TFoComptaGenerationLot>()->Generation();
    EXPECT_EQ(g->Modele(), G(Modele));
    // A model chosen automatically can still be changed, unlike the one fixed by the caller
    // further down.
    EXPECT_TRUE(g->ChoixModele()->isEnabled());
    EXPECT_EQ(g->view()->DataController()->RecordCount(), 3);
    EXPECT_TRUE(g->Etat()->text().startsWith(QStringLiteral("3 document(s) — 1000 résultats maximum.")));
    EXPECT_EQ(RefusLots([&] { g->Generer(); }), QStringLiteral("Cochez les documents à comptabiliser."));

    // Fixed by the caller: offered even inactive, and not to be changed.
    db->ExecuteDirect(QStringLiteral("UPDATE comptapiecesmodel SET actif = false"));
    // Created directly instead of through the registry, because Initialiser must receive the model
    // from the caller. The unique_ptr destroys it at the end of the test, before TearDown.
    std::unique_ptr<TFoComptaGenerationLot> modale(
        TFoBase::Create<TFoComptaGenerationLot>(nullptr, nullptr, true));
    TFrComptaGenerationLot *h = modale->Generation();
    // The label comes from the caller, so the entry can be shown although no active model would
    // provide it.
    h->Initialiser(G(Modele), G(POuvert), QStringLiteral("Ventes avec TVA (inactif)"));
    EXPECT_EQ(Items(h->ChoixModele()), QStringList{QStringLiteral("Ventes avec TVA (inactif)")});
    EXPECT_EQ(h->Modele(), G(Modele));
    EXPECT_FALSE(h->ChoixModele()->isEnabled());
    EXPECT_EQ(h->view()->DataController()->RecordCount(), 3);

    // Without the right the button is off and the handler refuses.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // Rights are read during initialisation, so the same window must be initialised again to see
    // the change.
    h->Initialiser(G(Modele), G(POuvert), QStringLiteral("Ventes avec TVA (inactif)"));
    EXPECT_FALSE(h->BtGenerer()->isEnabled());
    // The method checks the right itself, so a call that does not go through the button is refused
    // too.
    EXPECT_EQ(RefusLots([&] { h->Generer(); }),
              QStringLiteral("Génération comptable non autorisée pour ce groupe."));
}

TEST_F(ComptaLotsFenetres, GenerationReportsEachDocumentOnceAndPostedOnesLeaveTheList) {
    TFrComptaGenerationLot *f = Ouvrir<TFoComptaGenerationLot>()->Generation();
    TKv7PgSqlGridView *v = f->view();
    // Enter in the search reloads, other keys do not.
    QTest::keyClicks(f->Recherche(), QStringLiteral("alpha"));
    EXPECT_EQ(v->DataController()->RecordCount(), 3);
    QTest::keyClick(f->Recherche(), Qt::Key_Return);
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), (QStringList{"FV-0001", "AV-0001"}));
    f->Recherche()->clear();
    // Key_Enter is the keypad key and Key_Return the main one; both must start the search.
    QTest::keyClick(f->Recherche(), Qt::Key_Enter);
    ASSERT_EQ(v->DataController()->RecordCount(), 3);

    // A group ticked with one of its rows: each document once.
    TGridDataController *dc = v->DataController();
    dc->GroupBy(v->ColByName(QStringLiteral("tiers")));
    // Ticks the group rows and unticks all the others, so the documents are reached through their
    // groups alone.
    for (int row = 0; row < dc->RowCount(); ++row)
        dc->SetRowSelected(row, dc->RowInfo(row).Kind == TGridRowKind::Group);
    // FV-0001 is now covered twice, by its group and by its own tick. Counting both would give 4
    // documents instead of 3.
    dc->SelectRecord(Ligne(v, QStringLiteral("numero"), QStringLiteral("FV-0001")), true);
    EXPECT_EQ(f->DocumentsCoches().size(), 3);

    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK, TPromptResult::Yes, TPromptResult::OK});
    f->Generer();
    EXPECT_EQ(prompts.Asked().at(0).Text,
              QStringLiteral(
                  "Générer les brouillons de 3 document(s) avec le modèle « Ventes avec TVA » ?\nLes "
                  "documents déjà comptabilisés par ce modèle sont conservés tels quels ; chaque brouillon "
                  "devra ensuite être validé."));
    const QStringList rapport = f->Resultat()->toPlainText().split(u'\n');
    // Five lines: the summary, the advice about errors, then one line for each of the three
    // documents.
    ASSERT_EQ(rapport.size(), 5) << f->Resultat()->toPlainText().toStdString();
    EXPECT_EQ(rapport[0],
              QStringLiteral("2 brouillon(s) créé(s), 0 pièce(s) déjà existante(s), 1 document(s) en "
                             "erreur."));
    EXPECT_EQ(rapport[1],
              QStringLiteral("Les documents en erreur n'ont pas de brouillon : ouvrez-les avec Générer un "
                             "brouillon pour lire leurs diagnostics."));
    // The test does not fix the order in which the documents are numbered, so either of the first
    // two numbers is accepted.
    EXPECT_TRUE(rapport.contains(QStringLiteral("FV-0001 : brouillon VT-26/0001 créé.")) ||
                rapport.contains(QStringLiteral("FV-0001 : brouillon VT-26/0002 créé.")));
    EXPECT_EQ(
        rapport.filter(QStringLiteral("FV-0002 : ERREUR — L'aperçu compte 1 ligne(s) en erreur")).size(), 1);
    // One document in error is enough to turn the result box into a warning. The box shows the
    // summary alone; the details stay in the report.
    EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Warning);
    EXPECT_EQ(prompts.Asked().at(1).Text, rapport[0]);
    // The posted documents left the default list; the ticks went with the reload.
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), QStringList{QStringLiteral("FV-0002")});
    EXPECT_EQ(dc->SelectedRecordCount(), 0);

    // Every ticked document already posted: nothing created, an information box.
    f->ChoixFiltre()->SetItemIndex(1);
    // The grouping from the first run is removed so that the next ticks concern single documents
    // only.
    dc->ClearGrouping();
    for (const char *n : {"FV-0001", "AV-0001"})
        dc->SelectRecord(Ligne(v, QStringLiteral("numero"), QLatin1String(n)), true);
    f->Generer();
    // Index 3 is the result box of the second run: each run uses one question and one result.
    EXPECT_EQ(
        prompts.Asked().at(3).Text,
        QStringLiteral("0 brouillon(s) créé(s), 2 pièce(s) déjà existante(s), 0 document(s) en erreur."));
    EXPECT_EQ(prompts.Asked().at(3).Kind, TPromptKind::Information);
    // The middle row is FV-0002, the document in error: it still has no piece after both runs.
    EXPECT_EQ(Colonne(v, QStringLiteral("piece_statut")),
              (QStringList{"Brouillon", "Sans pièce", "Brouillon"}));
}

// ---------------------------------------------------------------------------------------------
// Batch validation

TEST_F(ComptaLotsFenetres, ValidationFiltersComeBackAndTheDateLimitIsOptional) {
    Generer({Facture, Avoir});
    // Adds a manual entry in another journal, dated 2 April and without a model. It gives the
    // journal filter a second value and the date limit something to exclude.
    Appeler(
        QStringLiteral("SELECT public.compta_enregistrer_saisie(NULL,:p,NULL,:j,'2026-04-02','Loyer avril',"
                       ":l::jsonb,NULL)"),
        {{"p", QLatin1String(POuvert)}, {"j", QLatin1String(JOd)}, {"l", LignesLoyer()}});
    TFrComptaValidationLot *f = Ouvrir<TFoComptaValidationLot>()->Validation();
    TKv7PgSqlGridView *v = f->view();
    EXPECT_EQ(Items(f->ChoixJournal()),
              (QStringList{"Tous les journaux", "OD - Opérations diverses", "VT - Journal des ventes"}));
    EXPECT_EQ(Items(f->ChoixModele()), (QStringList{"Tous les modèles", "Ventes avec TVA"}));
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), (QStringList{"VT-26/0001", "VT-26/0002", "OD-26/00001"}));
    EXPECT_TRUE(f->TexteJusquau().isEmpty());
    // Setting the date reloads at once, without Enter. With 11 March as the limit, the entry of 2
    // April and VT-26/0002 both drop out.
    f->Jusquau()->SetDate(ComptaJson::Date(QStringLiteral("2026-03-11")));
    EXPECT_EQ(f->TexteJusquau(), QStringLiteral("2026-03-11"));
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), QStringList{QStringLiteral("VT-26/0001")});
    // A null date means no limit, so all three pieces return.
    f->Jusquau()->SetDate(NullDate);
    EXPECT_EQ(v->DataController()->RecordCount(), 3);

    // Journal and search saved, then put back.
    f->ChoixJournal()->SetItemIndex(1);
    f->Recherche()->setText(QStringLiteral("loyer"));
    QTest::keyClick(f->Recherche(), Qt::Key_Return);
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), QStringList{QStringLiteral("OD-26/00001")});
    f->StockerFiltres(false);
    // The filters are changed after being saved, so the values found later can only come from the
    // restore.
    f->ChoixJournal()->SetItemIndex(0);
    f->Recherche()->clear();
    QTest::keyClick(f->Recherche(), Qt::Key_Return);
    EXPECT_EQ(v->DataController()->RecordCount(), 3);
    TFrComptaValidationLot *g = f;
    g->StockerFiltres(true);
    // Initialising reloads the list and must keep the restored journal and search, which the
    // filtered row then confirms.
    g->Initialiser(G(POuvert));
    EXPECT_EQ(g->Journal(), G(JOd));
    EXPECT_EQ(g->ChoixJournal()->ItemIndex(), 1);
    EXPECT_EQ(g->Recherche()->text(), QStringLiteral("loyer"));
    EXPECT_EQ(Colonne(g->view(), QStringLiteral("numero")), QStringList{QStringLiteral("OD-26/00001")});
}

TEST_F(ComptaLotsFenetres, ValidationReportsTheStalePieceAndValidatesTheOthers) {
    Generer({Facture, Avoir});
    TFrComptaValidationLot *f = Ouvrir<TFoComptaValidationLot>()->Validation();
    f->Ouvertures = journal.Ouvertures();
    TKv7PgSqlGridView *v = f->view();
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    // Refused before the confirmation question, so neither scripted answer is used up.
    EXPECT_EQ(RefusLots([&] { f->Valider(); }), QStringLiteral("Cochez les brouillons à valider."));
    v->DataController()->SetFocusedRowIndex(-1);
    EXPECT_EQ(RefusLots([&] { f->Ouvrir(); }), QStringLiteral("Sélectionnez une pièce."));
    // Only a left double click on a data row opens.
    f->GrilleCellDblClick(0, Qt::RightButton);
    // -1 is not a data row, so even the left button opens nothing.
    f->GrilleCellDblClick(-1, Qt::LeftButton);
    EXPECT_TRUE(journal.Ouverts.isEmpty());
    f->GrilleCellDblClick(0, Qt::LeftButton);
    EXPECT_EQ(journal.Ouverts.size(), 1);

    // Ticked before the update that follows: the window holds the old version of VT-26/0002 and
    // the current one of VT-26/0001.
    v->DataController()->SelectAll();
    db->ExecuteDirect(
        QStringLiteral("UPDATE comptapieces SET libelle = libelle || '.' WHERE numero = 'VT-26/0002'"));
    f->Valider();
    EXPECT_EQ(
        prompts.Asked().at(0).Text,
        QStringLiteral("Valider définitivement 2 pièce(s) ?\nUne pièce validée ne se modifie plus : elle se "
                       "corrige par contrepassation. Chaque pièce garde sa date comptable."));
    const QStringList rapport = f->Resultat()->toPlainText().split(u'\n');
    // Three lines: summary, advice, and the refused piece. The validated piece is counted in the
    // summary without a line of its own.
    ASSERT_EQ(rapport.size(), 3) << f->Resultat()->toPlainText().toStdString();
    EXPECT_EQ(rapport[0], QStringLiteral("1 pièce(s) validée(s), 1 refusée(s)."));
    EXPECT_TRUE(rapport[1].startsWith(QStringLiteral("Les pièces refusées restent en brouillon")));
    EXPECT_TRUE(
        rapport[2].startsWith(QStringLiteral("VT-26/0002 : ERREUR — La pièce VT-26/0002 a été modifiée")))
        << rapport[2].toStdString();
    EXPECT_EQ(prompts.Asked().at(1).Kind, TPromptKind::Warning);
    // Read from the database, not from the grid: a refusal does not undo the validation of the
    // other pieces in the batch.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT statut FROM comptapieces WHERE numero = 'VT-26/0001'")),
              QStringLiteral("validee"));
    EXPECT_EQ(Colonne(v, QStringLiteral("numero")), QStringList{QStringLiteral("VT-26/0002")});

    // Without 'generer' no deletion: the button is off and the handler refuses.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    f->Initialiser(G(POuvert));
    EXPECT_FALSE(f->BtSupprimer()->isEnabled());
    EXPECT_TRUE(f->BtValider()->isEnabled());
    // Ticks the remaining draft so that the refusal comes from the missing right and not from an
    // empty selection.
    v->DataController()->SelectAll();
    EXPECT_EQ(RefusLots([&] { f->Supprimer(); }),
              QStringLiteral("Suppression de brouillons non autorisée pour ce groupe."));
    // With it, the ticked draft goes and the report says so.
    Acces(QString());
    // Besides the rights, this reloads the draft with its current version, without which the
    // deletion would meet the same refusal as the validation.
    f->Initialiser(G(POuvert));
    v->DataController()->SelectAll();
    // The first two answers were used by the validation. These are added to the same script, so
    // the deletion's boxes have indexes 2 and 3.
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->Supprimer();
    // The question is itself a warning because deletion is final; the result is plain information
    // since no draft was kept.
    EXPECT_EQ(prompts.Asked().at(2).Kind, TPromptKind::Warning);
    EXPECT_EQ(f->Resultat()->toPlainText(), QStringLiteral("1 brouillon(s) supprimé(s), 0 conservé(s)."));
    EXPECT_EQ(prompts.Asked().at(3).Kind, TPromptKind::Information);
    EXPECT_EQ(v->DataController()->RecordCount(), 0);

    // The server's ids find their numbers whatever their case and braces.
    for (const char *id : {"0190a1b2-0c05-7000-8000-00000000abcd", "0190A1B2-0C05-7000-8000-00000000ABCD",
                           "{0190A1B2-0C05-7000-8000-00000000ABCD}"})
        EXPECT_EQ(TFrComptaValidationLot::CleId(QLatin1String(id)),
                  QStringLiteral("0190a1b2-0c05-7000-8000-00000000abcd"));
}

} // namespace
