// The cost of goods sold analysis: what the window reads of the dossier's default method, what it
// sends, its summary line; then, on the real server, the analysis over a small month of sales
// under each method, and the default method saved by administrators only.

#include "dashboards/windows/CoutRevientVentes.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/JsonFull.h"
#include "tests/dashboards/CoutRevientFixture.h"
#include "tests/support/PgDossierTest.h"
#include "tests/support/PgFixtureSql.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected 2, 0, 0, false, false are the values a TCoutRevientMethode starts with, so a key
// that is turned down shows as its default. Keys are judged one by one: with mode 0 and rate 4
// both apply, while in the row with mode 3, base -1 and the rate "12" as a string, none does.
TEST(CoutRevientConfig, OnlyKeysOfTheRightKindAndRangeApply) {
    const struct {
        const char *Json;
        int Mode, Base;
        double Taux;
        bool Employes, Paie;
    } cas[] = {
        {"{}", 2, 0, 0, false, false},
        {"null", 2, 0, 0, false, false},
        {"[1, 2]", 2, 0, 0, false, false},
        {R"({"mode_imputation": 1, "base_imputation": 2, "taux_forfaitaire": 7.5, "inclure_employes": true,
             "inclure_paie": true})",
         1, 2, 7.5, true, true},
        {R"({"mode_imputation": 3, "base_imputation": -1, "taux_forfaitaire": "12"})", 2, 0, 0, false, false},
        {R"({"mode_imputation": 0, "taux_forfaitaire": 4})", 0, 0, 4, false, false},
        {R"({"mode_imputation": 1.5, "inclure_employes": "true", "inclure_paie": 1})", 2, 0, 0, false, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Json);
        // A fresh method for each row: values left by the row before would hide a key that was
        // ignored.
        TCoutRevientMethode m;
        AppliquerConfigCoutRevient(QString::fromUtf8(c.Json), m);
        EXPECT_EQ(m.Mode, c.Mode);
        EXPECT_EQ(m.Base, c.Base);
        EXPECT_DOUBLE_EQ(m.Taux, c.Taux);
        EXPECT_EQ(m.InclureEmployes, c.Employes);
        EXPECT_EQ(m.InclurePaie, c.Paie);
    }
}

// The text is compared whole, so key order and number format count: the rate 3 is written 3.0, and
// the employees flag, never set here, is still written as false.
TEST(CoutRevientConfig, SavedObjectHasItsFiveKeysInOrder) {
    TCoutRevientMethode m;
    m.Mode = 1;
    m.Base = 2;
    m.Taux = 3;
    m.InclurePaie = true;
    EXPECT_EQ(JsonConfigCoutRevient(m),
              QStringLiteral(R"({"mode_imputation":1,"base_imputation":2,"taux_forfaitaire":3.0,)"
                             R"("inclure_employes":false,"inclure_paie":true})"));
}

TEST(CoutRevientSynthese, FixedPointTotalsAndTheRateUnit) {
    TSyntheseCoutRevient s;
    // With no article counted the summary is this sentence alone, without totals.
    EXPECT_EQ(TexteSyntheseCoutRevient(s), QStringLiteral("Aucune vente sur la période sélectionnée."));

    // Ten cells of 0.1 make exactly 1 (a double sum would not), each total rounded to the cent.
    for (int i = 0; i < 10; ++i)
        s.CaHt.Ajouter(0.1);
    // EXPECT_EQ on doubles allows no tolerance, and ten additions of 0.1 in plain doubles stop
    // just below 1.
    EXPECT_EQ(s.CaHt.Valeur(), 1.0);
    s.Articles = 2;
    s.CoutAchat.Ajouter(1234.5);
    // Half a cent, to show the rounding: 10.005 must read 10.01 in the summary.
    s.Charges.Ajouter(10.005);
    s.MargeNette.Ajouter(-1243.505);
    s.PoolCharges = 300;
    s.PoolEmployes = 0;
    s.Taux = 44.11765;
    const QString pourcent = TexteSyntheseCoutRevient(s);
    EXPECT_TRUE(pourcent.startsWith(QStringLiteral("2 article(s) | CA HT : 1")));
    EXPECT_TRUE(pourcent.contains(QStringLiteral("taux : 44.12 %)"))) << pourcent.toStdString();
    EXPECT_TRUE(pourcent.contains(QStringLiteral("Charges indirectes imputées : 10.01 (pool expl. 300.00 + "
                                                 "employés 0.00,")))
        << pourcent.toStdString();
    // Same totals, only the unit flag and the rate change: 44.11765 was shown as a percentage,
    // 44.12 %, and 5 is now an amount per unit, 5.00 DA/u.
    s.ParUnite = true;
    s.Taux = 5;
    EXPECT_TRUE(TexteSyntheseCoutRevient(s).contains(QStringLiteral("taux : 5.00 DA/u)")));
}

// ---- on the server

struct TLigneCrv {
    // Calculer fills this struct by position. Eight of the nine members are doubles, so a changed
    // order here without the same change there would compile and mix up the figures.
    QString Code;
    double Quantite, Ca, Cout, Charges, MargeNette;
    double Taux, Pool, PoolEmployes;
};

class CoutRevientPg : public PgDossierTest {
protected:
    // The base class goes first because it provides db, which the sales are written to.
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        RemplirVentesCoutRevient(*db);
        // the other users gone; the test's own comes back, with the right to the payroll whose
        // slips the charges count
        ExecAdmin(QStringLiteral("DELETE FROM utilisateurs"));
    }

    // AMethode is the inside of a JSON object without its braces, for example "mode":0, and is
    // pasted as text after the other keys. The default bounds cover March and mix the two date
    // forms, a day alone and a full timestamp.
    QList<TLigneCrv> Calculer(const QString &AMethode, const QString &ADebut = QStringLiteral("2026-03-01"),
                              const QString &AFin = QStringLiteral("2026-03-31T00:00:00.000Z")) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT * FROM public.calc_cout_revient_ventes(:param)"),
                                      true);
        q->ParamByName(QStringLiteral("param"))
            ->SetAsString(QStringLiteral(R"({"codeperiode":null,"datedeb":"%1","datefin":"%2","mag":null,)"
                                         R"("idcess":null,%3})")
                              .arg(ADebut, AFin, AMethode));
        q->Execute();
        QList<TLigneCrv> r;
        // No row gives an empty list, which is how a period without sales is recognised.
        for (; !q->Eof(); q->Next()) {
            const auto n = [&q](const char *AChamp) { return q->AsNumeric(QLatin1String(AChamp)); };
            r << TLigneCrv{q->AsString(QStringLiteral("codearticle")),
                           n("quantite"),
                           n("ca_ht"),
                           n("cout_achat_direct"),
                           n("charges_indirectes"),
                           n("marge_nette"),
                           n("taux_indirect_applique"),
                           n("pool_charges_indirectes"),
                           n("pool_charges_employes")};
        }
        return r;
    }

    void Utilisateur(bool AAdministrateur) { UtilisateurCoutRevient(*db, AAdministrateur); }

    // Tries to save the method and returns the message the user would see, or "<aucun>" when the
    // save went through, so that a success cannot be mistaken for a message.
    QString Refus(const QString &AJson) {
        try {
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral("SELECT public.cout_revient_config_enregistrer(:p::jsonb)"), true);
            q->ParamByName(QStringLiteral("p"))->SetAsString(AJson);
            q->Execute();
        } catch (const std::exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }

    // Reads the saved method as text; "<null>" stands for nothing saved and stays distinct from an
    // empty text.
    QString Lire() {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT public.cout_revient_config_lire(NULL)::text"), true);
        q->Execute();
        return q->AsIsNull(0) ? QStringLiteral("<null>") : q->AsString(0);
    }
};

// Mode 0 charges nothing, even with a rate and both flags set. Mode 1 applies the given rate, and
// its pool is the sum of what was charged. Mode 2 spreads the real pool, and its rate is that pool
// divided by the base: cost for 0, turnover for 1, quantity for 2.
TEST_F(CoutRevientPg, EachMethodSpreadsItsChargesOverTheArticlesSold) {
    // Water: 8 sold for 800 at a CUMP of 60 (480); juice: 4 for 400 at the stock's 50 (200).
    const struct {
        // Mode 1: 10 % of the costs 480 and 200 gives 48 and 20, pool 68; 5 per unit on 8 and 4
        // units gives 40 and 20, pool 60, with the employees flag adding nothing.
        const char *Methode;
        // Mode 2: 300 over a cost of 680 is 44.1176 %, so water takes 211.76; 300 + 700 over a
        // turnover of 1200 is 83.3333 %, so 666.67; 300 + 200 over 12 units is 41.6667 each, so
        // 333.33. Employees count for 200 without the payroll and 700 with it.
        double ChargesEau, ChargesJus, Taux, Pool, PoolEmployes;
    } cas[] = {
        {R"("mode":0,"base":1,"taux":10,"inclure_employes":true,"inclure_paie":true)", 0, 0, 0, 0, 0},
        {R"("mode":1,"base":0,"taux":10,"inclure_employes":false,"inclure_paie":false)", 48, 20, 10, 68, 0},
        {R"("mode":1,"base":2,"taux":5,"inclure_employes":true,"inclure_paie":false)", 40, 20, 5, 60, 0},
        {R"("mode":2,"base":0,"taux":10,"inclure_employes":false,"inclure_paie":false)", 211.76, 88.24,
         44.1176, 300, 0},
        {R"("mode":2,"base":1,"taux":0,"inclure_employes":true,"inclure_paie":true)", 666.67, 333.33, 83.3333,
         300, 700},
        {R"("mode":2,"base":2,"taux":0,"inclure_employes":true,"inclure_paie":false)", 333.33, 166.67,
         41.6667, 300, 200},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Methode);
        const QList<TLigneCrv> r = Calculer(QString::fromUtf8(c.Methode));
        // Fatal, because the rows are then read by index.
        ASSERT_EQ(r.size(), 2);
        // by turnover, largest first
        EXPECT_EQ(r[0].Code, QStringLiteral("EAU"));
        EXPECT_DOUBLE_EQ(r[0].Quantite, 8);
        EXPECT_DOUBLE_EQ(r[0].Ca, 800);
        EXPECT_DOUBLE_EQ(r[0].Cout, 480);
        EXPECT_EQ(r[1].Code, QStringLiteral("JUS"));
        EXPECT_DOUBLE_EQ(r[1].Cout, 200);
        // The expected charges are written to the cent, hence a tolerance of half a cent; the rate
        // below has four decimals and its tolerance follows.
        EXPECT_NEAR(r[0].Charges, c.ChargesEau, 0.005);
        EXPECT_NEAR(r[1].Charges, c.ChargesJus, 0.005);
        EXPECT_NEAR(r[0].MargeNette, 800 - 480 - c.ChargesEau, 0.01);
        // The rate and both pools belong to the whole calculation and are repeated on every row.
        for (const TLigneCrv &l : r) {
            EXPECT_NEAR(l.Taux, c.Taux, 0.00005);
            EXPECT_DOUBLE_EQ(l.Pool, c.Pool);
            EXPECT_DOUBLE_EQ(l.PoolEmployes, c.PoolEmployes);
        }
    }
}

TEST_F(CoutRevientPg, APeriodWithoutSalesGivesNoRowAndTheColumnsAreTheWindows) {
    // May has no sale: the result is an empty list, not a row of zeros.
    EXPECT_TRUE(Calculer(QStringLiteral(R"("mode":2,"base":0,"taux":0)"), QStringLiteral("2026-05-01"),
                         QStringLiteral("2026-05-31"))
                    .isEmpty());
    // April alone: the April sale, whatever the day's hour.
    const QList<TLigneCrv> avril =
        Calculer(QStringLiteral(R"("mode":0)"), QStringLiteral("2026-04-05T00:00:00.000Z"),
                 QStringLiteral("2026-04-05"));
    ASSERT_EQ(avril.size(), 1);
    EXPECT_DOUBLE_EQ(avril[0].Quantite, 7);

    // LIMIT 0 returns no row but still describes the columns, so this check does not depend on the
    // data.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT * FROM public.calc_cout_revient_ventes('{}') LIMIT 0"), true);
    q->Execute();
    QStringList noms;
    for (int i = 0; i < q->FieldCount(); ++i)
        noms << q->FieldInfo(i).FieldName.toUpper();
    // One joined string checks names and order together: a column renamed, added, removed or moved
    // fails here. Names are put in capitals first because PostgreSQL folds unquoted names to lower
    // case.
    EXPECT_EQ(
        noms.join(QLatin1Char(' ')),
        QStringLiteral("ID CODEARTICLE DESIGNATION CATARTICLE UNITE QUANTITE CA_HT PU_VENTE_MOYEN "
                       "COUT_ACHAT_DIRECT COUT_ACHAT_UNITAIRE CHARGES_INDIRECTES CHARGES_INDIRECTES_UNIT "
                       "COUT_REVIENT_TOTAL COUT_REVIENT_UNITAIRE MARGE_BRUTE MARGE_NETTE TAUX_MARGE_NETTE "
                       "TAUX_INDIRECT_APPLIQUE POOL_CHARGES_INDIRECTES POOL_CHARGES_EMPLOYES MODE_APPLIQUE "
                       "BASE_APPLIQUE"));
}

// The dates of a list's parameter: a zone offset after a time is left aside, a date alone keeps
// its day (its "-01" is no offset).
TEST_F(CoutRevientPg, ParameterDatesKeepTheirDay) {
    // The time is never shifted by its offset: 10:00 at +01:00 stays 10:00. An empty text gives
    // NULL rather than an error.
    const struct {
        const char *Texte;
        const char *Date;
    } cas[] = {
        {"2026-01-01", "2026-01-01 00:00:00"},
        {"2026-03-31T23:59:59.999Z", "2026-03-31 23:59:59.999"},
        {"2026-03-31T10:00:00.000+01:00", "2026-03-31 10:00:00"},
        {"2026-03-31 10:00:00-05", "2026-03-31 10:00:00"},
        {"", "<null>"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Texte);
        // The cast to text lets the server write the timestamp, so no date conversion on the
        // client side enters the comparison. PostgreSQL drops zero fractions, which is why .000
        // disappears and .999 stays.
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT velmor_runtime.date_parametre(:t)::text"), true);
        q->ParamByName(QStringLiteral("t"))->SetAsString(QString::fromLatin1(c.Texte));
        q->Execute();
        EXPECT_EQ(q->AsIsNull(0) ? QStringLiteral("<null>") : q->AsString(0), QString::fromLatin1(c.Date));
    }
}

// The steps build on each other: nothing saved, a refusal that must leave nothing behind, a save
// by an administrator, then bad values sent by that same administrator, so that the refusal comes
// from the values and not from the rights.
TEST_F(CoutRevientPg, TheDefaultMethodIsSavedByAdministratorsOnly) {
    EXPECT_EQ(Lire(), QStringLiteral("<null>"));
    const QString methode =
        QStringLiteral(R"({"mode_imputation":1,"base_imputation":2,"taux_forfaitaire":2.5,)"
                       R"("inclure_employes":false,"inclure_paie":true})");
    Utilisateur(false);
    EXPECT_EQ(
        Refus(methode),
        QStringLiteral("Seul un administrateur du dossier peut enregistrer le paramétrage par défaut."));
    EXPECT_EQ(Lire(), QStringLiteral("<null>"));

    Utilisateur(true);
    EXPECT_EQ(Refus(methode), QStringLiteral("<aucun>"));
    TCoutRevientMethode lue;
    // The saved method is read back through the window's own reader instead of comparing texts,
    // since jsonb keeps neither the key order nor the spacing of what was sent.
    AppliquerConfigCoutRevient(Lire(), lue);
    EXPECT_EQ(lue.Mode, 1);
    EXPECT_EQ(lue.Base, 2);
    EXPECT_DOUBLE_EQ(lue.Taux, 2.5);
    EXPECT_FALSE(lue.InclureEmployes);
    EXPECT_TRUE(lue.InclurePaie);

    // Out of range or of the wrong kind: refused, the saved method stays.
    for (const char *faux : {R"({"mode_imputation":3,"base_imputation":0,"taux_forfaitaire":0,)"
                             R"("inclure_employes":false,"inclure_paie":false})",
                             R"({"mode_imputation":1,"base_imputation":0,"taux_forfaitaire":"2",)"
                             R"("inclure_employes":false,"inclure_paie":false})"}) {
        SCOPED_TRACE(faux);
        // Only the start of the message is compared, the same for a mode out of range and for a
        // rate given as a string.
        EXPECT_TRUE(Refus(QString::fromUtf8(faux))
                        .startsWith(QStringLiteral("Paramétrage du coût de revient illisible")));
    }
    AppliquerConfigCoutRevient(Lire(), lue);
    EXPECT_EQ(lue.Mode, 1);
}

} // namespace
