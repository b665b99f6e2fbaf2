// The HR statements of the dossier over real computed pay slips (the demo payroll reference): the
// CNAS, IRG and annual DAS statements, the register's movement columns, and the integration of a
// final settlement into a slip.

#include "tests/payroll/PaieFichesFixture.h"

#include "platform/JsonFull.h"

using namespace PaieFichesTest;

namespace {

// A second employer, so that a statement limited to one employer can be told from one covering
// them all.
const char *const RhTestAutreEmployeur = "0190e7a5-0000-7000-8001-000000000002";

// Each test starts from three employees with computed slips for March, April and May 2025: amrani
// still employed, benali leaving on 20 May, and autre working for the other employer.
class RhEtatsSql : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        // A skip or a fatal failure in the base method returns from that method alone. Without
        // this test the statements below would run on a setup that did not complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The UPDATE has no WHERE clause, so it must come before the INSERT: in the other order
        // the second employer would receive the same numbers.
        Exec(QStringLiteral(
                 "UPDATE employeur SET noadherent = '16-1234567-89', matfiscal = '001216012345678';"
                 "INSERT INTO employeur (id, raisonsociale, noadherent) VALUES ('%1', 'SPA AUTRE', '31-1')")
                 .arg(QLatin1String(RhTestAutreEmployeur)));
        // Each contract is given as start, end and salary; an empty end means it is still running.
        amrani = Employe("AMRANI", {{"2019-01-01", "", 60000}});
        benali = Employe("BENALI", {{"2024-06-01", "2025-05-20", 45000}});
        autre = Employe("ZITOUNI", {{"2020-01-01", "", 50000}}, RhTestAutreEmployeur);
        // The number typed in the file, 3, differs on purpose from the two children inserted, so
        // the IRG test can tell which of the two a statement reads. The ";" in the address checks
        // that the SQL side leaves it alone.
        Exec(QStringLiteral(
                 "UPDATE employe SET etatcivil = 'M', nbrenfant = 3, noss = '841234567890', "
                 "adresse = '5 rue A; Alger' WHERE id = '%1';"
                 "INSERT INTO enfantemploye (employe_id, prenom) VALUES ('%1', 'Lina'), ('%1', 'Adam')")
                 .arg(amrani));
        // The months must stay in this order: the tests read fiches[e][0] as March, [1] as April
        // and [2] as May, and Attendu relies on it too.
        for (const char *mois : {"2025-03-01", "2025-04-01", "2025-05-01"}) {
            for (const QString &e : {amrani, benali, autre}) {
                const QString f = Fiche(e, mois);
                // A bonus in April makes its gross the highest.
                if (e == amrani && QLatin1String(mois) == QLatin1String("2025-04-01"))
                    Saisie(f, "TRANSP", "NULL", "NULL", "NULL", "6000");
                // Computed after the bonus is entered, so that April's totals include it.
                Calculer(f);
                fiches[e].push_back(f);
            }
        }
    }

    struct TFigures {
        double brut = 0, cotisable = 0, imposable = 0, net = 0, jours = 0, cnas = 0, patronal = 0, irg = 0;
        int n = 0;
    };
    // What the slips of an employee hold, read from their headers and the legal rates of the month:
    // 9 % and 26 % of the contributory base, the monthly IRG scale on the taxable base.
    TFigures Attendu(const QString &AEmploye, std::initializer_list<int> AMois) {
        TFigures r;
        for (int m : AMois) {
            // Month 3 is index 0, so the months accepted are 3, 4 and 5; a smaller one would wrap
            // around in the cast to size_t.
            const QString f = fiches[AEmploye][size_t(m - 3)];
            const double cot = Total(f, "cotisable"), imp = Total(f, "imposable");
            const TLegal l = Legal(QDate(2025, m, 1));
            r.brut += Total(f, "brut");
            r.cotisable += cot;
            r.imposable += imp;
            r.net += Total(f, "net");
            r.jours += Total(f, "jours_travailles");
            // Contributions are rounded to the centime slip by slip and then added. The rounding
            // of a total could differ by a centime or so, which is why the tests compare these
            // sums with a wider tolerance than the bases.
            r.cnas += Centime(cot * l.constantes.value("CNAS_SALARIE") / 100);
            r.patronal += Centime(cot * l.constantes.value("CNAS_PATRONAL") / 100);
            // The scale is monthly, so the tax is worked out on each slip's own base; applying it
            // once to the sum of the months would give a different amount.
            r.irg += l.Irg(imp);
            ++r.n;
        }
        return r;
    }
    // One statement row of an employee as "column=value" texts.
    QMap<QString, QString> Ligne(const QString &AFonction, const QString &AParam, const QString &AEmploye) {
        QMap<QString, QString> r;
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT * FROM %1('%2'::jsonb) WHERE id = '%3'").arg(AFonction, AParam, AEmploye),
            true);
        q->Execute();
        // When the employee does not have exactly one row, the map holds just the count under
        // "<lignes>". The columns the tests then ask for come back empty, so their text
        // comparisons fail instead of reading a wrong row.
        if (q->RecordCount() != 1) {
            r[QStringLiteral("<lignes>")] = QString::number(q->RecordCount());
            return r;
        }
        // A null is written as "<null>" to keep it apart from a column that does not exist, for
        // which QMap::value gives an empty text.
        for (int c = 0; c < q->FieldCount(); ++c)
            r[q->FieldInfo(c).FieldName] = q->IsNull(0, c) ? QStringLiteral("<null>") : q->AsString(c);
        return r;
    }
    // The names are sorted inside the aggregate, so the result does not depend on the order of the
    // rows, and an employee returned twice would appear twice.
    QString Noms(const QString &AFonction, const QString &AParam) {
        return Texte(QStringLiteral("SELECT string_agg(nom, ',' ORDER BY nom) FROM %1('%2'::jsonb)")
                         .arg(AFonction, AParam));
    }

    QString amrani, benali, autre;
    // Slip identifiers by employee, in month order from March.
    QMap<QString, std::vector<QString>> fiches;
};

} // namespace

TEST_F(RhEtatsSql, TheCnasStatementSumsTheSlipsOfTheRangeByEmployee) {
    const QString p = QStringLiteral(R"({"employeur":"%1","du":"2025-03-01","au":"2025-05-01",)"
                                     R"("verrouillees_seulement":false})")
                          .arg(QLatin1String(Employeur));
    // benali is listed although he left during the range, since he has slips in it; autre belongs
    // to the other employer and stays out.
    EXPECT_EQ(Noms(QStringLiteral("rh_etat_cnas"), p), QStringLiteral("AMRANI,BENALI"));
    const TFigures a = Attendu(amrani, {3, 4, 5});
    const QMap<QString, QString> l = Ligne(QStringLiteral("rh_etat_cnas"), p, amrani);
    EXPECT_EQ(l.value("employeur_adherent"), QStringLiteral("16-1234567-89"));
    EXPECT_EQ(l.value("nb_fiches"), QStringLiteral("3"));
    // The days are compared as whole-number text, so the expected sum is rounded after the three
    // months are added.
    EXPECT_EQ(l.value("jours_travailles"), QString::number(qRound(a.jours)));
    EXPECT_NEAR(l.value("brut").toDouble(), a.brut, 0.005);
    EXPECT_NEAR(l.value("base_cotisable").toDouble(), a.cotisable, 0.005);
    // The tolerance allows one centime of rounding for each of the three slips.
    EXPECT_NEAR(l.value("part_salariale").toDouble(), a.cnas, 0.03);
    EXPECT_NEAR(l.value("part_patronale").toDouble(), a.patronal, 0.03);
    EXPECT_NEAR(l.value("total_cotisation").toDouble(), a.cnas + a.patronal, 0.05);
    // The statements give dates as day/month/year text, and a running contract gives a null exit.
    EXPECT_EQ(l.value("dateentree"), QStringLiteral("01/01/2019"));
    EXPECT_EQ(l.value("datesortie"), QStringLiteral("<null>"));
    // the employee who left: his exit, and no slip after it
    EXPECT_EQ(Ligne(QStringLiteral("rh_etat_cnas"), p, benali).value("datesortie"),
              QStringLiteral("20/05/2025"));

    // every employer, a single month, an inverted range read as the first month
    EXPECT_EQ(Noms(QStringLiteral("rh_etat_cnas"), QStringLiteral(R"({"employeur":null,"du":"2025-04-01"})")),
              QStringLiteral("AMRANI,BENALI,ZITOUNI"));
    // From May back to March the count is 1, May's slip alone. Swapping the two bounds would have
    // given 3.
    EXPECT_EQ(Ligne(QStringLiteral("rh_etat_cnas"),
                    QStringLiteral(R"({"du":"2025-05-01","au":"2025-03-01"})"), amrani)
                  .value("nb_fiches"),
              QStringLiteral("1"));
}

// Sums of amounts whose binary floating sum is not exact (10000.1 + 20000.2 + 30000.3) come out
// to the centime in every statement.
TEST_F(RhEtatsSql, StatementSumsAreExactToTheCentime) {
    // The totals are written straight into the computed slips, and no computation follows, as it
    // would overwrite them. The cast on the first identifier gives the whole column of the VALUES
    // list its uuid type.
    Exec(QStringLiteral("UPDATE facture_paie SET brut = v.x, cotisable = v.x, imposable = v.x FROM "
                        "(VALUES ('%1'::uuid, 10000.1), ('%2', 20000.2), ('%3', 30000.3)) v (id, x) "
                        "WHERE facture_id = v.id")
             .arg(fiches[amrani][0], fiches[amrani][1], fiches[amrani][2]));
    const QString mois = QStringLiteral(R"({"du":"2025-03-01","au":"2025-05-01"})");
    const struct {
        const char *Fonction, *Colonne;
        QString Param;
    } cas[] = {
        {"rh_etat_cnas", "brut", mois},
        {"rh_etat_cnas", "base_cotisable", mois},
        {"rh_etat_irg", "imposable", mois},
        {"rh_etat_das_annuelle", "total_assiette", QStringLiteral(R"({"annee":2025})")},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Fonction) + "." + c.Colonne);
        // The comparison is made on the database's own text, without a conversion to double or a
        // tolerance, so even a tiny binary remainder in the sum would show. The annual case gives
        // the same 60000.6 because these three slips are the employee's only ones in 2025.
        EXPECT_EQ(Texte(QStringLiteral("SELECT %1::text FROM %2('%3'::jsonb) WHERE id = '%4'")
                            .arg(QLatin1String(c.Colonne), QLatin1String(c.Fonction), c.Param, amrani)),
                  QStringLiteral("60000.6"));
    }
}

TEST_F(RhEtatsSql, OnlyComputedLiveSlipsCountAndTheLockedOptionKeepsLockedMonths) {
    // March locked for the employer; one April slip deleted, one May slip not computed
    Exec(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-03-01', true);"
                        "UPDATE facture SET datesuppression = now() WHERE id = '%2';"
                        "UPDATE facture_paie SET datecalcul = NULL WHERE facture_id = '%3';")
             .arg(QLatin1String(Employeur), fiches[amrani][1], fiches[amrani][2]));
    // For amrani both settings give 1: April is deleted and May is not computed, which leaves
    // March, and March is locked. The option shows its effect on benali, who keeps his three slips
    // without it and March alone with it.
    for (const auto &[verrou, attendu] : {std::pair{false, "1"}, std::pair{true, "1"}}) {
        SCOPED_TRACE(verrou);
        const QString p =
            QStringLiteral(R"({"du":"2025-03-01","au":"2025-05-01","verrouillees_seulement":%1})")
                .arg(verrou ? QStringLiteral("true") : QStringLiteral("false"));
        for (const char *f : {"rh_etat_cnas", "rh_etat_irg"})
            EXPECT_EQ(Ligne(QLatin1String(f), p, amrani).value("nb_fiches"), QLatin1String(attendu)) << f;
        EXPECT_EQ(Ligne(QStringLiteral("rh_etat_cnas"), p, benali).value("nb_fiches"),
                  verrou ? QStringLiteral("1") : QStringLiteral("3"));
    }
    // a slip locked by itself counts as locked in an open month
    Exec(QStringLiteral("UPDATE facture SET verrou = true WHERE id = '%1'").arg(fiches[benali][1]));
    // The range starts in April to leave the locked month of March out: the one slip counted is
    // April's, locked on its own.
    EXPECT_EQ(Ligne(QStringLiteral("rh_etat_cnas"),
                    QStringLiteral(R"({"du":"2025-04-01","au":"2025-05-01","verrouillees_seulement":true})"),
                    benali)
                  .value("nb_fiches"),
              QStringLiteral("1"));
}

TEST_F(RhEtatsSql, TheIrgStatementCarriesTheTaxWithheldAndTheFamily) {
    const QString p = QStringLiteral(R"({"employeur":"%1","du":"2025-03-01","au":"2025-05-01"})")
                          .arg(QLatin1String(Employeur));
    const TFigures a = Attendu(amrani, {3, 4, 5});
    const QMap<QString, QString> l = Ligne(QStringLiteral("rh_etat_irg"), p, amrani);
    // This is the tax number given to the employer in SetUp; the CNAS statement carries the
    // contributor number instead.
    EXPECT_EQ(l.value("employeur_fiscal"), QStringLiteral("001216012345678"));
    // The file stores the code M and the statement returns its label.
    EXPECT_EQ(l.value("etatcivil"), QString::fromUtf8("Marié(e)"));
    // the live children, not the number typed in the file
    EXPECT_EQ(l.value("enfants"), QStringLiteral("2"));
    // The separator is still there: it is replaced later, when ValeurTeledeclaration builds the
    // e-filing field.
    EXPECT_EQ(l.value("adresse"), QStringLiteral("5 rue A; Alger"));
    EXPECT_NEAR(l.value("brut").toDouble(), a.brut, 0.005);
    EXPECT_NEAR(l.value("cotisable").toDouble(), a.cotisable, 0.005);
    EXPECT_NEAR(l.value("cnas_salarie").toDouble(), a.cnas, 0.03);
    EXPECT_NEAR(l.value("imposable").toDouble(), a.imposable, 0.005);
    // The expected tax is the sum of three monthly taxes, not the tax on the total base shown by
    // the statement.
    EXPECT_NEAR(l.value("irg_retenu").toDouble(), a.irg, 0.03);
    EXPECT_NEAR(l.value("net").toDouble(), a.net, 0.005);
    // An employee without children gives 0, not a null.
    EXPECT_EQ(Ligne(QStringLiteral("rh_etat_irg"), p, benali).value("enfants"), QStringLiteral("0"));
}

TEST_F(RhEtatsSql, TheAnnualStatementSplitsTheYearInQuarters) {
    // a slip of another year stays out
    Calculer(Fiche(amrani, "2024-12-01"));
    const QString p = QStringLiteral(R"({"employeur":"%1","annee":2025,"verrouillees_seulement":false})")
                          .arg(QLatin1String(Employeur));
    // March belongs to the first quarter, April and May to the second.
    const TFigures t1 = Attendu(amrani, {3}), t2 = Attendu(amrani, {4, 5});
    const QMap<QString, QString> l = Ligne(QStringLiteral("rh_etat_das_annuelle"), p, amrani);
    EXPECT_EQ(l.value("j_t1"), QString::number(qRound(t1.jours)));
    EXPECT_NEAR(l.value("assiette_t1").toDouble(), t1.cotisable, 0.005);
    EXPECT_EQ(l.value("j_t2"), QString::number(qRound(t2.jours)));
    EXPECT_NEAR(l.value("assiette_t2").toDouble(), t2.cotisable, 0.005);
    // Quarters without slips hold a plain 0. The comparison is on text, so a null or "0.00" would
    // fail.
    for (const char *c : {"j_t3", "j_t4", "assiette_t3", "assiette_t4"})
        EXPECT_EQ(l.value(c), QStringLiteral("0")) << c;
    // Each quarter is rounded before the addition, so that the total agrees with the quarters
    // shown. With 21.5 and 42.5 days, the quarters read 22 and 43 and the total must be 65, not
    // 64.
    EXPECT_EQ(l.value("total_jours"), QString::number(qRound(t1.jours) + qRound(t2.jours)));
    EXPECT_NEAR(l.value("total_assiette").toDouble(), t1.cotisable + t2.cotisable, 0.005);
    EXPECT_NEAR(l.value("total_cotisation").toDouble(), t1.cnas + t1.patronal + t2.cnas + t2.patronal, 0.1);
    // Without an employer filter, 2024 still lists amrani alone, through the December slip
    // computed above.
    EXPECT_EQ(Noms(QStringLiteral("rh_etat_das_annuelle"), QStringLiteral(R"({"annee":2024})")),
              QStringLiteral("AMRANI"));
}

// A contract continued by the next one from the day after (an amendment, a renewal) is no
// departure: every statement and the final settlement's receipt give the end of the employment.
TEST_F(RhEtatsSql, AnAmendmentIsNoDepartureInAnyStatement) {
    // The contract in force in April 2025 ends on the 30th, but the next starts on 1 May and the
    // last has no end, so there is no exit to report.
    const QString avenant = Employe("CHERIF", {{"2024-01-01", "2025-04-30", 50000},
                                               {"2025-05-01", "2025-12-31", 52000},
                                               {"2026-01-01", "", 55000}});
    // Here the chain does come to an end: the exit is that of the last contract, 30/09/2025, not
    // the 30/04/2025 of the one April falls in.
    const QString renouvele =
        Employe("DJEBBAR", {{"2024-01-01", "2025-04-30", 50000}, {"2025-05-01", "2025-09-30", 50000}});
    // Each of them needs a computed slip in the period, otherwise Ligne would find no row. One
    // slip in April serves both the monthly statements and the annual one.
    for (const QString &e : {avenant, renouvele})
        Calculer(Fiche(e, "2025-04-01"));
    const QString avril = QStringLiteral(R"({"employeur":"%1","du":"2025-04-01","au":"2025-04-01"})")
                              .arg(QLatin1String(Employeur));
    const QString annee = QStringLiteral(R"({"employeur":"%1","annee":2025})").arg(QLatin1String(Employeur));
    const struct {
        const char *Fonction;
        // A reference, so the texts avril and annee must outlive the table.
        const QString &Param;
    } etats[] = {{"rh_etat_cnas", avril}, {"rh_etat_irg", avril}, {"rh_etat_das_annuelle", annee}};
    for (const auto &etat : etats) {
        SCOPED_TRACE(etat.Fonction);
        const QMap<QString, QString> a = Ligne(QLatin1String(etat.Fonction), etat.Param, avenant);
        // The entry date is the start of the first contract of the chain.
        EXPECT_EQ(a.value("dateentree"), QStringLiteral("01/01/2024"));
        EXPECT_EQ(a.value("datesortie"), QStringLiteral("<null>"));
        EXPECT_EQ(Ligne(QLatin1String(etat.Fonction), etat.Param, renouvele).value("datesortie"),
                  QStringLiteral("30/09/2025"))
            << "the end of the renewed contract";
        // Nothing follows benali's contract, so its end remains an exit, even in the April
        // statement drawn up for a month before it.
        EXPECT_EQ(Ligne(QLatin1String(etat.Fonction), etat.Param, benali).value("datesortie"),
                  QStringLiteral("20/05/2025"));
    }
    // The receipt is asked for 30 April, the last day of the first contract in both chains. It
    // gives the date in year-month-day form, unlike the statements, and a JSON null read with ->>
    // becomes an SQL null.
    const auto sortieRecu = [&](const QString &AEmploye) {
        return Texte(
            QStringLiteral(
                "SELECT rh_document_salarie('%1', '2025-04-30') -> 'contrat_actuel' ->> 'datesortie'")
                .arg(AEmploye));
    };
    EXPECT_EQ(sortieRecu(avenant), QStringLiteral("<null>"));
    EXPECT_EQ(sortieRecu(renouvele), QStringLiteral("2025-09-30"));
    EXPECT_EQ(sortieRecu(benali), QStringLiteral("2025-05-20"));
}

// The employee list reads the same rule today: an amendment from tomorrow leaves the employee
// present with no exit; a contract that ended and was not continued is a departure.
TEST_F(RhEtatsSql, TheEmployeeListKeepsAnAmendedEmployeePresent) {
    // The list depends on the current day, so the contracts are dated around it instead of being
    // fixed.
    const QDate aujourdhui = QDate::currentDate();
    // These arrays are named because Employe receives raw pointers from constData, which are valid
    // only while the arrays live.
    const QByteArray demain = aujourdhui.addDays(1).toString(Qt::ISODate).toLatin1(),
                     apresDemain = aujourdhui.addDays(2).toString(Qt::ISODate).toLatin1(),
                     hier = aujourdhui.addDays(-1).toString(Qt::ISODate).toLatin1();
    // The first contract ends tomorrow and the second starts the day after, so there is no gap
    // between them.
    const QString avenant =
        Employe("EZZINE", {{"2024-01-01", demain.constData(), 50000}, {apresDemain.constData(), "", 52000}});
    const QString parti = Employe("FERHAT", {{"2024-01-01", hier.constData(), 50000}});
    // Status, exit and salary are joined into one text to be compared at once. The coalesce is
    // needed because joining a null with || would make the whole text null.
    const auto ligne = [this](const QString &AEmploye) {
        return Texte(
            QStringLiteral("SELECT etat || '|' || coalesce(to_char(datesortie, 'YYYY-MM-DD'), '-') || '|' || "
                           "salaire FROM rh_liste_employes('{\"etat\":\"T\"}') WHERE employe_id = '%1'")
                .arg(AEmploye));
    };
    // The salary is the 50000 of today's contract, not the 52000 of the one to come.
    EXPECT_EQ(ligne(avenant), QString::fromUtf8("Présent|-|50000")) << "the contract of the day, no exit";
    EXPECT_EQ(ligne(parti), QStringLiteral("Sorti|%1|50000").arg(QString::fromLatin1(hier)));
}

TEST_F(RhEtatsSql, TheRegisterNamesTheMovementAndItsEmployee) {
    // The duration matches benali's contract: 353 days separate 1 June 2024 from 20 May 2025. The
    // update goes by employee, which reaches a single movement since he has one contract.
    Exec(QStringLiteral(
             "UPDATE mvtemploye SET typecontrat = 'CDD', dureecontrat = 353, motif = 'Fin de contrat' "
             "WHERE employe_id = '%1'")
             .arg(benali));
    // The join is on the employee, and the first column then tells whether the register's
    // identifier is that of the movement. The employee has his own column beside it, so the two
    // cannot be confused.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT r.id = k.id, r.employe_id, r.categorie, r.dureecontrat, r.typecontrat, r.motif "
            "FROM rh_registre_personnel('{\"etat\":\"T\"}') r JOIN mvtemploye k ON k.employe_id = "
            "r.employe_id WHERE r.nom = 'BENALI'"),
        true);
    q->Execute();
    // Fatal, because the reads below need that row.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_TRUE(q->AsBoolean(0));
    EXPECT_EQ(q->AsUuid(1), G(benali));
    EXPECT_EQ(q->AsString(2), QStringLiteral("CADRES"));
    EXPECT_EQ(q->AsInt32(3), 353);
    EXPECT_EQ(q->AsString(4), QStringLiteral("CDD"));
    EXPECT_EQ(q->AsString(5), QStringLiteral("Fin de contrat"));
}

TEST_F(RhEtatsSql, AFinalSettlementIsEnteredOnTheSlipAndComputedByItsBasis) {
    const QString mai = fiches[amrani][2];
    // The leave balance at the end of May; max brings the rows returned down to one figure.
    const double jours = Nombre(QStringLiteral("SELECT max(solde) FROM rh_conges_soldes(jsonb_build_object("
                                               "'employe', '%1'::uuid, 'date', '2025-05-31', 'etat', 'T'))")
                                    .arg(amrani));
    // With no days left every compensation would be zero, and the three bases could not be told
    // apart.
    ASSERT_GT(jours, 0);
    const double mars = Total(fiches[amrani][0], "brut"), avril = Total(fiches[amrani][1], "brut");
    // Read before any settlement is entered. All three rounds expect amounts based on this figure,
    // so a settlement already on the slip must not feed the basis of the next one.
    const double brutAvant = Total(mai, "brut");
    // April has to be the higher month, or the test could not tell the last gross from the
    // highest.
    ASSERT_GT(avril, brutAvant);
    // the month's own slip is the last gross (not April's, higher), and one of the twelve
    const double trentieme = Centime(brutAvant / 30 * jours),
                 douzieme = Centime((mars + avril + brutAvant) / 3 / 30 * jours);
    // Each round holds the mode expected back, the mode sent, the departure indemnity and the
    // leave compensation expected. The unknown mode of the last round must come back as MAX, which
    // takes the larger of the two bases.
    for (const auto &[mode, envoye, depart, conges] :
         {std::tuple{"DOUZIEME", "DOUZIEME", 15000.5, douzieme},
          std::tuple{"TRENTIEME", "TRENTIEME", 0.0, trentieme},
          std::tuple{"MAX", "nimporte", 2000.0, std::max(trentieme, douzieme)}}) {
        SCOPED_TRACE(mode);
        // The date is in mid-May, yet the slip of that month must be found. The NULL leaves the
        // leave compensation to be computed by the function, and the indemnity is written with two
        // decimals and a point, as SQL expects.
        const TJsonValue r = Json::Parse(
            Texte(QStringLiteral("SELECT paie_stc_integrer_fiche('%1', '2025-05-17', NULL, %2, '%3')::text")
                      .arg(amrani)
                      .arg(depart, 0, 'f', 2)
                      .arg(QLatin1String(envoye))));
        EXPECT_EQ(Json::GetString(r, QStringLiteral("mode_base")), QLatin1String(mode));
        EXPECT_NEAR(Json::GetDouble(r, QStringLiteral("indemnite_conges")), conges, 0.005);
        EXPECT_NEAR(Json::GetDouble(r, QStringLiteral("indemnite_depart")), depart, 0.005);
        // entered once each (an earlier integration replaced), computed in the slip
        const QMap<QString, TLigne> lignes = Lignes(mai);
        EXPECT_NEAR(lignes.value("INDCP").gain, conges, 0.005);
        // The compensation is marked as an entry on the slip, not as a line derived by the
        // computation.
        EXPECT_TRUE(lignes.value("INDCP").saisie);
        EXPECT_NEAR(lignes.value("INDDEP").gain, depart, 0.005);
        // Just the live entries are counted. The second round has no departure indemnity, so the
        // one entered by the first must be gone, leaving the leave compensation alone.
        EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM paie_saisie WHERE facture_id = '%1' AND "
                                        "datesuppression IS NULL")
                             .arg(mai)),
                  depart > 0 ? 2 : 1);
        // The gross grows by this round's two amounts and nothing else, which shows that the
        // rounds do not pile up.
        EXPECT_NEAR(Total(mai, "brut"), brutAvant + conges + depart, 0.01);
        // The function must return the totals after the computation, the same as those stored on
        // the slip.
        EXPECT_NEAR(Json::GetDouble(r, QStringLiteral("brut")), Total(mai, "brut"), 0.005);
        EXPECT_NEAR(Json::GetDouble(r, QStringLiteral("net")), Total(mai, "net"), 0.005);
        // the leave compensation is contributory and taxable: CNAS follows it
        EXPECT_NEAR(lignes.value("CNAS").base, Total(mai, "cotisable"), 0.005);
    }
    // an amount given is taken as it stands
    const TJsonValue r = Json::Parse(
        Texte(QStringLiteral("SELECT paie_stc_integrer_fiche('%1', '2025-05-01', 1234.5, 0, 'MAX')::text")
                  .arg(amrani)));
    // A compensation of 1234.5 replaces the NULL of the earlier calls, so neither the leave
    // balance nor the basis plays a part.
    EXPECT_NEAR(Json::GetDouble(r, QStringLiteral("indemnite_conges")), 1234.5, 0.001);
}

TEST_F(RhEtatsSql, AFinalSettlementIsRefusedInFrenchWithoutAnOpenSlip) {
    // Two ways of locking, the whole month for March and the single slip for April, which must
    // lead to the same refusal.
    Exec(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-03-01', true);"
                        "UPDATE facture SET verrou = true WHERE id = '%2'")
             .arg(QLatin1String(Employeur), fiches[amrani][1]));
    // The slip numbers are read back from the database because the messages quote them.
    const QString numMars =
        Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(fiches[amrani][0]));
    const QString numAvril =
        Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(fiches[amrani][1]));
    // Returns the message shown to the user, or an empty text when the call is accepted, so a
    // missing refusal fails the comparison with the expected sentence.
    const auto refus = [this](const QString &AEmploye, const char *AMois, const char *ADepart) {
        try {
            Exec(QStringLiteral("SELECT paie_stc_integrer_fiche('%1', '%2', NULL, %3, 'MAX')")
                     .arg(AEmploye, QLatin1String(AMois), QLatin1String(ADepart)));
        } catch (const std::exception &e) {
            return MessageUtilisateur(e);
        }
        return QString();
    };
    // The departure indemnity is zero and the employee exists, so the lock is the one reason left
    // to refuse.
    EXPECT_EQ(refus(amrani, "2025-03-01", "0"),
              QString::fromUtf8(
                  "La fiche de paye n° %1 de 03/2025 est verrouillée : le solde de tout compte ne peut "
                  "pas y être intégré.")
                  .arg(numMars));
    EXPECT_EQ(refus(amrani, "2025-04-01", "0"),
              QString::fromUtf8(
                  "La fiche de paye n° %1 de 04/2025 est verrouillée : le solde de tout compte ne peut "
                  "pas y être intégré.")
                  .arg(numAvril));
    // SetUp stops at May, so June has no slip to receive the settlement.
    EXPECT_EQ(
        refus(amrani, "2025-06-01", "0"),
        QString::fromUtf8("Aucune fiche de paye de 06/2025 pour AMRANI Test : préparez la paie du mois avant "
                          "d'y intégrer le solde de tout compte."));
    // May's slip is open and the employee exists, which leaves the negative amount as the sole
    // reason.
    EXPECT_EQ(refus(amrani, "2025-05-01", "-1"),
              QString::fromUtf8("Les indemnités du solde de tout compte doivent être positives ou nulles."));
    // A freshly generated identifier matches no employee.
    EXPECT_EQ(refus(GuidToText(TGUID::New()), "2025-05-01", "0"),
              QString::fromUtf8("Le dossier du salarié est introuvable ou supprimé."));
    // The count has no filter on deleted rows, so it also shows that a refused call leaves no
    // entry behind, not even a deleted one.
    EXPECT_EQ(Nombre(QStringLiteral("SELECT count(*) FROM paie_saisie")), 1) << "only April's bonus";
}
