// The consultation window, headless on a real dossier: the view asked at opening (and the one
// restored), the dates bounded by the exercise, the journal choice, the columns of each view over a
// saved layout, the summary line, row ids of the trial balance kept across reloads, opening the
// piece of a line, the 600 ms wait of the typed filters, a reload that waits alive and its cancel,
// and a failed reload.

#include "accounting/ComptaConsultation.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7NumberFormats.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/DateTime.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/accounting/ComptaConsultationFixture.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

using DateTime::EncodeDate;

namespace {

// Opens the real window on the fixture's dossier and reads its state back through its accessors. A
// test opens it with Ouvrir, which waits for the first load, then changes a control, waits again
// with AttendreChargement and compares rows, columns or texts. Fermer drops a window; Sauver
// writes its settings first, so that the next Ouvrir shows what is restored. Messages to the user
// are read from the scripted prompts. The timer declared here takes the place of the window's own
// in the typed filter test, where a delay runs out only when Declencher is called.
class TMinuterieConsultation : public IComptaMinuterie {
public:
    // Starting an active timer again just keeps it active with the newest delay, so a restart
    // needs no Arreter first.
    void Demarrer(int AMs) override {
        FActive = true;
        Ms = AMs;
    }
    void Arreter() override { FActive = false; }
    bool Active() const override { return FActive; }
    // Plays the delay running out, and does nothing once the timer is stopped. FActive is left
    // alone: the callback has to call Arreter itself, which lets a test tell a wait that is over
    // from one that goes on.
    void Declencher() {
        if (FActive && OnTimer)
            OnTimer();
    }
    // The last delay asked for, kept to be compared; nothing counts it down.
    int Ms = 0;

private:
    bool FActive = false;
};

// Gives the message of the exception f threw, or a marker text when it threw none, so a refusal
// that did not come shows up as a readable difference. Only Exception and its subclasses are
// caught.
QString RefusConsultation(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<aucun>");
}

// The visible columns of the grid by field, in their order.
QStringList ColonnesVisibles(TFrComptaConsultation *f) {
    QStringList r;
    TKv7PgSqlGridView *v = f->view();
    // A column is named after the view's object name followed by its field, so the prefix is cut
    // off by its length: with a view called "v", "vdebit" gives "debit".
    for (int i = 0; i < v->ColumnCount(); ++i)
        if (v->Columns(i)->Visible())
            r << v->Columns(i)->Name().mid(v->objectName().size());
    return r;
}

// One text per loaded record, in record order. The position of a value is therefore the index that
// SetFocusedRecordIndex takes, which the piece test relies on.
QStringList ValeursColonne(TFrComptaConsultation *f, const char *AChamp) {
    QStringList r;
    for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
        r << f->view()->GetValueByColName(QLatin1String(AChamp), i).toString();
    return r;
}

class ComptaConsultation : public ComptaConsultationDossierTest {
protected:
    void TearDown() override {
        // A test stopped by an ASSERT, or one that leaves its last window open, is cleaned up
        // here. deleteLater only posts the deletion, so no widget dies while the list is being
        // walked.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoComptaConsultation *>(w))
                w->deleteLater();
        // No event loop runs here, so the posted deletions are delivered by hand. The windows must
        // be gone before the user data and the dossier they work on are released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibererInfoUserDossier();
        ComptaConsultationDossierTest::TearDown();
    }
    // The view key and the period travel in the form's parameters. The result is null if the form
    // is not the expected one; an exception raised by the opening goes through to the caller,
    // which the unknown key case needs.
    TFrComptaConsultation *Ouvrir(const QString &AVue, const TGUID &APeriode = TGUID::Empty()) {
        auto *w = dynamic_cast<TFoComptaConsultation *>(Formes().execute(
            FormeClasseOf<TFoComptaConsultation>(), RemplirParametresCompta(APeriode, AVue)));
        TFrComptaConsultation *f = w ? w->Consultation() : nullptr;
        if (f)
            f->AttendreChargement();
        return f;
    }
    // Closes the window, which writes its settings, AApres changing the saved filters after the
    // window's own.
    void Sauver(TFrComptaConsultation *f, std::function<void()> AApres = {}) {
        Tkv7PropertiesStore *st = f->kvSt();
        if (AApres) {
            // The capture copies the window's handler before the assignment replaces it; calling
            // st->OnSaveValues from inside would call the wrapper again without end. The window's
            // handler runs first, so what AApres writes is what remains.
            st->OnSaveValues = [sauver = st->OnSaveValues, AApres](QObject *s) {
                sauver(s);
                AApres();
            };
        }
        // The settings are written while the frame still exists. The delete then takes the whole
        // window, so the caller's f is no longer valid and must come from a new Ouvrir.
        st->StoreTo(false);
        delete f->window();
    }
    // Leaves out the explicit StoreTo of Sauver. f is not valid afterwards.
    static void Fermer(TFrComptaConsultation *f) { delete f->window(); }
};

TEST_F(ComptaConsultation, ViewAskedAtOpeningOrRestored) {
    TScriptedPrompts prompts;
    // The key given at opening, the index it selects in cbVue and the visible fields in their
    // order, joined by spaces.
    struct TCas {
        const char *Cle;
        int Index;
        const char *Colonnes;
    };
    // The place of a row in this table equals its Index; the change of view below uses that to
    // find the columns expected next.
    const TCas cas[] = {
        {"journaux", 0, "compte auxiliaire date_comptable journal numero document libelle debit credit"},
        {"grand_livre", 1,
         "compte auxiliaire date_comptable journal numero document libelle debit credit solde"},
        {"balance", 2,
         "compte libelle_compte auxiliaire solde_initial_debit solde_initial_credit debit credit solde_debit "
         "solde_credit"},
    };
    for (const TCas &c : cas) {
        TFrComptaConsultation *f = Ouvrir(QLatin1String(c.Cle));
        ASSERT_NE(f, nullptr) << c.Cle;
        EXPECT_EQ(f->cbVue()->ItemIndex(), c.Index) << c.Cle;
        EXPECT_EQ(ColonnesVisibles(f).join(u' '), QLatin1String(c.Colonnes)) << c.Cle;
        EXPECT_EQ(f->window()->windowTitle(),
                  QStringLiteral("Comptabilité — journaux, grand livre et balance"));
        EXPECT_FALSE(dynamic_cast<TFoBase *>(f->window())->ItmValider()->Visible());
        // Changing the view shows its own columns.
        f->cbVue()->SetItemIndex((c.Index + 1) % 3);
        f->AttendreChargement();
        // The next view wraps round: from the balance, (2 + 1) % 3 gives 0, the journals. The
        // three turns thus cover 0 to 1, 1 to 2 and 2 to 0.
        EXPECT_EQ(ColonnesVisibles(f).join(u' '), QLatin1String(cas[(c.Index + 1) % 3].Colonnes)) << c.Cle;
        Fermer(f);
    }

    // An unknown key leaves no window.
    const auto fenetres = [] {
        int n = 0;
        // allWidgets also lists widgets that have a parent, so a form left behind inside another
        // one would be counted.
        for (QWidget *w : QApplication::allWidgets())
            n += dynamic_cast<TFoComptaConsultation *>(w) != nullptr;
        return n;
    };
    EXPECT_EQ(RefusConsultation([&] { Ouvrir(QStringLiteral("bilan")); }),
              QStringLiteral("Vue comptable inconnue : bilan"));
    // A form waiting for its deferred deletion still counts as a widget, so these deletions are
    // delivered before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fenetres(), 0);

    // An empty key keeps the view the user left; a saved index out of range gives the journals.
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("balance"));
    Sauver(f);
    f = Ouvrir(QString());
    EXPECT_EQ(f->cbVue()->ItemIndex(), 2);
    // The views run from 0 to 2, and 7 is written over the index the window has just saved. The
    // handler runs inside StoreTo, before the delete, so f is still valid when the lambda uses it.
    Sauver(f, [&] { f->kvSt()->SetDico(QStringLiteral("ListFilters"), QStringLiteral("VUE_COMPTABLE"), 7); });
    f = Ouvrir(QString());
    // The 7 did come back and no key was passed, so the index 0 below is the answer to a bad
    // setting and not to a missing one.
    EXPECT_EQ(f->kvSt()->GetDico(QStringLiteral("ListFilters"), QStringLiteral("VUE_COMPTABLE")).toInt(), 7);
    EXPECT_EQ(f->InfoParams()->Noeud(), QString());
    EXPECT_EQ(f->cbVue()->ItemIndex(), 0);
    // The refusal of the unknown key came as an exception only: no message was put to the user.
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

// Each case sets the end of the exercise, saves a range if it has one, then opens the window and
// expects the same range in the parameters and in the two editors.
TEST_F(ComptaConsultation, DatesAreBoundedByTheExercise) {
    // SauveDeb and SauveFin are the range left by an earlier window, SansFin removes the end of
    // the exercise, Deb and Fin are the range expected at opening.
    struct TCas {
        const char *Nom;
        TDateTime SauveDeb, SauveFin;
        bool SansFin;
        TDateTime Deb, Fin;
    };
    const TDateTime jamais = NullDate;
    // The exercise covers 2026. A saved range from 3 November 2025 to 1 February 2027 is brought
    // back to 1 January and 31 December 2026, while 1 to 28 February lies inside and is kept.
    // Without an end date the range stops today.
    const TCas cas[] = {
        {"unset", jamais, jamais, false, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)},
        {"outside", EncodeDate(2025, 11, 3), EncodeDate(2027, 2, 1), false, EncodeDate(2026, 1, 1),
         EncodeDate(2026, 12, 31)},
        {"inside", EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), false, EncodeDate(2026, 2, 1),
         EncodeDate(2026, 2, 28)},
        {"exercise without end", jamais, jamais, true, EncodeDate(2026, 1, 1), DateTime::Today()},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // The last case saves nothing; without this delete it could get back the February range of
        // the case before it.
        Valeur(QStringLiteral("DELETE FROM saveparamfenetres"));
        // The end is written in every case, so none depends on the one before. The quotes come
        // with the date and not with the statement, because NULL has to go in bare.
        Valeur(QStringLiteral("UPDATE periodeclotures SET datefin = %1 WHERE id = '%2'")
                   .arg(c.SansFin ? QStringLiteral("NULL") : QStringLiteral("'2026-12-31'"),
                        QLatin1String(POuvert)));
        if (c.SauveDeb > 0) {
            TFrComptaConsultation *avant = Ouvrir(QStringLiteral("journaux"));
            // The range goes straight into the parameters, so dates outside the exercise reach the
            // settings without passing through the editors.
            avant->InfoParams()->Datedeb = c.SauveDeb;
            avant->InfoParams()->DateFin = c.SauveFin;
            Sauver(avant);
        }
        TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
        // The whole part of a TDateTime is the day and the fraction the time, so floor compares
        // days only.
        EXPECT_EQ(std::floor(f->InfoParams()->Datedeb), c.Deb);
        EXPECT_EQ(std::floor(f->InfoParams()->DateFin), c.Fin);
        EXPECT_EQ(std::floor(f->Datedeb()->Date()), c.Deb);
        EXPECT_EQ(std::floor(f->DateFin()->Date()), c.Fin);
        Fermer(f);
    }
    // A start typed in the editor reloads from it.
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 10);
    f->Datedeb()->SetDate(EncodeDate(2026, 2, 1));
    // Events posted by the edit are delivered first, so that a reload they start is already under
    // way when the wait begins.
    QCoreApplication::sendPostedEvents();
    f->AttendreChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 5);
}

// Follows one choice from the list offered to its reload, its return in a new window and the
// deletion of its journal. Journaux holds the ids in the order of the combo's texts, and its empty
// first id stands for all journals.
TEST_F(ComptaConsultation, JournalChoice) {
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
    QStringList items;
    for (int i = 0; i < f->cbJournal()->count(); ++i)
        items << f->cbJournal()->itemText(i);
    EXPECT_EQ(
        items,
        (QStringList{QStringLiteral("Tous les journaux"), QStringLiteral("AN - Journal des à-nouveaux"),
                     QStringLiteral("BQ - Journal de banque"), QStringLiteral("VT - Journal des ventes")}));
    EXPECT_EQ(f->cbJournal()->ItemIndex(), 0);
    EXPECT_EQ(f->Journaux().first(), TGUID::Empty());
    // A journal chosen reloads at once with its entries only, and is remembered.
    f->cbJournal()->SetItemIndex(2);
    f->AttendreChargement();
    EXPECT_EQ(f->JournalSauve(), G(JBanque));
    // One row is shown per entry and not per piece, so the two lines of the bank piece give its
    // number twice.
    EXPECT_EQ(ValeursColonne(f, "numero"), (QStringList{QStringLiteral("BQ-1"), QStringLiteral("BQ-1")}));
    Sauver(f);
    f = Ouvrir(QStringLiteral("journaux"));
    EXPECT_EQ(f->cbJournal()->ItemIndex(), 2);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 2);
    // Saved once more so that the journal about to be deleted is the one the next window restores.
    Sauver(f);
    // A journal that no longer exists gives all of them.
    db->ExecuteDirect(
        QStringLiteral("DELETE FROM comptaecritures WHERE piece_id IN (SELECT id FROM comptapieces "
                       "WHERE journal_id = '%1'); DELETE FROM comptapieces WHERE journal_id = '%1'; "
                       "DELETE FROM comptajournaux WHERE id = '%1'")
            .arg(QLatin1String(JBanque)));
    // The saved id now points at nothing. The two bank lines went with their journal, which leaves
    // 8 of the 10, and the remembered id itself must be empty again, not just the choice on
    // screen.
    f = Ouvrir(QStringLiteral("journaux"));
    EXPECT_EQ(f->cbJournal()->ItemIndex(), 0);
    EXPECT_EQ(f->JournalSauve(), TGUID::Empty());
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 8);
}

// The saved layout contradicts the view both ways, with one column too many and one missing. The
// width has to survive while the visible columns go back to those of the view.
TEST_F(ComptaConsultation, ViewColumnsWinOverASavedLayout) {
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
    TGridColumn *libelleCompte =
        f->view()->FindColumn(f->view()->objectName() + QStringLiteral("libelle_compte"));
    TGridColumn *journal = f->view()->FindColumn(f->view()->objectName() + QStringLiteral("journal"));
    // libelle_compte is a column of the balance and journal one of the journals, so each is set to
    // the opposite of what this view shows.
    libelleCompte->SetVisible(true);
    journal->SetVisible(false);
    journal->SetWidth(321);
    f->FermerDonnees();
    Sauver(f);
    f = Ouvrir(QStringLiteral("journaux"));
    // The earlier pointer went with its window, so the column is looked up again. The width check
    // then proves that the layout was read; without it, the test would also pass on a layout that
    // was never saved.
    journal = f->view()->FindColumn(f->view()->objectName() + QStringLiteral("journal"));
    EXPECT_EQ(journal->Width(), 321) << "the saved layout came back";
    EXPECT_EQ(
        ColonnesVisibles(f).join(u' '),
        QStringLiteral("compte auxiliaire date_comptable journal numero document libelle debit credit"));
}

TEST_F(ComptaConsultation, SummaryLineAndTitle) {
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("balance"));
    // This ending is the same with and without movements. The amounts are built with
    // FormaterTexteMontant, so the expected text follows the number format in use.
    const QString suite =
        QStringLiteral(". Périmètre selon les droits et les filtres de requête. Les filtres locaux de "
                       "grille ne recalculent pas ces totaux. Soldes dans le même exercice.");
    // The balance counts the movements of the range; the opening entries are brought forward.
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("8 écriture(s) validée(s) dans la période — débit ") +
                                       FormaterTexteMontant(QStringLiteral("476.00"), 2) +
                                       QStringLiteral(" — crédit ") +
                                       FormaterTexteMontant(QStringLiteral("476.00"), 2) + suite);
    EXPECT_EQ(f->lbTitre()->text(), QStringLiteral("Balance — écritures validées de l’exercice consulté"));
    // The filter 9 matches no account here. Charger is called directly instead of waiting for the
    // delay of typed filters, and the totals must then read zero, not blank and not those of the
    // load before.
    f->edCompte()->setText(QStringLiteral("9"));
    f->Charger();
    f->AttendreChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("0 écriture(s) validée(s) dans la période — débit ") +
                                       FormaterTexteMontant(QStringLiteral("0.00"), 2) +
                                       QStringLiteral(" — crédit ") +
                                       FormaterTexteMontant(QStringLiteral("0.00"), 2) + suite);
}

// A trial balance row is a group without a record of its own, so its id is computed from what it
// groups. The same account and auxiliary give the same id at each load, and the focused row can be
// found again.
TEST_F(ComptaConsultation, TrialBalanceRowIdsStayAcrossReloads) {
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("balance"));
    const QStringList ids = ValeursColonne(f, "id");
    ASSERT_EQ(ids.size(), 5);
    // An md5 is 32 hexadecimal digits, exactly the 16 bytes of a uuid. Row 1 is account 411
    // without auxiliary. The server computes the expected id too, because the spacing of a jsonb
    // text is part of what is hashed.
    EXPECT_EQ(ids.at(1),
              Valeur(QStringLiteral("SELECT md5(jsonb_build_array('balance', '411', '')::text)::uuid")));
    f->view()->SetFocusedRecordIndex(3);
    f->Charger();
    f->AttendreChargement();
    EXPECT_EQ(ValeursColonne(f, "id"), ids);
    EXPECT_EQ(f->view()->FocusedRecordIndex(), 3);
    // Lines of the journals carry their entry's id.
    f->cbVue()->SetItemIndex(0);
    f->AttendreChargement();
    EXPECT_EQ(ValeursColonne(f, "id").first(),
              Valeur(QStringLiteral("SELECT id FROM comptaecritures WHERE piece_id = "
                                    "'0190a1b2-0c07-7000-8001-000000000000' AND ordre = 1")));
}

// The button and OuvrirEnregistrement are tried in each view. The two detailed views must hand the
// piece and its period to OuvreurPiece; the balance, whose rows are totals, must answer with a
// message.
TEST_F(ComptaConsultation, OpensThePieceOfADetailedLine) {
    TScriptedPrompts prompts;
    QList<std::pair<TGUID, TGUID>> ouvertes;
    for (const char *vue : {"journaux", "grand_livre", "balance"}) {
        TFrComptaConsultation *f = Ouvrir(QLatin1String(vue));
        // Replaces the opening by a record of what was asked, so no piece window comes up.
        f->OuvreurPiece = [&](QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode) {
            EXPECT_EQ(AOwner, f);
            ouvertes.append({APiece, APeriode});
        };
        const int ligne = ValeursColonne(f, "numero").indexOf(QStringLiteral("VT-2"));
        // The balance has no row numbered VT-2, so indexOf gives -1 and max turns it into row 1. A
        // row is therefore focused there too, and the message is due to the view, not to an empty
        // selection.
        f->view()->SetFocusedRecordIndex(std::max(ligne, 1));
        f->btPiece()->click();
        // The answer is true in the balance as well, where only the message is shown: the click
        // counts as handled either way.
        EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
        Fermer(f);
    }
    // Two ways of opening in two detailed views make four; the two attempts in the balance give
    // the two messages checked next.
    EXPECT_EQ(ouvertes, (QList<std::pair<TGUID, TGUID>>{{G(PVente2), G(POuvert)},
                                                        {G(PVente2), G(POuvert)},
                                                        {G(PVente2), G(POuvert)},
                                                        {G(PVente2), G(POuvert)}}));
    ASSERT_EQ(prompts.Asked().size(), 2);
    for (const TPromptRequest &r : prompts.Asked()) {
        EXPECT_EQ(r.Kind, TPromptKind::Information);
        EXPECT_EQ(r.Text, QStringLiteral("Sélectionnez une écriture détaillée pour ouvrir sa pièce."));
    }
}

TEST_F(ComptaConsultation, TypedFiltersWaitForTheDelay) {
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
    auto minuterie = std::make_unique<TMinuterieConsultation>();
    // The window owns the timer once it is moved, and stays open to the end of the test, so this
    // pointer remains valid.
    TMinuterieConsultation *m = minuterie.get();
    f->DefinirMinuterie(std::move(minuterie));
    // Says whether the account list is dropped down. The lambda holds it by reference, so changing
    // it here opens or closes the list for the window.
    bool deroule = false;
    f->CompteDeroule = [&] { return deroule; };
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 10);

    // Typing restarts the timer; when it fires the list reloads once with the trimmed text.
    f->edCompte()->setText(QStringLiteral("4"));
    f->edCompte()->setText(QStringLiteral(" 41 "));
    EXPECT_TRUE(m->Active());
    EXPECT_EQ(m->Ms, 600);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 10);
    m->Declencher();
    f->AttendreChargement();
    EXPECT_FALSE(m->Active());
    EXPECT_EQ(f->CompteCharge(), QStringLiteral("41"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);

    // The same text once trimmed reloads nothing: a new entry on the server stays unseen.
    Valeur(QStringLiteral(
               "INSERT INTO comptaecritures (piece_id, ordre, compte, debit) VALUES ('%1', 9, '411', 0)")
               .arg(QLatin1String(PVente1)));
    // The editor's text does change, from 41 with spaces to 41 without, so only a comparison of
    // trimmed texts can hold the reload back. A reload would have shown the new entry as a fourth
    // row.
    f->edCompte()->setText(QStringLiteral("41"));
    m->Declencher();
    f->AttendreChargement();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 3);

    // While the account list is open the timer waits again; the auxiliary reloads after it closes.
    f->edAuxiliaire()->setText(QStringLiteral("C1"));
    deroule = true;
    m->Declencher();
    f->AttendreChargement();
    // Still active after it fired: the reload was put off, not lost, and the empty
    // AuxiliaireCharge shows that C1 has not been asked for yet.
    EXPECT_TRUE(m->Active());
    EXPECT_EQ(f->AuxiliaireCharge(), QString());
    deroule = false;
    m->Declencher();
    f->AttendreChargement();
    EXPECT_EQ(f->AuxiliaireCharge(), QStringLiteral("C1"));
    // Both filters apply together. The entry inserted above was given no auxiliary, so it stays
    // out although this time the list is really reloaded.
    EXPECT_EQ(ValeursColonne(f, "numero"), (QStringList{QStringLiteral("VT-1"), QStringLiteral("BQ-1")}));
}

// A reload goes to the server and the window stays alive meanwhile: the wait cursor over it, the
// loading texts, the cancel button; a cancel drops the load, leaves the connection usable and
// the list empty until the next reload, which brings the rows back.
TEST_F(ComptaConsultation, AReloadWaitsAliveAndCanBeCancelled) {
    TScriptedPrompts prompts;
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("journaux"));
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 10);
    EXPECT_FALSE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);

    // Charger returns before the rows are there, and the test processes no events until after the
    // click, so all the checks up to it see the load in progress.
    f->Charger();
    ASSERT_TRUE(f->EnChargement());
    EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->lbEtat()->text(), QStringLiteral("Chargement des écritures validées…"));
    EXPECT_EQ(f->view()->OptionsView().NoDataToDisplayInfoText, QStringLiteral("Chargement en cours…"));
    // The old rows leave when the load starts, not when its answer comes.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);

    f->btAnnuler()->click();
    EXPECT_FALSE(f->EnChargement());
    EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(f->btAnnuler()->isEnabled());
    EXPECT_EQ(f->lbEtat()->text(),
              QStringLiteral("Chargement annulé : actualisez pour relancer la consultation."));
    QCoreApplication::processEvents(); // an answer that came anyway is not shown
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    // A connection still busy with the dropped query could not run this one.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT 'libre'")), QStringLiteral("libre"));
    EXPECT_TRUE(prompts.Asked().isEmpty());

    // A reload while one waits replaces it.
    f->Charger();
    f->cbVue()->SetItemIndex(1);
    ASSERT_TRUE(f->EnChargement());
    f->AttendreChargement();
    // The ledger has 8 rows and a solde column where the journals have 10 rows and none, so what
    // is shown can only come from the second load.
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 8);
    EXPECT_TRUE(ColonnesVisibles(f).contains(QStringLiteral("solde")));
    EXPECT_TRUE(f->lbEtat()->text().startsWith(QStringLiteral("8 écriture(s) validée(s)")))
        << f->lbEtat()->text().toStdString();
}

// Both failures must end alike: no rows, the reason in the summary line and a single error message
// with the same text.
TEST_F(ComptaConsultation, AFailedReloadEmptiesTheGridAndSaysWhy) {
    TScriptedPrompts prompts;
    TFrComptaConsultation *f = Ouvrir(QStringLiteral("grand_livre"));
    ASSERT_GT(f->view()->DataController()->RecordCount(), 0);
    struct TCas {
        const char *Nom;
        std::function<void()> Avant;
        const char *Message;
    };
    const TCas cas[] = {
        {"no journal chosen",
         [&] {
             // With its signals blocked the combo loses its choice without starting a reload, so
             // the only failure is that of the Charger called by the loop. The blocking ends with
             // the lambda.
             const QSignalBlocker silence(f->cbJournal());
             f->cbJournal()->setCurrentIndex(-1);
         },
         "Choisissez une vue et un journal."},
        {"server refusal", [&] { Acces(QStringLiteral(R"({"comptabilite.consulter": false})")); },
         "Consultation comptable interdite pour ce groupe."},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // Undoes what the case before broke, rights first and then the journal. The good load that
        // follows proves there were rows to remove.
        Acces(QString());
        {
            const QSignalBlocker silence(f->cbJournal());
            f->cbJournal()->SetItemIndex(0);
        }
        f->Charger();
        f->AttendreChargement();
        ASSERT_GT(f->view()->DataController()->RecordCount(), 0);
        // The list of prompts grows from case to case, so the count is taken just before the
        // failure and must rise by exactly one.
        const qsizetype avant = prompts.Asked().size();
        c.Avant();
        f->Charger();
        f->AttendreChargement();
        EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
        EXPECT_EQ(f->lbEtat()->text(), QString::fromUtf8(c.Message));
        ASSERT_EQ(prompts.Asked().size(), avant + 1);
        EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
        EXPECT_EQ(prompts.Asked().last().Text, QString::fromUtf8(c.Message));
    }
}

} // namespace
