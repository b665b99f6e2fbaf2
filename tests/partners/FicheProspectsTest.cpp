// The prospection tour record over a real dossier, offscreen: the name check, the empty tour,
// how the client rows are written back (updated, inserted with their new ids, soft-deleted,
// revived), adding, removing and dragging clients, the read-only tour, the deletion with its
// clients, and a save that fails half-way leaving nothing written.

#include "partners/FicheProspects.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/FakeGroupRights.h"
#include "tests/support/Fakes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The fourth group of an id tells its kind in these rows: 8001 for tours, 8002 for the client rows
// of a tour, 8003 for clients, 8009 for exercises. All start with 0190dddd, which the cleanup in
// Sql uses to delete only its own clients, balances and categories, so a new test id must keep
// that prefix.
const char *const T1 = "0190dddd-0000-7000-8001-000000000001"; // TOURNÉE EST: C1, C2, C3 (+ C4 removed)
const char *const T2 = "0190dddd-0000-7000-8001-000000000002"; // Tournée Ouest, no client
const char *const T3 = "0190dddd-0000-7000-8001-000000000003"; // ANCIENNE, deleted
// R1 is the live row of C1 in T1. R4 is the row of C4, soft-deleted from the start with a fixed
// date, so tests can tell whether a save or a deletion touched it.
const char *const R1 = "0190dddd-0000-7000-8002-000000000001";
const char *const R4 = "0190dddd-0000-7000-8002-000000000004";
// SetUp makes this the session's exercise. C5 has a balance of 1250.5 under it and 99 under
// another exercise, so reading the wrong one shows in the result.
const char *const Periode = "0190dddd-0000-7000-8009-000000000001";

// Builds a client id from one digit: Client(5) ends in 000000000005. Only 0 to 9 keep the last
// group at twelve characters. The text has no braces, so it fits in SQL as it is and passes
// through G for the record.
QString Client(int i) {
    return QStringLiteral("0190dddd-0000-7000-8003-00000000000%1").arg(i);
}

// The suite's dossier lives across its tests: each starts from these rows again.
const char *const Sql =
    "SET client_min_messages = warning;"
    "DROP TRIGGER IF EXISTS refus_essai ON listeprospecvente; DROP FUNCTION IF EXISTS refus_essai();"
    "DELETE FROM listeprospecvente; DELETE FROM prospecvente;"
    "DELETE FROM soldeactuel WHERE codecli_id::text LIKE '0190dddd%';"
    "DELETE FROM client WHERE id::text LIKE '0190dddd%'; DELETE FROM catclient WHERE id::text LIKE "
    "'0190dddd%';"
    "DELETE FROM utilisateurs WHERE username = current_user;"
    "INSERT INTO utilisateurs (username, nom) VALUES (current_user, 'Testeur');"
    "INSERT INTO catclient (id, categorie, typex) VALUES ('0190dddd-0000-7000-8000-000000000001', 'Clients', "
    "1);"
    "INSERT INTO client (id, codeclient, raisonsociale, ville, typex, codecat_id) VALUES"
    " ('0190dddd-0000-7000-8003-000000000001', 'C1', 'ALPHA', 'Blida', 1, "
    "'0190dddd-0000-7000-8000-000000000001'),"
    " ('0190dddd-0000-7000-8003-000000000002', 'C2', 'BETA', 'Blida', 1, "
    "'0190dddd-0000-7000-8000-000000000001'),"
    " ('0190dddd-0000-7000-8003-000000000003', 'C3', 'GAMMA', 'Alger', 1, "
    "'0190dddd-0000-7000-8000-000000000001'),"
    " ('0190dddd-0000-7000-8003-000000000004', 'C4', 'DELTA', 'Alger', 1, "
    "'0190dddd-0000-7000-8000-000000000001'),"
    " ('0190dddd-0000-7000-8003-000000000005', 'C5', 'EPSILON', 'Oran', 1, "
    "'0190dddd-0000-7000-8000-000000000001');"
    // C5's balance in the session's exercise, and an older one that must not count.
    "INSERT INTO soldeactuel (codecli_id, codeperiode_id, solde) VALUES"
    " ('0190dddd-0000-7000-8003-000000000005', '0190dddd-0000-7000-8009-000000000001', 1250.5),"
    " ('0190dddd-0000-7000-8003-000000000005', '0190dddd-0000-7000-8009-000000000002', 99);"
    "INSERT INTO prospecvente (id, nom, useordre, observation, datesuppression) VALUES"
    " ('0190dddd-0000-7000-8001-000000000001', 'TOURNÉE EST', true, 'LUNDI', NULL),"
    " ('0190dddd-0000-7000-8001-000000000002', 'Tournée Ouest', false, NULL, NULL),"
    " ('0190dddd-0000-7000-8001-000000000003', 'ANCIENNE', false, NULL, now());"
    "INSERT INTO listeprospecvente (id, codeprospec_id, codecli_id, nordre, datesuppression) VALUES"
    " ('0190dddd-0000-7000-8002-000000000001', '0190dddd-0000-7000-8001-000000000001', "
    "'0190dddd-0000-7000-8003-000000000001', 1, NULL),"
    " ('0190dddd-0000-7000-8002-000000000002', '0190dddd-0000-7000-8001-000000000001', "
    "'0190dddd-0000-7000-8003-000000000002', 2, NULL),"
    " ('0190dddd-0000-7000-8002-000000000003', '0190dddd-0000-7000-8001-000000000001', "
    "'0190dddd-0000-7000-8003-000000000003', 3, NULL),"
    " ('0190dddd-0000-7000-8002-000000000004', '0190dddd-0000-7000-8001-000000000001', "
    "'0190dddd-0000-7000-8003-000000000004', 4, '2026-11-15 10:00');";

// Adds braces only when the text has none, so both the constants above and the ids read from the
// grid can be given. An empty text becomes "{}", which the tests count on as an empty id.
TGUID G(const QString &s) {
    return TextToGuid(s.startsWith(QLatin1Char('{')) ? s : QLatin1Char('{') + s + QLatin1Char('}'));
}
TGUID G(const char *s) {
    return G(QString::fromLatin1(s));
}

// The record with the chooser scripted: each click takes the next list of chosen clients; an
// absent answer is a chooser closed without confirming.
class TFrFicheEssai : public TFrKvFicheProspects {
public:
    using TFrKvFicheProspects::TFrKvFicheProspects;
    // The answers are consumed from the front, one a click. std::nullopt stands for a closed
    // chooser, which differs from an empty list: that one would be a confirmed choice of no
    // client.
    QList<std::optional<QList<TGUID>>> Choix;

protected:
    // Replaces the dialog so that no modal window blocks the test. Returning false leaves AClients
    // untouched; returning true hands over the ids exactly as scripted, including empty or unknown
    // ones, so the filtering is left to the record.
    bool ChoisirClients(QList<TGUID> &AClients) override {
        // isEmpty must be tested first, since first() may not be called on an empty list.
        if (Choix.isEmpty() || !Choix.first()) {
            // Both an exhausted script and a scripted refusal arrive here, and only the refusal
            // has an entry to consume. Left in place, it would refuse every later click too.
            if (!Choix.isEmpty())
                Choix.removeFirst();
            return false;
        }
        AClients = *Choix.takeFirst();
        return true;
    }
};

// The real window around the scripted record. Only the frame class changes, so the buttons and the
// title tested through it are those of TFoKvFicheProspects.
class TFoFicheEssai : public TFoKvFicheProspects {
public:
    using TFoKvFicheProspects::TFoKvFicheProspects;
    // Ouvrir casts the window's frame to TFrFicheEssai without a check, and this override is what
    // makes that cast valid.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrFicheEssai>();
    }
};

} // namespace

// Tests open a record with Ouvrir, act through its editors and handlers, then compare two views:
// Grille for what the record holds in memory and Clients or Valeur for what the database holds. A
// save is right only when both agree.
class FicheProspects : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the dossier is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The script first drops the refus_essai trigger: left behind by an interrupted run, it
        // would refuse the row of C2 inserted further down. It then deletes the rows that refer to
        // tours and clients before the tours and clients themselves.
        ExecAdmin(QString::fromUtf8(Sql));
        db->ExecuteDirect(QStringLiteral("SET velmor.codeperiode = '%1'").arg(QLatin1String(Periode)));
        // Rights are set through static calls, so a group given by one test would still apply in
        // the next. They are cleared both here and in TearDown.
        SessionRights::SetNoSession();
    }
    void TearDown() override {
        // The window goes before the base class ends the dossier it works on. If a test has
        // already deleted it, the pointer is null and the delete does nothing.
        delete window.data();
        QCoreApplication::processEvents();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // Opens the record on a tour, or on a new one when the id is empty. The window member is
    // overwritten, so a test that opens a second record must delete the first window beforehand,
    // as the loops do; otherwise nothing would delete it any more.
    TFrFicheEssai *Ouvrir(const TGUID &AId) {
        TFicheProspectsInfoParams p;
        p.SetId(AId);
        window = TFoBase::Create<TFoFicheEssai>(nullptr, &p, false,
                                                InfoParamsClassOf<TFicheProspectsInfoParams>());
        return static_cast<TFrFicheEssai *>(window->GetFrame());
    }
    TFrFicheEssai *Ouvrir(const char *AId) { return Ouvrir(G(AId)); }

    // Types as a user would instead of setting the text, so the change goes through the editor's
    // key handling. The selection is erased first, which means an empty ATexte leaves the field
    // blank: that is how the "existing tour emptied" case works.
    static void Taper(TKvTextEdit *e, const QString &ATexte) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        // One key a character, accented ones included.
        for (const QChar ch : ATexte)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // SauverFiche reports failure through flgError. The flag is cleared first so that a retry
    // after a refused save is judged on its own result and not on the earlier one.
    static bool Sauver(TFrKvFicheProspects *f) {
        f->InfoParams()->flgError = false;
        f->SauverFiche();
        return !f->InfoParams()->flgError;
    }
    // Returns the first column of the first row. The "<aucune>" marker keeps a query that found no
    // row apart from one that found an empty text, so a missing record can't pass for a blank
    // value.
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QStringLiteral("<aucune>") : q->AsString(0);
    }
    // The live clients of a tour as "code:order", in visit order.
    QString Clients(const TGUID &ATournee) {
        // string_agg gives NULL when no row matches, hence the coalesce: a tour without live
        // clients reads as an empty string. Equal orders are sorted by client code to keep the
        // text stable.
        return Valeur(
            QStringLiteral("SELECT coalesce(string_agg(C.codeclient || ':' || LP.nordre, ',' ORDER BY "
                           "LP.nordre, C.codeclient), '') FROM listeprospecvente LP JOIN client C ON "
                           "C.id = LP.codecli_id WHERE LP.codeprospec_id = '%1' AND LP.datesuppression "
                           "IS NULL")
                .arg(Texte(ATournee)));
    }
    // Gives the form PostgreSQL uses when it prints a uuid, lower case without braces, ready to be
    // quoted in a query.
    static QString Texte(const TGUID &AId) {
        return GuidToText(AId).remove(QLatin1Char('{')).remove(QLatin1Char('}')).toLower();
    }
    // The client codes of the grid with their order, in record order.
    static QString Grille(TFrKvFicheProspects *f) {
        // Reads the records of the controller, not the cells shown, so the order values are still
        // read when their column is hidden. A row with no order appears as "C2:".
        QStringList r;
        for (int i = 0; i < f->View()->DataController()->RecordCount(); ++i)
            r << f->Valeur(i, TFrKvFicheProspects::colCodeClient).toString() + QLatin1Char(':') +
                     f->Valeur(i, TFrKvFicheProspects::colNordre).toString();
        return r.join(QLatin1Char(','));
    }
    // Finds a record by client code, so a case doesn't depend on its position. It returns -1 when
    // the code is absent, and the caller passes that on unchecked, so the code must be known to be
    // in the grid.
    static int Ligne(TFrKvFicheProspects *f, const char *ACode) {
        for (int i = 0; i < f->View()->DataController()->RecordCount(); ++i)
            if (f->Valeur(i, TFrKvFicheProspects::colCodeClient).toString() == QLatin1String(ACode))
                return i;
        return -1;
    }
    static void Cocher(TFrKvFicheProspects *f, bool AValeur) {
        // Clicked where a user clicks it: in the window shown, the box laid out.
        f->window()->show();
        // A click toggles the box, so it is sent only when the state differs; calling this twice
        // with the same value changes nothing.
        if (f->CheckOrdre()->isChecked() != AValeur)
            QTest::mouseClick(f->CheckOrdre(), Qt::LeftButton);
    }

    TErreursEnregistrees erreurs;
    // Becomes null by itself when the window is destroyed, which lets tests delete it early and
    // TearDown delete it again.
    QPointer<TFoKvFicheProspects> window;
};

// The cases run on the same rows without a reset, so tours accepted by one case remain for the
// next. Each case therefore compares the table with its own starting state.
TEST_F(FicheProspects, TheNameIsCheckedTrimmedAndWithoutCaseAmongOtherLiveTours) {
    const QString vide = QStringLiteral("Le nom de la prospection ne peut pas être vide.");
    const QString existe = QStringLiteral("Ce nom de prospection existe déjà.");
    struct TCas {
        const char *Nom;
        const char *Tournee; // nullptr: a new tour
        QString Saisie;
        QString Erreur; // empty: accepted
    };
    // The first entry, trimmed and compared without case, equals "Tournée Ouest" of T2. The third
    // must exclude the tour being edited from the comparison, or no existing tour could be saved
    // under its own name.
    const TCas cas[] = {
        {"another tour's name, other case and blanks", nullptr, QStringLiteral("  tournée ouest "), existe},
        {"renamed to another tour's name", T2, QStringLiteral("tournée est"), existe},
        {"its own unchanged name", T1, QStringLiteral("TOURNÉE EST"), QString()},
        {"the name of a deleted tour", nullptr, QStringLiteral("ANCIENNE"), QString()},
        {"blanks only, with an observation", nullptr, QStringLiteral("   "), vide},
        {"existing tour emptied", T2, QString(), vide},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        TFrFicheEssai *f = Ouvrir(c.Tournee ? c.Tournee : "");
        // QApplication::focusWidget only answers for the active window, so the focus check below
        // needs the window shown and activated.
        window->show();
        QApplication::setActiveWindow(window);
        // The count reveals an insert and the latest modification date an update. Without the
        // coalesce, a table with no date would make the whole text NULL.
        const QString avant =
            Valeur(QStringLiteral("SELECT count(*) || '/' || coalesce(max(datemodif)::text, '-') "
                                  "FROM prospecvente"));
        Taper(f->txProspect(), c.Saisie);
        // With no observation, a blank new tour would count as empty and be dropped without a
        // message, as the next test shows. The extra text forces the name check to run.
        if (!c.Tournee)
            Taper(f->txObservation(), QStringLiteral("obs"));
        // Moves the focus off the name, so that finding it there after a refusal proves the check
        // brought it back.
        f->btAjouterClients()->setFocus();
        TScriptedPrompts prompts({TPromptResult::OK});
        const bool ok = Sauver(f);
        EXPECT_EQ(ok, c.Erreur.isEmpty());
        if (c.Erreur.isEmpty()) {
            EXPECT_TRUE(prompts.Asked().isEmpty());
            EXPECT_FALSE(f->InfoParams()->Id().IsEmpty());
        } else {
            // Asserted rather than expected, because the lines below index the first prompt.
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked()[0].Text, c.Erreur);
            EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
            EXPECT_EQ(QApplication::focusWidget(), f->txProspect()) << "the focus goes back to the name";
            EXPECT_EQ(
                Valeur(QStringLiteral("SELECT count(*) || '/' || coalesce(max(datemodif)::text, '-') FROM "
                                      "prospecvente")),
                avant)
                << "nothing written";
        }
        delete window.data();
    }
}

// Nothing is typed, so the save must end with neither error nor prompt. This is the counterpart of
// the blank name with an observation, which is refused.
TEST_F(FicheProspects, AnEmptyTourIsNeverWrittenAndValiderJustCancelsIt) {
    TFrFicheEssai *f = Ouvrir("");
    const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM prospecvente"));
    TScriptedPrompts prompts;
    f->BoutonOk();
    EXPECT_FALSE(f->InfoParams()->flgError);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM prospecvente")), avant);
}

TEST_F(FicheProspects, TheClientListIsWrittenBackRowByRow) {
    struct TCas {
        const char *Nom;
        // The action also receives the database, so a case can change rows behind the back of a
        // record that is already open.
        std::function<void(TKvPgDataBase *, TFrFicheEssai *)> Action;
        QString Attendu;   // the tour's live clients after the save
        QString Supprimes; // rows of the tour deleted after the save
    };
    // R4 was deleted before the record opened, so it appears in every Supprimes. In the first case
    // C3, at index 2, is dropped on index 0: the rows become C3, C1, C2 and are numbered 1, 2, 3.
    const TCas cas[] = {
        {"reordered: same rows, new orders",
         [](TKvPgDataBase *, TFrFicheEssai *f) {
             f->View()->SetFocusedRecordIndex(2);
             f->ViewDragDrop(0);
         },
         QStringLiteral("C3:1,C1:2,C2:3"), QStringLiteral("0190dddd-0000-7000-8002-000000000004")},
        {"removed row soft-deleted, the others renumbered",
         [](TKvPgDataBase *, TFrFicheEssai *f) {
             // Removal works on the selected records, unlike dragging, which takes the focused
             // one.
             f->View()->DataController()->SelectRecord(Ligne(f, "C2"), true);
             TScriptedPrompts prompts({TPromptResult::Yes});
             f->btSuppClientsClick();
         },
         QStringLiteral("C1:1,C3:2"),
         QStringLiteral("0190dddd-0000-7000-8002-000000000002,0190dddd-0000-7000-8002-000000000004")},
        {"a removed client added again is a new row",
         [](TKvPgDataBase *, TFrFicheEssai *f) {
             // C4 already has the deleted row R4 in this tour. Since R4 is still listed as deleted
             // after the save, the live C4:4 can only be another row.
             f->Choix << QList<TGUID>{G(Client(4))};
             f->btAjouterClientsClick();
         },
         QStringLiteral("C1:1,C2:2,C3:3,C4:4"), QStringLiteral("0190dddd-0000-7000-8002-000000000004")},
        {"a row deleted meanwhile is revived",
         [](TKvPgDataBase *base, TFrFicheEssai *f) {
             // The grid has already loaded C1 and keeps it, while its row is now deleted in the
             // database. Saving must clear that date, or the user would lose a client still shown.
             base->ExecuteDirect(
                 QStringLiteral("UPDATE listeprospecvente SET datesuppression = now() WHERE id = "
                                "'%1'")
                     .arg(QLatin1String(R1)));
             // Dragging C2 below C3 gives the record a change to save. C1 keeps order 1, so its
             // row must be written back although its own values did not change.
             f->View()->SetFocusedRecordIndex(1);
             f->ViewDragDrop(2);
         },
         QStringLiteral("C1:1,C3:2,C2:3"), QStringLiteral("0190dddd-0000-7000-8002-000000000004")},
    };
    for (const TCas &c : cas) {
        SCOPED_TRACE(c.Nom);
        ExecAdmin(QString::fromUtf8(Sql)); // each case starts from the same rows
        TFrFicheEssai *f = Ouvrir(T1);
        // Also shows that the soft-deleted row of C4 is not loaded.
        ASSERT_EQ(Grille(f), QStringLiteral("C1:1,C2:2,C3:3"));
        c.Action(db.get(), f);
        EXPECT_TRUE(f->ListModified());
        ASSERT_TRUE(Sauver(f));
        EXPECT_FALSE(f->ListModified());
        EXPECT_FALSE(f->ModifiedByUser());
        EXPECT_EQ(Clients(G(T1)), c.Attendu);
        // No coalesce is needed here, as R4 ensures at least one deleted row in every case.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM listeprospecvente "
                                        "WHERE codeprospec_id = '%1' AND datesuppression IS NOT NULL")
                             .arg(QLatin1String(T1))),
                  c.Supprimes);
        EXPECT_NE(
            Valeur(QStringLiteral("SELECT coalesce(datemodif::text, '-') FROM prospecvente WHERE id = '%1'")
                       .arg(QLatin1String(T1))),
            QStringLiteral("-"))
            << "the header is written when only its clients changed";
        // Every grid row now names its database row and the tour.
        for (int r = 0; r < f->View()->DataController()->RecordCount(); ++r) {
            const TGUID id = G(f->Valeur(r, TFrKvFicheProspects::colId).toString());
            // Looking the client up through the id held by the grid proves that each id belongs to
            // its own row. Checking only that ids are present would miss two that were swapped.
            EXPECT_EQ(
                Valeur(QStringLiteral("SELECT C.codeclient FROM listeprospecvente LP JOIN client C ON C.id = "
                                      "LP.codecli_id WHERE LP.id = '%1' AND LP.datesuppression IS NULL")
                           .arg(Texte(id))),
                f->Valeur(r, TFrKvFicheProspects::colCodeClient).toString());
            EXPECT_EQ(G(f->Valeur(r, TFrKvFicheProspects::colCodeProspec).toString()), G(T1));
        }
        delete window.data();
    }
}

// Follows new rows from the grid to the database and back: ids are empty until the save, filled in
// by it, then reused so that a second save changes the same rows.
TEST_F(FicheProspects, ANewTourGetsItsIdsAndTheSessionUserAndOrdersRowsWithoutOne) {
    TFrFicheEssai *f = Ouvrir("");
    Taper(f->txProspect(), QStringLiteral("Nouvelle tournée"));
    // Four ids are chosen but only two can be used: the third is empty and the last matches no
    // client. C5 comes before C2, so the order follows the choice and not the code.
    f->Choix << QList<TGUID>{G(Client(5)), G(Client(2)), TGUID::Empty(),
                             G("0190dddd-0000-7000-8003-0000000000ff")};
    f->btAjouterClientsClick();
    ASSERT_EQ(Grille(f), QStringLiteral("C5:1,C2:2")) << "an empty id and a missing client add nothing";
    for (int r = 0; r < 2; ++r) {
        EXPECT_TRUE(f->Valeur(r, TFrKvFicheProspects::colId).toString().isEmpty());
        EXPECT_TRUE(f->Valeur(r, TFrKvFicheProspects::colCodeProspec).toString().isEmpty());
    }
    EXPECT_DOUBLE_EQ(f->Valeur(0, TFrKvFicheProspects::colSoldeActuel).toDouble(), 1250.5)
        << "the balance of the session's exercise";
    // A row whose order is empty is written at its place in the grid.
    f->View()->DataController()->SetValue(1, TFrKvFicheProspects::colNordre, QVariant());

    // The second row, C2, has just lost its order. It is saved as 2, its grid index 1 plus one,
    // which the check on Clients below confirms.
    ASSERT_TRUE(Sauver(f));
    const TGUID tournee = f->InfoParams()->Id();
    ASSERT_FALSE(tournee.IsEmpty());
    // The name was typed in mixed case and is stored in capitals, accents included.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT nom FROM prospecvente WHERE id = '%1'").arg(Texte(tournee))),
              QStringLiteral("NOUVELLE TOURNÉE"));
    EXPECT_EQ(Clients(tournee), QStringLiteral("C5:1,C2:2"));
    // The row keeps its own copy of the client's balance. Filtering by client alone is enough,
    // because SetUp emptied the table and T1 does not contain C5.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT soldeactuel::text FROM listeprospecvente WHERE codecli_id = '%1'")
                         .arg(Client(5))),
              QStringLiteral("1250.50"));
    // UNION ALL keeps identical users apart: one header and two client rows make 3, where a plain
    // UNION would fold them into a single line.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "SELECT count(*) FROM (SELECT iduser_id FROM prospecvente WHERE id = '%1' UNION "
                         "ALL SELECT iduser_id FROM listeprospecvente WHERE codeprospec_id = '%1') x "
                         "WHERE iduser_id = public.get_current_user_id()")
                         .arg(Texte(tournee))),
              QStringLiteral("3"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_FALSE(G(f->Valeur(r, TFrKvFicheProspects::colId).toString()).IsEmpty());
        EXPECT_EQ(G(f->Valeur(r, TFrKvFicheProspects::colCodeProspec).toString()), tournee);
    }
    // The next save updates: no second tour, no duplicate rows.
    Taper(f->txObservation(), QStringLiteral("x"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM prospecvente WHERE nom = 'NOUVELLE TOURNÉE'")),
              QStringLiteral("1"));
    EXPECT_EQ(Clients(tournee), QStringLiteral("C5:1,C2:2"));
}

TEST_F(FicheProspects, AClientAlreadyInTheTourAddsNothing) {
    TFrFicheEssai *f = Ouvrir(T1);
    // Three clicks are scripted: C2, already in the tour; a chooser closed; then C1 and C5
    // together, where C1 must be skipped without preventing C5 from being added as number 4.
    f->Choix << QList<TGUID>{G(Client(2))} << std::nullopt << QList<TGUID>{G(Client(1)), G(Client(5))};
    f->btAjouterClientsClick();
    EXPECT_EQ(Grille(f), QStringLiteral("C1:1,C2:2,C3:3"));
    // Both flags must stay false when nothing was added, otherwise the record would count as
    // changed with the same list as before.
    EXPECT_FALSE(f->ListModified());
    EXPECT_FALSE(f->ModifiedByUser());
    f->btAjouterClientsClick(); // chooser closed without confirming
    EXPECT_FALSE(f->ModifiedByUser());
    f->btAjouterClientsClick();
    EXPECT_EQ(Grille(f), QStringLiteral("C1:1,C2:2,C3:3,C5:4"));
    EXPECT_TRUE(f->ListModified());
    EXPECT_TRUE(f->ModifiedByUser());
}

// The steps build on one another: each expected grid starts from the rows left by the previous
// step.
TEST_F(FicheProspects, DraggingFollowsTheVisitOrderBox) {
    TFrFicheEssai *f = Ouvrir(T1);
    f->Choix << QList<TGUID>{G(Client(5))};
    f->btAjouterClientsClick();
    ASSERT_EQ(Grille(f), QStringLiteral("C1:1,C2:2,C3:3,C5:4"));
    EXPECT_TRUE(f->View()->Columns(TFrKvFicheProspects::colNordre)->Visible());

    // Row 4 onto row 1: the dragged client first, every order 1..n.
    f->View()->SetFocusedRecordIndex(3);
    // The focused record is the one dragged and the argument is the record under the pointer.
    // ViewDragOver only says whether a drop would be accepted; ViewDragDrop does the move.
    ASSERT_TRUE(f->ViewDragOver(0));
    f->ViewDragDrop(0);
    EXPECT_EQ(Grille(f), QStringLiteral("C5:1,C1:2,C2:3,C3:4"));
    // The focus follows the moved client from index 3 to index 0 instead of staying on the old
    // position.
    EXPECT_EQ(f->View()->FocusedRecordIndex(), 0);

    // Unchecked: the order is hidden and no drag is taken.
    Cocher(f, false);
    EXPECT_FALSE(f->View()->Columns(TFrKvFicheProspects::colNordre)->Visible());
    EXPECT_FALSE(f->ViewDragOver(2));
    f->View()->SetFocusedRecordIndex(0);
    // Called directly although ViewDragOver has just refused, so the drop has to check the box by
    // itself.
    f->ViewDragDrop(2);
    EXPECT_EQ(Grille(f), QStringLiteral("C5:1,C1:2,C2:3,C3:4"));

    // Removing still renumbers every row in grid order, and those numbers are saved.
    f->View()->DataController()->SelectRecord(1, true);
    TScriptedPrompts prompts({TPromptResult::Yes});
    f->btSuppClientsClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Confirmez-vous la suppression des clients sélectionnés ?"));
    // Record 1 was C1, so C5 keeps 1 while C2 and C3 move from 3 and 4 to 2 and 3, even though the
    // order column is hidden.
    EXPECT_EQ(Grille(f), QStringLiteral("C5:1,C2:2,C3:3"));
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Clients(G(T1)), QStringLiteral("C5:1,C2:2,C3:3"));
    EXPECT_EQ(
        Valeur(
            QStringLiteral("SELECT useordre::text FROM prospecvente WHERE id = '%1'").arg(QLatin1String(T1))),
        QStringLiteral("false"));

    // Checked again: the order shows and the rows are renumbered.
    Cocher(f, true);
    EXPECT_TRUE(f->View()->Columns(TFrKvFicheProspects::colNordre)->Visible());
    EXPECT_TRUE(f->ViewDragOver(0));
}

// Sends real mouse events to the table, where the previous test calls the drag handlers directly;
// this covers the path from a gesture to those handlers.
TEST_F(FicheProspects, ARowDraggedWithTheMouseMovesOnlyWhileTheOrderIsUsed) {
    TFrFicheEssai *f = Ouvrir(T1);
    // The cell positions used below exist only once the window is shown and its pending layout
    // events are processed.
    window->resize(1024, 700);
    window->show();
    QCoreApplication::processEvents();
    QTableView *t = f->View()->Table();
    // Converts a record index to its displayed row before asking for a position. The result is in
    // viewport coordinates, which souris expects, and is computed at each call because the layout
    // changes when the order column is hidden.
    auto centre = [&](int ARecord) {
        const int row = f->View()->DataController()->RecordToRow(ARecord);
        return t->visualRect(t->model()->index(row, t->model()->columnCount() - 1)).center();
    };
    // Events go to the viewport, the widget of an item view that receives the mouse. AButtons is
    // the state after the event, so a press passes the left button and a release passes none.
    auto souris = [&](QEvent::Type AType, const QPoint &APos, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, APos, t->viewport()->mapToGlobal(APos), Qt::LeftButton, AButtons,
                      Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &e);
    };
    // A complete click on the row comes first, then the press that starts the drag. The first move
    // goes one pixel beyond the start distance, as a shorter one would still count as a click; the
    // second reaches the target row before the release.
    auto glisser = [&](int ADe, int AVers) {
        const QPoint a = centre(ADe), b = centre(AVers);
        souris(QEvent::MouseButtonPress, a, Qt::LeftButton);
        souris(QEvent::MouseButtonRelease, a, Qt::NoButton);
        souris(QEvent::MouseButtonPress, a, Qt::LeftButton);
        souris(QEvent::MouseMove, a + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);
        souris(QEvent::MouseMove, b, Qt::LeftButton);
        souris(QEvent::MouseButtonRelease, b, Qt::NoButton);
    };
    glisser(2, 0);
    EXPECT_EQ(Grille(f), QStringLiteral("C3:1,C1:2,C2:3"));
    EXPECT_TRUE(f->ListModified());

    // A click without moving drags nothing; with the order unchecked no drag is taken.
    const QPoint p = centre(1);
    souris(QEvent::MouseButtonPress, p, Qt::LeftButton);
    souris(QEvent::MouseButtonRelease, p, Qt::NoButton);
    EXPECT_EQ(f->View()->FocusedRecordIndex(), 1);
    Cocher(f, false);
    // The same gesture that moved a row above, now with the box unchecked: the grid must stay as
    // it was.
    glisser(2, 0);
    EXPECT_EQ(Grille(f), QStringLiteral("C3:1,C1:2,C2:3"));
}

TEST_F(FicheProspects, RemovingAsksFirstAndNothingWithoutSelectionOrOnNo) {
    TFrFicheEssai *f = Ouvrir(T1);
    // A single answer is scripted. The first click must not use it, since no client is selected
    // and no question should be asked.
    TScriptedPrompts prompts({TPromptResult::No});
    f->btSuppClientsClick(); // nothing selected: not even asked
    EXPECT_TRUE(prompts.Asked().isEmpty());
    f->View()->DataController()->SelectRecord(0, true);
    f->btSuppClientsClick();
    EXPECT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(Grille(f), QStringLiteral("C1:1,C2:2,C3:3"));
    EXPECT_FALSE(f->ModifiedByUser());
}

TEST_F(FicheProspects, DeletingATourHidesItsClientsAndShowsABlankTour) {
    TFrFicheEssai *f = Ouvrir(T1);
    TScriptedPrompts prompts({TPromptResult::Yes});
    // Uses the window's own delete button, so the confirmation and the blank record that follows
    // are covered as well.
    window->bdDel()->click();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous vraiment supprimer cette fiche ?"));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT (datesuppression IS NOT NULL)::text FROM prospecvente WHERE id = '%1'")
                   .arg(QLatin1String(T1))),
        QStringLiteral("true"));
    EXPECT_EQ(Clients(G(T1)), QString());
    // R4 was removed long before the tour. Only live rows may receive the deletion date, so this
    // one keeps the date set in Sql.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT datesuppression::text FROM listeprospecvente WHERE id = '%1'")
                         .arg(QLatin1String(R4))),
              QStringLiteral("2026-11-15 10:00:00"))
        << "a row removed earlier keeps its date";
    // The id must be emptied with the fields: if it remained, what is typed next would still be
    // tied to the deleted tour.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_TRUE(f->txProspect()->text().isEmpty());
    EXPECT_EQ(f->View()->DataController()->RecordCount(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fiche prospection : "));
}

TEST_F(FicheProspects, WithoutTheModifyRightTheTourIsReadOnly) {
    auto groupe = std::make_shared<FakeGroup>();
    TAccessCompe lecture;
    lecture.Attrib = 1; // may add, not modify
    groupe->entries[GuidToText(TGUID::Empty())] = lecture;
    // Set before the record is opened, so the rights are in force while it loads. TearDown clears
    // them.
    SessionRights::SetGroup(groupe);
    TFrFicheEssai *f = Ouvrir(T1);
    EXPECT_TRUE(f->Getreadonly());
    EXPECT_FALSE(f->btAjouterClients()->isEnabled());
    EXPECT_FALSE(f->btSuppClients()->isEnabled());
    // Being read-only covers more than the editors: the validate item is hidden and drags are
    // refused, leaving no other way to change the client list.
    EXPECT_FALSE(window->ItmValider()->Visible());
    EXPECT_FALSE(f->ViewDragOver(0));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fiche prospection : TOURNÉE EST"));

    // A new tour is never read-only.
    delete window.data();
    // The same rights still apply: adding is allowed without modifying, so a new tour opens for
    // editing where T1 did not.
    f = Ouvrir("");
    EXPECT_FALSE(f->Getreadonly());
    EXPECT_TRUE(f->btAjouterClients()->isEnabled());
}

TEST_F(FicheProspects, ASaveThatFailsHalfWayWritesNothingAndCanBeRetried) {
    // The second client row of any tour is refused once.
    ExecAdmin(
        QStringLiteral(
            "CREATE FUNCTION refus_essai() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.codecli_id = '%1' THEN RAISE EXCEPTION 'refus de test'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER refus_essai BEFORE INSERT ON listeprospecvente FOR EACH ROW EXECUTE FUNCTION "
            "refus_essai();")
            .arg(Client(2)));
    TFrFicheEssai *f = Ouvrir("");
    Taper(f->txProspect(), QStringLiteral("Essai"));
    // C1 precedes C2, the client the trigger refuses, so the failure comes after the start of the
    // list and not on its first row.
    f->Choix << QList<TGUID>{G(Client(1)), G(Client(2))};
    f->btAjouterClientsClick();
    {
        // The scripted prompts last only for this block; the retry below runs without them, as it
        // should ask nothing.
        TScriptedPrompts prompts({TPromptResult::OK});
        EXPECT_FALSE(Sauver(f));
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("refus de test")));
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM prospecvente WHERE nom = 'ESSAI'")),
              QStringLiteral("0"));
    // In the starting rows only T1 has clients, so any row of another tour would be a leftover of
    // the failed save.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM listeprospecvente WHERE codeprospec_id <> '%1'")
                         .arg(QLatin1String(T1))),
              QStringLiteral("0"));
    // The memory must go back with the transaction. If the record kept the new id, the retry would
    // try to update a tour that does not exist in the database.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_TRUE(f->ModifiedByUser());
    EXPECT_TRUE(f->Valeur(0, TFrKvFicheProspects::colId).toString().isEmpty())
        << "no id of a row never written";

    ExecAdmin(QStringLiteral("DROP TRIGGER refus_essai ON listeprospecvente"));
    // Retried without typing anything again: the name and both clients are still in the record,
    // and exactly one tour results.
    ASSERT_TRUE(Sauver(f));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM prospecvente WHERE nom = 'ESSAI'")),
              QStringLiteral("1"));
    EXPECT_EQ(Clients(f->InfoParams()->Id()), QStringLiteral("C1:1,C2:2"));
}

TEST_F(FicheProspects, WithoutASessionUserNothingIsWrittenAndTheUserIsTold) {
    // Removes the user that SetUp linked to this connection, so the save has no user to record as
    // the author of its rows.
    db->ExecuteDirect(QStringLiteral("DELETE FROM utilisateurs WHERE username = current_user"));
    // T2 starts with a NULL observation, read as "-" below, so any write of the typed text would
    // show.
    TFrFicheEssai *f = Ouvrir(T2);
    Taper(f->txObservation(), QStringLiteral("changée"));
    TScriptedPrompts prompts({TPromptResult::OK});
    EXPECT_FALSE(Sauver(f));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Aucun utilisateur du dossier n'est associé à cette connexion : "
                             "la prospection ne peut pas être enregistrée."));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT coalesce(observation, '-') FROM prospecvente WHERE id = '%1'")
                         .arg(QLatin1String(T2))),
              QStringLiteral("-"));
    // The record stays marked as changed, so the refused text is still waiting to be saved.
    EXPECT_TRUE(f->ModifiedByUser());
}

TEST_F(FicheProspects, AjouterSavesTheTourThenShowsABlankOne) {
    TFrFicheEssai *f = Ouvrir(T2);
    Taper(f->txObservation(), QStringLiteral("vue"));
    // One click does two things in order: the current tour is saved, then the fields are cleared.
    // Clearing first would lose the observation just typed.
    window->bKvdd()->click();
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT observation FROM prospecvente WHERE id = '%1'").arg(QLatin1String(T2))),
        QStringLiteral("VUE"));
    // With the id gone, the next save creates a tour instead of overwriting T2.
    EXPECT_TRUE(f->InfoParams()->Id().IsEmpty());
    EXPECT_TRUE(f->txProspect()->text().isEmpty());
    EXPECT_TRUE(f->txObservation()->text().isEmpty());
    EXPECT_FALSE(f->CheckOrdre()->isChecked());
}
