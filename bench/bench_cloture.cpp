// The accounting closing's state and the consistency checks on a busy exercise: 1,000,000
// validated entry lines (250,000 pieces of four lines over six journals and 2,000 accounts), the
// next exercise waiting. Best of 3 rounds, the sides alternating: compta_etat_cloture and
// compta_diagnostic_coherence each against one GROUP BY of the same entries by account and
// month; target ratio <= 3 for both. Fails when the state's or the diagnostic's validated totals
// differ from the GROUP BY's.
//
// With --demo DATABASE [cloture|diagnostic] it opens that window on a dossier holding the demo
// rows (the current exercise), for a look (VELMOR_DEMO_MS, 60 s by default). Needs the private
// cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaCloture.h"
#include "accounting/ComptaDiagnostic.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"

#include <cstdio>

namespace {

// Each piece gets four entry lines from the second script, so 250,000 pieces give the 1,000,000
// entries that the report prints as kPieces * 4.
constexpr int kPieces = 250000;
// The same id is written out in Remplissage and in ClotBancGroupBy. All three must change
// together, otherwise the functions and the GROUP BY would total different exercises.
const QString ClotBancExercice = QStringLiteral("00000000-0000-7000-8000-000000002026");

// Two scripts whose order matters, as the pieces name the exercise and journals inserted by the
// first. In the SQL, the modulo sign keeps a space before its number: arg() would take %11 for a
// place marker.
QStringList Remplissage() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31', true, "
            "false),"
            "('00000000-0000-7000-8000-000000002027', 'Exercice 2027', '2027-01-01', '2027-12-31', false, "
            "false);"
            "insert into comptajournaux (id, codejournal, libelle, typex, categorie) "
            "select ('00000000-0000-7000-8001-00000000000' || t)::uuid, 'J' || t, 'Journal ' || t, t, "
            "'JOURNAL ' || t from generate_series(1, 6) t;"
            "insert into comptacomptes (cpnumero, libcompte) select c, 'Compte ' || c from (select distinct "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + g % 11] || "
            "lpad((g % 182)::text, 3, '0') c from generate_series(1, 2002) g) s;"),
        QStringLiteral(
            "insert into comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "validee_le) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8000-000000002026', ('00000000-0000-7000-8001-00000000000' || (1 + g % "
            "6))::uuid, 'P' || lpad(g::text, 7, '0'), date '2026-01-01' + (g * 364 / %1), 'Pièce ' || g, "
            "'validee', now() from generate_series(1, %1) g;"
            "insert into comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, o, "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + (g + o) % 11] || "
            "lpad(((g * 7 + o) % 182)::text, 3, '0'), case when o = 1 then 'C' || (g % 5000) else '' end, "
            "'Ligne ' || o || ' de la pièce ' || g, case when o <= 2 then 100 + g % 900 else 0 end, "
            "case when o > 2 then 100 + g % 900 else 0 end "
            "from generate_series(1, %1) g, generate_series(1, 4) o;"
            "analyze comptapieces; analyze comptaecritures; analyze comptacomptes;")
            .arg(kPieces)};
}

int Demo(const QString &ABase, const QString &AQuoi) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TBasekvSqlGridInfoParams p;
        // The demo rows' exercise, not the one Remplissage creates.
        p.SetCodePeriode(TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}")));
        // Any word other than diagnostic, or none, opens the closing window.
        if (AQuoi == QLatin1String("diagnostic"))
            return TFoBase::Create<TFoComptaDiagnostic>(nullptr, &p, false,
                                                        InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        return TFoBase::Create<TFoComptaCloture>(nullptr, &p, false,
                                                 InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

// Returns the first column as text without testing for a row, so the statement passed must give
// one. A sum without GROUP BY does so even over no entries.
QString ClotBancLire(TKvPgDataBase &ADb, const QString &ASql) {
    TKvPgSql q(&ADb);
    q.SQL().SetText(ASql);
    q.Execute();
    return q.AsString(0);
}

// Run as it stands for the timing, then wrapped as a subquery for the totals, so it must not end
// with a semicolon. The filter on validee keeps to the validated pieces, the ones whose totals are
// compared.
const QString ClotBancGroupBy = QStringLiteral(
    "SELECT e.compte, date_trunc('month', p.date_comptable) AS mois, sum(e.debit) AS debit, sum(e.credit) AS "
    "credit FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id WHERE p.periode_id = "
    "'00000000-0000-7000-8000-000000002026' AND p.statut = 'validee' GROUP BY 1, 2");

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, Demo, QStringLiteral("bench_cloture"), true,
        [](TKvPgDataBase &db) {
            // Also used both alone and inside a FROM, hence no semicolon here or in diag.
            const QString etat =
                QStringLiteral("SELECT public.compta_etat_cloture('%1')").arg(ClotBancExercice);
            const QString diag =
                QStringLiteral("SELECT public.compta_diagnostic_coherence('%1')").arg(ClotBancExercice);
            Timing groupe, cloture, diagnostic;
            // The GROUP BY runs again before each function, so both are measured right after their
            // reference. It gets six runs in all, against three for each function.
            for (int round = 0; round < 3; ++round) {
                MesurerAppelNu(db, ClotBancGroupBy, groupe);
                MesurerAppelNu(db, etat, cloture);
                MesurerAppelNu(db, ClotBancGroupBy, groupe);
                MesurerAppelNu(db, diag, diagnostic);
            }
            // The totals are compared as text, so the format fixes two decimals. With these rows
            // both sides come to 274611400.00, joined by a slash.
            const QString totaux = ClotBancLire(
                db, QStringLiteral("SELECT concat_ws('/', to_char(sum(debit), 'FM9999999999990.00'), "
                                   "to_char(sum(credit), 'FM9999999999990.00')) FROM (") +
                        ClotBancGroupBy + QStringLiteral(") g"));
            // The alias r(a) names the single JSON column. concat_ws skips a null, so a missing
            // total shortens the text and the comparison fails.
            const QString totauxEtat = ClotBancLire(
                db, QStringLiteral("SELECT concat_ws('/', a->>'total_debit', a->>'total_credit') FROM (") +
                        etat + QStringLiteral(") r(a)"));
            const QString totauxDiag = ClotBancLire(
                db, QStringLiteral("SELECT concat_ws('/', a->>'total_debit', a->>'total_credit') FROM (") +
                        diag + QStringLiteral(") r(a)"));
            std::printf(
                "closing state and checks of an exercise of %d validated entries (machine shared, times "
                "noisy):\n",
                kPieces * 4);
            std::printf("  GROUP BY of the entries by account and month %9.1f ms (%.1f cpu)\n", groupe.wall,
                        groupe.cpu);
            bool atteint = true;
            // The pair type is spelled out because a range-for over a braced list needs one
            // element type. The pairs copy the timings, so they must be built after the rounds.
            for (const auto &[nom, t] :
                 {std::pair<const char *, Timing>{"compta_etat_cloture", cloture},
                  std::pair<const char *, Timing>{"compta_diagnostic_coherence", diagnostic}}) {
                // Only elapsed time is judged; the CPU time is printed for information. For
                // example, 300 ms against 120 ms gives 2.50 and meets the target.
                const double ratio = t.wall / groupe.wall;
                std::printf("  %-28s %18.1f ms (%.1f cpu), ratio %.2f (target <= 3: %s)\n", nom, t.wall,
                            t.cpu, ratio, ratio <= 3 ? "met" : "MISSED");
                // A miss is remembered without leaving the loop, so both ratios and the totals
                // check are still reported.
                atteint = atteint && ratio <= 3;
            }
            // Runs after the timing and whatever the ratios were: a fast function with wrong
            // totals still fails the bench.
            for (const auto &[nom, lu] : {std::pair<const char *, QString>{"state", totauxEtat},
                                          std::pair<const char *, QString>{"checks", totauxDiag}})
                if (lu != totaux) {
                    std::printf("  the %s' totals %s, the GROUP BY's %s: FAILED\n", nom, qPrintable(lu),
                                qPrintable(totaux));
                    atteint = false;
                }
            return atteint ? 0 : 1;
        },
        Remplissage());
}
