// The account statement of a third party against a real dossier, offscreen: the blocks per
// visible account category, the running balances, "Compacter", the grouping checks and links, the
// target of "Ajouter" and of "Maj compte", the refusals of the grouping entries and the window per
// subject.

#include "partners/ReleveCompte.h"

#include "data/KvGroupRights.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "tests/treasury/ComptesTiersFixture.h"

#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using namespace comptes_essai;

namespace {

// Shared helpers for the statement tests: each test writes its documents with Piece, opens the
// statement through Ouvrir, then reads the grid back as text with Lignes or looks a row up with
// Ligne. Documents have to be written before Ouvrir, or be followed by a refresh, to show up in
// the rows a test compares.
class ReleveCompte : public ComptesTiersFixture {
protected:
    // Opens a statement window for ATiers and returns its frame. AFill runs after the period and
    // the client are set and before the window is created, so a test can add to these parameters
    // or replace them.
    TFrKvMvtCompteCli *Ouvrir(const char *ATiers,
                              const std::function<void(TMvtCompteTiersInfoParams &)> &AFill = {}) {
        TMvtCompteTiersInfoParams p;
        p.SetCodePeriode(periode);
        p.codecli = G(ATiers);
        if (AFill)
            AFill(p);
        auto *w = TFoBase::Create<TFoKvMvtCompteCli>(nullptr, &p, false,
                                                     InfoParamsClassOf<TMvtCompteTiersInfoParams>());
        // The window is recorded here because the caller only receives its frame. Tests that open
        // several windows in a loop delete the latest one through this list.
        fenetres << w;
        return static_cast<TFrKvMvtCompteCli *>(w->GetFrame());
    }
    // "NUMFACT CATEGORY SOLDEFINAL" per row, in record order.
    static QStringList Lignes(TFrKvMvtCompteCli *f) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() + QLatin1Char(' ') +
                     v->GetValueByColName(QStringLiteral("CATCOMPTE"), i).toString() + QLatin1Char(' ') +
                     v->GetValueByColName(QStringLiteral("SOLDEFINAL"), i).toString();
        return r;
    }
    // Record index of the first row with this number, or -1 when the statement does not hold it.
    // The index follows the current record order, so look it up again after a refresh.
    static int Ligne(TFrKvMvtCompteCli *f, const char *ANumero) {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() == QLatin1String(ANumero))
                return i;
        return -1;
    }
    // Runs a query that yields one number. A text that is not a number reads as 0, because toInt
    // gives 0 when it fails.
    int Compte(const QString &ASql) { return Texte(ASql).toInt(); }
};

} // namespace

// The balance runs inside one account category and starts afresh in the next. Principal goes 50,
// then 50 + 100 - 30 = 120, then 120 - 40 = 80; the -10 of Cautions, listed first, is not carried
// into it. FV-2 belongs to C2 and must stay out.
TEST_F(ReleveCompte, OneBlockPerAccountCategoryTheGroupMaySee) {
    Piece(CatSI, 12, C1, 50, 0, 40, "SI-1");
    Piece(CatFV, 1, C1, 100, 30, 20, "FV-1");
    Piece(CatRG, 13, C1, 40, 0, 5, "RG-1");
    Piece(CatCaution, 13, C1, 10, 0, 4, "CA-1");
    Piece(CatFV, 1, C2, 999, 0, 3, "FV-2");
    TFrKvMvtCompteCli *f = Ouvrir(C1);
    EXPECT_EQ(f->LabelCode()->text(), QStringLiteral("C1"));
    EXPECT_EQ(f->LabelNom()->text(), QStringLiteral("Client Un"));
    EXPECT_EQ(f->LabelCategorie()->text(), QStringLiteral("Clients"));
    EXPECT_EQ(Lignes(f), (QStringList{"CA-1 Cautions -10", "SI-1 Principal 50", "FV-1 Principal 120",
                                      "RG-1 Principal 80"}));

    Cacher(Cautions);
    // The rows are read again here, after the category was hidden. The Principal balances must
    // come out unchanged, which shows that the hidden block never counted in them.
    f->bActualiserClick();
    EXPECT_EQ(Lignes(f), (QStringList{"SI-1 Principal 50", "FV-1 Principal 120", "RG-1 Principal 80"}));

    // Running balances are not added up in the footers; the movements are.
    TKv7PgSqlGridView *v = f->view();
    // SOLDEFINAL is cumulative: adding up 50, 120 and 80 would print 250 for an account that
    // stands at 80. DEBIT and CREDIT hold one movement per row, so their sums mean something.
    for (const auto &[colonne, somme] : {std::pair{"SOLDEINIT", false}, std::pair{"SOLDEFINAL", false},
                                         std::pair{"DEBIT", true}, std::pair{"CREDIT", true}}) {
        SCOPED_TRACE(colonne);
        TGridColumn *c = v->ColByName(QLatin1String(colonne));
        ASSERT_NE(c, nullptr);
        // Comparing the two booleans checks both directions: a missing sum on a movement column
        // fails, and so does a sum on a balance column.
        EXPECT_EQ(c->FooterKind() == TGridSummaryKind::Sum, somme);
        EXPECT_EQ(c->GroupFooterKind() == TGridSummaryKind::Sum, somme);
    }
}

// Each row's LIGNE_ID must be filled, differ from the others and come back the same after a
// refresh. The focus is checked too: it must be on the same document afterwards.
TEST_F(ReleveCompte, RowKeysAreUniqueAcrossBlocksAndStayWithTheirRowOnRefresh) {
    Piece(CatFV, 1, C1, 100, 30, 20, "FV-1");
    Piece(CatRG, 13, C1, 40, 0, 5, "RG-1");
    Piece(CatCaution, 13, C1, 10, 0, 4, "CA-1");
    Piece(CatFV, 1, C3, 80, 0, 10, "FV-3", R);
    struct Cas {
        const char *nom;
        const char *tiers;
        bool representant;
        const char *focus;
    };
    const Cas cas[] = {{"every category of a client", C1, false, "RG-1"},
                       {"a representative's account", C3, true, "FV-3"}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The lambda holds c by reference, which is fine here because Ouvrir calls it before
        // returning, while the loop's case is still alive.
        TFrKvMvtCompteCli *f = Ouvrir(c.tiers, [&c](TMvtCompteTiersInfoParams &p) {
            if (c.representant) {
                p.coderep = G(R);
                p.Setcomptepresentant(true);
            }
        });
        TKv7PgSqlGridView *v = f->view();
        // "NUMFACT KEY" per row: the key of each row, which the next refresh must give it again.
        auto cles = [v] {
            QStringList r;
            for (int i = 0; i < v->DataController()->RecordCount(); ++i)
                r << v->GetValueByColName(QStringLiteral("NUMFACT"), i).toString() + QLatin1Char(' ') +
                         v->GetValueByColName(QStringLiteral("LIGNE_ID"), i).toString();
            return r;
        };
        const QStringList avant = cles();
        ASSERT_FALSE(avant.isEmpty());
        QSet<QString> uniques;
        for (const QString &l : avant) {
            // Takes everything after the first space, so the document number must not contain one.
            // An empty key leaves an empty string here and is reported with its row.
            const QString cle = l.section(QLatin1Char(' '), 1);
            EXPECT_FALSE(cle.isEmpty()) << qPrintable(l);
            uniques.insert(cle);
        }
        // A set keeps one copy of equal keys, so two rows sharing a key would make it smaller than
        // the list.
        EXPECT_EQ(uniques.size(), avant.size()) << "one key per row, across the blocks";

        // The focus is set before the refresh, on a row named by the case, so that the check below
        // compares documents and not mere positions.
        v->DataController()->SetFocusedRecordIndex(Ligne(f, c.focus));
        f->bActualiserClick();
        EXPECT_EQ(cles(), avant);
        const int focus = v->DataController()->FocusedRecordIndex();
        ASSERT_GE(focus, 0);
        EXPECT_EQ(v->GetValueByColName(QStringLiteral("NUMFACT"), focus).toString(), QLatin1String(c.focus));
        delete fenetres.takeLast().data();
    }
}

// The button starts down, with the movement without amount left out. Each click flips the button
// and reloads the rows, so two clicks must lead back to the first list.
TEST_F(ReleveCompte, CompacterShowsThenHidesTheMovementsWithoutAmount) {
    Piece(CatFV, 1, C1, 100, 0, 20, "FV-1");
    Piece(CatFV, 1, C1, 0, 0, 10, "FV-0");
    TFrKvMvtCompteCli *f = Ouvrir(C1, [](TMvtCompteTiersInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
    TBarButton *compacter = f->Bouton(QStringLiteral("btCompacter"));
    EXPECT_TRUE(compacter->Down());
    EXPECT_EQ(Lignes(f), (QStringList{"FV-1 Principal 100"}));
    compacter->Click();
    EXPECT_FALSE(compacter->Down());
    // The fallback of -1 separates a parameter that was never set from one set to 0; only the
    // latter passes.
    EXPECT_EQ(f->GetInfoParams()->compact.value_or(-1), 0);
    // FV-0 moves nothing, so its row repeats the balance of 100 reached by FV-1.
    EXPECT_EQ(Lignes(f), (QStringList{"FV-1 Principal 100", "FV-0 Principal 100"}));
    compacter->Click();
    EXPECT_TRUE(compacter->Down());
    EXPECT_EQ(Lignes(f), (QStringList{"FV-1 Principal 100"}));
}

// VerifierGroupement is asked about the same documents before any link, while they are linked and
// after the link is removed. Both answers are false when the pair does not suit the kind or when
// there are not exactly two documents.
TEST_F(ReleveCompte, GroupingChecks) {
    const TGUID bl = Piece(CatBL, 1, C1, 100, 0, 20, "BL-1");
    const TGUID fv = Piece(CatFV, 1, C1, 100, 0, 10, "FV-1");
    const TGUID fv2 = Piece(CatFV, 1, C1, 50, 0, 9, "FV-2");
    const TGUID rg = Piece(CatRG, 13, C1, 100, 0, 5, "RG-1");
    struct Cas {
        const char *nom;
        int kind;
        QList<TGUID> docs;
        bool grouper, dissocier;
    };
    const Cas avant[] = {
        {"delivery note then invoice", LienBLFacture, {bl, fv}, true, false},
        {"either direction", LienBLFacture, {fv, bl}, true, false},
        {"payment and invoice", LienReglFacture, {rg, fv}, true, false},
        {"no link category between them", LienBLFacture, {fv, fv2}, false, false},
        {"not that kind", LienReglFacture, {bl, fv}, false, false},
        {"one document", LienBLFacture, {bl}, false, false},
        {"three documents", LienBLFacture, {bl, fv, fv2}, false, false},
    };
    for (const Cas &c : avant) {
        SCOPED_TRACE(c.nom);
        const TGroupementPossible g = VerifierGroupement(c.kind, c.docs);
        EXPECT_EQ(g.Grouper, c.grouper);
        EXPECT_EQ(g.Dissocier, c.dissocier);
    }
    GrouperDocuments(LienBLFacture, bl, fv);
    for (const QList<TGUID> &docs : {QList<TGUID>{bl, fv}, QList<TGUID>{fv, bl}}) {
        const TGroupementPossible g = VerifierGroupement(LienBLFacture, docs);
        EXPECT_FALSE(g.Grouper) << "already grouped";
        EXPECT_TRUE(g.Dissocier);
    }
    // The documents are given in the opposite order to the one used for grouping, since ungrouping
    // must not depend on which was named first.
    DissocierDocuments(LienBLFacture, fv, bl);
    EXPECT_TRUE(VerifierGroupement(LienBLFacture, {bl, fv}).Grouper) << "ungrouped";
    // Only links without a removal date are counted, so the check holds whether ungrouping deletes
    // the rows or marks them removed.
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from lienfact where datesuppression is null")), 0);
}

TEST_F(ReleveCompte, TheMenuOffersTheEntriesOfTheSelectionOrOfTheOnlyTwoDocuments) {
    Piece(CatBL, 1, C2, 100, 0, 20, "BL-1");
    Piece(CatFV, 1, C2, 100, 0, 10, "FV-1");
    TFrKvMvtCompteCli *f = Ouvrir(C2, [](TMvtCompteTiersInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
    // Names the visible grouping buttons, in the order of this list. Comparing the whole list also
    // proves that the other entries are hidden.
    auto montres = [f] {
        QStringList r;
        for (const char *n : {"btgrpblfact", "btUngrpblfact", "btgrpRegfact", "btUngrpRegFact"})
            if (f->Bouton(QLatin1String(n))->Visible() == ivAlways)
                r << QLatin1String(n);
        return r;
    };
    f->view()->DataController()->SetFocusedRecordIndex(0);
    f->PreparerMenu();
    EXPECT_EQ(f->DocumentsChoisis().size(), 1) << "nothing ticked: the focused row";
    EXPECT_TRUE(montres().isEmpty());
    f->view()->DataController()->SelectAll();
    f->PreparerMenu();
    EXPECT_EQ(f->DocumentsChoisis().size(), 2) << "both ticked";
    EXPECT_EQ(montres(), QStringList{"btgrpblfact"});

    // The answer has to be queued before Grouper runs, because the question is asked during that
    // call.
    prompts.Add(TPromptResult::No);
    f->Grouper(LienBLFacture);
    f->PreparerMenu();
    EXPECT_EQ(montres(), QStringList{"btUngrpblfact"}) << "the links stay written whatever the answer";
    EXPECT_EQ(prompts.Asked().size(), 1) << "the account is recalculated after asking";

    // One ticked row is a different path from the focused row used at the start, yet it must lead
    // to the same result: one document and no grouping entry, even though the account holds just
    // two.
    f->view()->DataController()->ClearSelection();
    f->view()->DataController()->SelectRecord(Ligne(f, "FV-1"), true);
    f->PreparerMenu();
    EXPECT_EQ(f->DocumentsChoisis().size(), 1);
    EXPECT_TRUE(montres().isEmpty()) << "one selected row";
}

TEST_F(ReleveCompte, ADocumentIsNeverLinkedToItself) {
    // A link category that leads from the invoices to the invoices.
    Exec(QStringLiteral(
        "insert into catlienfacture (id, typex, categorie, catfact_id) values"
        " ('00000000-0000-7000-800b-000000000105', 2, 'Facture vers facture', "
        "'00000000-0000-7000-8003-000000000101');"
        "insert into doclienfacture (typex, codecat_id, catfact_id) values"
        " (2, '00000000-0000-7000-800b-000000000105', '00000000-0000-7000-8003-000000000101');"));
    const TGUID a = Piece(CatFV, 1, C1, 100, 0, 10, "FV-1");
    const TGUID b = Piece(CatFV, 1, C1, 50, 0, 9, "FV-2");
    GrouperDocuments(LienBLFacture, a, b);
    // Both documents are invoices, so each fits either end of the new category. Pairing every
    // invoice with every invoice would give four rows, two of them self-links; only a to b and b
    // to a may be written.
    EXPECT_EQ(
        Compte(QStringLiteral("select count(*) from lienfact where codefactcopie_id = codefactcolle_id")), 0);
    EXPECT_EQ(Compte(QStringLiteral("select count(*) from lienfact")), 2) << "one link each way";
}

TEST_F(ReleveCompte, GroupingIsRefusedWithoutTheModifyRightOrInAClosedExercise) {
    Piece(CatBL, 1, C2, 100, 0, 20, "BL-1");
    Piece(CatFV, 1, C2, 100, 0, 10, "FV-1");
    struct Cas {
        const char *nom;
        bool lectureSeule, cloture;
        QString message;
    };
    const Cas cas[] = {
        {"read only", true, false,
         QStringLiteral("Vous n'avez pas l'autorisation de modifier les liaisons de ce compte.")},
        {"closed exercise", false, true,
         QStringLiteral("L'exercice sélectionné est clôturé : ses liaisons ne peuvent plus être modifiées.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The rights of the previous case are dropped, so that the closed exercise is the only
        // reason left for the second refusal.
        group->entries.clear();
        if (c.lectureSeule) {
            TAccessCompe lecture = FullAccessCompe();
            lecture.Attrib = 8;
            group->entries[GuidToText(G(CatClients))] = lecture;
        }
        // Written in every case, before the window opens: the read-only case needs the exercise
        // open, or its refusal could come from the closing instead.
        Exec(QStringLiteral("update periodeclotures set cloture = %1").arg(c.cloture ? "true" : "false"));
        TFrKvMvtCompteCli *f =
            Ouvrir(C2, [](TMvtCompteTiersInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
        f->view()->DataController()->SelectAll();
        f->PreparerMenu();
        try {
            f->Grouper(LienBLFacture);
            // ADD_FAILURE records the failure without throwing, so the handler below does not
            // catch it and the remaining checks still run.
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Removed links are counted too: a refusal must come before anything is written, not undo
        // it afterwards.
        EXPECT_EQ(Compte(QStringLiteral("select count(*) from lienfact")), 0);
        delete fenetres.takeLast().data();
    }
}

// FV-R is the representative's own document and comes first; FV-3 belongs to C3 and carries R as
// its representative, so the target of the two rows can differ.
TEST_F(ReleveCompte, AjouterIsForTheSubjectOnTheFirstRecordAndForTheRowsClientLater) {
    Piece(CatFV, 1, R, 10, 0, 20, "FV-R");
    Piece(CatFV, 1, C3, 80, 0, 10, "FV-3", R);
    struct Cas {
        const char *nom;
        bool representant;
        const char *numero;
        const char *tiers;
    };
    const Cas cas[] = {
        {"classic, first record", false, "FV-R", R},
        {"representative, first record", true, "FV-R", R},
        {"representative, later record", true, "FV-3", C3},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // In representative mode the statement is opened with C3 as client, yet the first record
        // must target R. This shows that the subject is then the representative and not codecli.
        TFrKvMvtCompteCli *f = Ouvrir(c.representant ? C3 : R, [&c](TMvtCompteTiersInfoParams &p) {
            if (c.representant) {
                p.coderep = G(R);
                p.Setcomptepresentant(true);
            }
        });
        // Ligne gives -1 for an absent document, so its presence is asserted before the result is
        // used as a focus index.
        ASSERT_GE(Ligne(f, c.numero), 0);
        f->view()->DataController()->SetFocusedRecordIndex(Ligne(f, c.numero));
        TGUID tiers, compte;
        f->CibleAjout(tiers, compte);
        EXPECT_EQ(tiers, G(c.tiers));
        EXPECT_EQ(compte, G(Principal)) << "the row's account category when none is chosen";
        delete fenetres.takeLast().data();
    }
}

TEST_F(ReleveCompte, MajCompteRecalculatesTheRowsRepresentativeFirstAndNoLeavesIt) {
    Piece(CatFV, 1, C3, 80, 0, 10, "FV-3", R);
    TFrKvMvtCompteCli *f = Ouvrir(C3, [](TMvtCompteTiersInfoParams &p) { p.SetCatCompteCli(G(Principal)); });
    f->view()->DataController()->SetFocusedRecordIndex(Ligne(f, "FV-3"));
    const QString compter = QStringLiteral("select count(*) from comptemvt where codecli_id = '%1'");
    const QString r = QStringLiteral("00000000-0000-7000-8004-000000000009");
    const QString c3 = QStringLiteral("00000000-0000-7000-8004-000000000003");
    // Emptying the table makes the later counts meaningful: a row found afterwards can only come
    // from the recalculation.
    Exec(QStringLiteral("delete from comptemvt"));

    prompts.Add(TPromptResult::No);
    f->btmajCompteTiersClick();
    EXPECT_EQ(Compte(compter.arg(r)), 0) << "No leaves the account";
    // An assertion rather than an expectation, since the next line reads the first prompt and
    // needs it to exist.
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Recalcul du compte tièrs\rConfirmer s.v.p ..."));

    prompts.Add(TPromptResult::Yes);
    f->btmajCompteTiersClick();
    // The statement was opened on C3 without a representative, so R can only come from the focused
    // row, FV-3.
    EXPECT_EQ(Compte(compter.arg(r)), 1) << "the row's representative, not the statement's client";
    EXPECT_EQ(
        Compte(
            QStringLiteral("select count(*) from comptemvt where codecli_id = '%1' and not isrep").arg(c3)),
        1)
        << "the representative's documents are the client's too";
}

// The editors must show a period in both cases, but the parameters hold dates only when the caller
// gave them. In the second case FV-1 falls outside 1 to 2 January, hence the empty list.
TEST_F(ReleveCompte, ThePeriodEditorsShowThePeriodTheStatementReads) {
    ExerciceDeSession();
    Piece(CatFV, 1, C1, 100, 0, 0, "FV-1");
    using DateTime::EncodeDate;
    struct Cas {
        const char *nom;
        TDateTime deb, fin; // given by the caller, 0: none
        QDate montreDeb, montreFin;
        bool filtre; // the parameters hold the dates (highlighted, sent to the function)
        QStringList lignes;
    };
    const Cas cas[] = {
        {"unset dates: the exercise", 0, 0, {2026, 1, 1}, {2026, 12, 31}, false, {"FV-1 Principal 100"}},
        {"the caller's period",
         EncodeDate(2026, 1, 1),
         EncodeDate(2026, 1, 2),
         {2026, 1, 1},
         {2026, 1, 2},
         true,
         {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrKvMvtCompteCli *f = Ouvrir(C1, [&](TMvtCompteTiersInfoParams &p) { Periode(p, c.deb, c.fin); });
        VerifierPeriode(f, c.montreDeb, c.montreFin, c.filtre, c.filtre);
        EXPECT_EQ(Lignes(f), c.lignes);
        delete fenetres.takeLast().data();
    }
}

// No window is opened here: the test covers Compare, fed with the client and the representative
// alone. The third case has the same client on both sides and must still differ, because only one
// side has a representative.
TEST_F(ReleveCompte, TheSameSubjectIsTheSameWindow) {
    struct Cas {
        const char *nom;
        const char *cli1, *rep1, *cli2, *rep2;
        bool meme;
    };
    const Cas cas[] = {
        {"same client", C1, nullptr, C1, nullptr, true},
        {"another client", C1, nullptr, C2, nullptr, false},
        {"same client, one through its representative", C3, R, C3, nullptr, false},
        {"same representative", C3, R, C3, R, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TMvtCompteTiersInfoParams a, b;
        a.codecli = G(c.cli1);
        b.codecli = G(c.cli2);
        // A null name stands for no representative and becomes a default TGUID; it is tested first
        // so that G is never called with a null pointer.
        a.coderep = c.rep1 ? G(c.rep1) : TGUID();
        b.coderep = c.rep2 ? G(c.rep2) : TGUID();
        EXPECT_EQ(a.Compare(b), c.meme);
    }
}
