// The monthly payroll run in the dossier, over the demo payroll reference: the month's list,
// preparation, recomputation, the lock of the month, the payment of salaries and advances.

#include "tests/payroll/PaieFichesFixture.h"

#include <QtCore/QStringList>

using namespace PaieFichesTest;

namespace {

// These tests run the monthly payroll through its SQL functions: slips are prepared and computed
// for an employer, the month is locked, then salaries are paid after the advances already given.
// Most of these functions answer with rows of text, which Rangs turns into strings joined by "|"
// for comparison. The order of the steps matters: a month locks only when its slips are computed,
// and a slip is paid only once locked. Later steps also restrict earlier ones, since a posted or
// paid month can no longer be unlocked.
const char *const ExecModeCheque = "0190c35c-0000-7000-8000-000000000001";

// Some helpers redefine names of the base fixture. Here Employe, Texte and Fiche give ids in the
// server's own text form, so they can be compared directly with the rows that Rangs returns.
class PaieExecution : public PaieFichesBase {
protected:
    void SetUp() override {
        PaieFichesBase::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function. Without
        // this test the statement below would still run, on a dossier that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Leaves a single payment mode with a known id, which Regler and Acompte use for their
        // payments.
        Exec(QStringLiteral("DELETE FROM reglement; INSERT INTO reglement (id, modereglement) VALUES ('%1', "
                            "'Chèque')")
                 .arg(QLatin1String(ExecModeCheque)));
    }

    // Ids as the server writes them: lower case, without braces.
    static QString Bas(const QString &AId) {
        // Needed because the tests compare ids as plain strings, where a brace or a capital letter
        // would make equal ids differ.
        return AId.toLower().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    }
    QString Employe(const char *ANom,
                    std::initializer_list<std::tuple<const char *, const char *, double>> AContrats,
                    const char *AEmployeur = Employeur) {
        return Bas(PaieFichesBase::Employe(ANom, AContrats, AEmployeur));
    }
    // Gives the first row only. No row and a null value both come back as "<null>", so a test
    // cannot tell them apart with this helper.
    QString Texte(const QString &ASql) {
        const QStringList r = Rangs(ASql);
        return r.isEmpty() ? QStringLiteral("<null>") : r.first();
    }
    // Prepares the slip without computing it, with the Standard model in each case.
    QString Fiche(const QString &AEmploye, const char *AMois) {
        return Texte(QStringLiteral("SELECT paie_creer_fiche('%1', '%2', '%3')")
                         .arg(AEmploye, QLatin1String(AMois), QLatin1String(Standard)));
    }
    // The rows of a query, each row's columns joined by "|".
    // (as the server writes them as text: "true", "12.5", ids in lower case).
    QStringList Rangs(const QString &ASql) {
        // Each row is turned into JSON and split again into its values, which works for any set of
        // columns without knowing their types. ORDINALITY keeps the columns in the order selected.
        // The coalesce matters because string_agg skips nulls, which would shift the columns after
        // them. The query is placed inside a FROM, so it must be one SELECT with no closing
        // semicolon.
        QStringList r;
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("SELECT (SELECT string_agg(coalesce(c.value, '<null>'), '|' "
                                                "ORDER BY c.n) FROM json_each_text(row_to_json(t)) WITH "
                                                "ORDINALITY AS c (key, value, n)) FROM (%1) t")
                                     .arg(ASql),
                                 true);
        q->Execute();
        for (; !q->Eof(); q->Next())
            r << q->AsString(0);
        return r;
    }
    // Prepares a month and gives one "name|message" row per employee handled. A null model or
    // employer is sent as SQL NULL, to test what happens when it is not given.
    QStringList Preparer(const char *AMois, const char *AModele = Standard,
                         const char *AEmployeur = Employeur) {
        return Rangs(QStringLiteral("SELECT nom, message FROM paie_preparer(jsonb_build_object('employeur', "
                                    "%1::uuid, 'periode', '%2', 'modele', %3::uuid))")
                         .arg(AEmployeur ? QStringLiteral("'%1'").arg(QLatin1String(AEmployeur)) : "NULL",
                              QLatin1String(AMois),
                              AModele ? QStringLiteral("'%1'").arg(QLatin1String(AModele)) : "NULL"));
    }
    // AColonnes is spliced in as SQL, so a test can ask for whole expressions such as "net > 0"
    // and not only for columns. A null employer lists all employers.
    QStringList Liste(const char *AMois, const char *AColonnes, const char *AEmployeur = Employeur) {
        return Rangs(
            QStringLiteral("SELECT %1 FROM paie_liste_fiches(jsonb_build_object('employeur', %2::uuid, "
                           "'periode', '%3'))")
                .arg(QLatin1String(AColonnes),
                     AEmployeur ? QStringLiteral("'%1'").arg(QLatin1String(AEmployeur)) : "NULL",
                     QLatin1String(AMois)));
    }
    // For locks expected to succeed: a refusal throws and fails the test. Expected refusals go
    // through Refus instead.
    void Verrouiller(const char *AMois, bool AVerrou) {
        Exec(QStringLiteral("SELECT paie_verrouiller_periode('%1', '%2', %3)")
                 .arg(QLatin1String(Employeur), QLatin1String(AMois), AVerrou ? "true" : "false"));
    }
    // Takes a whole SQL statement, unlike the Refus called with a slip id in the PaieCalcul tests.
    // An empty string means the statement was accepted.
    QString Refus(const QString &ASql) {
        try {
            Exec(ASql);
        } catch (const std::exception &e) {
            return MessageUtilisateur(e);
        }
        return {};
    }
    // Finds a slip without creating it. The period is compared as stored, so AMois has to be the
    // first day of the month; "<null>" means there is no slip.
    QString FicheDe(const QString &AEmploye, const char *AMois) {
        return Texte(
            QStringLiteral("SELECT facture_id FROM facture_paie WHERE employe_id = '%1' AND periode = '%2'")
                .arg(AEmploye, QLatin1String(AMois)));
    }
    // Pays the slips in one call, with the ids sent as a PostgreSQL array. Each answer is a row
    // "name|amount|message".
    QStringList Regler(const QStringList &AFiches, const char *ADate) {
        return Rangs(
            QStringLiteral("SELECT nom, montant, message FROM paie_regler('{%1}'::uuid[], '%2', '%3')")
                .arg(AFiches.join(QLatin1Char(',')), QLatin1String(ExecModeCheque), QLatin1String(ADate)));
    }
    // The amount is written with two decimals and a point, so that it reads as an SQL number. The
    // result is the id of the payment document.
    QString Acompte(const QString &AEmploye, const char *ADate, double AMontant) {
        return Texte(QStringLiteral("SELECT paie_creer_acompte('%1', '%2', '%3', %4, 'Avance')")
                         .arg(AEmploye, QLatin1String(ExecModeCheque), QLatin1String(ADate))
                         .arg(AMontant, 0, 'f', 2));
    }
};

} // namespace

TEST_F(PaieExecution, PreparingCreatesAndComputesTheMissingSlipsOfTheEmployersEmployeesUnderContract) {
    const QString amrani = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    const QString benali = Employe("BENALI", {{"2020-01-01", "", 50000}});
    // The contract ends on the day before June starts, so this employee must appear neither in the
    // list nor in the preparation.
    Employe("CHERIF", {{"2020-01-01", "2025-05-31", 40000}}); // gone before the month
    Exec(QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale) VALUES ('0190c35c-0000-7000-8001-000000000002', "
        "'SPA AUTRE')"));
    Employe("DAHMANI", {{"2020-01-01", "", 45000}}, "0190c35c-0000-7000-8001-000000000002");
    // a slip of the month already computed is kept as it is
    const QString fiche = Fiche(benali, "2025-06-01");
    Calculer(fiche);
    // Kept to show later that the preparation did not compute this slip again.
    const QString calcul =
        Texte(QStringLiteral("SELECT datecalcul FROM facture_paie WHERE facture_id = '%1'").arg(fiche));
    // a slip not computed yet
    const QString aCalculer = Fiche(amrani, "2025-06-01");

    // Any day of the month will do: the 15th finds slips stored under the 1st.
    EXPECT_EQ(Liste("2025-06-15", "nom, etat"), (QStringList{"AMRANI|À calculer", "BENALI|Calculée"}));
    const QStringList r = Preparer("2025-06-15");
    ASSERT_EQ(r.size(), 2) << r.join('\n').toStdString();
    // The slip existed but had not been computed, so the answer says it was computed. For a new
    // slip the wording is different, as July shows below.
    EXPECT_TRUE(r[0].startsWith(QString::fromUtf8("AMRANI Test|fiche n° ")) &&
                r[0].contains(" calculée, net à payer "))
        << r[0].toStdString();
    EXPECT_TRUE(r[1].endsWith(QString::fromUtf8(" déjà calculée."))) << r[1].toStdString();
    // The slip prepared earlier was completed, not replaced by a new one.
    EXPECT_EQ(FicheDe(amrani, "2025-06-01"), aCalculer);
    EXPECT_EQ(Texte(QStringLiteral("SELECT datecalcul FROM facture_paie WHERE facture_id = '%1'").arg(fiche)),
              calcul);

    // the next month: both created and computed with the model given
    const QStringList juillet = Preparer("2025-07-01");
    ASSERT_EQ(juillet.size(), 2);
    for (const QString &l : juillet)
        EXPECT_TRUE(l.contains(QString::fromUtf8(" créée, net à payer "))) << l.toStdString();
    // Nothing has been paid yet, so what remains equals the net and both advances and payments are
    // 0.
    EXPECT_EQ(Liste("2025-07-01", "nom, etat, net > 0, reste = net, acomptes, regle, verrou"),
              (QStringList{"AMRANI|Calculée|true|true|0|0|false", "BENALI|Calculée|true|true|0|0|false"}));
    // every employer when none is given; another employer's employees only under it
    EXPECT_EQ(Liste("2025-07-01", "nom, etat", nullptr),
              (QStringList{QString::fromUtf8("AMRANI|Calculée"), QString::fromUtf8("BENALI|Calculée"),
                           QString::fromUtf8("DAHMANI|À préparer")}));
    // count(DISTINCT) ignores nulls, so a result of 3 means that DAHMANI's row has an id of its
    // own even without a slip.
    EXPECT_EQ(Liste("2025-07-01", "count(DISTINCT id)", nullptr), QStringList{"3"});

    // without a model anywhere the employee keeps no slip and says why
    const QStringList sansModele = Preparer("2025-08-01", nullptr);
    ASSERT_EQ(sansModele.size(), 2);
    EXPECT_TRUE(sansModele[0].contains(QString::fromUtf8("Aucun modèle de paie pour AMRANI Test")))
        << sansModele[0].toStdString();
    // The employees were answered with a message, but no slip is left behind for the month.
    EXPECT_EQ(Nombre("SELECT count(*) FROM facture_paie WHERE periode = '2025-08-01'"), 0);
    // no employer, or a locked month: refused as a whole
    EXPECT_TRUE(Refus("SELECT * FROM paie_preparer('{\"periode\": \"2025-07-01\"}')")
                    .startsWith("Choisissez l'employeur"));
    // July can be locked because both slips of this employer are computed; the other employer's
    // month plays no part.
    Verrouiller("2025-07-01", true);
    EXPECT_TRUE(
        Refus(QStringLiteral("SELECT * FROM paie_preparer(jsonb_build_object('employeur', '%1', 'periode', "
                             "'2025-07-01'))")
                  .arg(QLatin1String(Employeur)))
            .contains(QString::fromUtf8("07/2025 est verrouillé")));
}

TEST_F(PaieExecution, AMonthThatAddsManySlipsLeavesTheirStatisticsUpToDateForTheListThatFollows) {
    // Names padded to two digits, with salaries from 40000 to 45900.
    for (int i = 0; i < 60; ++i)
        Employe(qPrintable(QStringLiteral("SALARIE%1").arg(i, 2, 10, QLatin1Char('0'))),
                {{"2020-01-01", "", 40000 + 100.0 * i}});
    // Brings the planner's row estimates up to date before the slips are added, so that the checks
    // below measure what the preparation changes.
    ExecAdmin("ANALYZE facture_paie, facture");
    // The facture table may already hold documents, so its estimate is compared with this starting
    // count plus the 60 new ones.
    const double documents = Nombre("SELECT count(*) FROM facture");
    ASSERT_EQ(Preparer("2025-06-01").size(), 60);
    // reltuples is the planner's estimate and does not move with plain inserts. Reaching 60
    // therefore means that the statistics were refreshed after the slips were added.
    EXPECT_GE(Nombre("SELECT reltuples::integer FROM pg_class WHERE oid = 'facture_paie'::regclass"), 60)
        << "the month's list would be planned over a table taken for empty";
    EXPECT_GE(Nombre("SELECT reltuples::integer FROM pg_class WHERE oid = 'facture'::regclass"),
              documents + 60);
}

TEST_F(PaieExecution, RecomputingAnswersTheNetOrTheReasonAndPassesLockedSlipsOver) {
    const QString a = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    const QString b = Employe("BENALI", {{"2020-01-01", "", 50000}});
    const QString fa = Fiche(a, "2025-06-01");
    const QString fb = Fiche(b, "2025-06-01");
    // Only the document of this slip is locked, not the month, so the other slip can still be
    // computed.
    Exec(QStringLiteral("UPDATE facture SET verrou = true WHERE id = '%1'").arg(fb));
    // The first slip is given twice on purpose, to show that a repeated id is handled and answered
    // once.
    const QStringList r =
        Rangs(QStringLiteral("SELECT facture_id, message FROM paie_recalculer('{%1,%2,%1}')").arg(fa, fb));
    ASSERT_EQ(r.size(), 2) << "each slip once, in the order given";
    // The expected text is built from the net stored by this run, so the test does not depend on
    // the legal rates.
    EXPECT_EQ(r[0],
              fa + QStringLiteral("|Net a payer : ") +
                  Texte(QStringLiteral("SELECT paie__montant(net) FROM facture_paie WHERE facture_id = '%1'")
                            .arg(fa)) +
                  QStringLiteral(" DA"));
    EXPECT_TRUE(r[1].startsWith(fb + QStringLiteral("|Fiche n° ")) &&
                r[1].contains(QString::fromUtf8("verrouillée")))
        << r[1].toStdString();
    // The locked slip was passed over without being touched: it still has no computation date.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT datecalcul IS NULL FROM facture_paie WHERE facture_id = '%1'").arg(fb)),
        "true");
    EXPECT_EQ(Texte("SELECT paie__montant(1234567.5)"), QStringLiteral("1 234 567,50"));
}

// One slip whose formula cannot be computed fails alone, in the preparation, the recomputation and
// the computation of one slip: its message names the employee, the line and the item; the others
// are computed.
TEST_F(PaieExecution, ASlipWhoseFormulaCannotBeComputedFailsAloneAndSaysWhere) {
    const QString a = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    const QString b = Employe("BENALI", {{"2020-01-01", "", 50000}});
    const QString c = Employe("CHERIF", {{"2020-01-01", "", 70000}});
    // BENALI's base salary makes the basket's base a division by zero.
    Exec(QStringLiteral("UPDATE paie_modele_ligne SET fbase = '1000000 / (EMPLOYE.SALAIRE_BASE - 50000)' "
                        "WHERE id = '0190a1b2-0280-7000-800a-000000000005'"));
    // The three ways of computing a slip share this ending of the message; only what comes before
    // it changes.
    const QString ou =
        QString::fromUtf8("ligne 50, rubrique PANIER (Base) : Division par zéro dans une formule de paie.");
    const QStringList r = Preparer("2025-06-01");
    ASSERT_EQ(r.size(), 3);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("AMRANI Test|fiche n° ")) &&
                r[0].contains(QString::fromUtf8("net à payer")))
        << r[0].toStdString();
    EXPECT_TRUE(r[2].startsWith(QStringLiteral("CHERIF Test|fiche n° ")) &&
                r[2].contains(QString::fromUtf8("net à payer")))
        << r[2].toStdString();
    const QString fb = FicheDe(b, "2025-06-01");
    const QString numB = Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(fb));
    // The slip is created and keeps its number although its computation failed. A missing model is
    // different: there no slip remains.
    EXPECT_EQ(r[1], QStringLiteral("BENALI Test|fiche n° %1 créée, non calculée : %2").arg(numB, ou));
    // Only BENALI's slip has no computation date, so his failure did not undo the work done for
    // the others.
    EXPECT_EQ(Texte(QStringLiteral(
                  "SELECT string_agg(e.nom || '=' || (fp.datecalcul IS NOT NULL), ',' ORDER BY e.nom) "
                  "FROM facture_paie fp JOIN employe e ON e.id = fp.employe_id")),
              QStringLiteral("AMRANI=true,BENALI=false,CHERIF=true"));

    const QString fa = FicheDe(a, "2025-06-01"), fc = FicheDe(c, "2025-06-01");
    // The failing slip is placed in the middle, so the last one shows that the run goes on after
    // an error.
    const QStringList rc =
        Rangs(QStringLiteral("SELECT message FROM paie_recalculer('{%1,%2,%3}')").arg(fa, fb, fc));
    ASSERT_EQ(rc.size(), 3);
    EXPECT_TRUE(rc[0].startsWith(QStringLiteral("Net a payer : "))) << rc[0].toStdString();
    EXPECT_EQ(rc[1], QStringLiteral("Fiche n° %1 de BENALI Test non recalculée : %2").arg(numB, ou));
    EXPECT_TRUE(rc[2].startsWith(QStringLiteral("Net a payer : "))) << rc[2].toStdString();

    // Computing one slip raises the error instead of answering with a row, hence Refus here.
    EXPECT_EQ(Refus(QStringLiteral("SELECT paie_calculer_fiche('%1')").arg(fb)),
              QStringLiteral("Fiche n° %1 de BENALI Test non calculée : %2").arg(numB, ou));
    // A constant without a value for the month names its line too.
    Exec(QStringLiteral("INSERT INTO paie_constante (code, libelle) VALUES ('TAUX_PANIER', 'Taux panier');"
                        "UPDATE paie_modele_ligne SET fbase = '0', ftaux = 'CONST.TAUX_PANIER' "
                        "WHERE id = '0190a1b2-0280-7000-800a-000000000005'"));
    // This slip was computed without trouble before. The model is read again at each computation,
    // so a change in it can make an earlier success fail.
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT paie_calculer_fiche('%1')").arg(fa)),
        QStringLiteral("Fiche n° %1 de AMRANI Test non calculée : ligne 50, rubrique PANIER (Taux (%)) : "
                       "La constante de paie TAUX_PANIER n'a pas de valeur en vigueur pour ce mois.")
            .arg(Texte(QStringLiteral("SELECT numfact FROM facture WHERE id = '%1'").arg(fa))));
}

TEST_F(PaieExecution, LockingClosesTheMonthAndSettlesItsLoanInstalmentsUntilUnlocked) {
    const QString a = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    // 30000 at 10000 a month gives three instalments: June, July and August.
    Exec(
        QStringLiteral("SELECT paie_pret_creer('%1', '2025-05-10', 30000, 10000, '2025-06-01', NULL, 'Prêt')")
            .arg(a));
    const QString fiche = Fiche(a, "2025-06-01");
    // a slip not computed cannot be locked in
    EXPECT_TRUE(Refus(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-06-20', true)")
                          .arg(QLatin1String(Employeur)))
                    .contains(QString::fromUtf8("n'est pas calculée")));
    // The refused lock left the month open.
    EXPECT_EQ(Texte(QStringLiteral("SELECT paie_periode_verrouillee('%1', '2025-06-01')")
                        .arg(QLatin1String(Employeur))),
              "false");
    Calculer(fiche);
    // The instalment is already on the slip as a deduction, but it becomes settled only when the
    // month is locked.
    EXPECT_EQ(
        Rangs(QStringLiteral("SELECT gain, retenue FROM listfacture_paie lp JOIN listfacture l ON l.id = "
                             "lp.listfacture_id JOIN article_paie ap ON ap.article_id = l.codeart_id "
                             "WHERE l.codefact_id = '%1' AND ap.code = 'PRET'")
                  .arg(fiche)),
        QStringList{"0|10000"});
    // The 20th and the 1st name the same month, so the second call meets a lock that is already
    // there.
    Verrouiller("2025-06-20", true);
    Verrouiller("2025-06-01", true); // locking twice changes nothing
    // the time clocking and the slips of the month follow the lock
    EXPECT_EQ(Texte(QStringLiteral("SELECT paie_periode_verrouillee('%1', '2025-06-30')")
                        .arg(QLatin1String(Employeur))),
              "true");
    EXPECT_EQ(Liste("2025-06-01", "verrou, etat"), QStringList{QString::fromUtf8("true|Verrouillée")});
    // Even a slip already computed can no longer be recomputed while its month is closed.
    EXPECT_TRUE(Refus(QStringLiteral("SELECT paie_calculer_fiche('%1')").arg(fiche))
                    .contains(QString::fromUtf8("verrouillé")));
    const QString echeances =
        QStringLiteral("SELECT mois, date_retenue, fiche_id FROM paie_pret_echeance ORDER BY mois");
    // Locking dates June's instalment at the end of the month and ties it to the slip that
    // deducted it. The two later ones stay open.
    EXPECT_EQ(Rangs(echeances), (QStringList{"2025-06-01|2025-06-30|" + fiche, "2025-07-01|<null>|<null>",
                                             "2025-08-01|<null>|<null>"}));
    Verrouiller("2025-06-01", false);
    // Unlocking takes back the date and the slip, so the instalment can be settled again by the
    // next lock.
    EXPECT_EQ(Rangs(echeances), (QStringList{"2025-06-01|<null>|<null>", "2025-07-01|<null>|<null>",
                                             "2025-08-01|<null>|<null>"}));
    EXPECT_EQ(Liste("2025-06-01", "verrou, etat"), QStringList{QString::fromUtf8("false|Calculée")});
    // a slip posted to the accounts keeps its month locked
    Verrouiller("2025-06-01", true);
    // Links an accounting entry to the slip, inside a financial year created for it unless that id
    // already exists.
    Exec(QStringLiteral("INSERT INTO periodeclotures (id, nom, datedeb, datefin) VALUES "
                        "('0190c35c-0000-7000-8002-000000000001', '2025', '2025-01-01', '2025-12-31') "
                        "ON CONFLICT (id) DO NOTHING;"
                        "INSERT INTO comptapieces (periode_id, date_comptable, document_id) VALUES "
                        "('0190c35c-0000-7000-8002-000000000001', '2025-06-30', '%1')")
             .arg(fiche));
    EXPECT_TRUE(Refus(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-06-01', false)")
                          .arg(QLatin1String(Employeur)))
                    .contains(QString::fromUtf8("est comptabilisée")));
}

TEST_F(PaieExecution, PayingImputesEarlierAdvancesFirstAndCarriesASurplusOver) {
    const QString a = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    const QString b = Employe("BENALI", {{"2020-01-01", "", 30000}});
    // AMRANI: an advance of May and one of June, then one of July (not imputed on June)
    const QString mai = Acompte(a, "2025-05-20", 4000);
    const QString juin = Acompte(a, "2025-06-10", 6000);
    Acompte(a, "2025-07-02", 1000);
    // BENALI: more in advance than the month's net
    Acompte(b, "2025-06-05", 100000);
    // Slips have to exist and be computed before the nets can be read and the month locked.
    Preparer("2025-06-01");
    const QString fa = FicheDe(a, "2025-06-01"), fb = FicheDe(b, "2025-06-01");
    const double netA = Total(fa, "net"), netB = Total(fb, "net");
    // The scenario rests on these two conditions: AMRANI's net must leave something to pay after
    // 10000 of advances, and BENALI's must be smaller than his advance so that a surplus is left.
    ASSERT_GT(netA, 10000);
    ASSERT_LT(netB, 100000);
    // before the payment the list counts the advances it will impute
    EXPECT_EQ(Liste("2025-06-01", "nom, acomptes = least(net, 10000 + 90000 * (nom = 'BENALI')::int), regle, "
                                  "abs(reste - greatest(net - acomptes, 0)) < 0.005, etat"),
              (QStringList{QString::fromUtf8("AMRANI|true|0|true|Calculée"),
                           QString::fromUtf8("BENALI|true|0|true|Calculée")}));

    // not locked: answered and passed over
    QStringList r = Regler({fa}, "2025-06-30");
    ASSERT_EQ(r.size(), 1);
    // A null amount marks a slip that was not paid, while 0 is the answer for one fully covered by
    // advances.
    EXPECT_TRUE(r[0].startsWith(QString::fromUtf8("AMRANI Test|<null>|fiche n° ")) &&
                r[0].contains(QString::fromUtf8("non verrouillée")))
        << r[0].toStdString();
    // The refused payment used up no advance; the amounts shown in the list before it were only a
    // forecast.
    EXPECT_EQ(Nombre("SELECT count(*) FROM paie_imputation"), 0);

    Verrouiller("2025-06-01", true);
    // The first slip is given twice and must be paid once, which is why two answers are expected.
    r = Regler({fa, fb, fa}, "2025-06-30");
    ASSERT_EQ(r.size(), 2);
    const double paye = Centime(netA - 10000);
    // The second column is the amount paid out: the net less 4000 + 6000.
    EXPECT_EQ(r[0].section('|', 1, 1).toDouble(), paye);
    EXPECT_TRUE(r[0].contains(QString::fromUtf8("acomptes imputés 10 000,00 DA"))) << r[0].toStdString();
    // Nothing is paid to BENALI, since his advance covers the whole net, and the message says that
    // the rest is carried over.
    EXPECT_TRUE(r[1].startsWith(QString::fromUtf8("BENALI Test|0|"))) << r[1].toStdString();
    EXPECT_TRUE(r[1].contains(QString::fromUtf8("reporté sur le mois suivant"))) << r[1].toStdString();
    // oldest advance first, each imputed for what the slip took of it
    EXPECT_EQ(Rangs(QStringLiteral("SELECT reglement_id, montant FROM paie_imputation WHERE fiche_id = '%1' "
                                   "ORDER BY datecreation")
                        .arg(fa))
                  .mid(0, 2),
              (QStringList{mai + "|4000", juin + "|6000"}));
    // one employee payment of kind 16 for the rest, paid through the mode, linked to the slip
    EXPECT_EQ(
        Rangs(QStringLiteral("SELECT d.typex, d.metadata ->> 'paie', d.codereglement_id, d.modereglement, "
                             "d.ttc = %2, d.datefact::date, d.codecli_id = e.codecli_id FROM facture d "
                             "JOIN lienfact lf ON lf.codefactcolle_id = d.id AND lf.codefactcopie_id = '%1' "
                             "JOIN employe e ON e.id = '%3'")
                  .arg(fa)
                  .arg(paye, 0, 'f', 2)
                  .arg(a)),
        QStringList{
            QStringLiteral("16|salaire|%1|Chèque|true|2025-06-30|true").arg(QLatin1String(ExecModeCheque))});
    // Both slips count as settled, BENALI's through his advance alone, without any salary payment.
    EXPECT_EQ(Liste("2025-06-01", "nom, etat, acomptes = CASE nom WHEN 'AMRANI' THEN 10000 ELSE net END, "
                                  "abs(regle + acomptes - net) < 0.005, reste"),
              (QStringList{QString::fromUtf8("AMRANI|Réglée|true|true|0"),
                           QString::fromUtf8("BENALI|Réglée|true|true|0")}));
    // paid once: a second payment finds nothing left
    r = Regler({fa}, "2025-06-30");
    EXPECT_TRUE(r[0].endsWith(QString::fromUtf8("déjà réglée."))) << r[0].toStdString();
    // Still one salary payment in all: BENALI needed none and the repeated call added none.
    EXPECT_EQ(Nombre("SELECT count(*) FROM facture WHERE typex = 16 AND metadata ->> 'paie' = 'salaire'"), 1);

    // the surplus of BENALI's advance goes to July's slip first
    Preparer("2025-07-01");
    // July has to be locked as well before its slip can be paid.
    Verrouiller("2025-07-01", true);
    const QString fb7 = FicheDe(b, "2025-07-01");
    r = Regler({fb7}, "2025-07-31");
    // After June, 100000 less June's net is left of the advance, enough to cover the whole of
    // July's net.
    EXPECT_EQ(
        Nombre(QStringLiteral("SELECT sum(montant) FROM paie_imputation WHERE fiche_id = '%1'").arg(fb7)),
        Total(fb7, "net"));
    // Over all advances, no more is imputed than the slips took: 10000 for AMRANI and the two nets
    // of BENALI. AMRANI's advance of July is not in the sum, because his July slip is not paid
    // here.
    EXPECT_NEAR(Nombre("SELECT sum(montant) FROM paie_imputation i JOIN paie_reglement r ON r.facture_id = "
                       "i.reglement_id AND r.acompte"),
                10000 + netB + Total(fb7, "net"), 0.001);

    // a paid month stays locked
    EXPECT_TRUE(Refus(QStringLiteral("SELECT paie_verrouiller_periode('%1', '2025-06-01', false)")
                          .arg(QLatin1String(Employeur)))
                    .contains(QString::fromUtf8("ne peut plus être déverrouillé")));
    // The refusal changed nothing: the month is still locked.
    EXPECT_EQ(Texte(QStringLiteral("SELECT paie_periode_verrouillee('%1', '2025-06-01')")
                        .arg(QLatin1String(Employeur))),
              "true");
}

TEST_F(PaieExecution, AnAdvanceIsAnEmployeePaymentMarkedSoAndItsRefusals) {
    const QString a = Employe("AMRANI", {{"2020-01-01", "", 60000}});
    const QString id = Acompte(a, "2025-06-10", 12.5);
    // The advance exists twice over: as a document of kind 16, which carries the amount and the
    // label, and as a row of paie_reglement, which ties it to the employee and marks it as an
    // advance.
    EXPECT_EQ(Rangs(QStringLiteral("SELECT d.typex, d.metadata ->> 'paie', d.ttc, d.designation, r.acompte, "
                                   "r.employe_id FROM facture d JOIN paie_reglement r ON r.facture_id = d.id "
                                   "WHERE d.id = '%1'")
                        .arg(id)),
              QStringList{QStringLiteral("16|acompte|12.5|Avance|true|") + a});
    // Each case is the argument list of a call and the message it must raise. %1 stands for the
    // employee and %2 for the payment mode. The nullif of two equal values gives a null id for the
    // employee.
    struct Cas {
        const char *appel, *message;
    } cas[] = {
        {"'%1', '%2', '2025-06-10', 0, ''", "Saisissez un montant d'acompte strictement positif."},
        {"'%1', '%2', '2025-06-10', -3, ''", "Saisissez un montant d'acompte strictement positif."},
        {"'%1', NULL, '2025-06-10', 10, ''", "Choisissez le mode de règlement de l'acompte."},
        {"'%1', '%2', NULL, 10, ''", "Saisissez la date de l'acompte."},
        {"nullif('%1', '%1')::uuid, '%2', '2025-06-10', 10, ''",
         "Le dossier du salarié est introuvable ou supprimé."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.appel);
        // replace() is used for the inner text because one case has no %2, which QString::arg
        // would report as a missing placeholder.
        EXPECT_EQ(Refus(QStringLiteral("SELECT paie_creer_acompte(%1)")
                            .arg(QString::fromLatin1(c.appel)
                                     .replace(QStringLiteral("%1"), a)
                                     .replace(QStringLiteral("%2"), QLatin1String(ExecModeCheque)))),
                  QString::fromUtf8(c.message));
    }
    // Only the advance created at the start is there, so none of the refused calls left a document
    // behind.
    EXPECT_EQ(Nombre("SELECT count(*) FROM facture WHERE typex = 16"), 1);
}
