// The pay formula evaluator of the dossier, on the cluster: the grammar and its functions, the
// findings of the model check, dated constants and scales, and the demo's IRG computation.

#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sends formulas and whole models to the SQL functions of the dossier and compares the text that
// comes back. Calculer takes a formula through its computation, Erreur stops at its analysis, and
// Lignes flattens any result set. Rubrique, Constante and Tranches create the rows a formula or
// model refers to, so a test calls them before the model lines or computations that need them.
class PaieFormules : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, not from
        // this one. Without this test the cleanup would go on with a dossier that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Starts each test with no pay item, model, constant or scale, so a code such as SB or IRG
        // means just what the test gives it. Document lines that use a pay article are deleted
        // before the articles themselves.
        ExecAdmin(QStringLiteral(
            "DELETE FROM listfacture l USING article a WHERE a.id = l.codeart_id AND a.typex = 13;"
            "TRUNCATE paie_modele, article_paie, paie_constante, paie_bareme CASCADE;"
            "DELETE FROM article WHERE typex = 13;"));
    }
    // The formula computed for a month, or the server's message.
    QString Calculer(const QString &AFormule, const QString &AVariables = QStringLiteral("{}"),
                     const QString &AMois = QStringLiteral("2025-03-01")) {
        // A refusal is turned into a value instead of ending the test, so one table of cases can
        // hold both numbers and expected messages.
        try {
            // The result is rounded to 6 decimals by the server and travels as text. The month
            // goes through text before it becomes a date, so the parameter can be bound as a
            // string like the two others.
            auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT round(paie_formule_calculer(:f, CAST(:v AS "
                                                         "jsonb), CAST(CAST(:m AS text) AS date)), 6)::text"),
                                          true);
            q->ParamByName(QStringLiteral("f"))->SetAsString(AFormule);
            q->ParamByName(QStringLiteral("v"))->SetAsString(AVariables);
            q->ParamByName(QStringLiteral("m"))->SetAsString(AMois);
            q->Execute();
            // Reformatting with 12 significant digits drops the trailing zeros of the server's
            // text: 7.000000 is returned as 7 and 1.750000 as 1.75. Expected values are written in
            // that short form. A NULL result stays distinct from 0.
            return q->AsIsNull(0) ? QStringLiteral("<null>")
                                  : QString::number(q->AsString(0).toDouble(), 'g', 12);
        } catch (const std::exception &e) {
            // Keeps the first line alone, since a server error can go on with detail or context
            // lines. The severity prefix is then removed and ERREUR put in its place, which is how
            // the expected refusals begin.
            QString m = QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
            m.remove(QRegularExpression(QStringLiteral("^ERROR:\\s*")));
            return QStringLiteral("ERREUR ") + m;
        }
    }
    // Analyses the formula without values or a month, so it reports what can be found in the text
    // itself. An accepted formula gives an empty string, as does the empty formula.
    QString Erreur(const QString &AFormule) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT erreur FROM paie_formule_analyser(:f)"), true);
        q->ParamByName(QStringLiteral("f"))->SetAsString(AFormule);
        q->Execute();
        return q->AsIsNull(0) ? QString() : q->AsString(0);
    }
    // Gives one string per record, its fields joined by a vertical bar, in the order the server
    // returns them. NULL becomes a dash, so it can be told from an empty text, which leaves
    // nothing between two bars.
    QStringList Lignes(const QString &ASql) {
        QStringList r;
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        for (; !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << (q->IsNull(q->CurrentRecord(), i) ? QStringLiteral("-") : q->AsString(i));
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }
    // The code also serves as the label. The two flags are put into the SQL as the words true and
    // false, and successive arg calls fill the lowest marker left, so their order must follow the
    // markers.
    void Rubrique(const char *ACode, int ANature, bool ACotisable, bool AImposable) {
        db->ExecuteDirect(
            QStringLiteral("SELECT paie_rubrique_enregistrer(NULL, '%1', '%1', %2, %3, %4, 0, NULL, "
                           "NULL, '')")
                .arg(QLatin1String(ACode))
                .arg(ANature)
                .arg(ACotisable ? "true" : "false", AImposable ? "true" : "false"));
    }
    // Creates the constant on the first call for a code and afterwards just adds a dated value, so
    // repeated calls build a history. The value is written in fixed notation with 4 decimals: 9
    // gives 9.0000.
    void Constante(const char *ACode, const char *ADate, double AValeur) {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO paie_constante (code, libelle) SELECT '%1', '%1' WHERE NOT "
                           "EXISTS (SELECT 1 FROM paie_constante WHERE code = '%1');"
                           "INSERT INTO paie_constante_valeur (constante_id, dateeffet, valeur) "
                           "SELECT id, '%2', %3 FROM paie_constante WHERE code = '%1'")
                .arg(QLatin1String(ACode), QLatin1String(ADate))
                .arg(AValeur, 0, 'f', 4));
    }
    // Adds one dated set of brackets, each a lower bound and a rate in percent. The scale itself
    // is created once per code, so a second call with another date adds a newer set beside the
    // older one.
    void Tranches(const char *ACode, const char *ADate,
                  const std::vector<std::pair<double, double>> &ATranches) {
        db->ExecuteDirect(
            QStringLiteral("INSERT INTO paie_bareme (code, libelle) SELECT '%1', '%1' WHERE NOT "
                           "EXISTS (SELECT 1 FROM paie_bareme WHERE code = '%1')")
                .arg(QLatin1String(ACode)));
        for (const auto &[borne, taux] : ATranches)
            db->ExecuteDirect(
                QStringLiteral("INSERT INTO paie_bareme_tranche (bareme_id, dateeffet, borne, taux) "
                               "SELECT id, '%2', %3, %4 FROM paie_bareme WHERE code = '%1'")
                    .arg(QLatin1String(ACode), QLatin1String(ADate))
                    .arg(borne, 0, 'f', 2)
                    .arg(taux, 0, 'f', 4));
    }
};

// One input and the text expected for it. Formule usually holds a formula, but the test of dated
// constants puts the month there and keeps the formula fixed.
struct TCasFormule {
    const char *Formule;
    const char *Attendu;
};

TEST_F(PaieFormules, OperatorsPrecedenceFunctionsAndComparisons) {
    // The chained cases fix left to right evaluation: 10 - 4 - 3 would be 9 and 12 / 4 / 3 would
    // be 9 if grouped from the right. Comparisons yield 1 or 0. Arguments are separated by
    // semicolons because a comma is a decimal mark. ARRONDI moves halves away from zero, hence -3
    // for -2.5, and PLANCHER(7,25; 0,5) gives 7 since 14 whole steps of 0,5 fit.
    const TCasFormule cas[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"12 / 4 / 3", "1"},
        {"-2 * -3", "6"},
        {"- (1 + 2) * 2", "-6"},
        {"1,5 + 0.25", "1.75"},
        {"2 * 3 > 5", "1"},
        {"1 + 1 = 2", "1"},
        {"3 <> 3", "0"},
        {"2 <= 2", "1"},
        {"2 >= 3", "0"},
        {"1 < 2", "1"},
        {"SI(2 > 1; 10; 20)", "10"},
        {"SI(2 < 1; 10; 20)", "20"},
        {"SI(0; 1 / 0; 5)", "5"}, // only the branch taken is computed
        {"SI(1; SI(0; 1; 2); 3) * 10", "20"},
        {"MIN(4; 3 + 2)", "4"},
        {"MAX(4; 3 + 2)", "5"},
        {"ARRONDI(2,345; 2)", "2.35"},
        {"ARRONDI(-2.5; 0)", "-3"},
        {"ARRONDI(1234,5; -2)", "1200"},
        {"PLANCHER(12345; 10)", "12340"},
        {"PLAFOND(12341; 10)", "12350"},
        {"PLANCHER(7,25; 0,5)", "7"},
        {"ABS(3 - 10)", "7"},
        {"abs(-1) + si(1; 2; 3)", "3"},
        {"EMPLOYE.SALAIRE_BASE * 9 / 100", "2700"},
        {"SAISIE.PRI.MONTANT + 1", "1"}, // an item not entered counts 0
        {"1 / 0", "ERREUR Division par zéro dans une formule de paie."},
        {"PLANCHER(5; 0)", "ERREUR PLANCHER : le multiple ne peut pas être nul."},
        {"EMPLOYE.INCONNU", "ERREUR Référence inconnue dans une formule de paie : EMPLOYE.INCONNU."},
    };
    // Every case receives the same salary, which gives 30000 * 9 / 100 = 2700 where it is used.
    // The literals go through fromUtf8 because the messages contain accents.
    for (const TCasFormule &c : cas)
        EXPECT_EQ(Calculer(QString::fromUtf8(c.Formule), QStringLiteral("{\"EMPLOYE.SALAIRE_BASE\": 30000}")),
                  QString::fromUtf8(c.Attendu))
            << c.Formule;
}

TEST_F(PaieFormules, TextThatIsNotAFormulaIsASyntaxErrorAndNeverRuns) {
    // A witness table with one row: had any of the statements below been executed, the row or the
    // table would be gone at the final count.
    ExecAdmin(QStringLiteral("CREATE TABLE temoin_formule (x int); INSERT INTO temoin_formule VALUES (1)"));
    // Words are reported in capitals whatever their case in the formula. SELECT is read as an
    // ordinary name, so the message concerns what follows it: X stands where a closing parenthesis
    // was expected.
    const TCasFormule cas[] = {
        {"1; DELETE FROM temoin_formule", "« ; » en trop après la fin de la formule"},
        {"(SELECT count(*) FROM temoin_formule)", "fonction inconnue « COUNT »"},
        {"(SELECT x FROM temoin_formule)", "« ) » attendu à la place de « X »"},
        {"1) ; DROP TABLE temoin_formule; --", "« ) » en trop après la fin de la formule"},
        {"'1'", "caractère « ' » non autorisé"},
        {"1 + \"x\"", "caractère « \" » non autorisé"},
        {"pg_sleep(1)", "fonction inconnue « PG_SLEEP »"},
        {"1 +", "formule incomplète"},
        {"(1 + 2", "« ) » attendu à la place de fin de la formule"},
        {"MIN(1)", "MIN attend 2 arguments séparés par « ; »"},
        {"ABS(1; 2)", "ABS attend 1 argument"},
        {"SI(1; 2)", "« ; » attendu à la place de « ) »"},
        {"BAREME(1; 2)", "BAREME attend le code d'un barème à la place de « 1 »"},
        {"RUB.SB.", "référence incomplète « RUB.SB. »"},
        {"2 3", "« 3 » en trop après la fin de la formule"},
        {"", ""},
    };
    for (const TCasFormule &c : cas)
        EXPECT_EQ(Erreur(QString::fromUtf8(c.Formule)), QString::fromUtf8(c.Attendu)) << c.Formule;
    // The computation must refuse the text as well, not just the analysis, since it is a separate
    // entry point.
    EXPECT_TRUE(Calculer(QStringLiteral("1; DELETE FROM temoin_formule"))
                    .startsWith(QStringLiteral("ERREUR Formule")));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT count(*) FROM temoin_formule")), QStringList{"1"});
    // Deep nesting is refused before it reaches the parser.
    EXPECT_TRUE(Erreur(QString(60, QLatin1Char('(')) + QStringLiteral("1") + QString(60, QLatin1Char(')')))
                    .startsWith(QStringLiteral("formule trop imbriquée")));
}

// What the parser or the computation cannot handle is refused with its own French sentence, never
// the server's (stack depth, integer out of range) nor a number of thousands of digits.
TEST_F(PaieFormules, TheBoundsOfTheFormulasAreRefusedInFrench) {
    // The limit counts consecutive signs: 40 are accepted and 41 refused, also inside parentheses.
    // The 40 minus signs before 1 cancel in pairs and give 1.
    const QString signes =
        QString::fromUtf8("formule trop imbriquée (plus de 40 signes « - » ou « + » à la suite)");
    // Analyse is the expected analysis error, empty when the formula is accepted. An empty Calcul
    // means the formula is not computed at all. A literal number of decimals is checked by the
    // analysis, whereas one that depends on the salary passes it and is refused in the
    // computation, with its value in the message: 30000 * 100000000 gives 3000000000000.
    const struct {
        QString Formule, Analyse, Calcul;
    } cas[] = {
        {QString(700, QLatin1Char('-')) + QStringLiteral("1"), signes,
         QStringLiteral("ERREUR Formule de paie incorrecte : ") + signes + QStringLiteral(".")},
        {QStringLiteral("2 * (") + QString(41, QLatin1Char('+')) + QStringLiteral("1)"), signes, {}},
        {QString(40, QLatin1Char('-')) + QStringLiteral("1"), {}, QStringLiteral("1")},
        {QStringLiteral("10 - -2 + +1"), {}, QStringLiteral("13")},
        {QStringLiteral("ARRONDI(1;99999999999)"),
         QString::fromUtf8("ARRONDI : le nombre de décimales doit être de -20 à 20 (99999999999 donné)"),
         {}},
        {QStringLiteral("ARRONDI(1;2000000000)"),
         QString::fromUtf8("ARRONDI : le nombre de décimales doit être de -20 à 20 (2000000000 donné)"),
         {}},
        {QStringLiteral("ARRONDI(1;-21)"),
         QString::fromUtf8("ARRONDI : le nombre de décimales doit être de -20 à 20 (-21 donné)"),
         {}},
        {QStringLiteral("ARRONDI(1234,5;-3)"), {}, QStringLiteral("1000")},
        {QStringLiteral("ARRONDI(1,123456789;20)"), {}, QStringLiteral("1.123457")},
        // decimals computed: refused when the slip is computed
        {QStringLiteral("ARRONDI(1; EMPLOYE.SALAIRE_BASE)"),
         {},
         QString::fromUtf8("ERREUR ARRONDI : le nombre de décimales doit être de -20 à 20 (30000 donné).")},
        {QStringLiteral("ARRONDI(1; EMPLOYE.SALAIRE_BASE * 100000000)"),
         {},
         QString::fromUtf8(
             "ERREUR ARRONDI : le nombre de décimales doit être de -20 à 20 (3000000000000 donné).")},
    };
    for (const auto &c : cas) {
        // Names the failing case by its first 60 characters, which keeps the case of 700 signs
        // readable.
        SCOPED_TRACE(c.Formule.left(60).toStdString());
        EXPECT_EQ(Erreur(c.Formule), c.Analyse);
        if (!c.Calcul.isEmpty()) {
            EXPECT_EQ(Calculer(c.Formule, QStringLiteral("{\"EMPLOYE.SALAIRE_BASE\": 30000}")), c.Calcul);
        }
    }
}

TEST_F(PaieFormules, AConstantIsTheLatestValueDatedOnOrBeforeTheMonthsLastDay) {
    Constante("SMIG", "2024-01-01", 10);
    Constante("SMIG", "2024-07-01", 12);
    Constante("SMIG", "2024-10-31", 14);
    // The first field is the month here, and any day of it will do: 2024-06-15 is judged at 30
    // June, before the value 12 starts. October is judged at the 31st, so the 14 dated that day
    // already applies. The code is asked for in small letters to show that case does not matter.
    const TCasFormule cas[] = {
        {"2023-12-01", "ERREUR La constante de paie SMIG n'a pas de valeur en vigueur pour ce mois."},
        {"2024-01-01", "10"},
        {"2024-06-15", "10"},
        {"2024-07-01", "12"}, // a change on the first day applies to that month
        {"2024-09-01", "12"},
        {"2024-10-01", "14"}, // ... and on the last day too
        {"2025-05-01", "14"},
    };
    for (const TCasFormule &c : cas)
        EXPECT_EQ(Calculer(QStringLiteral("CONST.smig"), QStringLiteral("{}"), QString::fromUtf8(c.Formule)),
                  QString::fromUtf8(c.Attendu))
            << c.Formule;
    // A deleted value no longer counts.
    db->ExecuteDirect(
        QStringLiteral("UPDATE paie_constante_valeur SET datesuppression = now() WHERE valeur = 14"));
    // With 14 deleted, the search falls back to the value before it, 12 from July 2024, rather
    // than failing.
    EXPECT_EQ(Calculer(QStringLiteral("CONST.SMIG"), QStringLiteral("{}"), QStringLiteral("2025-05-01")),
              "12");
}

TEST_F(PaieFormules, AScaleAppliesItsLatestBracketsProgressively) {
    // The two sets give different results for the same amount, so mixing them or choosing the
    // wrong one shows up.
    Tranches("B", "2020-01-01", {{0, 0}, {1000, 50}});
    Tranches("B", "2024-01-01", {{0, 0}, {1000, 10}, {2000, 20}, {4000, 30}});
    // Each rate bears on the part of the amount inside its bracket. For 5000 that is 1000 at 10%,
    // 2000 at 20% and 1000 at 30%, or 100 + 400 + 300 = 800. An amount equal to a bound owes
    // nothing in the bracket that starts there, and a negative amount gives 0.
    const TCasFormule cas[] = {
        {"BAREME(B; 0)", "0"},
        {"BAREME(B; 999)", "0"},
        {"BAREME(B; 1000)", "0"},
        {"BAREME(B; 1500)", "50"},
        {"BAREME(B; 2000)", "100"},
        {"BAREME(B; 3000)", "300"},
        {"BAREME(B; 4000)", "500"},
        {"BAREME(B; 5000)", "800"},
        {"BAREME(B; -10)", "0"},
        {"BAREME(x; 1)", "ERREUR Le barème de paie X n'a pas de tranches en vigueur pour ce mois."},
    };
    for (const TCasFormule &c : cas)
        EXPECT_EQ(Calculer(QString::fromUtf8(c.Formule)), QString::fromUtf8(c.Attendu)) << c.Formule;
    // Before the 2024 brackets, the older ones.
    EXPECT_EQ(Calculer(QStringLiteral("BAREME(B; 3000)"), QStringLiteral("{}"), QStringLiteral("2023-12-01")),
              "1000");
}

// The IRG of the demo dossier, at taxable bases around each bound, computed here from the
// fixture's rows and compared with the formula of the standard model.
TEST_F(PaieFormules, TheDemoIrgMatchesTheScaleAbatementExemptionAndSmoothing) {
    // This list feeds both the dossier's rows and the expected value. The constants are not shared
    // in that way: attendu repeats them as numbers, so a change to one must be made in both
    // places.
    const std::vector<std::pair<double, double>> bareme = {{0, 0},      {20000, 23},  {40000, 27},
                                                           {80000, 30}, {160000, 33}, {320000, 35}};
    Tranches("IRG", "2022-01-01", bareme);
    Constante("IRG_ABATTEMENT", "2020-01-01", 40);
    Constante("IRG_ABATTEMENT_MIN", "2020-01-01", 1000);
    Constante("IRG_ABATTEMENT_MAX", "2020-01-01", 1500);
    Constante("IRG_EXONERATION", "2022-01-01", 30000);
    Constante("IRG_LISSAGE", "2022-01-01", 35000);
    // BASE arrives as a variable. The tests on it run from the lowest band up: exempt up to and
    // including 30000, smoothed strictly below 35000, and from there the scale less the abatement.
    const QString formule =
        QStringLiteral("SI(BASE <= CONST.IRG_EXONERATION; 0; SI(BASE < CONST.IRG_LISSAGE; "
                       "(BAREME(IRG; BASE) - MIN(MAX(BAREME(IRG; BASE) * CONST.IRG_ABATTEMENT / 100; "
                       "CONST.IRG_ABATTEMENT_MIN); "
                       "CONST.IRG_ABATTEMENT_MAX)) * 137 / 51 - 27925 / 8; "
                       "BAREME(IRG; BASE) - MIN(MAX(BAREME(IRG; BASE) * CONST.IRG_ABATTEMENT / 100; "
                       "CONST.IRG_ABATTEMENT_MIN); "
                       "CONST.IRG_ABATTEMENT_MAX)))");
    // Works the tax out bracket by bracket, the last one having no upper bound. For 42040 the
    // gross is 20000 * 23% + 2040 * 27% = 5150.80; 40% of it exceeds 1500, so the abatement stops
    // there and 3650.80 is left.
    auto attendu = [&](double r) {
        double brut = 0;
        for (size_t i = 0; i < bareme.size(); ++i) {
            const double haut = i + 1 < bareme.size() ? std::min(r, bareme[i + 1].first) : r;
            if (r > bareme[i].first)
                brut += (haut - bareme[i].first) * bareme[i].second / 100;
        }
        const double net = brut - std::min(std::max(brut * 0.40, 1000.0), 1500.0);
        if (r <= 30000)
            return 0.0;
        // For 32000 the gross is 2760, the abatement 1104 and the net 1656; smoothing brings that
        // to about 957.85. At 35000 the smoothed value would be about 2069.96 against a net of
        // 2070, so the two branches nearly meet.
        return r < 35000 ? net * 137 / 51 - 27925.0 / 8 : net;
    };
    // The bases fall on both sides of 30000 and 35000. They also cover the abatement at its
    // minimum (30010), at 40% (32000) and at its maximum (40000 and above).
    for (double r : {15000.0, 30000.0, 30010.0, 32000.0, 34990.0, 35000.0, 40000.0, 42040.0, 80000.0,
                     150000.0, 400000.0}) {
        // The server's 6 decimals are finer than the tolerance of 1e-4, so its rounding cannot
        // fail the comparison.
        const QString v = Calculer(formule, QStringLiteral("{\"BASE\": %1}").arg(r, 0, 'f', 2));
        EXPECT_NEAR(v.toDouble(), attendu(r), 1e-4) << r << " " << v.toStdString();
    }
}

TEST_F(PaieFormules, AModelComputesItsLinesInOrderWithTheBlankAmountRule) {
    // The flags decide which totals an item enters. TRANSP is not subject to contributions, so
    // BASE_COTISABLE will be 44000 while BRUT is 45000.
    Rubrique("SB", 1, true, true);
    Rubrique("TRANSP", 1, false, true);
    Rubrique("CNAS", 2, true, true);
    Rubrique("INFO", 3, false, false);
    Constante("CNAS", "2020-01-01", 9);
    // The model has a fixed id so the query below can name it. Its lines find their item by code
    // through a join, so an item not created above would drop its line without an error.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO paie_modele (id, code, libelle) VALUES "
                       "('0190eeee-0000-7000-8010-000000000001', 'M', 'M');"
                       "INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fnombre, fbase, ftaux, "
                       "fmontant, fpatronal) "
                       "SELECT '0190eeee-0000-7000-8010-000000000001', r.article_id, l.o, l.n, l.b, l.t, "
                       "l.m, l.p FROM (VALUES "
                       "('SB', 10, '22', 'EMPLOYE.SALAIRE_BASE / 22', NULL, NULL, NULL),"
                       "('TRANSP', 20, NULL, '1000', NULL, NULL, NULL),"
                       "('CNAS', 30, NULL, 'BASE_COTISABLE', 'CONST.CNAS', NULL, 'BASE * 26 / 100'),"
                       "('INFO', 40, NULL, 'BASE_IMPOSABLE', NULL, 'BASE + BRUT + RUB.CNAS.MONTANT', NULL)"
                       ") AS l (c, o, n, b, t, m, p) JOIN article_paie r ON r.code = l.c"));
    // A blank amount is built from the columns that are filled: 22 * 2000 = 44000 for SB, the base
    // alone for TRANSP, 44000 * 9 / 100 = 3960 for CNAS. CNAS then lowers the taxable base to
    // 45000 - 3960 = 41040. INFO has its own amount formula: 41040 + 45000 + 3960 = 90000.
    EXPECT_EQ(
        Lignes(QStringLiteral(
            "SELECT code, nombre::float8, base::float8, taux::float8, montant::float8, patronal::float8 FROM "
            "paie_modele_executer(paie_modele_programme('0190eeee-0000-7000-8010-000000000001'), "
            "'{\"EMPLOYE.SALAIRE_BASE\": 44000}', paie_valeurs_legales('2025-01-01'))")),
        (QStringList{"SB|22|2000|-|44000|-", "TRANSP|-|1000|-|1000|-", "CNAS|-|44000|9|3960|11440",
                     "INFO|-|41040|-|90000|-"}));
}

TEST_F(PaieFormules, TheModelCheckReportsEachProblemOncePerColumn) {
    Rubrique("SB", 1, true, true);
    Rubrique("IRG", 2, false, false);
    Rubrique("HORS", 1, false, false);
    Constante("VIDE", "2020-01-01", 1);
    // VIDE and SANS exist but have nothing in force, which the check must report differently from
    // the unknown code NUL.
    db->ExecuteDirect(QStringLiteral("UPDATE paie_constante_valeur SET datesuppression = now();"
                                     "INSERT INTO paie_bareme (code, libelle) VALUES ('SANS', 'SANS')"));
    // Columns are computed in the order Nombre, Base, Taux, Montant, and a formula may read just
    // what is already computed. RUB.IRG.MONTANT is written twice in one column to show that it is
    // reported once. The last formula of IRG reads the three columns before it and must produce no
    // finding, as must its reference to SB, which comes earlier in the model.
    db->ExecuteDirect(QStringLiteral(
        "INSERT INTO paie_modele (id, code, libelle) VALUES ('0190eeee-0000-7000-8010-000000000002', 'M', "
        "'M');"
        "INSERT INTO paie_modele_ligne (modele_id, article_id, ordre, fnombre, fbase, ftaux, fmontant) "
        "SELECT '0190eeee-0000-7000-8010-000000000002', r.article_id, l.o, l.n, l.b, l.t, l.m FROM (VALUES "
        "('SB', 10, 'BASE', 'RUB.IRG.MONTANT + RUB.IRG.MONTANT + RUB.SB.BASE', 'CONST.NUL + CONST.VIDE', "
        "  'RUB.HORS.MONTANT + RUB.INCONNUE.MONTANT + SAISIE.SB.PATRONAL'),"
        "('IRG', 20, '1 +', 'BAREME(NUL; 1) + BAREME(SANS; 2) + FOO', 'RUB.SB.MONTANT * MONTANT', "
        "  'NOMBRE + BASE + TAUX + EMPLOYE.RETENUE_PRET')"
        ") AS l (c, o, n, b, t, m) JOIN article_paie r ON r.code = l.c"));
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT * FROM paie_verifier_modele('0190eeee-0000-7000-8010-000000000002')")),
        (QStringList{
            "10|SB|Nombre|BASE de la ligne est calculé après cette colonne",
            "10|SB|Base|la rubrique IRG est calculée après cette ligne",
            "10|SB|Base|la rubrique SB est calculée après cette ligne",
            "10|SB|Taux (%)|constante inconnue : NUL",
            "10|SB|Taux (%)|la constante VIDE n'a aucune valeur",
            "10|SB|Montant|la rubrique HORS n'est pas dans le modèle",
            "10|SB|Montant|rubrique inconnue : INCONNUE",
            "10|SB|Montant|référence inconnue : SAISIE.SB.PATRONAL",
            "20|IRG|Nombre|erreur de syntaxe : formule incomplète",
            "20|IRG|Base|barème inconnu : NUL",
            "20|IRG|Base|le barème SANS n'a aucune tranche",
            "20|IRG|Base|référence inconnue : FOO",
            "20|IRG|Taux (%)|MONTANT de la ligne est calculé après cette colonne",
        }));
    // A line whose item was removed since.
    db->ExecuteDirect(QStringLiteral("DELETE FROM article_paie WHERE code = 'IRG'"));
    // The model line outlives its item, so the finding has an empty code between the bars. The
    // test looks for this one finding and leaves the rest of the list open, because the line of SB
    // also refers to IRG.
    const QStringList apres =
        Lignes(QStringLiteral("SELECT * FROM paie_verifier_modele('0190eeee-0000-7000-8010-000000000002')"));
    EXPECT_TRUE(apres.contains(QStringLiteral("20||Rubrique|la rubrique de la ligne n'existe plus")))
        << apres.join('\n').toStdString();
}

} // namespace
