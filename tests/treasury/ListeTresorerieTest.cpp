// The state of the treasury accounts against a real dossier, offscreen: the function's balances
// over the list's dates (and the exercise's bounds without dates), the payments made through a
// payment mode, the footer sums, the movements opened from a row and a failed refresh.

#include "treasury/ListeTresorerie.h"

#include "kit/Kv7PgSqlGridView.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "tests/treasury/TresorerieFixture.h"
#include "treasury/MvtBanque.h"

#include <QtWidgets/QApplication>

using namespace tresorerie_essai;

namespace {

// Adds to the shared treasury fixture what these tests need: opening the list over given dates,
// reading its rows as text, finding the movement windows it opened and entering a payment that
// reaches an account through its payment mode.
class ListeTresorerie : public TresorerieFixture {
protected:
    // Dates left at 0 mean no dates, and the balances then cover the whole exercise.
    TFrKvListeTresorerie *Ouvrir(TDateTime deb = 0, TDateTime fin = 0) {
        TListeTresorerieInfoParams p;
        p.SetCodePeriode(periode);
        p.Datedeb = deb;
        p.DateFin = fin;
        auto *w = TFoBase::Create<TFoKvListeTresorerie>(nullptr, &p, false,
                                                        InfoParamsClassOf<TListeTresorerieInfoParams>());
        fenetres << w;
        return static_cast<TFrKvListeTresorerie *>(w->GetFrame());
    }
    // "NOCOMPTE SOLDEINIT DEBIT CREDIT SOLDEFINAL" per row.
    static QStringList Lignes(TFrKvListeTresorerie *f) {
        QStringList r;
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i) {
            QStringList l{v->GetValueByColName(QStringLiteral("NOCOMPTE"), i).toString()};
            // QString::number keeps six significant digits, so 1670 stays "1670" but 1234567 would
            // become "1.23457e+06". Amounts used with this helper have to stay short.
            for (const char *c : {"SOLDEINIT", "DEBIT", "CREDIT", "SOLDEFINAL"})
                l << QString::number(v->GetValueByColName(QLatin1String(c), i).toDouble());
            r << l.join(QLatin1Char(' '));
        }
        return r;
    }
    // Finds the row by the account's id, and gives -1 when the account is not listed.
    static int Ligne(TFrKvListeTresorerie *f, const char *ACompte) {
        TKv7PgSqlGridView *v = f->view();
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (v->GetGuidByColName(QStringLiteral("CODETRESOR_ID"), i) == G(ACompte))
                return i;
        return -1;
    }
    // The list opens these windows itself and hands nothing back, so they are searched for among
    // the application's top-level widgets.
    static QList<TFoKvMvtBanque *> Mouvements() {
        QList<TFoKvMvtBanque *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = dynamic_cast<TFoKvMvtBanque *>(w))
                r << m;
        return r;
    }
    // A customer payment of that amount through a payment mode tied to the account.
    void PaiementParMode(const char *ACompte, double AMontant, int AJoursAvant) {
        // Both inserts skip rows that exist, so the helper can be called again in a test. The
        // payment mode then keeps the account of the first call, and a later call with another
        // account would still pay into the first.
        Exec(QStringLiteral("insert into catfacture (id, categorie, typex) values "
                            "('00000000-0000-7000-8003-0000000000d1', 'Règlements clients', 13) "
                            "on conflict do nothing;"
                            "insert into reglement (id, modereglement, libelle, codecompte_id) values "
                            "('00000000-0000-7000-8004-000000000001', 'CHQ', 'Chèque', '%1') "
                            "on conflict do nothing")
                 .arg(GuidToText(G(ACompte))));
        const TGUID doc =
            Document("{00000000-0000-7000-8003-0000000000d1}", 13, AMontant, 0, AJoursAvant, "RG");
        // Document takes no payment mode, so it is attached afterwards. This link is what leads
        // from the payment to the account.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update facture set codereglement_id = '00000000-0000-7000-8004-000000000001' "
                           "where id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
    }
};

} // namespace

TEST_F(ListeTresorerie, TheParameterIsThePeriodAndItsDatesOrNull) {
    const QString per = QStringLiteral(R"({"codeperiode_id":"00000000-0000-7000-8000-000000002026",)");
    TListeTresorerieInfoParams p;
    p.SetCodePeriode(periode);
    EXPECT_EQ(ParametreEtatTresorerie(p)->ToJson(),
              per + QStringLiteral(R"("datedeb":null,"datefin":null})"));
    p.Datedeb = DateTime::FromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // A negative date counts as no date and goes out as null, just like one that was never set.
    p.DateFin = -1;
    EXPECT_TRUE(
        ParametreEtatTresorerie(p)->ToJson().startsWith(per + QStringLiteral(R"("datedeb":"2026-03-01)")));
    EXPECT_TRUE(ParametreEtatTresorerie(p)->ToJson().endsWith(QStringLiteral(R"("datefin":null})")));
}

// Without dates RIB-B has debits of 1000 + 500 + 120 + 300 = 1920 and credits of 200 + 50 = 250,
// hence 1670. With dates it opens at 1000 - 200 = 800, takes in 500 + 120 = 620, pays out 50 and
// closes at 800 + 620 - 50 = 1370.
TEST_F(ListeTresorerie, BalancesBeforeAndWithinTheDatesAndTheirSums) {
    Document(InitB, 17, 1000, 0, 40, "SI");
    Document(OperB, 18, 0, 200, 30, "OP-1");
    Document(OperB, 18, 500, 0, 10, "OP-2");
    Document(OperB, 18, 0, 50, 5, "OP-3");
    PaiementParMode(CompteB, 120, 2);
    // One transfer touches two accounts: 300 is credited to CAI-1, which ends at -300, and debited
    // to RIB-B.
    Transfert(OperA, OperB, 300, 1);
    // Another exercise's movement counts nowhere.
    Exec(QStringLiteral("insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
                        "('00000000-0000-7000-8000-000000002025', 'Exercice 2025', '2025-01-01', "
                        "'2025-12-31', false, true)"));
    // Dated three days back, inside the period asked for below, so only its exercise can keep it
    // out of the balances.
    const TGUID ancien = Document(OperB, 18, 9999, 0, 3, "OLD");
    Exec(QStringLiteral("update facture set codeperiode_id = '00000000-0000-7000-8000-000000002025' "
                        "where numfact = 'OLD'"));
    Q_UNUSED(ancien);

    // Without dates: the whole exercise, so nothing before it.
    TFrKvListeTresorerie *tout = Ouvrir();
    EXPECT_EQ(Lignes(tout), (QStringList{"CAI-1 0 0 300 -300", "CHQ 0 0 0 0", "RIB-B 0 1920 250 1670"}));

    const TDateTime deb = DateTime::Today() - 15;
    // A whole day is 1, so 0.99999 reaches the last second of the day. The payment made two days
    // ago is counted and the transfer of the day after is not.
    const TDateTime fin = DateTime::Today() - 2 + 0.99999;
    TFrKvListeTresorerie *f = Ouvrir(deb, fin);
    EXPECT_EQ(Lignes(f), (QStringList{"CAI-1 0 0 0 0", "CHQ 0 0 0 0", "RIB-B 800 620 50 1370"}))
        << "opening = movements of the exercise before the start; the transfer is after the end";
    TGridDataController *dc = f->view()->DataController();
    // Only RIB-B has amounts in this period, so each footer sum equals that account's own figure.
    for (const auto &[colonne, somme] : {std::pair{"SOLDEINIT", 800.0}, std::pair{"SOLDEFINAL", 1370.0}}) {
        TGridSummaryItem *s =
            dc->SummaryItem(f->view()->ColByName(QLatin1String(colonne)), TGridSummaryPosition::Footer);
        ASSERT_NE(s, nullptr) << colonne;
        EXPECT_DOUBLE_EQ(dc->FooterSummaryValue(*s).toDouble(), somme) << colonne;
    }

    // One rule with the account's statement: its last closing balance is the state's.
    TMvtBanqueInfoParams m;
    m.SetId(G(CompteB));
    m.SetCodePeriode(periode);
    m.Datedeb = deb;
    m.DateFin = fin;
    m.filtre = 0;
    // The highest ordre is the last line of the statement, whose balance must equal the one the
    // list shows for the same account and dates.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select soldefinal from calmvtbanque(cast(:p as jsonb)) order by ordre desc limit 1"),
        true);
    q->ParamByName(QStringLiteral("p"))->SetAsString(ParametreMvtBanque(m)->ToJson());
    q->Execute();
    ASSERT_FALSE(q->Eof());
    EXPECT_DOUBLE_EQ(q->AsDouble(0), 1370);
}

TEST_F(ListeTresorerie, ARowOpensTheAccountsMovementsOverTheSameDates) {
    Document(OperB, 18, 500, 0, 10, "OP-2");
    const TDateTime deb = DateTime::Today() - 15, fin = DateTime::Today() + 0.99999;
    TFrKvListeTresorerie *f = Ouvrir(deb, fin);
    const int r = Ligne(f, CompteB);
    // Ligne gives -1 for a missing account, which must not be passed on as a row to focus.
    ASSERT_GE(r, 0);
    f->view()->DataController()->SetFocusedRecordIndex(r);
    // Windows are counted relative to this number, so any already open do not disturb the checks.
    const int avant = int(Mouvements().size());
    EXPECT_TRUE(f->OuvrirEnregistrement(2)) << "any mouse button";
    ASSERT_EQ(Mouvements().size(), avant + 1);
    TFoKvMvtBanque *w = Mouvements().last();
    for (TFoKvMvtBanque *m : Mouvements())
        fenetres << m;
    // The cast yields null if the window was given another kind of parameters, hence the check
    // before they are read.
    auto *mp = dynamic_cast<TMvtBanqueInfoParams *>(w->GetFrame()->InfoParams());
    ASSERT_NE(mp, nullptr);
    EXPECT_EQ(mp->Id(), G(CompteB));
    EXPECT_EQ(mp->CodePeriode(), periode);
    // The bounds must arrive unchanged, time of day included, or the statement would cover another
    // period than the row it was opened from.
    EXPECT_DOUBLE_EQ(mp->Datedeb, deb);
    EXPECT_DOUBLE_EQ(mp->DateFin, fin);

    // "Mouvement" opens the focused account too.
    f->BtMvtCompte()->Click();
    // The same account gives a second window here; the one already open is not reused.
    ASSERT_EQ(Mouvements().size(), avant + 2);
    for (TFoKvMvtBanque *m : Mouvements())
        fenetres << m;
    EXPECT_EQ(Mouvements().last()->GetFrame()->InfoParams()->Id(), G(CompteB));
}

TEST_F(ListeTresorerie, NothingOpensWithoutAFocusedAccount) {
    // Removing the accounts empties the list, so there is no row to take the focus.
    Exec(QStringLiteral("delete from tresorerie"));
    TFrKvListeTresorerie *f = Ouvrir();
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    const int avant = int(Mouvements().size());
    // The call answers true even though it has nothing to open, so the number of windows is what
    // proves the point.
    EXPECT_TRUE(f->OuvrirEnregistrement(0));
    EXPECT_EQ(Mouvements().size(), avant);
}

TEST_F(ListeTresorerie, AFailedRefreshSaysWhyAndFreezesTheList) {
    TFrKvListeTresorerie *f = Ouvrir();
    ASSERT_EQ(f->view()->DataController()->RecordCount(), 3);
    // Renaming the function makes the next refresh fail in the database, while the list already on
    // screen keeps its three accounts.
    ExecAdmin(QStringLiteral("alter function caletatbanque(jsonb) rename to caletatbanque_ailleurs"));
    // Queued before the click, because the message comes up during the refresh and needs its
    // answer there.
    prompts.Add(TPromptResult::OK);
    f->bActualiserClick();
    // Renamed back before the first ASSERT, which returns on failure and would leave the function
    // missing for whatever runs next.
    ExecAdmin(QStringLiteral("alter function caletatbanque_ailleurs(jsonb) rename to caletatbanque"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    // Only the end of the message is compared; what precedes it is left open.
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("Effacer la sauvegarde des paramètres de la grille et recommencer")));
    // Answering the message does not lift the flag: it is still set after the click has returned.
    EXPECT_TRUE(f->GetInfoParams()->flgError);
    f->bActualiserClick();
    EXPECT_EQ(prompts.Asked().size(), 1) << "later refreshes do nothing";
}
