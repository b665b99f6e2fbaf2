// The computation of pay slips over a real dossier with the demo payroll reference: every amount
// expected here is worked out from the fixture's own rows (contracts, clocked days, entries,
// loans) and the dated legal values read from the dossier's tables for the month.

#include "tests/payroll/PaieFichesFixture.h"

#include <QtCore/QStringList>

using namespace PaieFichesTest;

namespace {

// These tests run the dossier's pay computation and compare what it stores with amounts worked out
// in C++ from the same inputs. In most tests Employe creates an employee with dated contracts,
// Fiche prepares the slip of a month, Saisie adds entries to it, and Calculer fills it. Lignes and
// Total then read back the slip's lines and its totals. Entries and clocked days have to be in
// place before Calculer runs, and a changed input shows only after another Calculer. Legal
// supplies the rates and the tax scale for the tested month, so expectations follow the dossier's
// tables.
class PaieCalcul : public PaieFichesBase {};

} // namespace

TEST_F(PaieCalcul, AFullMonthFollowsTheModelAndTheLegalValuesOfItsOwnMonth) {
    // A new CNAS rate from July on: June keeps the former one.
    Exec(QStringLiteral(
        "INSERT INTO paie_constante_valeur (constante_id, dateeffet, valeur) SELECT id, '2025-07-01', "
        "9.5 FROM paie_constante WHERE code = 'CNAS_SALARIE'"));
    const QString e = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    // The two months sit on either side of the new rate. In July the employee's share is 63000 *
    // 9.5 / 100 = 5985, while June must still use the value that was in force before.
    for (const char *mois : {"2025-06-01", "2025-07-01"}) {
        SCOPED_TRACE(mois);
        const QDate m = QDate::fromString(QLatin1String(mois), Qt::ISODate);
        const TLegal legal = Legal(m);
        const QString f = Fiche(e, mois);
        // The four values are spliced in as SQL text, hence "NULL" for those left out. PANIER gets
        // 250 per worked day, TRANSP a fixed 2000 and IEP a rate of 5 percent.
        Saisie(f, "PANIER", "NULL", "250", "NULL", "NULL");
        Saisie(f, "TRANSP", "NULL", "NULL", "NULL", "2000");
        Saisie(f, "IEP", "NULL", "NULL", "5", "NULL");
        Calculer(f);
        const QMap<QString, TLigne> l = Lignes(f);
        // QMap keeps its keys sorted, so this list is in alphabetical order and not in the order
        // of the lines on the slip.
        EXPECT_EQ(QStringList(l.keys()), (QStringList{"CNAS", "IEP", "IRG", "PANIER", "SB", "TRANSP"}));
        // no clocking in the month: its working days under contract count as worked
        const int jours = JoursOuvrables(m);
        EXPECT_EQ(l["SB"].gain, 60000);
        EXPECT_EQ(l["SB"].nombre, jours);
        EXPECT_EQ(l["IEP"].gain, 3000);
        // The saisie flag tells a line fed by an entry from one that the model works out alone,
        // such as the base salary.
        EXPECT_TRUE(l["IEP"].saisie);
        EXPECT_FALSE(l["SB"].saisie);
        EXPECT_EQ(l["PANIER"].gain, jours * 250);
        // Contributory base: 60000 of salary plus 3000 of seniority. The transport and basket
        // allowances stay outside it, though both count in the gross.
        const double cotisable = 63000;
        const double cnas = Centime(cotisable * legal.constantes["CNAS_SALARIE"] / 100);
        EXPECT_NEAR(l["CNAS"].retenue, cnas, 0.001);
        EXPECT_NEAR(l["CNAS"].patronal, Centime(cotisable * legal.constantes["CNAS_PATRONAL"] / 100), 0.001);
        const double brut = 60000 + 3000 + 2000 + jours * 250;
        const double imposable = brut - cnas;
        // The tax line shows its base rounded down to a multiple of ten. With 22 working days in
        // July the taxable amount would be 70500 - 5985 = 64515, and the base 64510.
        EXPECT_NEAR(l["IRG"].base, std::floor(imposable / 10) * 10, 0.001);
        const double irg = legal.Irg(imposable);
        EXPECT_NEAR(l["IRG"].retenue, irg, 0.001);
        EXPECT_NEAR(Total(f, "brut"), brut, 0.001);
        // the deduction is not itself contributory: the base stays
        EXPECT_NEAR(Total(f, "cotisable"), cotisable, 0.001);
        EXPECT_NEAR(Total(f, "imposable"), imposable, 0.001);
        // Only what the employee bears is counted here. The employer's share checked above stays
        // out of both the deductions and the net.
        EXPECT_NEAR(Total(f, "retenues"), cnas + irg, 0.001);
        EXPECT_NEAR(Total(f, "net"), brut - cnas - irg, 0.001);
        EXPECT_NEAR(Total(f, "jours_travailles"), jours, 0.001);
        EXPECT_NE(Texte(QStringLiteral("SELECT datecalcul FROM facture_paie WHERE facture_id = '%1'").arg(f)),
                  QStringLiteral("<null>"));
        // the document carries the net, and a second computation replaces the lines
        EXPECT_NEAR(Nombre(QStringLiteral("SELECT ttc FROM facture WHERE id = '%1'").arg(f)),
                    brut - cnas - irg, 0.001);
        Calculer(f);
        // Six is the number of item codes listed above. If a new computation added lines instead
        // of replacing them, this would be 12.
        EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM listfacture WHERE codefact_id = '%1'").arg(f)),
                  6);
    }
}

TEST_F(PaieCalcul, AnAmendmentInTheMonthPaysEachContractForItsDays) {
    // The contracts adjoin without gap or overlap: the first ends on the 15th and the next starts
    // on the 16th. An empty end date leaves a contract open.
    const QString e = Employe("BENALI", {{"2020-01-01", "2025-06-15", 40000}, {"2025-06-16", "", 50000}});
    const QString f = Fiche(e, "2025-06-01");
    Calculer(f);
    const TLigne sb = Lignes(f)["SB"];
    // Each salary is prorated by calendar days over 30, giving 20000 + 25000 = 45000.
    EXPECT_NEAR(sb.gain, Centime(40000.0 * 15 / 30 + 50000.0 * 15 / 30), 0.001);
    // The number of days is counted once over the month, since the two contracts together cover
    // all of it.
    EXPECT_EQ(sb.nombre, JoursOuvrables(QDate(2025, 6, 1)));
    // an employee who leaves mid-month is paid his days only
    const QString parti = Employe("CHERIF", {{"2020-01-01", "2025-06-10", 45000}});
    const QString g = Fiche(parti, "2025-06-01");
    Calculer(g);
    // Ten days of June out of 30 give 45000 * 10 / 30 = 15000.
    EXPECT_NEAR(Lignes(g)["SB"].gain, Centime(45000.0 * 10 / 30), 0.001);
}

TEST_F(PaieCalcul, ClockedLeaveAndUnpaidDaysCountAsTheTimeClockingSays) {
    const QDate juin(2025, 6, 1);
    const QString e = Employe("DJAMEL", {{"2020-01-01", "", 48000}});
    // two days of paid leave and one day of sickness (unpaid) on working days
    Pointer(e, juin, {{2, QStringLiteral("CP")}, {3, QStringLiteral("CP")}, {4, QStringLiteral("MAL")}});
    const QString f = Fiche(e, "2025-06-01");
    Saisie(f, "PANIER", "NULL", "300", "NULL", "NULL");
    Calculer(f);
    const QMap<QString, TLigne> l = Lignes(f);
    // All three absences reduce the days worked, whether paid or not, and so the basket allowance
    // and the hours too.
    const int travailles = JoursOuvrables(juin) - 3;
    EXPECT_EQ(l["SB"].nombre, travailles);
    // Only the unpaid day lowers the salary, by one thirtieth: 48000 * 29 / 30 = 46400. The two
    // days of paid leave cost nothing here.
    EXPECT_NEAR(l["SB"].gain, Centime(48000.0 * (30 - 1) / 30), 0.001);
    EXPECT_EQ(l["PANIER"].gain, travailles * 300);
    EXPECT_EQ(Total(f, "jours_travailles"), travailles);
    // A worked day counts for 8 hours.
    EXPECT_EQ(Total(f, "heures"), travailles * 8);
}

TEST_F(PaieCalcul, EntriesOfOneItemAddUpAndDeletedOnesDoNotCount) {
    const QString e = Employe("ELHADI", {{"2020-01-01", "", 50000}});
    const QString f = Fiche(e, "2025-06-01");
    Saisie(f, "IEP", "NULL", "NULL", "4", "NULL");
    Saisie(f, "PRI", "NULL", "NULL", "4", "NULL");
    Saisie(f, "PRI", "NULL", "NULL", "6", "NULL");
    Saisie(f, "PRI", "NULL", "NULL", "50", "NULL");
    // Entries are deleted by dating datesuppression, so the row stays in the table and the
    // computation has to leave it out. Counted in, it would bring the bonus rate to 60.
    Exec(
        QStringLiteral("UPDATE paie_saisie SET datesuppression = now() WHERE facture_id = '%1' AND taux = 50")
            .arg(f));
    Calculer(f);
    const QMap<QString, TLigne> l = Lignes(f);
    EXPECT_EQ(l["IEP"].gain, 2000);
    // The two live entries are merged into a single line, with a rate of 4 + 6 = 10.
    EXPECT_EQ(l["PRI"].taux, 10);
    // The bonus applies to the salary plus seniority, 50000 + 2000, so the seniority amount has to
    // be known before the bonus is worked out.
    EXPECT_EQ(l["PRI"].base, 52000);
    EXPECT_EQ(l["PRI"].gain, 5200);
    EXPECT_TRUE(l["PRI"].saisie);
    // without its entries the bonus line is no longer written
    Exec(QStringLiteral("UPDATE paie_saisie SET datesuppression = now() WHERE facture_id = '%1'").arg(f));
    Calculer(f);
    EXPECT_FALSE(Lignes(f).contains(QStringLiteral("PRI")));
}

TEST_F(PaieCalcul, TheTaxFollowsTheScaleAtItsBoundsAndInsideTheSmoothingBand) {
    const QDate juin(2025, 6, 1);
    const TLegal legal = Legal(juin);
    // The cases below are built around this threshold. With another value in the reference they
    // would no longer test the bounds, so the test stops here.
    ASSERT_EQ(legal.constantes.value("IRG_EXONERATION"), 30000);
    // A salary of 20,000 DA and a taxable, non-contributory transport allowance bring the
    // taxable base to the amount of each case.
    for (const double imposable : {30000.0, 30010.0, 32500.0, 34990.0, 35000.0, 40000.0, 80000.0, 85005.0}) {
        SCOPED_TRACE(imposable);
        // A new employee for each case, because asking again for the slip of the same employee and
        // month would return the existing one with its earlier entries.
        const QString e = Employe("FERHAT", {{"2020-01-01", "", 20000}});
        const QString f = Fiche(e, "2025-06-01");
        const double cnas = Centime(20000 * legal.constantes["CNAS_SALARIE"] / 100);
        // The contribution depends on the salary alone, so the allowance can be solved directly.
        // At a rate of 9 percent it would be 1800, and a target of 30000 would need 11800: 20000 +
        // 11800 - 1800 = 30000. The temporary QByteArray lives until the call ends, which keeps
        // the pointer valid.
        Saisie(f, "TRANSP", "NULL", "NULL", "NULL",
               QByteArray::number(imposable - 20000 + cnas, 'f', 2).constData());
        Calculer(f);
        EXPECT_NEAR(Total(f, "imposable"), imposable, 0.001);
        const QMap<QString, TLigne> l = Lignes(f);
        const double irg = legal.Irg(imposable);
        // For an exempt amount the slip has no tax line, and value() then gives a default one to
        // compare with zero.
        EXPECT_NEAR(l.value(QStringLiteral("IRG")).retenue, irg, 0.001);
        // A tax of zero must leave no line at all, not a line showing 0.
        EXPECT_EQ(l.contains(QStringLiteral("IRG")), irg != 0);
    }
    // the smoothing really lowers the tax inside the band
    EXPECT_LT(legal.Irg(32500), legal.Bareme(32500) - 1000);
}

TEST_F(PaieCalcul, ALoanInstalmentIsDeductedInItsMonths) {
    const QString e = Employe("GHANEM", {{"2020-01-01", "", 70000}});
    Exec(QStringLiteral(
             "SELECT paie_pret_creer('%1', '2025-05-10', 25000, 10000, '2025-06-01', NULL, 'Avance')")
             .arg(e));
    // a deleted loan is no longer deducted
    const QString annule = Texte(
        QStringLiteral("SELECT paie_pret_creer('%1', '2025-05-10', 9000, 3000, '2025-06-01', NULL, 'Annulé')")
            .arg(e));
    // Were this loan still counted, June would show 13000 instead of 10000.
    Exec(QStringLiteral("UPDATE paie_pret SET datesuppression = now() WHERE id = '%1'").arg(annule));
    // The 25000 are spread as 10000 in June, 10000 in July and the remaining 5000 in August. No
    // July slip is made, yet August still takes the last 5000: the instalment follows the
    // calendar, not the slips computed before.
    for (const auto &[mois, retenue] : {std::pair{"2025-06-01", 10000.0}, std::pair{"2025-08-01", 5000.0}}) {
        SCOPED_TRACE(mois);
        const QString f = Fiche(e, mois);
        Calculer(f);
        EXPECT_EQ(Lignes(f)["PRET"].retenue, retenue);
    }
    // The loan ends in August, so September has no PRET line at all.
    const QString f = Fiche(e, "2025-09-01");
    Calculer(f);
    EXPECT_FALSE(Lignes(f).contains(QStringLiteral("PRET")));
}

TEST_F(PaieCalcul, ASlipIsNumberedInItsCategoryOnceForItsEmployeeAndMonth) {
    // the category is made on first use, before its mask is set
    Exec(QStringLiteral("SELECT paie_categorie_fiche()"));
    // With this mask a slip of 2025 is numbered FP25 followed by a counter of four digits, as in
    // FP250001.
    Exec(QStringLiteral(
        "UPDATE catfacture SET fmtcode = 'FP@yy####' WHERE typex = 20 AND categorie = 'FICHE DE PAYE'"));
    const QString e = Employe("HADJ", {{"2020-01-01", "", 40000}});
    const QString f = Fiche(e, "2025-06-17");
    // Any day stands for its month: the 17th and the 1st lead to the same slip, so calling again
    // creates no duplicate.
    EXPECT_EQ(Fiche(e, "2025-06-01"), f);
    // The document is dated the last day of the month and belongs to the employee's own
    // third-party account, while the period read further down is the first day.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT numfact || '|' || typex || '|' || datefact::date || '|' || "
                             "(codecli_id = (SELECT codecli_id FROM employe WHERE id = '%1')) FROM facture "
                             "WHERE id = '%2'")
                  .arg(e, f)),
        QStringLiteral("FP250001|20|2025-06-30|true"));
    // Number 2 follows directly, which shows that the repeated request for June used up no number
    // and that the counter runs on from one month to the next.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(Fiche(e, "2025-07-01"))),
        QStringLiteral("FP250002"));
    // Preparing a slip does not compute it, so datecalcul is still null.
    EXPECT_EQ(Texte(QStringLiteral(
                        "SELECT periode || '|' || (datecalcul IS NULL) FROM facture_paie WHERE facture_id "
                        "= '%1'")
                        .arg(f)),
              QStringLiteral("2025-06-01|true"));
    const QString sans = Employe("IDIR", {{"2020-01-01", "", 40000}}, nullptr);
    try {
        Fiche(sans, "2025-06-01");
        // Reached only if the creation did not throw, which would let a slip exist without an
        // employer.
        ADD_FAILURE() << "a slip without employer";
    } catch (const std::exception &x) {
        EXPECT_TRUE(MessageException(x).contains(QString::fromUtf8("n'a pas d'employeur")))
            << MessageException(x).toStdString();
    }
}

TEST_F(PaieCalcul, TheComputationIsRefusedOnALockedSlipOrMonthAndWithoutModel) {
    const QString e = Employe("KHELIF", {{"2020-01-01", "", 40000}});
    const QString f = Fiche(e, "2025-06-01");
    const QString numfact = Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(f));
    Exec(QStringLiteral("UPDATE facture SET verrou = true WHERE id = '%1'").arg(f));
    EXPECT_EQ(Refus(f),
              QString::fromUtf8("La fiche de paye n° %1 est verrouillée : elle ne peut pas être recalculée.")
                  .arg(numfact));
    // The slip is unlocked in the same call, so the next refusal can come only from the lock of
    // the month.
    Exec(QStringLiteral("UPDATE facture SET verrou = false WHERE id = '%1';"
                        "INSERT INTO paie_periode_verrou (employeur_id, periode) VALUES ('%2', '2025-06-01')")
             .arg(f, QLatin1String(Employeur)));
    EXPECT_EQ(Refus(f),
              QString::fromUtf8("Le mois 06/2025 est verrouillé pour cet employeur : la fiche n° %1 ne peut "
                                "pas être recalculée.")
                  .arg(numfact));
    // Both refusals came before anything was written: the slip was never computed and its gross is
    // still 0.
    EXPECT_EQ(Total(f, "brut"), 0);
    // The month's lock goes away together with the slip's model, which leaves the missing model as
    // the only reason to refuse.
    Exec(QStringLiteral("DELETE FROM paie_periode_verrou; UPDATE facture_paie SET modele_id = NULL"));
    EXPECT_EQ(Refus(f),
              QString::fromUtf8("Aucun modèle de paie pour KHELIF Test : choisissez-en un dans son dossier "
                                "ou dans sa catégorie."));
    // the category's model, then the employee file's, take the place of the slip's
    Exec(QStringLiteral("UPDATE catpersonel SET modelpaie_id = '%1'").arg(QLatin1String(Standard)));
    // An empty message means the computation went through.
    EXPECT_EQ(Refus(f), QString());
    // The model found through the category is written back to the slip.
    EXPECT_EQ(G(Texte(QStringLiteral("SELECT modele_id FROM facture_paie WHERE facture_id = '%1'").arg(f))),
              G(QLatin1String(Standard)));
    EXPECT_EQ(Refus(GuidToText(TGUID::New())),
              QString::fromUtf8("Ce document n'est pas une fiche de paye préparée."));
}

TEST_F(PaieCalcul, WhatWasPaidOnASlipComesFromItsLiveEmployeePayments) {
    const QString e = Employe("LOUNES", {{"2020-01-01", "", 40000}});
    const QString f = Fiche(e, "2025-06-01");
    // not computed: nothing remains to pay yet
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT acomptes || '|' || regle || '|' || coalesce(reste::text, 'null') FROM "
                             "paie_fiche_reglements('%1')")
                  .arg(f)),
        QStringLiteral("0|0|null"));
    Calculer(f);
    const double net = Total(f, "net");
    // Creates an employee payment: a document of kind 16 on the employee's account, marked as
    // advance or salary in its metadata. It is not tied to any slip yet; the caller does that.
    auto paiement = [&](const char *ANature, double ATtc) {
        const QString id = GuidToText(TGUID::New());
        Exec(
            QStringLiteral(
                "INSERT INTO facture (id, typex, ttc, codecli_id, metadata) SELECT '%1', 16, %2, codecli_id, "
                "jsonb_build_object('paie', '%3') FROM employe WHERE id = '%4'")
                .arg(id)
                .arg(ATtc, 0, 'f', 2)
                .arg(QLatin1String(ANature), e));
        return id;
    };
    const QString acompte = paiement("acompte", 5000);
    // An advance reaches the slip through an imputation, which carries the amount taken from it.
    Exec(QStringLiteral(
             "INSERT INTO paie_reglement (facture_id, employe_id, acompte) VALUES ('%1', '%2', true);"
             "INSERT INTO paie_imputation (reglement_id, fiche_id, montant) VALUES ('%1', '%3', 5000)")
             .arg(acompte, e, f));
    const QString salaire = paiement("salaire", 20000);
    // A salary payment is tied to the slip by a document link and counts for its own total.
    Exec(QStringLiteral("INSERT INTO lienfact (codefactcopie_id, codefactcolle_id) VALUES ('%1', '%2')")
             .arg(salaire, f));
    // a deleted payment counts no more
    const QString annule = paiement("salaire", 7000);
    // If it counted despite its deletion date, regle would read 27000 instead of 20000.
    Exec(QStringLiteral("INSERT INTO lienfact (codefactcopie_id, codefactcolle_id) VALUES ('%1', '%2');"
                        "UPDATE facture SET datesuppression = now() WHERE id = '%1'")
             .arg(annule, f));
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT * FROM paie_fiche_reglements('%1')").arg(f), true);
    q->Execute();
    EXPECT_EQ(q->AsFloat64(QStringLiteral("acomptes")), 5000);
    EXPECT_EQ(q->AsFloat64(QStringLiteral("regle")), 20000);
    // The remainder takes off both kinds of payment: 5000 + 20000 = 25000.
    EXPECT_NEAR(q->AsFloat64(QStringLiteral("reste")), net - 25000, 0.001);
}

TEST_F(PaieCalcul, ThePayBookListsTheComputedLinesOfItsMonthsAndEmployer) {
    Exec(QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale) VALUES ('0190c333-0000-7000-8000-000000000001', "
        "'AUTRE SARL')"));
    const QString a = Employe("MANSOURI", {{"2020-01-01", "", 40000}});
    const QString b = Employe("NAIT", {{"2020-01-01", "", 40000}}, "0190c333-0000-7000-8000-000000000001");
    // Six computed slips, for three months and two employers, at three lines each.
    for (const char *mois : {"2025-05-01", "2025-06-01", "2025-07-01"})
        for (const QString &e : {a, b})
            Calculer(Fiche(e, mois));
    // a slip prepared but not computed has no line to list
    Fiche(Employe("OUALI", {{"2020-01-01", "", 40000}}), "2025-06-01");
    // Sums up the pay book for a JSON filter as the distinct "month name" pairs, then the number
    // of lines. The count is not distinct, so a duplicated or lost line changes it even when the
    // pairs stay the same.
    auto livre = [&](const QString &AParam) {
        return Texte(
            QStringLiteral("SELECT string_agg(DISTINCT to_char(periode, 'MM') || ' ' || nom, ',') || '|' || "
                           "count(*) FROM paie_livre('%1'::jsonb)")
                .arg(AParam));
    };
    // SB, CNAS and IRG lines per slip
    EXPECT_EQ(livre(QStringLiteral(R"({"du":"2025-06-01","au":"2025-07-01"})")),
              QStringLiteral("06 MANSOURI,06 NAIT,07 MANSOURI,07 NAIT|12"));
    // One employer over two months: two slips of three lines, hence 6.
    EXPECT_EQ(livre(QStringLiteral(R"({"employeur":"0190c333-0000-7000-8000-000000000001","du":"2025-05-01",)"
                                   R"("au":"2025-06-01"})")),
              QStringLiteral("05 NAIT,06 NAIT|6"));
    // A null employer means all of them. The end lies before the start, and the book then covers
    // the starting month alone.
    EXPECT_EQ(livre(QStringLiteral(R"({"employeur":null,"du":"2025-07-01","au":"2025-05-01"})")),
              QStringLiteral("07 MANSOURI,07 NAIT|6"));
    // Without an end the book is limited to May. NAIT has slips in June and July too, and their
    // lines would otherwise repeat the three codes.
    EXPECT_EQ(Texte(QStringLiteral("SELECT string_agg(code || ':' || nature, ',' ORDER BY ordre) FROM "
                                   "paie_livre('{\"du\":\"2025-05-01\"}') WHERE nom = 'NAIT'")),
              QStringLiteral("SB:Gain,CNAS:Retenue,IRG:Retenue"));
}
