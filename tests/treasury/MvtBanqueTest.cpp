// The movements of a treasury account against a real dossier, offscreen: the statement function
// and its balances, the operation filter per kind of account, the footer, the colours, the
// "Transfert" entries, the jump to the other account and the encashment edited in the grid with
// its refusals.

#include "treasury/MvtBanque.h"

#include "kit/Kv7EditMontant.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "tests/treasury/TresorerieFixture.h"

#include <QtCore/QSet>
#include <QtWidgets/QApplication>

using namespace tresorerie_essai;

namespace {

// Builds on the treasury fixture to open real statement windows and read back what their grids
// hold. The accounts, the period and the list of opened windows are the fixture's, so a test
// stores its documents first and opens the window afterwards.
class MvtBanque : public TresorerieFixture {
protected:
    TFrKvMvtBanque *Ouvrir(const char *compte, int filtre = -1, TDateTime deb = -700000.0,
                           TDateTime fin = -700000.0) {
        // The parameters are filled in before Create, because the window is opened from them.
        TMvtBanqueInfoParams p;
        p.SetId(G(compte));
        p.SetCodePeriode(periode);
        p.filtre = filtre;
        p.Datedeb = deb;
        p.DateFin = fin;
        auto *w =
            TFoBase::Create<TFoKvMvtBanque>(nullptr, &p, false, InfoParamsClassOf<TMvtBanqueInfoParams>());
        // The window is recorded here so that MouvementsOuverts can tell it from one opened by the
        // code under test.
        fenetres << w;
        return static_cast<TFrKvMvtBanque *>(w->GetFrame());
    }
    // Gives one text per loaded row, in grid order, so comparing it with a list checks the values,
    // their order and the number of rows at once. Amounts compare as text, such as "800".
    static QStringList Colonne(TFrKvMvtBanque *f, const char *nom) {
        QStringList r;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            r << f->view()->GetValueByColName(QLatin1String(nom), i).toString();
        return r;
    }
    // Returns the first row whose CODEFACT_ID is the document, or -1 when none matches. Callers
    // assert that the result is at least 0 before using it as a row index.
    static int Ligne(TFrKvMvtBanque *f, const TGUID &doc) {
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            if (f->view()->GetGuidByColName(QStringLiteral("CODEFACT_ID"), i) == doc)
                return i;
        return -1;
    }
    // Counts living statement windows from two places: those the test opened, then top-level
    // windows missing from that list, such as one a jump would open. The contains check keeps a
    // window from being counted twice.
    int MouvementsOuverts() {
        int n = 0;
        // A QPointer turns null once its widget is destroyed, so a closed window drops out of the
        // count.
        for (const QPointer<QWidget> &w : fenetres)
            if (w && dynamic_cast<TFoKvMvtBanque *>(w.data()))
                ++n;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFoKvMvtBanque *>(w) && !fenetres.contains(w))
                ++n;
        return n;
    }
};

} // namespace

TEST_F(MvtBanque, TheStatementCarriesRunningBalancesFromBeforeThePeriod) {
    Document(InitB, 17, 1000, 0, 30, "SI");
    Document(OperB, 18, 0, 200, 20, "OP-1");
    Document(OperB, 18, 500, 0, 10, "OP-2");
    Document(OperB, 18, 0, 50, 5, "OP-3");
    // The period starts 15 days ago, between OP-1 (20 days) and OP-2 (10 days). SI and OP-1
    // therefore reach the statement only through the opening balance: 1000 - 200 = 800. Then 800 +
    // 500 = 1300 and 1300 - 50 = 1250.
    const TDateTime deb = DateTime::Today() - 15;
    TFrKvMvtBanque *f = Ouvrir(CompteB, 0, deb);
    EXPECT_EQ(Colonne(f, "NUMFACT"), (QStringList{"OP-2", "OP-3"}));
    EXPECT_EQ(Colonne(f, "SOLDEINIT"), (QStringList{"800", "1300"}));
    EXPECT_EQ(Colonne(f, "SOLDEFINAL"), (QStringList{"1300", "1250"}));
    // The footer takes its opening balance from the first row's SOLDEINIT value and its closing
    // one from the last row's SOLDEFINAL value.
    EXPECT_DOUBLE_EQ(f->Soldeinit()->EditValue().toDouble(), 800);
    EXPECT_DOUBLE_EQ(f->Soldefinal()->EditValue().toDouble(), 1250);
    // The closing date is that of the last movement, 5 days ago, although the period was given no
    // end. Dates are floating-point day counts, hence the tolerance.
    EXPECT_NEAR(f->Datefinale()->Date(), DateTime::Today() - 5, 1e-6);
}

TEST_F(MvtBanque, ALongStatementGetsItsFooterOnceItsLastRowsAreIn) {
    // More movements than the first page: the rest arrives from the event loop, after the
    // window's refresh has returned.
    Document(OperB, 18, 10, 0, 5, "OP-0000");
    // The server copies the one stored row 599 times, as OP-0001 to OP-0599 with the same date and
    // amount. With the original that makes 600 movements of 10.
    Exec(QStringLiteral(
        "insert into facture (typex, codecat_id, codeperiode_id, numfact, datefact, mag_id, ttc, "
        "montantpaye) select typex, codecat_id, codeperiode_id, 'OP-' || lpad(g::text, 4, '0'), "
        "datefact, mag_id, ttc, montantpaye from facture, generate_series(1, 599) g "
        "where numfact = 'OP-0000'"));
    TFrKvMvtBanque *f = Ouvrir(CompteB, 0);
    // The footer may be read only once the filling is over. WaitForMoreEvents sleeps until
    // something arrives, so the loop does not spin while it waits for the next rows.
    while (f->view()->EnRemplissage())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 600);
    EXPECT_DOUBLE_EQ(f->Soldeinit()->EditValue().toDouble(), 0);
    // 600 movements of 10 each, from an opening balance of 0, end at 6000.
    EXPECT_DOUBLE_EQ(f->Soldefinal()->EditValue().toDouble(), 6000);
}

TEST_F(MvtBanque, AnEmptyPeriodEmptiesTheFooter) {
    Document(OperB, 18, 500, 0, 10, "OP-2");
    // The period runs from tomorrow to the day after, while the single movement is 10 days old.
    TFrKvMvtBanque *f = Ouvrir(CompteB, 0, DateTime::Today() + 1, DateTime::Today() + 2);
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_TRUE(f->Dateinit()->IsNull());
    EXPECT_TRUE(f->Datefinale()->IsNull());
    // isValid is tested rather than the number, because an invalid QVariant converts to 0 and an
    // empty footer would pass for a zero balance.
    EXPECT_FALSE(f->Soldeinit()->EditValue().isValid());
    EXPECT_FALSE(f->Soldefinal()->EditValue().isValid());
}

TEST_F(MvtBanque, TheOperationFilterFollowsTheKindOfAccount) {
    // The flag is cleared before a window is opened, since each window is expected to offer the
    // filters its account allows at that moment.
    Exec(QStringLiteral("update tresorerie set flgesc = false where typex = 1"));
    // filtreDemande is the filter asked for on opening, filtre the one the window settles on.
    // Account A is asked for 3, offers just "0. Global" and falls back to 0; account W is asked
    // for 5, offers it and keeps it.
    struct Cas {
        const char *nom;
        const char *compte;
        int filtreDemande;
        QStringList items;
        bool actif;
        int filtre;
    };
    const Cas cas[] = {
        {"cash box", CompteA, -1, {"0. Global"}, false, 0},
        {"cash box, a saved filter it does not offer", CompteA, 3, {"0. Global"}, false, 0},
        {"waiting account",
         CompteW,
         5,
         {"0. Global", "4. Opérations déjà transférées avec date de transfert",
          "5. Opérations déjà transférées avec date de création",
          "6. Opérations non transférées avec date de création"},
         true,
         5},
        {"bank tracking encashment",
         CompteB,
         2,
         {"0. Global", "1. Opérations déjà pointées avec date de pointage",
          "2. Opérations déjà pointées avec date de création",
          "3. Opérations non pointées avec date de création"},
         true,
         2},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrKvMvtBanque *f = Ouvrir(c.compte, c.filtreDemande);
        QStringList items;
        for (int i = 0; i < f->Operation()->count(); ++i)
            items << f->Operation()->itemText(i);
        // The whole list is compared in order, so an extra, missing or misplaced entry fails.
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(f->Operation()->isEnabled(), c.actif);
        // The filter actually applied is written back to the parameters, replacing an unset -1 or
        // a filter the account does not offer.
        EXPECT_EQ(f->GetInfoParams()->filtre, c.filtre);
        EXPECT_EQ(f->Operation()->currentText(), TexteFiltreMvt(c.filtre));
        // The wrapping in QLatin1String compares the characters; two bare char pointers would
        // compare addresses.
        const bool esc = QLatin1String(c.compte) == QLatin1String(CompteB);
        // Grid columns are named after their view, so the view's object name has to be put before
        // the field name.
        EXPECT_EQ(f->view()->ColByName(f->view()->objectName() + QStringLiteral("CHQESC"))->Visible(), esc);
    }
}

TEST_F(MvtBanque, TheFiltersSelectEncashedAndTransferredMovements) {
    const TGUID encaisse = Document(OperB, 18, 100, 0, 4, "ENC");
    Document(OperB, 18, 50, 0, 3, "NON");
    // mid(1, 36) drops the braces around the 36 characters of the identifier.
    Exec(QStringLiteral("update facture set chqescompte = true, dateesc = localtimestamp where id = '%1'")
             .arg(GUIDToString(encaisse).mid(1, 36)));
    // One transfer makes two movements: TR-EXP on the sending account W and TR-DES on the
    // receiving account B. B's side is not encashed, so filter 3 lists it after NON, which is one
    // day older.
    Transfert(OperW, OperB, 70, 2);
    Document(OperW, 18, 30, 0, 6, "CHQ-1");
    struct Cas {
        const char *compte;
        int filtre;
        QStringList numeros;
    };
    const Cas cas[] = {
        {CompteB, 2, {"ENC"}},
        {CompteB, 3, {"NON", "TR-DES"}},
        {CompteW, 5, {"TR-EXP"}},
        {CompteW, 6, {"CHQ-1"}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.filtre);
        EXPECT_EQ(Colonne(Ouvrir(c.compte, c.filtre), "NUMFACT"), c.numeros);
    }
}

TEST_F(MvtBanque, RowColours) {
    struct Cas {
        bool exp, des;
        int typeoper;
        QColor couleur;
    };
    // The first three cases keep typeoper at 2, which gives no colour by itself (last case), so
    // their colours come from the links alone. The three cases before the last have no link and
    // vary the kind.
    const Cas cas[] = {
        {true, true, 2, QColor(0, 0, 255)},
        {false, true, 2, QColor(0, 128, 0)},
        {true, false, 2, QColor(0, 0, 192)},
        {false, false, 0, QColor(0, 255, 0)},
        {false, false, 1, QColor(128, 0, 128)},
        {false, false, 3, QColor(0, 128, 128)},
        {false, false, 2, QColor()},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(CouleurMouvement(c.exp, c.des, c.typeoper), c.couleur) << c.exp << c.des << c.typeoper;
}

TEST_F(MvtBanque, EachRowIsPaintedInTheColourOfItsOwnLinksAndKind) {
    // A transfer received (both links), a plain operation (none), over more than one row.
    Transfert(OperA, OperB, 70, 2);
    Document(OperB, 18, 50, 0, 3, "NON");
    Document(OperB, 18, 0, 20, 1, "NON-2");
    TFrKvMvtBanque *f = Ouvrir(CompteB, 0);
    TKv7PgSqlGridView *v = f->view();
    const int n = v->DataController()->RecordCount();
    // The received side of the transfer and the two plain operations make at least three rows.
    ASSERT_GE(n, 3);
    // A link counts as set when its column holds some text; this is how the expected colour is
    // worked out from the row itself.
    const auto renseigne = [v](const char *AColonne, int r) {
        return !v->GetValueByColName(QLatin1String(AColonne), r).toString().isEmpty();
    };
    QSet<QRgb> couleurs;
    for (int r = 0; r < n; ++r) {
        // Away from the focused row, which keeps the list's own colours.
        v->DataController()->SetFocusedRecordIndex(r == 0 ? n - 1 : 0);
        TGridCellDrawInfo cell;
        cell.RecordIndex = r;
        cell.Column = v->ColByName(QStringLiteral("NUMFACT"));
        // The drawing handler is called directly on a cell filled in by hand, so the colour can be
        // read back without painting the grid.
        v->OnCustomDrawCell(v, cell);
        EXPECT_EQ(cell.TextColor,
                  CouleurMouvement(renseigne("EXP", r), renseigne("DES", r),
                                   v->GetValueByColName(QStringLiteral("TYPEOPER"), r).toInt()))
            << v->GetValueByColName(QStringLiteral("NUMFACT"), r).toString().toStdString();
        couleurs << cell.TextColor.rgb();
    }
    // Rows of a single colour would let a handler that ignores the row pass the loop above, so at
    // least two colours must have been met.
    EXPECT_GE(couleurs.size(), 2);
}

TEST_F(MvtBanque, TransfersOfferTheReceivingCategoriesTheGroupMayTransferTo) {
    TFrKvMvtBanque *f = Ouvrir(CompteA);
    EXPECT_EQ(f->CatTransfert(), QList<TGUID>{G(OperB)});
    EXPECT_EQ(f->btTranfert()->ItemCount(), 1);
    EXPECT_EQ(f->btTranfert()->Item(0)->Caption(), QStringLiteral("Banque"));

    // Full access less the transfer right, so a missing target can be due to that right alone.
    TAccessCompe sansTransfert = FullAccessCompe();
    sansTransfert.Transfert = false;
    group->entries[GuidToText(G(OperB))] = sansTransfert;
    TFrKvMvtBanque *g = Ouvrir(CompteA);
    EXPECT_TRUE(g->CatTransfert().isEmpty());
    EXPECT_EQ(g->btTranfert()->Visible(), ivNever);

    // The restricted entry is removed first, so that the refusal which follows comes from the
    // access stored in usergroups.
    group->entries.clear();
    ExecAdmin(QStringLiteral(
                  "update usergroups set access = '{\"tresors\": [{\"uid\": \"%1\", \"access\": 0}]}'::jsonb")
                  .arg(QLatin1String(CompteB)));
    EXPECT_TRUE(Ouvrir(CompteA)->CatTransfert().isEmpty()) << "an account the group may not see is no target";
    // the server keeps that account's movements from the group too: the next tests see it again
    ExecAdmin(QStringLiteral("update usergroups set access = NULL"));
}

TEST_F(MvtBanque, AJumpToTheSameAccountDoesNothing) {
    const auto [exp, des] = Transfert(OperA, OperB, 100);
    TFrKvMvtBanque *f = Ouvrir(CompteA);
    // Counted once the window is open, so a difference could come only from the two jumps.
    const int avant = MouvementsOuverts();
    // The sending document belongs to the account already shown; the empty identifier on the next
    // line names no document. Neither may open a window.
    f->GotoMvtBanque(exp);
    f->GotoMvtBanque(TGUID());
    EXPECT_EQ(MouvementsOuverts(), avant);
    const int r = Ligne(f, exp);
    ASSERT_GE(r, 0);
    // The sender's row carries both ends of the transfer, its own document under EXP and the other
    // one under DES.
    EXPECT_EQ(f->view()->GetGuidByColName(QStringLiteral("EXP"), r), exp);
    EXPECT_EQ(f->view()->GetGuidByColName(QStringLiteral("DES"), r), des);
}

TEST_F(MvtBanque, EncashmentFromTheGrid) {
    const TDateTime maintenant = DateTime::FromQDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 15)));
    const TGUID doc = Document(OperB, 18, 100, 0, 1, "ENC");
    TFrKvMvtBanque *f = Ouvrir(CompteB);
    // The frame's clock is replaced by a fixed time, so the date written on ticking can be
    // compared exactly.
    f->Maintenant = [maintenant] { return maintenant; };
    const int r = Ligne(f, doc);
    ASSERT_GE(r, 0);
    // A null date is shown as "-", so one text gives both the mark and its date.
    const QString ligne =
        QStringLiteral("select chqescompte::text || ' ' || coalesce(dateesc::text, '-') from "
                       "facture_echeancier where facture_id = :id");

    // The second argument tells which cell was edited: false for the tick box, true for the date.
    f->EncaissementModifie(r, false, false);
    EXPECT_EQ(Texte(ligne, doc), QStringLiteral("false -")) << "unchecking inserts the missing row";
    f->EncaissementModifie(r, false, true);
    EXPECT_TRUE(Texte(ligne, doc).startsWith(QStringLiteral("true 2026-06-01 08:15:00")));
    // Clearing the date also takes the mark away: the row goes from "true 2026-06-01 08:15:00" to
    // "false -".
    f->EncaissementModifie(r, true, QVariant());
    EXPECT_EQ(Texte(ligne, doc), QStringLiteral("false -")) << "clearing the date writes none";
    EXPECT_TRUE(prompts.Asked().isEmpty());
}

TEST_F(MvtBanque, EncashmentFromTheGridIsRefusedWhereItMayNotChange) {
    struct Cas {
        const char *nom;
        std::function<void(const TGUID &)> prepare;
        QString message;
    };
    const Cas cas[] = {
        {"no modify right on the account",
         [this](const TGUID &) {
             TAccessCompe lecture = FullAccessCompe();
             lecture.Attrib = 1;
             group->entries[GuidToText(G(CompteB))] = lecture;
         },
         QStringLiteral("Vous n'avez pas l'autorisation de modifier les opérations de ce compte.")},
        {"closed exercise",
         [this](const TGUID &) { Exec(QStringLiteral("update periodeclotures set cloture = true")); },
         QStringLiteral(
             "L'exercice de cette opération est clôturé : son encaissement ne peut être modifié.")},
        {"locked document",
         [this](const TGUID &d) {
             Exec(QStringLiteral("update facture set verrou = true where id = '%1'")
                      .arg(GUIDToString(d).mid(1, 36)));
         },
         QStringLiteral("Ce document est verrouillé : son encaissement ne peut être modifié.")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from a clean state. A closed exercise or a right left from the case
        // before could answer with its own message instead of the expected one.
        Exec(QStringLiteral("delete from facture; update periodeclotures set cloture = false"));
        group->entries.clear();
        const TGUID doc = Document(OperB, 18, 100, 0, 1, "ENC");
        TFrKvMvtBanque *f = Ouvrir(CompteB);
        const int r = Ligne(f, doc);
        ASSERT_GE(r, 0);
        // The obstacle is set up after the window has loaded its rows, so the refusal must rest on
        // a check made at the time of the edit.
        c.prepare(doc);
        // A fresh script per case makes its count of questions start at zero.
        TScriptedPrompts script;
        TGridColumn *chq = f->view()->ColByName(f->view()->objectName() + QStringLiteral("CHQESC"));
        // The cell is ticked first, as the grid's editor would leave it; without this the last
        // check would pass even if nothing put the stored value back.
        f->view()->DataController()->SetValue(r, chq->Index(), true);
        f->EncaissementModifie(r, false, true);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked().first().Text, c.message);
        // The refusal must come before any write: an accepted edit inserts the missing
        // facture_echeancier row, even when it unticks.
        EXPECT_EQ(
            Texte(QStringLiteral("select count(*) from facture_echeancier where facture_id = :id"), doc),
            QStringLiteral("0"));
        EXPECT_FALSE(f->view()->DataController()->Value(r, chq->Index()).toBool())
            << "the cell shows what is stored";
    }
}
