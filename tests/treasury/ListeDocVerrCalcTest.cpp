// Document locking and the bin of documents against a real dossier, offscreen: the JSON parameter,
// what each mode lists and offers, locking and unlocking the chosen rows or all of them, restoring
// with the server's refusals, opening, the representative filter, the layouts kept per mode and
// the reload on a document notification.

#include "treasury/ListeDocVerrCalc.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "framework/KindFilterCombos.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <QtCore/QPointer>
#include <gtest/gtest.h>

namespace {

// The Latin-1 conversion is enough because the identifiers passed here are plain ASCII: digits,
// dashes and braces.
TGUID GV(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The id of third party R, written with braces for TextToGuid while the fixture SQL writes the
// same value without them. The two must stay equal, or the representative filter would match
// nothing.
const char *const VerrRep = "{00000000-0000-7000-8004-000000000003}";

// Exercise 2026 open, 2025 closed; clients C1 and C2, a representative R of C1; live FV-1 (C1 by
// R), BL-1 (C2, locked), FV-2 (R itself); in the bin FV-X (C2), AV-9 of the closed exercise, FV-3
// whose number a live invoice took since, each deleted invoice with one line deleted with it.
const char *const FixtureVerr =
    "insert into utilisateurs (id, username, nom, actif) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Moi', true);"
    "delete from periodeclotures;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false),"
    " ('00000000-0000-7000-8000-000000002025', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59', false, "
    "true);"
    "insert into catfacture (id, categorie, typex) values"
    " ('00000000-0000-7000-8003-000000000001', 'Facture', 1),"
    " ('00000000-0000-7000-8003-000000000003', 'Avoir', 2);"
    "insert into catclient (id, categorie, typex) values ('00000000-0000-7000-8008-000000000001', 'Clients', "
    "1);"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Client Un', '00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Client Deux', "
    "'00000000-0000-7000-8008-000000000001'),"
    " ('00000000-0000-7000-8004-000000000003', 1, 'R', 'Représentant', "
    "'00000000-0000-7000-8008-000000000001');"
    "insert into article (id, codearticle, designation) values"
    " ('00000000-0000-7000-8005-000000000001', 'A1', 'Article un');"
    "insert into facture (id, typex, codecat_id, numfact, datefact, codecli_id, coderep_id, ttc, "
    "codeperiode_id, verrou, datesuppression) values"
    " ('00000000-0000-7000-8007-000000000001', 1, '00000000-0000-7000-8003-000000000001', 'FV-1', "
    "'2026-03-01', '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8004-000000000003', 100, "
    "'00000000-0000-7000-8000-000000002026', false, null),"
    " ('00000000-0000-7000-8007-000000000002', 1, '00000000-0000-7000-8003-000000000001', 'BL-1', "
    "'2026-03-02', '00000000-0000-7000-8004-000000000002', null, 50, '00000000-0000-7000-8000-000000002026', "
    "true, null),"
    " ('00000000-0000-7000-8007-000000000003', 1, '00000000-0000-7000-8003-000000000001', 'FV-2', "
    "'2026-03-03', '00000000-0000-7000-8004-000000000003', null, 30, '00000000-0000-7000-8000-000000002026', "
    "false, null),"
    " ('00000000-0000-7000-8007-000000000004', 1, '00000000-0000-7000-8003-000000000001', 'FV-X', "
    "'2026-03-04', '00000000-0000-7000-8004-000000000002', null, 5, '00000000-0000-7000-8000-000000002026', "
    "false, '2026-03-10 10:00'),"
    " ('00000000-0000-7000-8007-000000000005', 2, '00000000-0000-7000-8003-000000000003', 'AV-9', "
    "'2025-06-01', '00000000-0000-7000-8004-000000000001', null, 7, '00000000-0000-7000-8000-000000002025', "
    "false, '2025-06-02 10:00'),"
    " ('00000000-0000-7000-8007-000000000006', 1, '00000000-0000-7000-8003-000000000001', 'FV-3', "
    "'2026-03-05', '00000000-0000-7000-8004-000000000001', null, 9, '00000000-0000-7000-8000-000000002026', "
    "false, '2026-03-11 10:00'),"
    " ('00000000-0000-7000-8007-000000000007', 1, '00000000-0000-7000-8003-000000000001', 'FV-3', "
    "'2026-03-12', '00000000-0000-7000-8004-000000000002', null, 11, "
    "'00000000-0000-7000-8000-000000002026', false, null);"
    "insert into listfacture (id, typex, codefact_id, codeart_id, quantite, nordre, datesuppression) values"
    " ('00000000-0000-7000-8009-000000000001', 1, '00000000-0000-7000-8007-000000000004', "
    "'00000000-0000-7000-8005-000000000001', 2, 1, '2026-03-10 10:00'),"
    " ('00000000-0000-7000-8009-000000000002', 1, '00000000-0000-7000-8007-000000000004', "
    "'00000000-0000-7000-8005-000000000001', 1, 2, '2026-03-09 08:00');";

// The list under test, with its opening step replaced: instead of showing a document window it
// notes the id it was asked to open, so that a case can count the openings offscreen.
class TFrVerrEssai : public TFrKvListeDocVerrCalc {
public:
    using TFrKvListeDocVerrCalc::TFrKvListeDocVerrCalc;
    // Holds one id per call of OuvrirDocument, in call order. It belongs to the frame, so each
    // newly opened window starts with an empty list.
    QList<TGUID> Ouverts;

protected:
    void OuvrirDocument(const TGUID &ACode) override { Ouverts << ACode; }
};

// Supplies the recording frame to the real window. The cast in Ouvrir relies on this override:
// returning another frame class here would make that cast invalid.
class TFoVerrEssai : public TFoKvListeDocVerrCalc {
public:
    using TFoKvListeDocVerrCalc::TFoKvListeDocVerrCalc;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrVerrEssai>();
    }
};

// Reads the numbers in record order, so a comparison with its result checks the order of the rows
// as well as which ones are listed.
QStringList NumerosVerr(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
    return r;
}

// Finds the record index of a number, first match first, or -1 when the list does not hold it.
// FV-3 exists twice in the fixture, once live and once deleted, but each mode lists just one of
// them, so the number is enough to find the row.
int LigneVerr(TKv7PgSqlGridView *v, const char *ANumero) {
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
            return i;
    return -1;
}

} // namespace

// Opens the list on a dossier whose rows are deleted and inserted again before each case, so a
// case may lock, restore or delete freely. At most one window is tracked at a time.
class ListeDocVerrCalc : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every case writes: each starts from the fixture again (its users written by the
        // dossier's administration, the connected role among them).
        VelmorTest::ExecFixture(
            *db, QStringLiteral("delete from saveparamfenetres; delete from listfacture; "
                                "delete from facture; delete from client; delete from catclient; "
                                "delete from catfacture; delete from article; "
                                "delete from utilisateurs;") +
                     QString::fromUtf8(FixtureVerr));
        // Both the session rights and the metadata registry are shared by the whole process. They
        // are set again after the rows are written, so that nothing read for an earlier case
        // carries over.
        SessionRights::SetNoSession();
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    // The window goes first, while the dossier it reads from still exists. When the case has
    // already deleted it, the QPointer is null and the delete does nothing.
    void TearDown() override {
        delete window.data();
        PgDossierTest::TearDown();
    }

    // Opens the list as the lock list (false) or as the bin (true) and returns its frame. The
    // frame lives as long as the window, so the pointer is dead after "delete window.data()". A
    // case that opens twice must delete the first window before the second call, since the single
    // QPointer would otherwise lose track of it.
    TFrVerrEssai *Ouvrir(bool ACorbeille) {
        TListeDocVerrCalcInfoParams p;
        p.SetTypeOper(100);
        p.SetChamp(QStringLiteral("Corbeille"), ACorbeille);
        window = TFoBase::Create<TFoVerrEssai>(nullptr, &p, false,
                                               InfoParamsClassOf<TListeDocVerrCalcInfoParams>());
        // The cast holds because TFoVerrEssai names TFrVerrEssai as its frame class.
        return static_cast<TFrVerrEssai *>(window->GetFrame());
    }
    // Ticks the rows with these numbers, adding to what is already selected. An empty list ticks
    // nothing, which leaves the action to fall back on the focused row. Each number must be
    // listed, as the -1 of LigneVerr is passed on unchecked.
    static void Cocher(TKv7PgSqlGridView *v, std::initializer_list<const char *> ANumeros) {
        for (const char *n : ANumeros)
            v->DataController()->SelectRecord(LigneVerr(v, n), true);
    }
    // Asks the database rather than the grid, so it shows what was really written. Deleted
    // documents are not filtered out: a lock put on one of them would appear here. The result is
    // sorted by number, not by date as the list is.
    QStringList Verrouilles() {
        QStringList r;
        auto q = TKvPgSql::CreateRead(
            db.get(), QStringLiteral("select numfact from facture where verrou order by numfact"));
        for (q->Execute(); !q->Eof(); q->Next())
            r << q->AsString(QStringLiteral("numfact"));
        return r;
    }

    // Becomes null by itself when a case deletes the window, which is what lets TearDown delete it
    // again without harm.
    QPointer<TFoBase> window;
};

// Walks through both modes with one table: the title, the rows and the buttons all follow from the
// Corbeille flag.
TEST_F(ListeDocVerrCalc, TheParameterAndWhatEachModeListsAndOffers) {
    struct Cas {
        bool corbeille;
        QString titre;
        QStringList numeros;
        bool restaurer, verrouiller;
    };
    // The rows are expected by document date. Live: FV-1 on 1 March, BL-1 on the 2nd, FV-2 on the
    // 3rd, FV-3 on the 12th. Bin: AV-9 in June 2025, then FV-X on 4 March 2026 and the deleted
    // FV-3 on the 5th.
    for (const Cas &c :
         {Cas{false,
              QStringLiteral("Verrouillage des documents"),
              {"FV-1", "BL-1", "FV-2", "FV-3"},
              false,
              true},
          Cas{true, QStringLiteral("Corbeille des documents"), {"AV-9", "FV-X", "FV-3"}, true, false}}) {
        SCOPED_TRACE(c.titre.toStdString());
        TFrVerrEssai *f = Ouvrir(c.corbeille);
        // The whole text is compared, so the order of the keys and the explicit nulls count too.
        // Ouvrir sets no exercise, yet codeperiode holds the 2026 one: the list has filled in the
        // active exercise by itself.
        EXPECT_EQ(ParametreDocVerrCalc(*f->GetInfoParams())->ToJson(),
                  QStringLiteral("{\"typeoper\":100,\"datedeb\":null,\"datefin\":null,\"catfacts\":null,"
                                 "\"catclis\":null,\"codeclis\":null,\"codereps\":null,"
                                 "\"codeperiode\":\"00000000-0000-7000-8000-000000002026\",\"idcess\":null,"
                                 "\"tridate\":0,\"corbeille\":%1}")
                      .arg(c.corbeille ? QStringLiteral("true") : QStringLiteral("false")));
        // every exercise's bin: the filter of the exercise is the list's own; here the 2026 one
        f->GetInfoParams()->SetCodePeriode(TGUID::Empty());
        // Changing the parameter does not go through a control of the list, so the refresh is
        // asked for explicitly. Without the cleared exercise AV-9, which belongs to 2025, would be
        // missing from the bin.
        f->ActualiseGrilleForce();
        EXPECT_EQ(NumerosVerr(f->view()), c.numeros);
        EXPECT_EQ(f->TitleForm(), c.titre);
        EXPECT_EQ(f->btRestaurer()->Visible() != ivNever, c.restaurer);
        EXPECT_EQ(f->btVerrouiller()->Visible() != ivNever, c.verrouiller);
        EXPECT_EQ(f->btDeverrouiller()->Visible() != ivNever, c.verrouiller);
        // Opening follows the same flag as locking: the bin offers neither.
        EXPECT_EQ(f->EditDoc()->Visible() != ivNever, c.verrouiller);
        // The next turn opens another window into the same QPointer, so this one has to go now.
        delete window.data();
    }
}

TEST_F(ListeDocVerrCalc, TousLesDocumentsSendsTheFamilyFromEitherMode) {
    for (bool corbeille : {false, true}) {
        TFrVerrEssai *f = Ouvrir(corbeille);
        // Starting from -1 lets the two assertions below tell a missing entry from the entry at
        // index 0.
        int invoices = -1, tous = -1;
        for (int i = 0; i < f->TypefactCombo()->ItemCount(); ++i) {
            // The entries are found by their kind and not by position or label, so the check does
            // not depend on how the combo is ordered.
            if (TypexCombo(f->TypefactCombo(), i) == 1)
                invoices = i;
            if (TypexCombo(f->TypefactCombo(), i) == 0)
                tous = i;
        }
        ASSERT_GE(invoices, 0);
        ASSERT_GE(tous, 0);
        // Going through the invoices first makes the return a real change. The parameter holds 100
        // from the opening, so choosing the other entry straight away would pass even if it sent
        // nothing; here it goes from 100 to 1 and back to 100, not to the 0 the entry carries.
        f->TypefactCombo()->SetItemIndex(invoices);
        EXPECT_EQ(f->GetInfoParams()->ParamTypeOper(), 1);
        f->TypefactCombo()->SetItemIndex(tous);
        EXPECT_TRUE(ParametreDocVerrCalc(*f->GetInfoParams())
                        ->ToJson()
                        .startsWith(QStringLiteral("{\"typeoper\":100,")));
        delete window.data();
    }
}

// Runs the same action over a table of selections: ticked rows are taken when there are some,
// otherwise the focused row alone. Each case checks the question, the database and the refreshed
// grid.
TEST_F(ListeDocVerrCalc, LockingAndUnlockingTheChosenRowsOrAllOfThem) {
    struct Cas {
        const char *nom;
        bool verrou;
        std::initializer_list<const char *> coches;
        TPromptResult reponse;
        // The count in the question is that of the chosen rows, not of the rows that will change:
        // BL-1, already locked, is still announced as 1 document. The plural "s" appears from the
        // counts above one used here.
        QString question;
        QStringList verrouilles;
        // A null focus leaves the focus where the opening put it, which is enough for the cases
        // that tick rows.
        const char *focus = nullptr; // the row the user stands on
    };
    const Cas cas[] = {
        {"one row locked",
         true,
         {"FV-1"},
         TPromptResult::Yes,
         QStringLiteral("Attention verrouillage de 1 document\rConfirmer S.V.P..."),
         {"BL-1", "FV-1"}},
        {"a locked row locked again",
         true,
         {"BL-1"},
         TPromptResult::Yes,
         QStringLiteral("Attention verrouillage de 1 document\rConfirmer S.V.P..."),
         {"BL-1"}},
        {"none ticked: the row the user stands on, not the whole list",
         true,
         {},
         TPromptResult::Yes,
         QStringLiteral("Attention verrouillage de 1 document\rConfirmer S.V.P..."),
         {"BL-1", "FV-2"},
         "FV-2"},
        {"all four ticked",
         true,
         {"BL-1", "FV-1", "FV-2", "FV-3"},
         TPromptResult::Yes,
         QStringLiteral("Attention verrouillage de 4 documents\rConfirmer S.V.P..."),
         {"BL-1", "FV-1", "FV-2", "FV-3"}},
        {"refused",
         true,
         {},
         TPromptResult::No,
         QStringLiteral("Attention verrouillage de 1 document\rConfirmer S.V.P..."),
         {"BL-1"},
         "FV-3"},
        {"an unlocked row unlocked",
         false,
         {"FV-2"},
         TPromptResult::Yes,
         QStringLiteral("Attention déverrouillage de 1 document\rConfirmer S.V.P..."),
         {"BL-1"}},
        {"three unlocked",
         false,
         {"FV-1", "BL-1", "FV-2"},
         TPromptResult::Yes,
         QStringLiteral("Attention déverrouillage de 3 documents\rConfirmer S.V.P..."),
         {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Puts the locks back to BL-1 alone, since the window changes but the dossier does not
        // between two cases. It has to run before Ouvrir, so that the grid reads these values and
        // not those left by the previous case.
        db->ExecuteDirect(QStringLiteral("update facture set verrou = (numfact = 'BL-1')"));
        TFrVerrEssai *f = Ouvrir(false);
        if (c.focus)
            f->view()->DataController()->SetFocusedRecordIndex(LigneVerr(f->view(), c.focus));
        Cocher(f->view(), c.coches);
        // A Yes leads to a second message, the one announcing success, which needs its own answer.
        // A No ends the action at once, so an extra OK would stay unused and fail the check on
        // Remaining.
        QList<TPromptResult> reponses{c.reponse};
        if (c.reponse == TPromptResult::Yes)
            reponses << TPromptResult::OK;
        TScriptedPrompts prompts(reponses);
        f->VerrouillerDoc(c.verrou);
        // Must be fatal: first() on an empty list is not allowed.
        ASSERT_FALSE(prompts.Asked().isEmpty());
        EXPECT_EQ(prompts.Asked().first().Text, c.question);
        if (c.reponse == TPromptResult::Yes) {
            EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Opération terminée avec succès"));
        }
        EXPECT_EQ(prompts.Remaining(), 0);
        EXPECT_EQ(Verrouilles(), c.verrouilles);
        QStringList vus; // the list shows the locks as they now stand
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            if (f->view()->GetValueByColName(QStringLiteral("VERROU"), i).toBool())
                vus << f->view()->GetValueByColName(QStringLiteral("NUMFACT"), i).toString();
        // The grid is ordered by date and the expected lists by number: after locking FV-1 the
        // rows come as FV-1, BL-1 and have to be sorted into BL-1, FV-1.
        vus.sort();
        EXPECT_EQ(vus, c.verrouilles);
        delete window.data();
    }
}

TEST_F(ListeDocVerrCalc, ADeletedDocumentIsNeverLockedAndTheBinWritesNoLock) {
    TFrVerrEssai *f = Ouvrir(true);
    {
        TScriptedPrompts prompts;
        f->VerrouillerDoc(true); // the bin does not offer it: nothing is asked nor written
        EXPECT_TRUE(prompts.Asked().isEmpty());
    }
    // Runs the condition on the server directly with the id of FV-X. The JSON array unfolds into
    // one uuid that does exist in facture, but its datesuppression is set, so no row is updated.
    auto q = TKvPgSql::CreateWrite(
        db.get(), QStringLiteral("UPDATE FACTURE SET verrou = true WHERE datesuppression IS NULL AND id IN "
                                 "(SELECT CAST(jsonb_array_elements_text(CAST(:codes AS jsonb)) AS uuid))"));
    q->ParamByName(QStringLiteral("codes"))
        ->SetAsString(QStringLiteral("[\"00000000-0000-7000-8007-000000000004\"]"));
    q->Execute();
    // Verrouilles does not look at datesuppression, so a lock written on FV-X would show up here
    // beside BL-1.
    EXPECT_EQ(Verrouilles(), QStringList{"BL-1"});
}

TEST_F(ListeDocVerrCalc, RestoringKeepsWhatCameBackAndListsTheRefusals) {
    TFrVerrEssai *f = Ouvrir(true);
    f->GetInfoParams()->SetCodePeriode(TGUID::Empty());
    f->ActualiseGrilleForce();
    ASSERT_EQ(NumerosVerr(f->view()).size(), 3);
    Cocher(f->view(), {"AV-9", "FV-3", "FV-X"});
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    // Three documents are sent and judged one by one. AV-9 is refused for its closed exercise, the
    // deleted FV-3 because a live invoice has taken its number, and FV-X comes back all the same:
    // a refusal does not undo the others.
    f->RestaurerDoc();
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked().first().Text,
              QStringLiteral("Restauration de 3 documents\rConfirmer S.V.P..."));
    EXPECT_EQ(
        prompts.Asked().last().Text,
        QStringLiteral(
            "Nombre de documents non restaurés : 2\r"
            "Le document « AV-9 » appartient à un exercice clôturé : il ne peut être restauré.\r"
            "Le numéro « FV-3 » est aujourd'hui celui d'un autre document de la catégorie « Facture »."));
    EXPECT_EQ(NumerosVerr(f->view()), (QStringList{"AV-9", "FV-3"})) << "the list was refreshed";
    // FV-X is back with the line deleted with it, not the one deleted before.
    auto q = TKvPgSql::CreateRead(
        db.get(), QStringLiteral("select f.datesuppression is null as vivant, "
                                 "(select count(*) from listfacture l where l.codefact_id = f.id "
                                 "and l.datesuppression is null) as lignes "
                                 "from facture f where f.numfact = 'FV-X'"));
    q->Execute();
    EXPECT_TRUE(q->AsBoolean(QStringLiteral("vivant")));
    // FV-X has two lines. The one stamped 2026-03-10 10:00, like the invoice itself, returns; the
    // one stamped 2026-03-09 08:00 stays deleted, hence 1 and not 2.
    EXPECT_EQ(q->AsString(QStringLiteral("lignes")), QStringLiteral("1"));
}

TEST_F(ListeDocVerrCalc, RestoringOneDocumentAndRefusingALiveOne) {
    TFrVerrEssai *f = Ouvrir(true);
    f->GetInfoParams()->SetCodePeriode(TGUID::Empty());
    f->ActualiseGrilleForce();
    // Nothing ticked, the user on one row of the three: that one alone.
    f->view()->DataController()->SetFocusedRecordIndex(LigneVerr(f->view(), "FV-X"));
    {
        TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
        f->RestaurerDoc();
        // The other two rows of the bin are not counted, although nothing is ticked. With no
        // refusal to report, the closing message is the plain success one and not the count of
        // documents left behind.
        EXPECT_EQ(prompts.Asked().first().Text,
                  QStringLiteral("Restauration de 1 document\rConfirmer S.V.P..."));
        EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Opération terminée avec succès"));
    }
    EXPECT_EQ(NumerosVerr(f->view()), (QStringList{"AV-9", "FV-3"}));
    // The bin never lists FV-1, so the server function is called directly with its id. Its refusal
    // reaches the caller as an exception.
    EXPECT_THROW(
        db->ExecuteDirect(QStringLiteral("select restaurerdocument('00000000-0000-7000-8007-000000000001')")),
        std::exception)
        << "a live document is not in the bin";
}

TEST_F(ListeDocVerrCalc, OpeningTheChosenDocuments) {
    struct Cas {
        const char *nom;
        bool corbeille;
        std::initializer_list<const char *> coches;
        int bouton;
        // The answers in the order the prompts come. An accepted opening of three asks twice,
        // first the question and then a message closed by OK; an empty list means that no prompt
        // is expected.
        QList<TPromptResult> reponses;
        int ouverts;
    };
    const Cas cas[] = {
        {"two: no question", false, {"FV-1", "BL-1"}, Qt::LeftButton, {}, 2},
        {"three: asked",
         false,
         {"FV-1", "BL-1", "FV-2"},
         Qt::LeftButton,
         {TPromptResult::Yes, TPromptResult::OK},
         3},
        {"three: refused", false, {"FV-1", "BL-1", "FV-2"}, Qt::LeftButton, {TPromptResult::No}, 0},
        {"right button", false, {"FV-1"}, Qt::RightButton, {}, 0},
        {"the bin opens nothing", true, {"FV-X"}, Qt::LeftButton, {}, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrVerrEssai *f = Ouvrir(c.corbeille);
        Cocher(f->view(), c.coches);
        TScriptedPrompts prompts(c.reponses);
        // The button is passed by hand, as no mouse event takes place offscreen. Each opening that
        // gets through ends up in Ouverts.
        f->OnDoubleClick(c.bouton);
        EXPECT_EQ(f->Ouverts.size(), c.ouverts);
        // The expected text names 3 documents, so a case that scripts answers must tick three
        // rows.
        if (!c.reponses.isEmpty()) {
            EXPECT_EQ(prompts.Asked().first().Text,
                      QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?"));
        }
        EXPECT_EQ(prompts.Remaining(), 0);
        // With an empty script Remaining is zero from the start, so this is the check that tells
        // whether a silent case asked something.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        delete window.data();
    }
}

TEST_F(ListeDocVerrCalc, TheRepresentativeFilterTakesHisOwnDocumentsAndThoseOfHisThirdParties) {
    TFrVerrEssai *f = Ouvrir(false);
    f->GetInfoParams()->coderep = GV(VerrRep);
    f->ActualiseGrilleForce();
    // FV-1 names R as its representative and FV-2 has R as its own third party. BL-1 and the live
    // FV-3 belong to C2 with no representative, so they drop out.
    EXPECT_EQ(NumerosVerr(f->view()), (QStringList{"FV-1", "FV-2"}));
}

TEST_F(ListeDocVerrCalc, TheTwoModesKeepTheirOwnLayoutsAndANotificationReloads) {
    TFrVerrEssai *f = Ouvrir(false);
    TGUID cat;
    // The handler is called directly and fills cat by reference. The layouts of the two modes stay
    // apart because D1 differs, 0 for the lock list and 1 for the bin.
    f->kvSt()->OnGetCategoprie(f->kvSt(), cat);
    EXPECT_EQ(cat.D1, 0u);
    delete window.data();
    f = Ouvrir(true);
    f->kvSt()->OnGetCategoprie(f->kvSt(), cat);
    EXPECT_EQ(cat.D1, 1u);
    EXPECT_EQ(cat.D2, 0u);
    // A change of any document reaches the list (kept for when the window is next active).
    THandleCodeEvent e;
    TCodeEvent ev;
    ev.CatEvent = 6;
    ev.typex = 1;
    e.CodeEvents << ev;
    f->RecevoirEvenements(e);
    // Offscreen the window is not the active one, so the notification waits in the window's queue
    // instead of reloading at once.
    EXPECT_EQ(window->PendingEvents().size(), 1);
}
